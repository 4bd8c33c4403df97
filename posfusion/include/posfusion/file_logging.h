// Binary logs of the deliveries and the compensated positions.
#pragma once

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Entry kinds of the deliver list.
#define QUORIN_DELIVER_GPS 1
#define QUORIN_DELIVER_SENSOR 2
#define QUORIN_DELIVER_WPS 3
#define QUORIN_DELIVER_ROTATION 4
#define QUORIN_DELIVER_SVSTATUS 5

KQ_EXPORT void Quorin_StartFileLogging(void);
KQ_EXPORT void Quorin_StopFileLogging(void);
KQ_EXPORT void Quorin_WriteRawGpsLogging(void);
KQ_EXPORT void Quorin_WriteSvStatusLogging(void);
KQ_EXPORT void Quorin_WriteSensorLogging(void);
KQ_EXPORT void Quorin_WriteWpsLogging(void);
KQ_EXPORT void Quorin_WriteDeliverListLogging(int kind);
KQ_EXPORT void Quorin_WriteCompensatedPosLogging(void);

#ifdef __cplusplus
}
#endif
