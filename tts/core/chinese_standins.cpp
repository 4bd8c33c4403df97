// Stand-in of the Chinese module until it is built.
#include "missing_module.h"

LinguisticAnalysisAPIs* CHINESE_SetAPIs(LinguisticAnalysisAPIs* apis) { return znt::BindMissingModule(apis); }
