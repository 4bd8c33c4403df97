// Compensation pass: turns the latest fix of the selected chain and its sensor summary into a new
// compensated position: time step, PDR speed and stop state, PDR heading from the orientation
// sensor and the screen rotation, and for the GPS chain the fusion of GPS and PDR speed and
// heading.
#pragma once

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// 0 when a GPS pass is skipped for a repeated fix time, else 1.
KQ_EXPORT int Quorin_ProcessOfPositionCompensation(void);
// Fused speed and heading of a GPS pass into the GPS measurement.
KQ_EXPORT void FuseSpeed_GPSPDR(void);
KQ_EXPORT void FuseHeading_GPSPDR(void);
// Weights in [0, 1] ramping over a speed (1.85 to 5.45) and a heading spread (6 to 24).
KQ_EXPORT double Quorin_SpeedFusionWeightingFactor(double x);
KQ_EXPORT double Quorin_HeadingFusionWeightingFactor(double x);

#ifdef __cplusplus
}
#endif
