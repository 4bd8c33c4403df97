// Binary logs of the deliveries and the compensated positions, numbered by one file index per
// period of logging, in "/data/gps/SensorAiding/" below the root named by QUORINHW_ROOT (read
// once; empty or unset: the device's own root).
#pragma once

#include <limits.h>
#include <stdint.h>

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

// Longest log path, characters: any path the system accepts.
#define QUORIN_LOG_PATH_MAX (PATH_MAX - 1)

// Starting and stopping every log while logging is on.
KQ_EXPORT void Quorin_StartFileLogging(void);
KQ_EXPORT void Quorin_StopFileLogging(void);
// The index of the next set of logs (creates the directory when missing). After a full round of
// indices without a free one, logging is switched off and the index is kept.
KQ_EXPORT uint16_t Quorin_FindValidFileIndex(void);

// One log each: 1 opened (closed), 0 not. The compensated pair opens both (closes either).
KQ_EXPORT int Quorin_StartSvStatusLogging(uint16_t index);
KQ_EXPORT int Quorin_StartWpsLogging(uint16_t index);
KQ_EXPORT int Quorin_StartDeliverListLogging(uint16_t index);
KQ_EXPORT int Quorin_StartCompensatedPosLogging(uint16_t index);
KQ_EXPORT int Quorin_StartRawGpsLogging(uint16_t index);
KQ_EXPORT int Quorin_StartSensorLogging(uint16_t index);
KQ_EXPORT int Quorin_StopSvStatusLogging(void);
KQ_EXPORT int Quorin_StopWpsLogging(void);
KQ_EXPORT int Quorin_StopDeliverListLogging(void);
KQ_EXPORT int Quorin_StopCompensatedPosLogging(void);
KQ_EXPORT int Quorin_StopRawGpsLogging(void);
KQ_EXPORT int Quorin_StopSensorLogging(void);

// Writers: one record each while logging is on and the log is open.
KQ_EXPORT void Quorin_WriteRawGpsLogging(void);
KQ_EXPORT void Quorin_WriteSvStatusLogging(void);
KQ_EXPORT void Quorin_WriteSensorLogging(void);
KQ_EXPORT void Quorin_WriteWpsLogging(void);
KQ_EXPORT void Quorin_WriteDeliverListLogging(int kind);
KQ_EXPORT void Quorin_WriteCompensatedPosLogging(void);

// Closes whatever log is open, whether logging is on or not (engine resets).
void Quorin_CloseOpenLogs(void);

#ifdef __cplusplus
}

namespace posfusion {
// Replaces the root read from QUORINHW_ROOT (tests).
void SetLogRootForTesting(const char* root);
}  // namespace posfusion
#endif
