// Wi-Fi position selection, the in-vehicle tests of a pass, the satellite counters and the
// low-power advice.
#pragma once

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Opens a Wi-Fi pass (selection 2): rebuilds the raw record from the last Wi-Fi fix and decides
// whether it is usable (the pass's GPS state). Selection 1 does nothing.
KQ_EXPORT void PositionSelectionForMultiClient(int selection);
// In-vehicle verdict of a pass (non-zero: riding), arbitrated between the two chains.
KQ_EXPORT int Quorin_CheckPedestrianInTheCar(void);
// In-vehicle test of the Wi-Fi chain from the Wi-Fi speed window; returns the Wi-Fi flag.
KQ_EXPORT int Quorin_CheckPedestrianInTheCarWithWpsPdr(void);
// Updates the weak-signal and fix-report counters after a satellite report (SNRs sorted).
KQ_EXPORT void Quorin_CountSvStatus(int count, const float* sortedSnr, uint32_t usedInFixMask);
// Power advice for the device's no-move time (ms): 0 stay low, 1 enter low, 2 stay normal,
// 3 enter normal.
KQ_EXPORT int Quorin_LowPowerControl(uint32_t noMoveTime);

#ifdef __cplusplus
}
#endif
