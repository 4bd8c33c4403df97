// Stand-ins for the language modules not built yet: Korean and Chinese. They are weak
// definitions, so a module linked into the library replaces its stand-in. A stand-in module
// analyses every sentence into no labels, so the engine skips each sentence and a text ends with
// no frame.
#include "linguistic_analysis.h"

#define ZNT_STAND_IN extern "C" __attribute__((weak))

namespace {

int StandInInitialize() { return 0; }
int StandInProcess(char* text, int length) { return 0; }
void StandInClean() {}
void StandInFinalize() {}

LinguisticAnalysisAPIs* BindStandIn(LinguisticAnalysisAPIs* apis) {
  return LinguisticAnalysis_Bind(apis, StandInInitialize, StandInProcess, StandInClean, StandInFinalize);
}

}  // namespace

ZNT_STAND_IN LinguisticAnalysisAPIs* KOREAN_SetAPIs(LinguisticAnalysisAPIs* apis) { return BindStandIn(apis); }
ZNT_STAND_IN LinguisticAnalysisAPIs* CHINESE_SetAPIs(LinguisticAnalysisAPIs* apis) { return BindStandIn(apis); }
