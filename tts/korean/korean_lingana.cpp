// Korean linguistic analysis: the front-end steps in order, then one record per phone and pause
// with its five-phone context and positions.
#include <stdlib.h>
#include <algorithm>
#include <string.h>
#include <string>
#include <string_view>
#include <vector>
#include "arbiter.h"
#include "korean_g2p.h"
#include "korean_module.h"
#include "korean_postag.h"
#include "linguistic_analysis.h"

namespace {

KoreanEojeol* LaWord(MyVector* sent, int i) {
  return static_cast<KoreanEojeol*>(GetValueMyVector(sent, i));
}

// Copies at most three bytes of a phone or pause name.
void SetName(char (&dst)[4], std::string_view name) {
  const size_t n = std::min<size_t>(name.size(), 3);
  memcpy(dst, name.data(), n);
  dst[n] = '\0';
}

std::string_view AdjustPhone(std::string_view phone, const ModelFiles* mf) {
  if (!mf->bVoicedPhones) {
    if (phone == "d") return "t";
    if (phone == "g") return "k";
    if (phone == "b") return "p";
    if (phone == "zh") return "z";
  }
  if (mf->bMergeYeVowel && phone == "je") return "jh";
  return phone;
}

// The blank-separated pieces of a text one after the other, empty ones skipped.
class BlankPieces {
 public:
  explicit BlankPieces(std::string_view s) : s_(s) {}
  // The next piece; false when there is none.
  bool Next(std::string_view* piece) {
    while (at_ < s_.size() && s_[at_] == ' ') ++at_;
    if (at_ >= s_.size()) return false;
    size_t end = s_.find(' ', at_);
    if (end == std::string_view::npos) end = s_.size();
    *piece = s_.substr(at_, end - at_);
    at_ = end;
    return true;
  }

 private:
  std::string_view s_;
  size_t at_ = 0;
};

std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find(' ', start);
    if (end == std::string_view::npos) end = s.size();
    if (end > start) out.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Canonical phone form of the word's pronunciation: three slots per syllable, blanks left out.
// Written into `out` (KOREAN_WORD_BYTES * 6 bytes); returns its length.
size_t PhoneForm(const KoreanEojeol* w, char* out) {
  char reading[KOREAN_WORD_BYTES], letters[KOREAN_WORD_BYTES * 2];
  const size_t n = strnlen(
      w->szReading, std::min<size_t>(size_t(std::max(w->nReadingBytes, 0)), KOREAN_WORD_BYTES - 1));
  memcpy(reading, w->szReading, n);
  reading[n] = '\0';
  KOREAN_KS2MYCODE(reading, letters, int(sizeof letters));
  const int slots = KOREAN_MakeCanonicalPhoneForm(letters, out, KOREAN_WORD_BYTES * 6);
  size_t kept = 0;
  for (int i = 0; i < slots; ++i)
    if (out[i] != ' ') out[kept++] = out[i];
  return kept;
}

char LastChar(const KoreanEojeol* w) {
  const size_t n = strnlen(w->szText, KOREAN_WORD_BYTES);
  return n > 0 ? w->szText[n - 1] : '\0';
}

// Tag of the word's last syllable as the pronunciation's slots see it.
std::string LastSyllableTag(const KoreanEojeol* w, size_t phoneSlots) {
  std::vector<char> letters(KOREAN_WORD_BYTES * 2), form(KOREAN_WORD_BYTES * 6);
  KOREAN_KS2MYCODE(w->szGraph, letters.data(), int(letters.size()));
  const int n = KOREAN_MakeCanonicalGraphForm(letters.data(), form.data(), int(form.size()));
  std::string graph;
  for (int i = 0; i < n; ++i)
    if (form[size_t(i)] != ' ') graph += form[size_t(i)];
  const std::vector<std::string_view> tags =
      SplitBlanks(std::string_view(w->szJamoTags, strnlen(w->szJamoTags, KOREAN_WORD_LONG_BYTES)));
  std::vector<std::string_view> syllableTags;
  size_t next = 0;
  for (size_t s = 0; s + 3 <= graph.size(); s += 3) {
    if (next >= tags.size()) break;
    syllableTags.push_back(tags[next]);
    for (size_t k = 0; k < 3; ++k) next += graph[s + k] != '_' ? 1 : 0;
  }
  std::string tag = "NN*";
  if (phoneSlots > 0 && !syllableTags.empty())
    tag = std::string(syllableTags[std::min((phoneSlots - 1) / 3, syllableTags.size() - 1)]);
  if (!tag.empty() && tag[0] == '?') tag = "NN*";
  return tag;
}

int SentenceType(const KoreanEojeol* last, const ModelFiles* mf) {
  switch (LastChar(last)) {
    case '.':
      return 1;
    case '?':
      return 2;
    case '!':
      return mf->bTypeSuffixField ? 1 : 3;
    case '~':
      return mf->bTypeSuffixField ? 1 : 4;
    default:
      break;
  }
  std::vector<char> form(KOREAN_WORD_BYTES * 6);
  const std::string tag = LastSyllableTag(last, PhoneForm(last, form.data()));
  for (size_t i = 0; i + 1 < tag.size(); ++i)
    if (tag[i] == 'E' && (tag[i + 1] == 'F' || tag[i + 1] == 'C')) return 1;
  return 0;
}

bool HasKoreanByte(const KoreanEojeol* w) {
  const int n = std::min(std::max(w->nReadingBytes, 0), KOREAN_WORD_BYTES);
  for (int i = 0; i < n; ++i)
    if (uint8_t(w->szReading[i]) >= 0x80) return true;
  return false;
}

// Longest piece of a sentence analysed at once, in EUC-KR bytes. Tagging, preprocessing and
// pronunciation each work in a text of 10,240 bytes, which readings and tags make two to four
// times longer than their source; a longer sentence (a long list, say) is cut into pieces.
constexpr size_t kPieceBytes = 1024;

// End of the piece of `text` (n bytes) that starts at `start`: the whole rest when it fits,
// else after the last comma or semicolon that ends a word within the piece's bytes, else at the
// last space, else at the last character that fits.
size_t PieceEnd(const char* text, size_t start, size_t n) {
  if (n - start <= kPieceBytes) return n;
  // Two-byte characters are walked whole: an ASCII byte is never the second byte of one.
  size_t limit = start;
  while (limit < n) {
    const size_t next = limit + (uint8_t(text[limit]) >= 0x80 ? 2 : 1);
    if (next - start > kPieceBytes) break;
    limit = next;
  }
  for (size_t at = limit; at > start + 1; --at) {
    const char c = text[at - 1];
    if ((c == ',' || c == ';') && (at == n || text[at] == ' ')) return at;
  }
  for (size_t at = limit; at > start; --at)
    if (text[at] == ' ') return at;
  return limit > start ? limit : n;
}

// Appends one record per phone and pause of the analysed words in `la->sentence`, with the
// sentence type of its last word; -1 when there is no word or phone, or too many phones.
int BuildRecords(KoreanLingAnal* la, std::vector<KoreanPhoneInfo>& records) {
  const size_t base = records.size();
  const ModelFiles* mf = ARBITER_GetModelFiles();
  MyVector* sent = &la->sentence;
  const int words = GetSizeMyVector(sent);
  if (words <= 0) return -1;
  const int sentType = SentenceType(LaWord(sent, words - 1), mf);

  int phones = 0;
  char form[KOREAN_WORD_BYTES * 6];
  for (int w = 0; w < words; ++w) {
    const KoreanEojeol* word = LaWord(sent, w);
    BlankPieces wordPhones(
        std::string_view(word->szPhones, strnlen(word->szPhones, KOREAN_WORD_LONG_BYTES)));
    const size_t slots = PhoneForm(word, form);
    size_t lastRecord = records.size();
    std::string_view phone;
    for (size_t o = 0; o < slots; ++o) {
      if (form[o] == '_') continue;
      if (!wordPhones.Next(&phone)) break;
      if (++phones > KOREAN_PHONES_MAX) return -1;
      KoreanPhoneInfo r = {};
      SetName(r.szCur, AdjustPhone(phone, mf));
      r.nSylInWord = int16_t(word->nGraphBytes / 2);
      r.nSylFwd = int16_t(o / 3 + 1);
      r.nSylBwd = int16_t(r.nSylInWord - int(o / 3));
      r.nSentType = int16_t(sentType);
      r.nWordsInSent = int16_t(words);
      r.nWordFwd = int16_t(w + 1);
      r.nWordsLeft = int16_t(words - w);
      lastRecord = records.size();
      records.push_back(r);
    }
    if (lastRecord == records.size()) continue;  // the word gave no phone
    KoreanPhoneInfo& last = records[lastRecord];
    if (!mf->bNoLengthMark) {
      const size_t n = strnlen(last.szCur, 3);
      if (n < 3) {  // a name of three bytes keeps no room for its mark
        last.szCur[n] = LastChar(word) == '?' && mf->bSentenceTypeField ? '@' : ':';
        last.szCur[n + 1] = '\0';
      }
    }
    if (w + 1 < words && (word->nBreak == 1 || word->nBreak == 2)) {
      KoreanPhoneInfo pause = {};
      SetName(pause.szCur, word->nBreak == 1 ? "#s" : "#l");
      records.push_back(pause);
    }
  }
  // A word whose last phone closed the sentence leaves no trailing pause.
  while (records.size() > base && records.back().nWordsInSent == 0) records.pop_back();
  return records.size() > base ? 0 : -1;
}

// The two phones on either side of every record, "#", "#e" and "x" beyond the ends.
void LinkNeighbours(std::vector<KoreanPhoneInfo>& records) {
  const size_t n = records.size();
  for (size_t i = 0; i < n; ++i) {
    KoreanPhoneInfo& r = records[i];
    SetName(r.szPrev2, i == 0 ? "x" : i == 1 ? "#" : records[i - 2].szCur);
    SetName(r.szPrev, i == 0 ? "#" : records[i - 1].szCur);
    SetName(r.szNext, i + 1 < n ? records[i + 1].szCur : "#e");
    SetName(r.szNext2, i + 2 < n ? records[i + 2].szCur : i + 2 == n ? "#e" : "x");
  }
}

int HandOver(const std::vector<KoreanPhoneInfo>& records, KoreanInfoLab* info) {
  const size_t n = records.size();
  KoreanPhoneInfo* array = static_cast<KoreanPhoneInfo*>(malloc(n * sizeof(KoreanPhoneInfo)));
  if (array == nullptr) return -1;
  memcpy(array, records.data(), n * sizeof(KoreanPhoneInfo));
  info->pRecords = array;
  info->nRecords = int(n);
  return 0;
}

// The front-end steps over one piece of a sentence (modifiable, NUL-terminated), appending its
// records; -1 when the piece yields nothing to speak.
int AnalysePiece(KoreanLingAnal* la, char* piece, std::vector<KoreanPhoneInfo>& records) {
  // The words of the last piece give way; their storage serves this one.
  if (la->sentence.elementSize != int32_t(sizeof(KoreanEojeol))) {
    KOREAN_ClearSent(&la->sentence);
    KOREAN_InitSent(&la->sentence);
  }
  la->sentence.count = 0;
  if (KOREAN_FillSent(&la->sentence, piece) != 0 || GetSizeMyVector(&la->sentence) <= 0) return -1;
  if (KOREAN_POSTag(&la->sentence) != 0) return -1;
  if (KOREAN_DoPreProcess(&la->preProcess, &la->sentence) != 0) return -1;
  if (KOREAN_G2PConvert(&la->sentence) != 0) return -1;
  int kept = 0;
  const int words = GetSizeMyVector(&la->sentence);
  for (int i = 0; i < words; ++i) {
    KoreanEojeol* w = LaWord(&la->sentence, i);
    if (!HasKoreanByte(w)) continue;
    if (kept != i) memcpy(LaWord(&la->sentence, kept), w, sizeof(KoreanEojeol));
    ++kept;
  }
  if (kept == 0) return -1;
  la->sentence.count = kept;  // the dropped words' storage stays for the next piece
  if (KOREAN_PredictPhraseBreak(la->bPbModelLoaded ? &la->pbModel : nullptr, &la->sentence,
                                la->aPBWeight, la->aPBSyllCnt) != 0)
    return -1;
  if (BuildRecords(la, records) != 0) return -1;
  la->sentence.count = 0;  // storage kept for the next piece, released with the record
  return 0;
}

}  // namespace

extern "C" {

int KOREAN_InitLingAnal(KoreanLingAnal* la) {
  const ModelFiles* mf = ARBITER_GetModelFiles();
  la->pszSymbolPath = mf->pszSymbolPath;
  la->pszPbPath = mf->pszPbPath;
  for (float& w : la->aPBWeight) w = 1.0f;
  for (float& w : la->aPBSyllCnt) w = 1.0f;
  KOREAN_InitSent(&la->sentence);
  InitCRF(&la->pbModel);
  if (KOREAN_ReadPhraseBreakWeights(mf->pszPbiPath, la->aPBWeight, la->aPBSyllCnt) != 0) return -1;
  KOREAN_POSInitialize();
  KOREAN_InitPreProcess(&la->preProcess, la->pszSymbolPath);
  KOREAN_G2PInitialize();
  la->bPbModelLoaded = KOREAN_InitPhraseBreak(&la->pbModel, la->pszPbPath) == 0;
  return 0;
}

int KOREAN_ClearLingAnal(KoreanLingAnal* la) {
  KOREAN_ClearPhraseBreak(&la->pbModel);
  la->bPbModelLoaded = 0;
  KOREAN_G2PFinalize();
  KOREAN_ClearPreProcess(&la->preProcess);
  KOREAN_POSFinalize();
  KOREAN_ClearSent(&la->sentence);
  return 0;
}

int KOREAN_ProcessLingAnal(KoreanLingAnal* la, const char* sentence, KoreanInfoLab* info) {
  KOREAN_ClearInfoLab(info);
  if (sentence == nullptr) return -1;
  const size_t length = strnlen(sentence, KOREAN_WORK_BYTES);
  if (length >= KOREAN_WORK_BYTES) return -1;
  std::vector<char> work(sentence, sentence + length + 1);
  for (char& c : work)
    if (c == '\n' || c == '\r') c = ' ';
  KOREAN_preprocess_RemoveXML(work.data());
  // Pieces are spoken one after the other with a long pause between them; a piece with nothing
  // to speak is left out. The sentence's type (its last piece's) holds for every phone.
  const size_t n = strlen(work.data());
  std::vector<KoreanPhoneInfo> records;
  size_t lastPiece = 0;
  size_t start = 0;
  do {
    // A stop ends the analysis between pieces; nothing of the stopped sentence is spoken.
    if (LinguisticAnalysis_StopRequested() != 0) return -1;
    const size_t end = PieceEnd(work.data(), start, n);
    const char saved = work[end];
    work[end] = '\0';
    // The pause before a piece goes in first and goes again with the piece's records when the
    // piece yields nothing.
    const size_t before = records.size();
    if (before > 0) {
      KoreanPhoneInfo pause = {};
      SetName(pause.szCur, "#l");
      records.push_back(pause);
    }
    const size_t first = records.size();
    if (AnalysePiece(la, work.data() + start, records) == 0)
      lastPiece = first;
    else
      records.resize(before);
    work[end] = saved;
    start = end;
    while (start < n && work[start] == ' ') ++start;
  } while (start < n);
  if (records.empty()) return -1;
  const int16_t type = records[lastPiece].nSentType;
  for (KoreanPhoneInfo& r : records)
    if (r.nWordsInSent != 0) r.nSentType = type;
  LinkNeighbours(records);
  return HandOver(records, info);
}

int KOREAN_MakeInfoLab(KoreanLingAnal* la, KoreanInfoLab* info) {
  KOREAN_ClearInfoLab(info);
  std::vector<KoreanPhoneInfo> records;
  if (BuildRecords(la, records) != 0) return -1;
  LinkNeighbours(records);
  return HandOver(records, info);
}

}  // extern "C"
