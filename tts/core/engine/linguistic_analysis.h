// Language-module frame: the four entry points the engine binds by the voice's language.
#pragma once

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct LinguisticAnalysisAPIs {
  int (*Initialize)(void);
  int (*Process)(char* text, int length);
  void (*Clean)(void);
  void (*Finalize)(void);
} LinguisticAnalysisAPIs;

// Module error codes the engine treats specially.
enum {
  LANGUAGE_ERR_WRONG_LANGUAGE = 11000,  // the module does not serve the engine language
  LANGUAGE_ERR_ANALYSIS = 11100,        // the sentence could not be analysed: it is skipped
  ILANGUAGE_ERR_NOT_SERVED = 12000,     // no dictionary-voice module for this language
};

// Fills all four entries of `apis` (when there is one) and returns it: the body of every binder.
static inline LinguisticAnalysisAPIs* LinguisticAnalysis_Bind(
    LinguisticAnalysisAPIs* apis, int (*initialize)(void), int (*process)(char* text, int length),
    void (*clean)(void), void (*finalize)(void)) {
  if (apis) {
    apis->Initialize = initialize;
    apis->Process = process;
    apis->Clean = clean;
    apis->Finalize = finalize;
  }
  return apis;
}

// Whether the caller asked to stop the speech in progress. A module that analyses a long sentence
// piece by piece asks between pieces and ends the analysis early, keeping what it has queued.
// The plug-in points this at its stop flag; with no query set the answer is always no.
typedef int (*LinguisticAnalysisStopQuery)(void);
void LinguisticAnalysis_SetStopQuery(LinguisticAnalysisStopQuery query);
int LinguisticAnalysis_StopRequested(void);

// Binders: each fills all four entries and returns the table.
LinguisticAnalysisAPIs* LinguisticAnalysis_SetAPIs(LinguisticAnalysisAPIs* apis);
LinguisticAnalysisAPIs* KOREAN_SetAPIs(LinguisticAnalysisAPIs* apis);
LinguisticAnalysisAPIs* USENGLISH_SetAPIs(LinguisticAnalysisAPIs* apis);
LinguisticAnalysisAPIs* CHINESE_SetAPIs(LinguisticAnalysisAPIs* apis);
LinguisticAnalysisAPIs* SPANISH_SetAPIs(LinguisticAnalysisAPIs* apis);

#ifdef __cplusplus
}
#endif
