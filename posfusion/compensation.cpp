// Stand-in for the compensation pass until the fusion lands: it only guards against a repeated
// GPS fix time and records the fix time of a GPS pass as processed.
#include "posfusion/compensation.h"

#include "posfusion/quorin_state.h"

extern "C" int Quorin_ProcessOfPositionCompensation(void) {
  if (g_iCompensationModeSelection == 1) {
    if (g_tRawPositionDataInfo.nUtcTime == g_nPrePositionUtcTime) return 0;
    g_nPrePositionUtcTime = g_tRawPositionDataInfo.nUtcTime;
  }
  return 1;
}
