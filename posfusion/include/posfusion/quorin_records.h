// Records of the positioning engine. The ones the log files hold (PositionDataInfo, WpsDataInfo,
// SvStatus, RawSensorInfo) have fixed little-endian layouts, checked below; their reserved bytes
// are never written by the parsers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUORIN_API_MODE_GPSPDR 1
#define QUORIN_API_MODE_WPSPDR 2
#define QUORIN_API_MODE_MULTICLIENT 3

#define QUORIN_MAX_SVS 32     // entries of the satellite table
#define QUORIN_ACC_SAMPLES 8  // accelerometer (and auxiliary) samples per sensor packet
#define QUORIN_ORI_SAMPLES 4  // orientation samples per sensor packet
#define QUORIN_WPS_WINDOW 10  // entries of the Wi-Fi speed window

// FixTime fields (16-bit units); the month and day are only range-checked.
#define QUORIN_FIXTIME_YEAR 0
#define QUORIN_FIXTIME_MONTH 1
#define QUORIN_FIXTIME_DAY 2
#define QUORIN_FIXTIME_HOUR 3
#define QUORIN_FIXTIME_MINUTE 4
#define QUORIN_FIXTIME_SECOND 5
#define QUORIN_FIXTIME_FIELDS 6

typedef struct PositionDataInfo {  // 88 bytes
  int32_t nYear;
  int32_t nUtcTime;   // hour * 10000 + minute * 100 + second
  double dLatitude;   // degrees
  double dLongitude;  // degrees
  double dHeading;    // degrees
  double dSpeed;      // km/h
  double dAltitude;   // metres (0 for a Wi-Fi fix)
  uint16_t nUsedCount;
  uint8_t reserved1[6];
  double dExtra;     // fourth GPS motion value / 10 (logged only)
  double dAccuracy;  // metres
  int32_t nValid;    // 1 valid, 0 not
  uint8_t reserved2[4];
  uint32_t nSystemTime;  // caller's time of the fix or pass, ms
  uint8_t reserved3[4];
} PositionDataInfo;

typedef struct WpsDataInfo {  // 48 bytes
  int32_t nYear;
  int32_t nUtcTime;
  double dLatitude;
  double dLongitude;
  uint16_t nUsedCount;
  uint8_t reserved[6];
  double dHpe;  // horizontal position error, metres
  int32_t nValid;
  uint32_t nSystemTime;
} WpsDataInfo;

typedef struct SvInfo {  // 16 bytes
  int32_t nPrn;
  float fSnr;
  float fElevation;
  float fAzimuth;
} SvInfo;

typedef struct SvStatus {  // 528 bytes
  int32_t nNumSvs;
  SvInfo tSvList[QUORIN_MAX_SVS];
  uint32_t nEphemerisMask;
  uint32_t nAlmanacMask;
  uint32_t nUsedInFixMask;
} SvStatus;

typedef struct SensorInfo {  // summary of the packets since a chain's last pass
  double dSpeed;             // mean of the valid PDR speed samples, km/h
  int32_t nGravitySensorCount;
  int32_t nMagneticSensorCount;
  int32_t nSpeedoMeterCount;
  double dMeanAccX, dMeanAccY, dMeanAccZ;
  double dVarAccX, dVarAccY, dVarAccZ;
  double dAzimuth;  // circular mean, degrees in [0, 360)
  double dPitch;
  double dRoll;
  int32_t nOrientationAccuracy;
} SensorInfo;

typedef struct RawAccSample {
  double dX, dY, dZ;
} RawAccSample;  // 24
typedef struct RawOriSample {
  double dAzimuth, dPitch, dRoll;
  uint8_t reserved[8];
} RawOriSample;  // 32
typedef struct RawAuxSample {
  double dX, dY, dZ;
  int32_t nStatus;
  uint8_t reserved[4];
} RawAuxSample;  // 32

typedef struct RawSensorInfo {  // 656 bytes: copy of the last sensor packet
  RawAccSample tAcc[QUORIN_ACC_SAMPLES];
  RawOriSample tOri[QUORIN_ORI_SAMPLES];
  RawAuxSample tAux[QUORIN_ACC_SAMPLES];
  int32_t nOrientationAccuracy[QUORIN_ORI_SAMPLES];
  int32_t nSampleTime[QUORIN_ACC_SAMPLES];
  int32_t nSampleInterval[QUORIN_ACC_SAMPLES];
} RawSensorInfo;

typedef struct StepInfo {  // what Quorin_API_GetSpeedometerInfo returns
  double dStepLength;
  double dSpeed;
  int32_t nStepCount;
} StepInfo;

typedef struct WpsSpeedEntry {  // one entry of the Wi-Fi speed window
  double dSpeed;                // km/h
  double dHpe;                  // metres
  uint32_t nSystemTime;         // ms
} WpsSpeedEntry;

typedef struct Measurement {  // what a pass hands the position filter of its chain
  double dEast, dNorth, dUp;
  double dRefX, dRefY, dRefZ;
  double dLatitude, dLongitude;
  double dSpeed;
  double dHeading;
  double dOutLatitude, dOutLongitude, dOutAltitude;
} Measurement;

typedef struct FilterState {  // east, north, up: position, velocity, acceleration each
  double dState[9];
} FilterState;

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(PositionDataInfo) == 88 && offsetof(PositionDataInfo, nUsedCount) == 48 &&
              offsetof(PositionDataInfo, dExtra) == 56 &&
              offsetof(PositionDataInfo, nValid) == 72 &&
              offsetof(PositionDataInfo, nSystemTime) == 80);
static_assert(sizeof(WpsDataInfo) == 48 && offsetof(WpsDataInfo, dHpe) == 32 &&
              offsetof(WpsDataInfo, nSystemTime) == 44);
static_assert(sizeof(SvStatus) == 528 && offsetof(SvStatus, nEphemerisMask) == 516);
static_assert(sizeof(RawSensorInfo) == 656 && offsetof(RawSensorInfo, tOri) == 192 &&
              offsetof(RawSensorInfo, tAux) == 320 &&
              offsetof(RawSensorInfo, nOrientationAccuracy) == 576 &&
              offsetof(RawSensorInfo, nSampleTime) == 592 &&
              offsetof(RawSensorInfo, nSampleInterval) == 624);
#endif
