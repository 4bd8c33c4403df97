// Vehicle positioning: each sample of the application becomes a position on the road network
// (GPS-only matching against the road lines of the map module), which goes on to guidance, the
// map view and the track recorder; and the small state the application reads and sets.
#pragma once
#include <cstdint>

#include "car_follow.h"
#include "gps_record.h"
#include "kq/export.h"
#include "map_bind.h"

extern "C" {
// Positions one sample (dwFlag 1 GPS-only matching; 2 the same, the sensor sample kept). Result:
// 1 when the position or heading changed against the one kept at the last result of 1, 0 when
// not or when no position could be computed.
KQ_EXPORT int LOC_DispatchGpsDR(GPSDRINFO info, int a, int b);
// Writes 60; result 1.
KQ_EXPORT int LOC_GetMapMatchState(int32_t* state);
// Stores the pass state of the road matcher; result the state.
KQ_EXPORT int LOC_SetMapMatchState(int32_t state);
// Odometer pulse types 0..4 and 100: 1; any other: 0, nothing changed.
KQ_EXPORT int LOC_SetPluseType(int32_t type);
// Link id (road id of its road line) of the road the vehicle is matched to; -1 none.
KQ_EXPORT int32_t LOC_IF_GetCurrMMLnkID(void);
// Vehicle position and heading (1/10 degree, clockwise from north); 0 while there is none.
KQ_EXPORT int LOC_IF_ReadCurrPos(int32_t* lon, int32_t* lat, int32_t* heading);
// The fused position: with GPS-only positioning the vehicle position.
KQ_EXPORT int LOC_IF_GetDFPos(int32_t* lon, int32_t* lat, int32_t* heading);
// Sets the vehicle position (heading in 1/10 degree, any number of turns) and, unless a simulated
// drive or a track replay runs, the car of the map view; result 1. A position off the globe is
// refused: result 0 with the error word kErrLocOffGlobe, nothing changed.
KQ_EXPORT int LOC_IF_WriteCurrPos(int32_t lon, int32_t lat, int32_t heading);
// The road lines around a point (500 m); their count, 0 when none or the point is off the globe.
KQ_EXPORT int LOC_IF_GetMapData(int32_t lon, int32_t lat, MAPLINESET* out);
KQ_EXPORT void LOC_IF_MapFree(void);
KQ_EXPORT int LOC_IF_GetEnvVar(LocEnvVar* out);
KQ_EXPORT int LOC_IF_SetEnvVar(LocEnvVar vars);
KQ_EXPORT void LOC_IF_SetGPSSampCnt(int32_t count);
// 1 while the course of the last valid fix was fast enough to be trusted.
KQ_EXPORT void LOC_IF_GetGPSDirReliFlag(uint8_t* flag);
// The GPS reliability evaluation over the last `window` samples (LOC_IF_SetGPSSampCnt): the
// position flag (1 when each of them was a valid fix), the direction flag, the window, the valid
// fixes among its samples, the samples without a valid fix since the last one, the satellites of
// the last valid fix and the samples counted since the positioning was reset. Null outputs are
// skipped.
KQ_EXPORT void LOC_IF_GetGPSReliFlag(uint8_t* posReliable, uint8_t* dirReliable, int32_t* window,
                                     int32_t* validInWindow, int32_t* invalidRun,
                                     int32_t* satellites, int32_t* samples);
// The gyroscope's base values: the angular rate and the two zero-bias bases of the environment
// variables (LOC_IF_SetEnvVar), then the last sensor sample of a mode-2 sample (usable flag,
// gyroscope reading, odometer pulses, time). Gyroscope readings are kept, not fused, so nothing
// here is learned from them. Null outputs are skipped.
KQ_EXPORT void LOC_IF_GetGyroBase(double* omega, double* omegaBase, double* omegaBaseMscl,
                                  int32_t* useable, int32_t* angle, int32_t* pulses, int32_t* time);
// Matched-road query: 1 when the first word of the record is non-zero, 0 otherwise (a null record
// too); the other three arguments are not read.
KQ_EXPORT int QV_GetMatchRoad(const int32_t* record, int32_t a, int32_t b, int32_t c);
}

namespace kqnav::loc {
// Nearest road line within kMatchRadiusM of the point whose travel direction fits the course
// within kMatchAngleDeg: the foot point and the line's travel heading (degrees clockwise from
// north); false when none fits.
struct Match {
  int32_t lon, lat;
  double heading;
  int32_t linkId;
};
constexpr double kMatchRadiusM = 30.0;
constexpr double kMatchAngleDeg = 45.0;
bool MatchToLines(const MAPLINESET& set, int32_t lon, int32_t lat, double course, Match* out);
}  // namespace kqnav::loc
