// The Chinese language module: the engine's door to the Mandarin front end. Each sentence is
// converted to GBK, analysed into phone information and queued as one context label per phone.
#include <stdlib.h>
#include <string.h>

#include "arbiter.h"
#include "chinese.h"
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
  // Reading marks are not said.
  znt::DropReadingMarks(text, true);

  // Over-long sentences are analysed piece by piece, their labels queued in order.
  const auto* gbk = reinterpret_cast<const unsigned char*>(text);
  const size_t total = strlen(text);
  bool analysed = false;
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
    CHINESE_ClearInfoLab(&gChineseInfoLab);
    if (CHINESE_ProcessLingAnal(gpChineseLingAnal, piece, &gChineseInfoLab) == -1) {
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
