// Parsers of the deliveries: copy them into the engine records, keep the sensor summary and the
// Wi-Fi speed window, and start the compensation passes.
#pragma once

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

KQ_EXPORT int Quorin_GpsParsing(const double* position, const float* motion,
                                const uint16_t* fixTime, uint32_t systemTime, int fixFlag,
                                uint16_t usedCount);
// Stores at most QUORIN_MAX_SVS satellites; a negative count stores none.
KQ_EXPORT void Quorin_SvStatusParsing(int count, const int32_t* prn, const float* snr,
                                      const float* elevation, const float* azimuth,
                                      const uint32_t* masks);
KQ_EXPORT void Quorin_SensorParsing(const float* acc, const float* aux, const float* ori,
                                    const int32_t* times, const int32_t* intervals);
KQ_EXPORT int Quorin_WpsParsing(const double* wpsFix, const uint16_t* fixTime, uint32_t systemTime,
                                int fixFlag, uint16_t usedCount);

#ifdef __cplusplus
}
#endif
