// Device attitude: the screen rotation (1 to 4) from the accelerometer.
#pragma once

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

KQ_EXPORT int Quorin_GetRotateInformation(double x, double y, double z);
KQ_EXPORT int Quorin_AttitudeInitialize(void);
KQ_EXPORT int Quorin_AttitudeFinalize(void);

#ifdef __cplusplus
}
#endif
