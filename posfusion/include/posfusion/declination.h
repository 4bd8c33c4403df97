// Magnetic declination: the angle from true to magnetic north by spherical-harmonic synthesis to
// degree and order 12 of the main field at epoch 2005.0 and its secular variation.
#pragma once

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Degrees, east of true north positive, in (-180, 180]; 0 for an input out of range (latitude
// outside [-90, 90], longitude outside [-180, 180], altitude above 1e9 m, or any NaN). A negative
// altitude counts as 0. Other years than 2005 are extrapolated linearly.
KQ_EXPORT double Quorin_CalcDeclination(double altitude, double latitude, double longitude,
                                        int year);
// The stored declination once the GPS position filter has started, else 0.
KQ_EXPORT double Quorin_GetDeclination(void);

#ifdef __cplusplus
}
#endif
