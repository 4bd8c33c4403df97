// Stand-in of the Korean module until it is built.
#include "missing_module.h"

LinguisticAnalysisAPIs* KOREAN_SetAPIs(LinguisticAnalysisAPIs* apis) { return znt::BindMissingModule(apis); }
