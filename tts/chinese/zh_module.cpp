// The Chinese language module: the engine's door to the Mandarin front end. Each sentence is
// converted to GBK, analysed into phone information and queued as one context label per phone.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "arbiter.h"
#include "chinese.h"
#include "chinese_g2p.h"
#include "label_queue.h"
#include "linguistic_analysis.h"
#include "reading_marks.h"
#include "znt_runtime.h"

namespace {

ChineseInfoLab gChineseInfoLab = {0, nullptr};
ChineseLingAnal* gpChineseLingAnal = nullptr;

enum {
  kModuleErrAlreadySetUp = 11001,
  kModuleErrNoMemory = 11002,
  kModuleErrSetUp = 11005,
};

// Longest piece of a sentence analysed at once, in GBK bytes: whatever normalisation makes of it
// fits its 10,240-byte texts.
constexpr size_t kPieceBytes = 1024;

bool IsPunctuation(const unsigned char* p, size_t len) {
  if (len == 1) return strchr(",.;:!?", p[0]) != nullptr && p[0] != '\0';
  if (len != 2) return false;
  const unsigned code = unsigned(p[0]) << 8 | p[1];
  switch (code) {
    case 0xA1A2:
    case 0xA1A3:
    case 0xA3AC:
    case 0xA3A1:
    case 0xA3BF:
    case 0xA3BB:
    case 0xA3BA:
    case 0xA3AE:
      return true;
    default:
      return false;
  }
}

// Length of the piece that starts `text`: all of it when short enough, else up to the last
// punctuation mark within kPieceBytes, else up to the last whole character that fits.
size_t PieceLength(const unsigned char* text, size_t rest) {
  if (rest <= kPieceBytes) return rest;
  size_t at = 0, lastChar = 0, lastMark = 0;
  while (at < rest) {
    const size_t len = text[at] >= 0x81 && at + 1 < rest ? 2 : 1;
    if (at + len > kPieceBytes) break;
    at += len;
    lastChar = at;
    if (IsPunctuation(text + at - len, len)) lastMark = at;
  }
  return lastMark ? lastMark : lastChar;
}

// A reading mark of the sentence: the offset of its character in the sentence without marks, and
// the reading id it names.
struct Mark {
  size_t at;
  int id;
};

// The marks of the piece of `text` at `from` (`len` bytes), each with its character counted
// among the same characters of the piece before it. `next`: the first mark not yet taken (the
// marks are in text order, the pieces taken in order).
std::vector<ChineseMarkedReading> MarkedIn(const unsigned char* text, size_t from, size_t len,
                                           const std::vector<Mark>& marks, size_t* next) {
  std::vector<ChineseMarkedReading> out;
  // Characters of the piece so far with their counts (a piece is a few hundred bytes); a type of
  // this file's own, so the library exports nothing of the container.
  struct Seen {
    unsigned code;
    int32_t count;
  };
  std::vector<Seen> seen;
  auto countOf = [&seen](unsigned code) -> int32_t& {
    for (Seen& s : seen)
      if (s.code == code) return s.count;
    seen.push_back({code, 0});
    return seen.back().count;
  };
  for (size_t at = from; at < from + len && *next < marks.size();) {
    const size_t n = text[at] >= 0x81 && at + 1 < from + len ? 2 : 1;
    const unsigned code = n == 2 ? unsigned(text[at]) << 8 | text[at + 1] : 0;
    for (; *next < marks.size() && marks[*next].at <= at; ++*next)
      if (marks[*next].at == at && n == 2)
        out.push_back({uint16_t(code), countOf(code), marks[*next].id});
    if (n == 2) ++countOf(code);
    at += n;
  }
  return out;
}

int QueueLabels() {
  for (int i = 0; i < gChineseInfoLab.count; ++i) {
    CHINESE__MakeLabel(gpBuffer_char, gBufferSize, &gChineseInfoLab.entries[i]);
    if (const int rc = LABEL_Add(gpBuffer_char)) return rc;
  }
  return 0;
}

int CHINESE_Initialize() {
  const Arbiter* arbiter = ARBITER_Get();
  if (!arbiter || arbiter->eLanguage != ZNT_LANG_CHINESE) return LANGUAGE_ERR_WRONG_LANGUAGE;
  if (gpChineseLingAnal) return kModuleErrAlreadySetUp;
  gpChineseLingAnal = static_cast<ChineseLingAnal*>(calloc(1, sizeof(ChineseLingAnal)));
  if (!gpChineseLingAnal) return kModuleErrNoMemory;
  if (CHINESE_InitLingAnal(gpChineseLingAnal) == -1) return kModuleErrSetUp;
  if (CHINESE_InitInfoLab(&gChineseInfoLab) == -1) return kModuleErrSetUp;
  return 0;
}

int CHINESE_Process(char* text, int /*length*/) {
  if (const int rc = LABEL_Initialize()) return rc;
  if (!text || !gpChineseLingAnal) return LANGUAGE_ERR_ANALYSIS;
  const size_t utf8 = strlen(text);
  // The GBK form is never longer than the UTF-8 form; a text beyond the scratch buffer converts
  // through a buffer of its own.
  char* converted =
      utf8 < size_t(gBufferSize) ? gpBuffer_char : static_cast<char*>(malloc(utf8 + 1));
  if (!converted) return LANGUAGE_ERR_ANALYSIS;
  ConvertUtf8ToGb18030(text, converted);
  STRCPY(text, converted);
  if (converted != gpBuffer_char) free(converted);
  // Reading marks are not said; a reading mark after a Chinese character (not a symbol of the
  // rows A1 to A9) names its reading.
  std::vector<Mark> marks;
  znt::DropReadingMarks(text, true, [&](size_t at, const char* reading) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x81 || (lead >= 0xA1 && lead <= 0xA9)) return;
    if (const int id = CHINESE__PinyinReadingId(reading)) marks.push_back({at, id});
  });

  // Over-long sentences are analysed piece by piece, their labels queued in order.
  const auto* gbk = reinterpret_cast<const unsigned char*>(text);
  const size_t total = strlen(text);
  bool analysed = false;
  size_t nextMark = 0;
  char piece[kPieceBytes + 1];
  for (size_t at = 0; at < total || (total == 0 && !analysed);) {
    // A stop ends the analysis between pieces; nothing of the stopped sentence is spoken.
    if (LinguisticAnalysis_StopRequested() != 0) {
      LABEL_Finalize();
      return 0;
    }
    const size_t len = PieceLength(gbk + at, total - at);
    memcpy(piece, text + at, len);
    piece[len] = '\0';
    at += len;
    const std::vector<ChineseMarkedReading> marked = MarkedIn(gbk, at - len, len, marks, &nextMark);
    CHINESE_ClearInfoLab(&gChineseInfoLab);
    if (CHINESE__ProcessLingAnalMarked(gpChineseLingAnal, piece, marked.data(), int(marked.size()),
                                       &gChineseInfoLab) == -1) {
      if (total == 0) break;
      continue;
    }
    analysed = true;
    if (const int rc = QueueLabels()) return rc;
  }
  return analysed ? 0 : LANGUAGE_ERR_ANALYSIS;
}

void CHINESE_Clean() { CHINESE_ClearInfoLab(&gChineseInfoLab); }

void CHINESE_Finalize() {
  CHINESE_ClearInfoLab(&gChineseInfoLab);
  if (gpChineseLingAnal) {
    CHINESE_ClearLingAnal(gpChineseLingAnal);
    free(gpChineseLingAnal);
    gpChineseLingAnal = nullptr;
  }
}

}  // namespace

KQ_EXPORT LinguisticAnalysisAPIs* CHINESE_SetAPIs(LinguisticAnalysisAPIs* apis) {
  return LinguisticAnalysis_Bind(apis, CHINESE_Initialize, CHINESE_Process, CHINESE_Clean,
                                 CHINESE_Finalize);
}
