// Brings the attitude module to one known state, whatever ran before in the process.
#pragma once

#include "posfusion/device_attitude.h"

namespace posfusion::testing {

// A restart keeps the debouncing filters and the latest tilt (which a window mean without a z part
// leaves alone), so whatever ran before in this process (an engine fed a phone lying flat, a phone
// held in landscape) would decide what the first samples give. Holding the phone upright, a little
// off the vertical so that the tilt is computed (0), long enough for both filters to settle, then
// restarting, leaves: tilt 0, both filters stable at upright and held up, rotation 1.
inline void StartHeldUpright() {
  Quorin_AttitudeInitialize();
  for (int i = 0; i < QUORIN_ATTITUDE_THRESHOLD + 2; ++i) Quorin_GetRotateInformation(0, 9.81, 0.1);
  Quorin_AttitudeInitialize();
}

}  // namespace posfusion::testing
