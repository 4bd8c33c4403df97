// Compensated output handed to the client.
#pragma once

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// position: latitude, longitude, altitude; motion: heading, speed, accuracy. Returns 0.
KQ_EXPORT int Quorin_EncodeOutputData(double* position, float* motion, int* valid);

#ifdef __cplusplus
}
#endif
