// Step detector (one per process) with its two faces: PDR_Pedometer_ takes three accelerations and
// an interval, PDR_Speedometer_ a PdrSample record.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define PDR_PEDOMETER_VERSION 1520
#define PDR_RATE_INDEX_NONE 10000  // nRateIndex until the first step

typedef struct PdrSample {
  double dAccX;  // m/s^2, gravity included
  double dAccY;
  double dAccZ;
  uint16_t nInterval;  // ms since the previous sample
} PdrSample;

typedef struct PdrStepInfo {  // 56 bytes
  uint32_t nStepCount;
  uint32_t reserved1;
  double dStepLength;  // metres
  double dDistance;    // metres
  double dSpeed;       // km/h, mean of the last (up to) four steps
  double dExertion;
  uint16_t nGaitClass;  // 2 or 3; 0 after a bout ends
  uint16_t nPrevailingGaitClass;
  uint16_t nRateIndex;
  uint16_t reserved2;    // always 10000
  uint32_t nNoMoveTime;  // ms the device has lain still
  uint32_t reserved3;
} PdrStepInfo;

KQ_EXPORT void PDR_Pedometer_Init(void);
KQ_EXPORT void PDR_Pedometer_Fin(void);
// 1 when a step was accepted at this sample.
KQ_EXPORT int PDR_Pedometer_DetectStep(const double* acc, uint32_t intervalMs);
KQ_EXPORT void PDR_Pedometer_GetStepInfo(PdrStepInfo* info);
KQ_EXPORT void PDR_Pedometer_SetStepInfo(const PdrStepInfo* info);
KQ_EXPORT void PDR_Pedometer_EnterPause(void);
KQ_EXPORT int PDR_Pedometer_GetVersion(void);
KQ_EXPORT void PDR_Pedometer_SetPedestrianBoardingMode(int mode);
KQ_EXPORT int PDR_Pedometer_GetPedestrianBoardingMode(void);

KQ_EXPORT void PDR_Speedometer_Init(void);
KQ_EXPORT int PDR_Speedometer_DetectStep(const PdrSample* sample);
KQ_EXPORT void PDR_Speedometer_GetStepInfo(PdrStepInfo* info);
KQ_EXPORT void PDR_Speedometer_SetPedestrianBoardingMode(int mode);
KQ_EXPORT int PDR_Speedometer_GetPedestrianBoardingMode(void);

#ifdef __cplusplus
}  // extern "C"
static_assert(sizeof(PdrStepInfo) == 56 && offsetof(PdrStepInfo, nGaitClass) == 40 &&
              offsetof(PdrStepInfo, nNoMoveTime) == 48);
static_assert(offsetof(PdrSample, nInterval) == 24);
#endif
