// Dictionary English voice front end: transcription to phone stream, diphthong and affricate
// merging, syllabification, items and labels.
#include "dictionary_us_english.h"

#include <stdlib.h>
#include <string.h>

#include "label_queue.h"
#include "znt_runtime.h"

namespace {

// Indexed by the low byte of a consonant code, so the order must follow kSymbols: 0x4012 has index
// 18, which is "ch".
const char* const kConsonants[] = {"x",  "b",  "d",  "f",  "g",  "hh", "y", "k", "l",
                                   "m",  "n",  "p",  "r",  "s",  "t",  "v", "w", "z",
                                   "ch", "sh", "ng", "jh", "zh", "dh", "th"};
// Indexed like kConsonants, but several codes share a name, so a label does not lead back to one
// code: 0x8003 (entered as "iy") and 0x800C (entered as "ih") both print "ih".
const char* const kVowelNames[] = {"x",  "aa", "eh", "ih", "ao", "uh", "ah", "ah", "ao", "eh", "ae",
                                   "uh", "ih", "er", "ey", "ay", "ow", "aw", "oy", "eh", "ao"};

struct Symbol {
  const char* text;
  uint16_t code;
};

// Matched by exact text, case included. No code here has a zero low byte, which is why a stream
// can be measured with strlen and ended by one zero byte.
const Symbol kSymbols[] = {
    {"b", 0x4001},  {"d", 0x4002},  {"f", 0x4003},  {"g", 0x4004},         {"hh", 0x4005},
    {"j", 0x4006},  {"y", 0x4006},  {"k", 0x4007},  {"l", 0x4008},         {"m", 0x4009},
    {"n", 0x400A},  {"p", 0x400B},  {"r", 0x400C},  {"s", 0x400D},         {"t", 0x400E},
    {"v", 0x400F},  {"w", 0x4010},  {"z", 0x4011},  {"ch", 0x4012},        {"sh", 0x4013},
    {"ng", 0x4014}, {"jh", 0x4015}, {"zh", 0x4016}, {"dh", 0x4017},        {"th", 0x4018},
    {"aa", 0x8001}, {"eh", 0x8002}, {"iy", 0x8003}, {"ao", 0x8004},        {"uw", 0x8005},
    {"ax", 0x8006}, {"ah", 0x8007}, {"ae", 0x800A}, {"uh", 0x800B},        {"ih", 0x800C},
    {"er", 0x800D}, {"ey", 0x800E}, {"ay", 0x800F}, {"ow", 0x8010},        {"aw", 0x8011},
    {"oy", 0x8012}, {"ee", 0x8013}, {"oo", 0x8014}, {".", kPhoneBoundary},
};

// Phone codes by name, for the merge table and the syllabifier's sets.
enum : uint16_t {
  kY = 0x4006,
  kK = 0x4007,
  kL = 0x4008,
  kM = 0x4009,
  kN = 0x400A,
  kP = 0x400B,
  kR = 0x400C,
  kW = 0x4010,
  kNg = 0x4014,
  kD = 0x4002,
  kT = 0x400E,
  kSh = 0x4013,
  kZh = 0x4016,
  kCh = 0x4012,
  kJh = 0x4015,
  kAa = 0x8001,
  kIy = 0x8003,
  kUw = 0x8005,
  kAx = 0x8006,
  kAh = 0x8007,
  kUh = 0x800B,
  kIh = 0x800C,
  kEr = 0x800D,
  kEy = 0x800E,
  kAy = 0x800F,
  kOw = 0x8010,
  kAw = 0x8011,
  kOy = 0x8012,
  kEe = 0x8013,
  kOo = 0x8014,
};

// Together 0x1300, clear of the class bits and the index, so marks can be OR-ed in and masked out
// again: 0x9107 without them is 0x8007.
const uint16_t kMarkBits = kPhonePrimary | kPhoneSecondary | kPhoneLong;

uint16_t Unit(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }
void PutUnit(unsigned char* p, uint16_t code) {
  p[0] = uint8_t(code >> 8);
  p[1] = uint8_t(code);
}
// Class and index only: the marks are ignored.
uint16_t Bare(uint16_t code) { return code & uint16_t(~kMarkBits); }
bool IsVowel(uint16_t code) { return (code & kPhoneVowel) != 0; }
// The boundary 0x407F passes this test too. The value 0, which Syllabify sees beyond either end,
// passes neither this nor IsVowel.
bool IsConsonant(uint16_t code) { return (code & 0xC000) == kPhoneConsonant; }
// The syllabifier compares consonants by their full code: a marked consonant is in no set.
bool InS(uint16_t c) { return c == kK || c == kL || c == kM || c == kN || c == kP; }
bool InG(uint16_t c) { return c == kY || c == kW; }

// One pair that becomes a single phone: current followed by next1 or next2, compared without
// marks. A row with only one possible follower repeats it.
struct Merge {
  uint16_t current, next1, next2, result;
};
const Merge kMerges[] = {
    {kAx, kR, kR, kEr},   {kAh, kR, kR, kEr},   {kEe, kIy, kIh, kEy},
    {kAa, kIy, kIh, kAy}, {kOo, kUh, kUw, kOw}, {kAh, kUh, kUw, kAw},
    {kOo, kIh, kIy, kOy}, {kD, kZh, kZh, kJh},  {kT, kSh, kSh, kCh},
};

const char* Name(const CPhone* p) {
  return CDictionaryUSEnglish::ConvertWordToPhonemeAlphabet(p->nCode);
}

// Primary and secondary stress both give 1. A null syllable, the neighbour at either end of the
// utterance, gives 0.
int Stressed(const CSyllable* s) {
  return s != nullptr && (s->nStress == 1 || s->nStress == 2) ? 1 : 0;
}

}  // namespace

// No symbol has code 0, so 0 can stand for "not found".
uint16_t CDictionaryUSEnglish::ConvertPhoneticAlphabetToWord(const char* symbol) {
  if (symbol == nullptr) return 0;
  for (const Symbol& s : kSymbols) {
    if (strcmp(s.text, symbol) == 0) return s.code;
  }
  return 0;
}

// Cuts the text at spaces, strips the marks from the end of each token and looks up what is left.
// "ah1:" loses ":" and then "1", giving 0x8007 | 0x1000 | 0x0100 = 0x9107. A token has at least
// one character and yields two bytes, so 2 * strlen + 1 bytes are enough.
void CDictionaryUSEnglish::ConvertPhoneticStringToByteStream(unsigned char* dst,
                                                             const char* transcription) {
  unsigned char* out = dst;
  const char* p = transcription;
  for (;;) {
    // Two spaces in a row, or one at the end, make an empty token, which ends the phones as well.
    const char* end = strchr(p, ' ');
    const size_t length = end != nullptr ? size_t(end - p) : strlen(p);
    // A token longer than a symbol with its marks is no phone: the phones end here.
    if (length == 0 || length > size_t(kMaxPhoneToken)) break;
    char token[kMaxPhoneToken + 1];
    memcpy(token, p, length);
    size_t n = length;
    token[n] = '\0';
    uint16_t marks = 0;
    // The length mark is stripped before the stress digit, so it has to come last: "ah:1" loses
    // only its digit, and the remaining "ah:" matches no symbol.
    if (n > 0 && token[n - 1] == ':') {
      marks |= kPhoneLong;
      token[--n] = '\0';
    }
    // A "0" is removed without setting a mark, so "ah0" and "ah" give the same code.
    if (n > 0 && (token[n - 1] == '1' || token[n - 1] == '2' || token[n - 1] == '0')) {
      if (token[n - 1] == '1')
        marks |= kPhonePrimary;
      else if (token[n - 1] == '2')
        marks |= kPhoneSecondary;
      token[--n] = '\0';
    }
    const uint16_t code = ConvertPhoneticAlphabetToWord(token);
    // Unknown symbols end the phones, marked or not; the boundary takes no marks.
    if (code == 0) break;
    PutUnit(out, code == kPhoneBoundary ? code : uint16_t(code | marks));
    out += 2;
    if (end == nullptr) break;
    p = end + 1;
  }
  *out = 0;
}

// Makes one pass from left to right and replaces each matching pair by its result. A result is not
// compared again with what follows, and a boundary between two phones keeps them apart because no
// row contains it.
void CDictionaryUSEnglish::ShrinkToDiphongs(unsigned char* dst, const unsigned char* src) {
  unsigned char* out = dst;
  const unsigned char* p = src;
  while (p[0] != 0) {
    const uint16_t current = Unit(p);
    // Both bytes of a unit are non-zero, so p[2] is either the high byte of the next unit or the
    // terminator.
    const bool hasNext = p[2] != 0;
    const uint16_t next = hasNext ? Bare(Unit(p + 2)) : 0;
    uint16_t result = 0;
    if (hasNext) {
      for (const Merge& m : kMerges) {
        if (Bare(current) == m.current && (next == m.next1 || next == m.next2)) {
          result = m.result;
          break;
        }
      }
    }
    if (result != 0) {
      // The marks of the first vowel carry over and those of the second phone are lost: "aa1 ih"
      // is 0x8101 0x800C and becomes 0x810F. Affricates get no marks.
      if (IsVowel(result)) result |= current & kMarkBits;
      PutUnit(out, result);
      p += 4;
    } else {
      PutUnit(out, current);
      p += 2;
    }
    out += 2;
  }
  *out = 0;
}

// Copies the phones and inserts a boundary after those that close a syllable, judging each from
// one phone before and two after it in the source. From the last vowel on nothing is split, so the
// final consonants stay with it. For example "w ih n d ow" becomes "w ih n . d ow": n follows a
// vowel and precedes a consonant, and ow is the last vowel.
void CDictionaryUSEnglish::Syllabify(unsigned char* dst, int capacity, const unsigned char* src,
                                     int lastVowel) {
  if (capacity < 1) return;
  int n = 0;
  while (src[2 * n] != 0) ++n;
  int written = 0;
  // Room for one more unit and the terminator.
  auto put = [&](uint16_t code) {
    if (written + 2 + 1 > capacity) return false;
    PutUnit(dst + written, code);
    written += 2;
    return true;
  };
  // Positions outside the stream read as 0, so the rules below need no range checks of their own.
  auto at = [&](int i) -> uint16_t { return i >= 0 && i < n ? Unit(src + 2 * i) : 0; };
  bool full = false;
  for (int i = 0; i < n && !full; ++i) {
    const uint16_t cur = at(i);
    const uint16_t prev = at(i - 1);
    const uint16_t next1 = at(i + 1);
    const uint16_t next2 = at(i + 2);
    // This phone closes its syllable whatever follows. After the last vowel it is not reached
    // here, because the plain copy below has already taken the rest.
    if (cur == kNg) {
      full = !put(cur) || !put(kPhoneBoundary);
      continue;
    }
    // lastVowel is a byte position and i counts units, hence the factor of two. With -1 this copy
    // never runs and the rules apply to the whole stream.
    if (lastVowel >= 0 && 2 * i >= lastVowel) {
      for (int j = i; j < n && !full; ++j) full = !put(at(j));
      break;
    }
    bool boundary = false;
    if (IsVowel(cur)) {
      // A vowel ends its syllable before another vowel or a glide. Before k, l, m, n, p or r it
      // does so only if a vowel or glide comes after that consonant. Other consonants start the
      // next syllable, as in "s ih . t iy", except ng, which stays with the vowel.
      if (next1 != 0) {
        if (IsVowel(next1) || InG(next1))
          boundary = true;
        else if (InS(next1) || next1 == kR)
          boundary = next2 != 0 && (IsVowel(next2) || InG(next2));
        else
          boundary = next1 != kNg;
      }
    } else if (i > 0 && IsVowel(prev)) {
      // The consonant right after a vowel closes the syllable when another consonant follows,
      // which is the case the vowel left open.
      boundary = (InS(cur) || cur == kR) && next1 != 0 && !IsVowel(next1);
    } else {
      // An r that does not follow a vowel closes the syllable when a consonant and then a vowel
      // come next.
      boundary = cur == kR && IsConsonant(next1) && next2 != 0 && IsVowel(next2);
    }
    // Stops at the first unit that does not fit, so the output is a prefix made of whole units.
    full = !put(cur) || (boundary && !put(kPhoneBoundary));
  }
  // A boundary at the very end is dropped.
  if (written >= 2 && Unit(dst + written - 2) == kPhoneBoundary) written -= 2;
  // Each put left one byte free, so the terminator fits even when the buffer filled up.
  dst[written] = 0;
}

// Builds the syllable and phone items in stream order. The first unit opens a syllable even
// without a boundary, and a leading boundary opens that same first one. On a memory error the
// items made so far stay in the utterance until Clean.
int CDictionaryUSEnglish::ConstructLinguisticStructure(CWord* word, const unsigned char* stream) {
  CSyllable* syllable = nullptr;
  for (const unsigned char* p = stream; p[0] != 0; p += 2) {
    const uint16_t code = Unit(p);
    if (syllable == nullptr || code == kPhoneBoundary) {
      syllable = AppendSyllable(word);
      if (syllable == nullptr) return ILANGUAGE_ERR_SYLLABLE_MEMORY;
      if (code == kPhoneBoundary) continue;
    }
    CPhone* phone = AppendPhone(syllable, code);
    if (phone == nullptr) return ILANGUAGE_ERR_PHONE_MEMORY;
    // Only vowels set stress and length; marks on a consonant remain in nCode alone. An unmarked
    // vowel leaves the stress of its syllable as it is, and the last vowel of a syllable becomes
    // pVowel.
    if (IsVowel(code)) {
      phone->bLong = (code & kPhoneLong) != 0;
      if (code & kPhonePrimary) {
        phone->nStress = 1;
        syllable->nStress = 1;
      } else if (code & kPhoneSecondary) {
        phone->nStress = 2;
        syllable->nStress = 2;
      } else {
        phone->nStress = 0;
      }
      syllable->pVowel = phone;
    }
  }
  return 0;
}

// The switch looks at the class bits and the index is the low byte, so marks make no difference.
// An index beyond the table, such as 0x7F of the boundary, gives "err".
const char* CDictionaryUSEnglish::ConvertWordToPhonemeAlphabet(uint16_t code) {
  const unsigned index = code & 0xFF;
  switch (code & 0xC000) {
    case kPhoneConsonant:
      return index < sizeof(kConsonants) / sizeof(kConsonants[0]) ? kConsonants[index] : "err";
    case kPhoneVowel:
      return index < sizeof(kVowelNames) / sizeof(kVowelNames[0]) ? kVowelNames[index] : "err";
    default:
      return "err";
  }
}

// Replaces the sentence with the merged phone stream of whatever follows the first "//". From here
// on pszText holds binary units, not readable text.
int CDictionaryUSEnglish::_Preprocess1() {
  Utterance& u = m_Utterance;
  static char empty[] = "";
  const char* slashes = strstr(u.pszText, "//");
  if (slashes == nullptr) {
    u.pszText = empty;
    u.nLength = 0;
    // The static array must not be passed to free by Clean.
    u.bOwned = 0;
    return 0;
  }
  const char* transcription = slashes + 2;
  const size_t n = strlen(transcription);
  unsigned char* stream = static_cast<unsigned char*>(malloc(2 * n + 1));
  if (stream == nullptr) return ILANGUAGE_ERR_WORD_MEMORY;
  ConvertPhoneticStringToByteStream(stream, transcription);
  const size_t streamLength = strlen(reinterpret_cast<char*>(stream));
  // Merging never lengthens a stream, so the length of the source is enough.
  unsigned char* merged = static_cast<unsigned char*>(malloc(streamLength + 1));
  if (merged == nullptr) {
    free(stream);
    return ILANGUAGE_ERR_WORD_MEMORY;
  }
  ShrinkToDiphongs(merged, stream);
  free(stream);
  u.pszText = reinterpret_cast<char*>(merged);
  u.nLength = int(strlen(u.pszText));
  // Hands the stream to the utterance, whose Clean frees it. The caller's text was only borrowed,
  // so overwriting the pointer loses nothing.
  u.bOwned = 1;
  return 0;
}

int CDictionaryUSEnglish::_Tokenize() {
  CWord* word = AppendWord();
  if (word == nullptr) return ILANGUAGE_ERR_WORD_MEMORY;
  word->pData = m_Utterance.pszText;
  word->nDataLength = m_Utterance.nLength;
  // The word shares the utterance's stream. Marking it as owned would make Clean free the same
  // memory twice.
  word->bOwned = 0;
  return 0;
}

// Boundaries written in the transcription take precedence: a single one turns the automatic split
// off for the whole sentence.
int CDictionaryUSEnglish::_G2P() {
  CWord* word = m_Utterance.words.pHead;
  if (word == nullptr) return 0;
  const unsigned char* stream = static_cast<const unsigned char*>(word->pData);
  int lastVowel = -1;
  bool hasBoundary = false;
  for (int i = 0; stream[i] != 0; i += 2) {
    const uint16_t code = Unit(stream + i);
    if (code == kPhoneBoundary)
      hasBoundary = true;
    else if (IsVowel(code))
      lastVowel = i;
  }
  if (!hasBoundary) {
    // The split stream lives in the shared scratch buffer, so the items must be built from it
    // before _GenerateLabel writes its labels there.
    unsigned char* out = reinterpret_cast<unsigned char*>(m_pBuffer);
    Syllabify(out, m_sBuffer, stream, lastVowel);
    stream = out;
  }
  return ConstructLinguisticStructure(word, stream);
}

// Queues one label per phone between an opening and a closing pause, so n phones give n + 2
// labels. Without phones it queues none.
int CDictionaryUSEnglish::_GenerateLabel() {
  LABEL_Initialize();
  const CPhone* first = m_Utterance.phones.pHead;
  if (first == nullptr) return 0;
  const int syllables = m_Utterance.syllables.nCount;
  char* buf = m_pBuffer;
  const int size = m_sBuffer;

  SPRINTF(buf, size, "x^x-pau+%s=%s@x_x/A:x/B:x-x@x-x|x/C:x/E:x/F:x\n", Name(first),
          first->pNext != nullptr ? Name(first->pNext) : "x");
  int r = LABEL_Add(buf);
  if (r != 0) return r;

  // Neighbours are taken from the utterance-wide list, so the context crosses syllable borders.
  // Just outside the phones stands "pau", and beyond that "x".
  for (const CPhone* p = first; p != nullptr; p = p->pNext) {
    const CSyllable* s = p->pSyllable;
    const CWord* w = s->pParent;
    const char* p2 = p->pPrev == nullptr          ? "x"
                     : p->pPrev->pPrev == nullptr ? "pau"
                                                  : Name(p->pPrev->pPrev);
    const char* p1 = p->pPrev == nullptr ? "pau" : Name(p->pPrev);
    const char* n1 = p->pNext == nullptr ? "pau" : Name(p->pNext);
    const char* n2 = p->pNext == nullptr          ? "x"
                     : p->pNext->pNext == nullptr ? "pau"
                                                  : Name(p->pNext->pNext);
    // Positions are counted from both ends: the second phone of a three-phone syllable gives
    // "@2_2", the first "@1_3". The first number after "/B:" (syllable stress) and the one after
    // "/F:" (phone length) are what LABEL_Step reads back for this voice.
    SPRINTF(buf, size, "%s^%s-%s+%s=%s@%d_%d/A:%d/B:%d-%d@%d-%d|%s/C:%d/E:%d/F:%d\n", p2, p1,
            Name(p), n1, n2, p->nIndex, s->nChildren + 1 - p->nIndex, Stressed(s->pPrev),
            s->nStress, s->nChildren, s->nIndex, w->nChildren + 1 - s->nIndex,
            s->pVowel != nullptr ? Name(s->pVowel) : "no", Stressed(s->pNext), syllables, p->bLong);
    // LABEL_Add keeps its own copy, which allows the same buffer to be used for the next label.
    r = LABEL_Add(buf);
    if (r != 0) return r;
  }

  const CPhone* last = m_Utterance.phones.pTail;
  SPRINTF(buf, size, "%s^%s-pau+x=x@x_x/A:x/B:x-x@x-x|x/C:x/E:x/F:x\n",
          last->pPrev != nullptr ? Name(last->pPrev) : "pau", Name(last));
  return LABEL_Add(buf);
}
