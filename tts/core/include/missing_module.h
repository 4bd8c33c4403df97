// Binding of a language module that is not built yet: its initialisation fails with the engine's
// code for a missing module, so a voice of that language does not load instead of speaking
// silence. Each such module has a stand-in file named for it (`korean_standins.cpp`, ...) whose
// plain definition of `<LANGUAGE>_SetAPIs` the module's own replaces; the two cannot link together.
#pragma once

#include "linguistic_analysis.h"
#include "znt_engine.h"

namespace znt {

inline int MissingModuleInitialize() { return ZNT_ERR_NO_MODULE; }
inline int MissingModuleProcess(char*, int) { return ZNT_ERR_NO_MODULE; }
inline void MissingModuleClean() {}
inline void MissingModuleFinalize() {}

inline LinguisticAnalysisAPIs* BindMissingModule(LinguisticAnalysisAPIs* apis) {
  return LinguisticAnalysis_Bind(apis, MissingModuleInitialize, MissingModuleProcess, MissingModuleClean,
                                 MissingModuleFinalize);
}

}  // namespace znt
