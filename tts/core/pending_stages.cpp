// Stand-in stages for the parts of the engine that are not built yet: the back end (durations,
// parameter generation, frame generation), the language modules and the output compressor.
// They are weak definitions: a module that defines the same function replaces its stand-in.
// With them the engine runs end to end: a module queues no labels, every sentence is skipped
// as empty, and a text ends with ZNT_TEXT_DONE and no frame.
#include <stdio.h>

#include "arbiter.h"
#include "linguistic_analysis.h"
#include "output_compressor.h"
#include "synthesis_back_end.h"

#define ZNT_PENDING extern "C" KQ_EXPORT __attribute__((weak))

ZNT_PENDING int SSTREAM_Initialize(void) { return SSTREAM_ERR_NO_LABELS; }
ZNT_PENDING int SSTREAM_Step(void) { return SSTREAM_ERR_LABELS_DONE; }
ZNT_PENDING void SSTREAM_Finalize(void) {}
ZNT_PENDING int PSTREAM_Create(void) { return 0; }
ZNT_PENDING void PSTREAM_Free(void) {}
ZNT_PENDING int GSTREAM_Initialize(void) { return 0; }
ZNT_PENDING int GSTREAM_Step(short* buffer) { return GSTREAM_ERR_GROUP_DONE; }
ZNT_PENDING void GSTREAM_Finalize(void) {}

namespace {

// A language module that analyses every sentence into no labels.
int PendingInitialize() { return 0; }
int PendingProcess(char* text, int length) { return 0; }
void PendingClean() {}
void PendingFinalize() {}

LinguisticAnalysisAPIs* BindPending(LinguisticAnalysisAPIs* apis) {
  if (apis != nullptr) {
    apis->Initialize = PendingInitialize;
    apis->Process = PendingProcess;
    apis->Clean = PendingClean;
    apis->Finalize = PendingFinalize;
  }
  return apis;
}

// The dictionary-voice frame serves only the dictionary voice's language code.
int PendingDictionaryInitialize() {
  return ARBITER_Get()->eLanguage == ZNT_LANG_US_ENGLISH_DICT ? 0 : ILANGUAGE_ERR_NOT_SERVED;
}

}  // namespace

ZNT_PENDING LinguisticAnalysisAPIs* LinguisticAnalysis_SetAPIs(LinguisticAnalysisAPIs* apis) {
  BindPending(apis);
  if (apis != nullptr) apis->Initialize = PendingDictionaryInitialize;
  return apis;
}
ZNT_PENDING LinguisticAnalysisAPIs* KOREAN_SetAPIs(LinguisticAnalysisAPIs* apis) { return BindPending(apis); }
ZNT_PENDING LinguisticAnalysisAPIs* USENGLISH_SetAPIs(LinguisticAnalysisAPIs* apis) { return BindPending(apis); }
ZNT_PENDING LinguisticAnalysisAPIs* CHINESE_SetAPIs(LinguisticAnalysisAPIs* apis) { return BindPending(apis); }
ZNT_PENDING LinguisticAnalysisAPIs* SPANISH_SetAPIs(LinguisticAnalysisAPIs* apis) { return BindPending(apis); }

// The compressor passes frames through unchanged.
ZNT_PENDING int VantrelCompInit(VantrelCompState* state) { return state == nullptr ? -1 : 0; }
ZNT_PENDING int VantrelCompConfigALL(VantrelCompState* state, int16_t* samples, int length, int rateType,
                                     int outGain) {
  if (state == nullptr) return -1;
  state->pSamples = samples;
  state->nFrameLength = static_cast<int16_t>(length);
  state->nRateType = static_cast<int16_t>(rateType);
  state->nOutGain = static_cast<int16_t>(outGain);
  return 0;
}
ZNT_PENDING int VantrelCompExe(VantrelCompState* state) { return state == nullptr ? -1 : 0; }

// Records of the back end, defined with it.
ZNT_PENDING struct StateStream* ARBITER_GetSStreamSet(void) { return nullptr; }
ZNT_PENDING struct ParameterStreamSet* ARBITER_GetPStreamSet(void) { return nullptr; }
ZNT_PENDING struct GStreamSet* ARBITER_GetGStreamSet(void) { return nullptr; }
