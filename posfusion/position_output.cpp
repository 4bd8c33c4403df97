// Output of the chain last delivered. After a GPS output the Wi-Fi chain, when it runs, advances
// by one pass so that both chains keep up in multi-client use.
#include "posfusion/position_output.h"

#include <cfloat>

#include "posfusion/compensation.h"
#include "posfusion/quorin_state.h"

namespace {

// Single precision, saturating: a runaway value (an accuracy grown without bound) stays finite
// rather than overflowing the conversion.
float ToFloat(double v) {
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

}  // namespace

extern "C" int Quorin_EncodeOutputData(double* position, float* motion, int* valid) {
  const PositionDataInfo* out;
  double heading;
  if (g_iCompensationModeSelection == 1) {
    out = &g_tCompensatedGpsDataInfo;
    const PositionDataInfo& raw = g_tRawPositionDataInfo;
    bool rawHeading = raw.nValid == 1 && (g_bFlagKinematicFilterInitializedForGpsPdr == 0 ||
                                          raw.dHeading != 0 || raw.dSpeed != 0);
    heading = rawHeading ? raw.dHeading : out->dHeading;
  } else {
    out = &g_tCompensatedWpsDataInfo;
    heading = out->dHeading;
  }
  position[0] = out->dLatitude;
  position[1] = out->dLongitude;
  position[2] = out->dAltitude;
  motion[0] = ToFloat(heading);
  motion[1] = ToFloat(out->dSpeed);
  motion[2] = ToFloat(out->dAccuracy);
  *valid = out->nValid == 1 ? 1 : 0;
  if (g_iCompensationModeSelection == 1 && g_bCheckRunningWpsPdrMode != 0) {
    g_iCompensationModeSelection = 2;
    Quorin_ProcessOfPositionCompensation();
  }
  g_iCompensationModeSelection = 0;
  return 0;
}
