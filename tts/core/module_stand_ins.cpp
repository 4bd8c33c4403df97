// Stand-ins for the language modules not built yet: Korean, Chinese and Spanish. They are weak
// definitions, so a module linked into the library replaces its stand-in. A stand-in refuses its
// initialisation with the engine's code for a missing module, so a voice of its language does
// not load instead of speaking silence.
#include "linguistic_analysis.h"
#include "znt_engine.h"

#define ZNT_STAND_IN extern "C" __attribute__((weak))

namespace {

int StandInInitialize() { return ZNT_ERR_NO_MODULE; }
int StandInProcess(char* text, int length) { return ZNT_ERR_NO_MODULE; }
void StandInClean() {}
void StandInFinalize() {}

LinguisticAnalysisAPIs* BindStandIn(LinguisticAnalysisAPIs* apis) {
  return LinguisticAnalysis_Bind(apis, StandInInitialize, StandInProcess, StandInClean, StandInFinalize);
}

}  // namespace

ZNT_STAND_IN LinguisticAnalysisAPIs* KOREAN_SetAPIs(LinguisticAnalysisAPIs* apis) { return BindStandIn(apis); }
ZNT_STAND_IN LinguisticAnalysisAPIs* CHINESE_SetAPIs(LinguisticAnalysisAPIs* apis) { return BindStandIn(apis); }
ZNT_STAND_IN LinguisticAnalysisAPIs* SPANISH_SetAPIs(LinguisticAnalysisAPIs* apis) { return BindStandIn(apis); }
