#include "engine_stages.h"

#include "label_queue.h"
#include "model_set.h"
#include "synthesis_back_end.h"

// The module binders are the library's own business: these hidden references keep them out of
// its export table, whatever visibility the modules give their definitions (the linker keeps
// the most restrictive one). The Mandarin binder is the one hosts may call, so it is not here.
#define ZNT_INTERNAL extern "C" __attribute__((visibility("hidden")))
ZNT_INTERNAL LinguisticAnalysisAPIs* LinguisticAnalysis_SetAPIs(LinguisticAnalysisAPIs* apis);
ZNT_INTERNAL LinguisticAnalysisAPIs* KOREAN_SetAPIs(LinguisticAnalysisAPIs* apis);
ZNT_INTERNAL LinguisticAnalysisAPIs* USENGLISH_SetAPIs(LinguisticAnalysisAPIs* apis);
ZNT_INTERNAL LinguisticAnalysisAPIs* SPANISH_SetAPIs(LinguisticAnalysisAPIs* apis);
#undef ZNT_INTERNAL

namespace znt {

namespace {

const EngineStages kDefaultStages = {
    MODEL_Load,
    MODEL_Unload,
    MODEL_bLoaded,
    LABEL_Finalize,
    SSTREAM_Initialize,
    SSTREAM_Step,
    SSTREAM_Finalize,
    PSTREAM_Create,
    PSTREAM_Free,
    GSTREAM_Initialize,
    GSTREAM_Step,
    GSTREAM_Finalize,
    LinguisticAnalysis_SetAPIs,
    {
        {0, KOREAN_SetAPIs},
        {256, USENGLISH_SetAPIs},
        {512, CHINESE_SetAPIs},
        {1024, SPANISH_SetAPIs},
    },
};

EngineStages g_stages = kDefaultStages;

}  // namespace

EngineStages& Stages() { return g_stages; }
const EngineStages& DefaultStages() { return kDefaultStages; }

}  // namespace znt
