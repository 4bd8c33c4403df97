// Weak stand-ins for services of other modules that the drawing passes call.
// A module that links its own definition replaces them.
#include "neighbours.h"

#define KQ_WEAK __attribute__((weak))

KQ_WEAK int32_t g_sCurrentRoad[3] = {0, 0, 0};

KQ_WEAK int MIS_GetAllAvoidInfo(AVOIDINFO** /*list*/, int /*mode*/) { return 0; }

KQ_WEAK int Map3dblock_MashJudge(const MAPOBJ& /*view*/) { return 0; }
