// Korean module: the linguistic analysis that turns one EUC-KR sentence into per-phone records
// (`KoreanPhoneInfo`), its phrase-break prediction, the label writer and the module entries the
// engine binds with KOREAN_SetAPIs.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "crf_model.h"
#include "korean_preprocess.h"
#include "korean_sent.h"
#include "kq/export.h"
#include "my_containers.h"

#define KOREAN_WORK_BYTES 81920    // the sentence as the analysis copies it, with its terminator
#define KOREAN_PHONES_MAX 10240    // phones of one sentence
#define KOREAN_PBI_LINE_MAX 10239  // characters of a ".pbi" line
#define KOREAN_SYLLCNT_SIZE 100

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KoreanLingAnal {
  MyVector sentence;  // KoreanEojeol
  KoreanPreProcess preProcess;
  CrfModel pbModel;
  int32_t bPbModelLoaded;  // LoadCRF succeeded: without it breaks come from marks only
  const char* pszSymbolPath;
  const char* pszPbPath;
  float aPBWeight[3];
  float aPBSyllCnt[KOREAN_SYLLCNT_SIZE];
} KoreanLingAnal;

typedef struct KoreanPhoneInfo {
  char szPrev2[4];
  char szPrev[4];
  char szCur[4];
  char szNext[4];
  char szNext2[4];
  int16_t nSylInWord;
  int16_t nSylFwd;
  int16_t nSylBwd;
  int16_t nSentType;
  int16_t nWordsInSent;  // 0 in an inserted pause record
  int16_t nWordFwd;
  int16_t nWordsLeft;
} KoreanPhoneInfo;

typedef struct KoreanInfoLab {
  int nRecords;
  KoreanPhoneInfo* pRecords;  // owned
} KoreanInfoLab;

// Analysis. Init: 0, or -1 when the ".pbi" file cannot be opened (nothing else set up).
KQ_EXPORT int KOREAN_InitLingAnal(KoreanLingAnal* la);
KQ_EXPORT int KOREAN_ClearLingAnal(KoreanLingAnal* la);
// A sentence longer than the steps' texts hold at once is analysed in pieces of at most 1,024
// bytes, cut after a comma or at a space and joined by long pauses. 0, or -1 when no piece gives
// a phone or the sentence exceeds the work buffer.
KQ_EXPORT int KOREAN_ProcessLingAnal(KoreanLingAnal* la, const char* sentence, KoreanInfoLab* info);
KQ_EXPORT int KOREAN_MakeInfoLab(KoreanLingAnal* la, KoreanInfoLab* info);

// Phrase breaks.
KQ_EXPORT int KOREAN_ReadPhraseBreakWeights(const char* path, float* pbWeight, float* pbSyllCnt);
KQ_EXPORT int KOREAN_InitPhraseBreak(CrfModel* model, const char* path);
KQ_EXPORT int KOREAN_ClearPhraseBreak(CrfModel* model);
// `model` null: the model is not used (breaks from the marks, punctuation and last word only).
KQ_EXPORT int KOREAN_PredictPhraseBreak(CrfModel* model, MyVector* sent, const float* pbWeight,
                                        const float* pbSyllCnt);
// Feature strings of word `index`, appended to `features` (elements of KOREAN_FEATURE_BYTES).
#define KOREAN_FEATURE_BYTES 64
KQ_EXPORT int KOREAN_PhraseBreakFeatures(const MyVector* sent, int index, MyVector* features);

// Module and label writer.
KQ_EXPORT int KOREAN_InitInfoLab(KoreanInfoLab* info);
KQ_EXPORT int KOREAN_ClearInfoLab(KoreanInfoLab* info);
KQ_EXPORT int KOREAN_WriteLabel(char* buffer, size_t size, int bSentenceTypeField,
                                int bTypeSuffixField, const KoreanPhoneInfo* record);
KQ_EXPORT int KOREAN_Initialize(void);
KQ_EXPORT int KOREAN_Process(char* text, int length);
KQ_EXPORT void KOREAN_Clean(void);
KQ_EXPORT void KOREAN_Finalize(void);

#ifdef __cplusplus
}
#endif
