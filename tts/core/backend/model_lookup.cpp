// Model lookup: question patterns against a label, tree walks to a pdf, and the readers of every
// pdf storage form (in memory and in the open ".am" file), plus the phone's voicing class.
#include <stdio.h>
#include <string.h>

#include "arbiter.h"
#include "pstream.h"
#include "voice_format.h"

namespace v = znt::voice;

namespace {

// Offset 0 is a valid file position, so "none" needs -1 as well as the null address.
const PdfRef kNoPdf = {nullptr, -1};

// A reference carries either a memory address or an offset into the open file; one of them is
// enough.
bool HasPdf(PdfRef pdf) { return pdf.pAddress != nullptr || pdf.nFileOffset >= 0; }

// ---- Glob matching ----

// Compares `n` pattern characters with the label, "?" matching any one character.
bool SameWithAny(const char* pattern, const char* label, size_t n) {
  // There is no test for the end of the label, so callers must first make sure that it holds n
  // characters.
  for (size_t i = 0; i < n; ++i)
    if (pattern[i] != '?' && pattern[i] != label[i]) return false;
  return true;
}

// General matcher. `fixed` is the number of non-"*" characters left in the pattern: the label
// must keep at least that many characters, which bounds every "*" extent.
bool GlobFrom(const char* p, const char* s, size_t sLen, size_t fixed) {
  // The text before the next star must match in place. sLen and fixed fall together, so their
  // difference remains the number of characters the stars may still absorb.
  while (*p != '\0' && *p != '*') {
    if (sLen == 0 || (*p != '?' && *p != *s)) return false;
    ++p, ++s, --sLen, --fixed;
  }
  if (*p == '\0') return sLen == 0;
  while (*p == '*') ++p;  // consecutive stars act as one
  if (*p == '\0') return true;
  // Both counts are unsigned; without this test sLen - fixed would wrap and the loop would run
  // past the label.
  if (sLen < fixed) return false;
  // Tries the shortest extent first. For "a*b" on "axxb", 3 characters and 1 fixed one are left
  // after the "a", so skips 0 to 2 are tried and 2 matches.
  for (size_t skip = 0; skip <= sLen - fixed; ++skip)
    if (GlobFrom(p, s + skip, sLen - skip, fixed)) return true;
  return false;
}

// Sends the common pattern shapes to direct comparisons and leaves the rest to the backtracking
// GlobFrom.
bool Glob(const char* pattern, const char* label) {
  const size_t pLen = strlen(pattern);
  const size_t sLen = strlen(label);
  if (pLen == 1 && pattern[0] == '*') return true;
  const char* firstStar = strchr(pattern, '*');
  // An empty pattern also ends here and matches only an empty label, so pattern[pLen - 1] below is
  // never read with pLen = 0.
  if (firstStar == nullptr) return pLen == sLen && SameWithAny(pattern, label, pLen);
  const bool lead = pattern[0] == '*';
  const bool trail = pattern[pLen - 1] == '*';
  if (lead && trail && pLen >= 2) {
    // "*X*": a plain substring search when X holds no wildcard.
    const size_t xLen = pLen - 2;
    // strcspn stops at the trailing star at the latest, so reaching xLen proves that X holds no
    // wildcard. A "?" in X must go to GlobFrom, since strstr would take it literally.
    if (strcspn(pattern + 1, "*?") >= xLen) {
      if (xLen == 0) return true;
      char x[256];
      // strstr needs X terminated without its trailing star, hence the copy. An X of 256
      // characters or more falls through to GlobFrom, which gives the same answer.
      if (xLen < sizeof x) {
        memcpy(x, pattern + 1, xLen);
        x[xLen] = '\0';
        return strstr(label, x) != nullptr;
      }
    }
  } else if (trail && firstStar == pattern + pLen - 1) {
    // "X*": prefix.
    const size_t xLen = pLen - 1;
    return sLen >= xLen && SameWithAny(pattern, label, xLen);
  } else if (lead && strchr(pattern + 1, '*') == nullptr) {
    // "*X": suffix.
    const size_t xLen = pLen - 1;
    // The length test comes first, so the start of the compared tail cannot fall before the label.
    return sLen >= xLen && SameWithAny(pattern + 1, label + sLen - xLen, xLen);
  }
  // Each "?" counts as fixed because it consumes exactly one label character.
  size_t fixed = 0;
  for (const char* c = pattern; *c; ++c)
    if (*c != '*') ++fixed;
  return GlobFrom(pattern, label, sLen, fixed);
}

// ---- Trees ----

bool TreeMatches(const DecisionTree* tree, const char* label) {
  // One matching pattern is enough; a tree with no patterns matches no label.
  for (const Pattern* p = tree->pPatterns; p; p = p->pNext)
    if (p->pszPattern && Glob(p->pszPattern, label)) return true;
  return false;
}

// Walks the tree to its leaf; 0 when the tree is malformed.
int32_t WalkTree(const DecisionTree* tree, const char* label) {
  const TreeNode* node = tree->pRoot;
  // The step limit ends the walk if the node links form a loop. A missing child ends it too, and
  // both cases return 0.
  for (int32_t steps = 0; node && steps <= tree->nNodes; ++steps) {
    // Leaves carry a pdf number from 1 up; a lower value marks an inner node, whose question
    // chooses the branch.
    if (node->nPdf >= 1) return node->nPdf;
    node = MODEL_QuestionMatch(node->pQuestion, label) ? node->pYes : node->pNo;
  }
  return 0;
}

// The pdf of the first tree (of `state`, or any state when state < 0) that matches the label.
PdfRef Lookup(const StreamModel* sm, const char* label, int state) {
  if (!sm || !label) return kNoPdf;
  int k = 0;
  // k advances for skipped trees as well, because it must stay the tree's position in pPdfOffsets.
  for (const DecisionTree* t = sm->pTrees; t; t = t->pNext, ++k) {
    if (state >= 0 && t->nState != state) continue;
    if (!TreeMatches(t, label)) continue;
    // The first matching tree decides. If its walk or the index check fails, later trees are not
    // tried.
    const int32_t pdf = WalkTree(t, label);
    if (pdf < 1 || !sm->pPdfOffsets) return kNoPdf;
    // Leaf numbers start at 1 within their tree: leaf 3 of a tree whose offset is 10 is pdf 12 of
    // the stream. The entry at nTrees bounds the whole stream, so the array needs nTrees + 1
    // entries.
    const int64_t index = static_cast<int64_t>(pdf - 1) + sm->pPdfOffsets[k];
    if (index >= sm->pPdfOffsets[sm->nTrees] || index >= sm->nTotalPdfs) return kNoPdf;
    PdfRef ref = kNoPdf;
    // An open file takes priority over data in memory. With neither, the reference stays equal to
    // kNoPdf.
    if (sm->fpPdf) {
      ref.nFileOffset = sm->nPdfOffset + static_cast<long>(index * sm->nBytesPerPdf);
    } else if (sm->pPdfData) {
      ref.pAddress = sm->pPdfData + index * sm->nBytesPerPdf;
    }
    return ref;
  }
  return kNoPdf;
}

// ---- Pdf readers ----

float F32At(const unsigned char* p) {
  // Assembling little-endian bytes one by one works at any alignment and on any host byte order;
  // 00 00 80 3F gives 1.0. memcpy then reinterprets the bits without an aliasing problem.
  uint32_t bits = p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                  static_cast<uint32_t>(p[3]) << 24;
  float f;
  memcpy(&f, &bits, 4);
  return f;
}

double F64At(const unsigned char* p) {
  uint64_t bits = 0;
  // Starts at the most significant byte, which is stored last, so each shift makes room for the
  // next lower one.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | p[i];
  double d;
  memcpy(&d, &bits, 8);
  return d;
}

// Reads n bytes of the open ".am" file at `offset`.
bool ReadAt(const StreamModel* sm, long offset, unsigned char* out, size_t n) {
  // Each read seeks first, as all readers of the stream share one file position. A short read
  // counts as a failure.
  return sm->fpPdf && offset >= 0 && fseek(sm->fpPdf, offset, SEEK_SET) == 0 &&
         fread(out, 1, n, sm->fpPdf) == n;
}

// Byte `i` of the pdf's index bytes (codebook forms).
bool PdfByte(const StreamModel* sm, PdfRef pdf, int i, uint8_t* out) {
  if (pdf.pAddress) {
    *out = pdf.pAddress[i];
    return true;
  }
  return ReadAt(sm, pdf.nFileOffset + i, out, 1);
}

// Float `i` of codebook row r.
bool CodebookEntry(const StreamModel* sm, int row, uint8_t i, float* out) {
  // Rows of kCodebookSize floats follow one another, so the byte offset is four times the flat
  // index; it applies equally to the tables in memory and in the file.
  const long at = (static_cast<long>(row) * v::kCodebookSize + i) * 4;
  if (sm->pTables) {
    *out = F32At(sm->pTables + at);
    return true;
  }
  unsigned char b[4];
  if (!ReadAt(sm, sm->nTableOffset + at, b, 4)) return false;
  *out = F32At(b);
  return true;
}

// Here the position is a byte offset into the tables, not an element index, so callers scale by 8
// themselves.
bool TableDouble(const StreamModel* sm, long at, double* out) {
  if (sm->pTables) {
    *out = F64At(sm->pTables + at);
    return true;
  }
  unsigned char b[8];
  if (!ReadAt(sm, sm->nTableOffset + at, b, 8)) return false;
  *out = F64At(b);
  return true;
}

// Half-float word `w` of an on-disk pdf.
bool DiskWord(const StreamModel* sm, PdfRef pdf, int w, float* out) {
  unsigned char b[2];
  if (!ReadAt(sm, pdf.nFileOffset + 2L * w, b, 2)) return false;
  // The word is stored low byte first and expanded with the stream's own tWordInfo. Only on-disk
  // pdfs need this; the in-memory forms are read as 4-byte floats.
  WordToFloat(&sm->tWordInfo, static_cast<uint16_t>(b[0] | b[1] << 8), out);
  return true;
}

// Codebook value of element (row, index byte); 0 on a read failure.
float CodebookValue(const StreamModel* sm, PdfRef pdf, int row, int byte) {
  // Two lookups: the pdf supplies an index byte, and the row's codebook turns it into the value.
  uint8_t i;
  float f;
  if (!PdfByte(sm, pdf, byte, &i) || !CodebookEntry(sm, row, i, &f)) return 0.0f;
  return f;
}

// Linear-step value of element d (GV codebook forms): min[d] + step[d] x index byte d.
float LinearValue(const StreamModel* sm, PdfRef pdf, int d) {
  const int L = sm->nVectorLength;
  uint8_t i;
  double mn, st;
  // The table holds 2L minimums followed by 2L steps, means before variances in both. With L = 3,
  // the variance of element 1 is d = 4: minimum at byte 32, step at byte 80.
  if (!PdfByte(sm, pdf, d, &i) || !TableDouble(sm, 8L * d, &mn) ||
      !TableDouble(sm, 8L * (2 * L + d), &st))
    return 0.0f;
  return static_cast<float>(mn) + static_cast<float>(st) * static_cast<float>(i);
}

// Element j of the means (variance = false) or of the served variances.
float PdfElement(const StreamModel* sm, PdfRef pdf, int j, bool variance) {
  // A missing model, a missing pdf or an index out of range reads as 0, so the public getters and
  // copy functions can pass on failed lookups unchecked.
  if (!sm || !HasPdf(pdf) || j < 0 || j >= sm->nVectorLength) return 0.0f;
  const int L = sm->nVectorLength;
  const int form = sm->eForm;
  const int mem = form < MODEL_FORM_DISK_HALF;
  if (form == MODEL_FORM_MSD_HALF || form == MODEL_FORM_DISK_MSD_HALF) {
    // These forms interleave mean and variance pairs, so element 1 has its mean in word 2 and its
    // variance in word 3. The other float and half-float forms store all L means before the
    // variances.
    const int w = 2 * j + (variance ? 1 : 0);
    if (mem) return pdf.pAddress ? F32At(pdf.pAddress + 4 * w) : 0.0f;
    float f;
    return DiskWord(sm, pdf, w, &f) ? f : 0.0f;
  }
  if (form >= 0 && form <= 6) {
    return pdf.pAddress ? F32At(pdf.pAddress + 4 * (variance ? L + j : j)) : 0.0f;
  }
  if (form == MODEL_FORM_DISK_HALF) {
    float f;
    return DiskWord(sm, pdf, variance ? L + j : j, &f) ? f : 0.0f;
  }
  int stream;
  // Both codebook ranges hold seven consecutive forms, one per stream, so the distance from the
  // first form is the stream number.
  if (form >= MODEL_FORM_CODEBOOK_FIRST && form < MODEL_FORM_CODEBOOK_FIRST + 7)
    stream = form - MODEL_FORM_CODEBOOK_FIRST;
  else if (form >= MODEL_FORM_DISK_CODEBOOK_FIRST && form < MODEL_FORM_DISK_CODEBOOK_FIRST + 7)
    stream = form - MODEL_FORM_DISK_CODEBOOK_FIRST;
  else
    return 0.0f;
  if (stream >= v::kTreeStreams) return LinearValue(sm, pdf, variance ? L + j : j);
  // Durations are scaled, and their variance is not passed through Inverse as in the two cases
  // below.
  if (stream == 0) {
    const int e = variance ? L + j : j;
    return CodebookValue(sm, pdf, e, e) * v::kCodebookDurationScale;
  }
  // Codebook rows 0 to 2 serve the means and 3 to 5 the variances, while the weight byte moves
  // every index byte up by one: the variance of element 1 uses row 4 and byte 5.
  if (stream == v::kMsdStream) {
    // Byte 0 is the voiced weight; then the mean and variance indexes.
    return variance ? Inverse(CodebookValue(sm, pdf, 3 + j, 4 + j))
                    : CodebookValue(sm, pdf, j, 1 + j);
  }
  return variance ? Inverse(CodebookValue(sm, pdf, L + j, L + j)) : CodebookValue(sm, pdf, j, j);
}

// ---- Phone class ----

// Current phone: the text after the first "-".
const char* CurrentPhone(const char* label) {
  // The result points into the label and runs on past the phone, so the classifiers look for the
  // delimiter themselves. A label without "-" gives null, which they all accept.
  const char* dash = strchr(label, '-');
  return dash ? dash + 1 : nullptr;
}

// Comparing lengths first stops "a" from matching "aa". The list must end with a null pointer.
bool OneOf(const char* phone, size_t n, const char* const* list) {
  for (; *list; ++list)
    if (strlen(*list) == n && strncmp(phone, *list, n) == 0) return true;
  return false;
}

// strchr also finds the terminating zero of its string, so without the first test the end of the
// label would count as a delimiter.
bool EndsAt(char c, const char* ends) { return c != '\0' && strchr(ends, c) != nullptr; }

int KoreanClass(const char* phone) {
  static const char* const kOneOther[] = {"g", "d", "b", "n", "m", "l", "r", "z", nullptr};
  static const char* const kTwoVowel[] = {"aa", "ax", "ow", "uw", "eh", "iy", "ey",
                                          "ui", "ja", "jx", "jh", "je", "jo", "ju",
                                          "wa", "wh", "wx", "we", "wi", "ww", nullptr};
  static const char* const kTwoOther[] = {"zh", "hi", "nx", "nn", "mx", "lx", nullptr};
  if (!phone || !*phone) return MODEL_CLASS_VOICELESS;
  if (EndsAt(phone[1], "+:@"))
    return OneOf(phone, 1, kOneOther) ? MODEL_CLASS_OTHER : MODEL_CLASS_VOICELESS;
  // phone[1] is tested first so that phone[2] is not read beyond the end of the label.
  if (phone[1] && EndsAt(phone[2], "+:@")) {
    if (OneOf(phone, 2, kTwoVowel)) return MODEL_CLASS_VOWEL;
    return OneOf(phone, 2, kTwoOther) ? MODEL_CLASS_OTHER : MODEL_CLASS_VOICELESS;
  }
  return MODEL_CLASS_VOICELESS;
}

int EnglishClass(const char* phone) {
  // The vowel class takes in several consonants here. It matters through MODEL_AdjustVoicedWeight,
  // which raises a low voiced weight for this class.
  static const char* const kOneVowel[] = {"l", "d", "y", "r", "w", "g", nullptr};
  static const char* const kOneOther[] = {"b", "m", "n", "v", nullptr};
  static const char* const kTwoVowel[] = {"aa", "ae", "ah", "ao", "aw", "ax", "ay",
                                          "eh", "er", "ey", "ih", "ix", "iy", "ow",
                                          "oy", "uh", "uw", "el", "em", "en", nullptr};
  static const char* const kTwoOther[] = {"dh", "dx", "jh", "ng", nullptr};
  if (!phone || !*phone) return MODEL_CLASS_VOICELESS;
  if (phone[1] == '+') {
    if (OneOf(phone, 1, kOneVowel)) return MODEL_CLASS_VOWEL;
    return OneOf(phone, 1, kOneOther) ? MODEL_CLASS_OTHER : MODEL_CLASS_VOICELESS;
  }
  if (phone[1] && phone[2] == '+') {
    if (OneOf(phone, 2, kTwoVowel)) return MODEL_CLASS_VOWEL;
    return OneOf(phone, 2, kTwoOther) ? MODEL_CLASS_OTHER : MODEL_CLASS_VOICELESS;
  }
  if (phone[1] && phone[2] && phone[3] == '+' && strncmp(phone, "axr", 3) == 0)
    return MODEL_CLASS_VOWEL;
  return MODEL_CLASS_VOICELESS;
}

int SpanishClass(const char* phone) {
  static const char* const kOneVowel[] = {"a", "e", "i", "o", "u", nullptr};
  static const char* const kOneVoiceless[] = {"f", "h", "k", "p", "s", "t", nullptr};
  static const char* const kTwoVoiceless[] = {"ch", "th", nullptr};
  // The fallback differs from Korean and English: an unlisted or missing phone is OTHER, which
  // leaves the voiced weight alone, so the voiceless phones are the ones listed.
  if (!phone || !*phone) return MODEL_CLASS_OTHER;
  if (phone[1] == '+') {
    if (OneOf(phone, 1, kOneVowel)) return MODEL_CLASS_VOWEL;
    return OneOf(phone, 1, kOneVoiceless) ? MODEL_CLASS_VOICELESS : MODEL_CLASS_OTHER;
  }
  if (phone[1] && phone[2] == '+')
    return OneOf(phone, 2, kTwoVoiceless) ? MODEL_CLASS_VOICELESS : MODEL_CLASS_OTHER;
  return MODEL_CLASS_OTHER;
}

int ClassifyPhone(const char* label, uint32_t language) {
  const char* phone = CurrentPhone(label);
  switch (language) {
    case ZNT_LANG_KOREAN:
      return KoreanClass(phone);
    case ZNT_LANG_US_ENGLISH:
    case ZNT_LANG_US_ENGLISH_DICT:
      return EnglishClass(phone);
    case ZNT_LANG_SPANISH:
      return SpanishClass(phone);
    default:
      // Languages without a phone table get the class that changes no voiced weight.
      return MODEL_CLASS_OTHER;
  }
}

// The class only depends on the label's current phone and the language; the cache keeps a copy
// of the label's text, since a freed label's address is soon reused by a different label.
struct PhoneClassCache {
  char text[512];
  size_t length = 0;
  bool valid = false;
  uint32_t language = 0;
  int phoneClass = 0;
} m_tClassCache;

const StreamModel* GvModel(int stream) {
  const ModelSet* ms = ARBITER_GetModelSet();
  // Null covers no model set, no GV models and a stream outside 0 to 2. Callers pass it on, and
  // the pdf readers turn it into 0.
  return ms && ms->pGv && stream >= 0 && stream < 3 ? &ms->pGv[stream] : nullptr;
}

PdfRef GvPdf(const StreamModel* sm) {
  // GV pdfs are not looked up by label: the first pdf of the stream serves all labels, so no tree
  // is walked.
  if (!sm || sm->nTotalPdfs < 1) return kNoPdf;
  PdfRef ref = kNoPdf;
  if (sm->fpPdf)
    ref.nFileOffset = sm->nPdfOffset;
  else
    ref.pAddress = sm->pPdfData;
  return ref;
}

}  // namespace

extern "C" {

int MODEL_PatternMatch(const char* pattern, const char* label) {
  return pattern && label && Glob(pattern, label) ? 1 : 0;
}

int MODEL_QuestionMatch(const Question* question, const char* label) {
  // A null question counts as "no", which sends WalkTree to the pNo branch.
  if (!question || !label) return 0;
  for (const Pattern* p = question->pPatterns; p; p = p->pNext)
    if (p->pszPattern && Glob(p->pszPattern, label)) return 1;
  return 0;
}

PdfRef MODEL_GetDurationPdf(const ContextLabel* label) {
  if (!MODEL_bLoaded()) return kNoPdf;
  // State -1 lets Lookup take the first matching tree whatever its state.
  return Lookup(MODEL_GetpDurationModel(), label, -1);
}

PdfRef MODEL_GetParameterPdf(const ContextLabel* label, int stream, int state,
                             int32_t* phoneClass) {
  // Set before the checks below, so the caller gets the class even when no pdf is found. With a
  // null label the caller's value is left as it was.
  if (phoneClass && label) *phoneClass = MODEL_PhoneClass(label);
  if (!MODEL_bLoaded() || state < v::kFirstState || state > v::kLastState) return kNoPdf;
  return Lookup(MODEL_GetpParameterModel(stream), label, state);
}

void MODEL_CopyDurations(const ContextLabel* label, float* means, float* variances) {
  const StreamModel* sm = MODEL_GetpDurationModel();
  const PdfRef pdf = MODEL_GetDurationPdf(label);
  const int L = sm ? sm->nVectorLength : 0;
  // Each buffer passed must hold nVectorLength floats; a null one is skipped. If the label finds
  // no pdf, zeros are written, but without a model nothing is.
  for (int j = 0; j < L; ++j) {
    if (means) means[j] = MODEL_PdfMean(sm, pdf, j);
    if (variances) variances[j] = MODEL_PdfVariance(sm, pdf, j);
  }
}

void MODEL_CopyParameters(const ContextLabel* label, float* means, float* variances,
                          float* voicedWeight, int stream, int state) {
  const StreamModel* sm = MODEL_GetpParameterModel(stream);
  // Needs a starting value because a null label leaves it unset.
  int32_t phoneClass = 0;
  const PdfRef pdf = MODEL_GetParameterPdf(label, stream, state, &phoneClass);
  const int L = sm ? sm->nVectorLength : 0;
  for (int j = 0; j < L; ++j) {
    if (means) means[j] = MODEL_PdfMean(sm, pdf, j);
    if (variances) variances[j] = MODEL_PdfVariance(sm, pdf, j);
  }
  // Streams without a voiced weight give -1, which the adjustment passes through whatever the
  // class.
  if (voicedWeight)
    *voicedWeight = MODEL_AdjustVoicedWeight(MODEL_PdfVoicedWeight(sm, pdf), phoneClass);
}

float MODEL_GetGvMean(int stream, int j) {
  const StreamModel* sm = GvModel(stream);
  return MODEL_PdfMean(sm, GvPdf(sm), j);
}

float MODEL_GetGvVariance(int stream, int j) {
  const StreamModel* sm = GvModel(stream);
  return MODEL_PdfVariance(sm, GvPdf(sm), j);
}

void MODEL_CopyGvs(float* means, float* variances, int stream) {
  const StreamModel* sm = GvModel(stream);
  // Without a GV model the buffers stay untouched, so callers should check MODEL_bUseGv before
  // relying on them.
  if (!sm || sm->nVectorLength <= 0) return;
  const PdfRef pdf = GvPdf(sm);
  for (int j = 0; j < sm->nVectorLength; ++j) {
    if (means) means[j] = MODEL_PdfMean(sm, pdf, j);
    if (variances) variances[j] = MODEL_PdfVariance(sm, pdf, j);
  }
}

int MODEL_bUseGv(int stream) {
  const StreamModel* sm = GvModel(stream);
  return MODEL_bLoaded() && sm && sm->nVectorLength > 0 && sm->nTotalPdfs > 0 ? 1 : 0;
}

float MODEL_PdfMean(const StreamModel* model, PdfRef pdf, int j) {
  return PdfElement(model, pdf, j, false);
}

float MODEL_PdfVariance(const StreamModel* model, PdfRef pdf, int j) {
  return PdfElement(model, pdf, j, true);
}

float MODEL_PdfVoicedWeight(const StreamModel* model, PdfRef pdf) {
  // -1 means "no weight", since 0 is a valid weight.
  if (!model || !HasPdf(pdf)) return -1.0f;
  switch (model->eForm) {
    case MODEL_FORM_MSD_HALF:
      // The weight follows the three mean and variance pairs, words 0 to 5.
      return pdf.pAddress ? F32At(pdf.pAddress + 4 * 6) : -1.0f;
    case MODEL_FORM_DISK_MSD_HALF: {
      float f;
      return DiskWord(model, pdf, 6, &f) ? f : -1.0f;
    }
    case MODEL_FORM_CODEBOOK_FIRST + v::kMsdStream:
    case MODEL_FORM_DISK_CODEBOOK_FIRST + v::kMsdStream: {
      uint8_t i;
      double mn, st;
      // The weight is quantized linearly, minimum plus step times index byte 0, unlike the means
      // and variances of this stream, which come from codebook rows.
      if (!PdfByte(model, pdf, 0, &i) || !TableDouble(model, v::kMsdWeightMinOffset, &mn) ||
          !TableDouble(model, v::kMsdWeightStepOffset, &st))
        return -1.0f;
      return static_cast<float>(mn) + static_cast<float>(st) * static_cast<float>(i);
    }
    default:
      return -1.0f;
  }
}

float MODEL_AdjustVoicedWeight(float w, int phoneClass) {
  // Written as a negated range test so that NaN is rejected too.
  if (!(w >= 0.0f && w <= 1.0f)) return -1.0f;
  // Pulls a weight that contradicts the phone class to the other side of 0.5: a vowel at 0.4
  // becomes 0.9, a voiceless phone at 0.7 becomes 0.3. Exactly 0.5 is raised for a vowel but kept
  // for a voiceless phone.
  if (phoneClass == MODEL_CLASS_VOWEL && w <= 0.5f) return 0.9f;
  if (phoneClass == MODEL_CLASS_VOICELESS && w > 0.5f) return 0.3f;
  return w;
}

int MODEL_PhoneClass(const ContextLabel* label) {
  if (!label) return MODEL_CLASS_VOICELESS;
  const uint32_t language = ARBITER_Get()->eLanguage;
  PhoneClassCache& c = m_tClassCache;
  const size_t n = strlen(label);
  // The lengths are compared before memcmp, which keeps it inside both texts. The language is part
  // of the key because the same label can change class with it.
  if (c.valid && c.language == language && c.length == n && memcmp(c.text, label, n) == 0)
    return c.phoneClass;
  const int result = ClassifyPhone(label, language);
  // A label that is too long also drops the entry held before. The text is stored without a
  // terminator, so it is valid only together with length.
  c.valid = n < sizeof c.text;  // longer labels are classified every time
  if (c.valid) {
    memcpy(c.text, label, n);
    c.length = n;
    c.language = language;
    c.phoneClass = result;
  }
  return result;
}

}  // extern "C"
