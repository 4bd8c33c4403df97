// Satellite counters and the low-power advice.
#pragma once

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Updates the weak-signal and fix-report counters after a satellite report (SNRs sorted).
KQ_EXPORT void Quorin_CountSvStatus(int count, const float* sortedSnr, uint32_t usedInFixMask);
// Power advice 0 to 3 for the device's no-move time (ms).
KQ_EXPORT int Quorin_LowPowerControl(uint32_t noMoveTime);

#ifdef __cplusplus
}
#endif
