// The engine interface the location service drives, the modes and their resets.
// Every Quorin_API_ call holds one library-wide lock, so deliveries from several threads of the
// service are taken one at a time.
#pragma once

#include <stdint.h>

#include "kq/export.h"
#include "posfusion/quorin_records.h"  // modes

#ifdef __cplusplus
extern "C" {
#endif

// position: latitude, longitude (degrees), altitude (m); motion: heading, speed km/h, accuracy m,
// extra; fixTime: six 16-bit fields (year, -, -, hour, minute, second). fixFlag: 1 valid, 0 not,
// others keep the previous validity. Returns 0 when the fix time repeats the last processed one.
KQ_EXPORT int Quorin_API_DeliverGpsData(const double* position, const float* motion,
                                        const uint16_t* fixTime, uint32_t systemTime, int fixFlag,
                                        uint16_t usedCount);
// masks: ephemeris, almanac, used-in-fix. Sorts the caller's SNR array, strongest first.
KQ_EXPORT void Quorin_API_DeliverSvStatus(int count, const int32_t* prn, float* snr,
                                          const float* elevation, const float* azimuth,
                                          const uint32_t* masks);
// acc: 8 x (x, y, z); aux: 8 x (x, y, z, status); ori: 4 x (azimuth, pitch, roll, accuracy);
// times, intervals: 8 each, ms. Returns the power advice 0 to 3.
KQ_EXPORT int Quorin_API_DeliverSensorData(const float* acc, const float* aux, const float* ori,
                                           const int32_t* times, const int32_t* intervals);
// wpsFix: latitude, longitude (degrees), HPE (m). Always 1.
KQ_EXPORT int Quorin_API_DeliverWpsData(const double* wpsFix, const uint16_t* fixTime,
                                        uint32_t systemTime, int fixFlag, uint16_t usedCount);
KQ_EXPORT void Quorin_API_DeliverWpsTTFF(int ttff);
KQ_EXPORT void Quorin_API_DeliverRotationStatus(void);
KQ_EXPORT void Quorin_API_SupportInversePortraitMode(int flag);
KQ_EXPORT void Quorin_API_GetSpeedometerInfo(double* stepLength, double* speed, int* stepCount);
KQ_EXPORT void Quorin_API_SetFileLoggingStatus(int on);
// position: 3 doubles; motion: heading, speed, accuracy; 1 walking, 0 in a vehicle.
KQ_EXPORT int Quorin_API_EncodeOutputData(double* position, float* motion, int* valid, int* fourth);
KQ_EXPORT void Quorin_API_Initialize(int mode);
KQ_EXPORT void Quorin_API_Finalize(int mode);

KQ_EXPORT void Quorin_Initialize(int mode);
KQ_EXPORT void Quorin_Finalize(int mode);
KQ_EXPORT int Quorin_GetPedestrianBoardingMode(void);
KQ_EXPORT void Quorin_RotationStatus(void);
KQ_EXPORT void Quorin_SupportInversePortraintMode(int flag);

// Resets of each part of the engine; each Finalize_ performs the reset of its Initialize_.
KQ_EXPORT void Quorin_Initialize_GPS(void);
KQ_EXPORT void Quorin_Initialize_WPS(void);
KQ_EXPORT void Quorin_Initialize_PDR(void);
KQ_EXPORT void Quorin_Initialize_MultiMode(void);
KQ_EXPORT void Quorin_Initialize_FileLogging(void);
KQ_EXPORT void Quorin_Initialize_LPP(void);
KQ_EXPORT void Quorin_Finalize_GPS(void);
KQ_EXPORT void Quorin_Finalize_WPS(void);
KQ_EXPORT void Quorin_Finalize_PDR(void);
KQ_EXPORT void Quorin_Finalize_MultiMode(void);
KQ_EXPORT void Quorin_Finalize_FileLogging(void);
KQ_EXPORT void Quorin_Finalize_LPP(void);

#ifdef __cplusplus
}
#endif
