// Shift of WGS-84 GPS positions into the map datum, one position per call. Positions are unsigned
// counts of 1/3,686,400 degree. The shift is smooth in the position with a small time-dependent
// and pseudo-random part; its state is kept between calls in the casm_ globals.
//
// The constants of the shift (datum.cpp, kPlaceholder*) are placeholders of our own: the
// transform has the intended shape but is not the national datum shift, whose constants are not
// available to this code base. Positions it produces are near, not on, the map datum.
#pragma once
#include <cstdint>

#include "kq/export.h"

constexpr int32_t kDatumRejected = -27137;

extern "C" {
KQ_EXPORT extern uint32_t casm_t1;
KQ_EXPORT extern uint32_t casm_t2;
KQ_EXPORT extern double casm_rr;
KQ_EXPORT extern double casm_x1;
KQ_EXPORT extern double casm_y1;
KQ_EXPORT extern double casm_x2;
KQ_EXPORT extern double casm_y2;
KQ_EXPORT extern double casm_f;

// flag 0 (re)initialises the state and returns the input; any other flag shifts it. Returns 0,
// or kDatumRejected with both outputs 0 outside the validity box or after a too fast jump.
KQ_EXPORT int32_t wgtochina_lb(int32_t flag, uint32_t lon, uint32_t lat, int32_t height,
                               int32_t unused, uint32_t time, uint32_t* outLon, uint32_t* outLat);
// State from the time and the position (input units).
KQ_EXPORT void IniCasm(uint32_t time, double lon, double lat);
// Next generator term in [0, 1).
KQ_EXPORT double random_yj(void);
// Sine of an angle in radians by a truncated series.
KQ_EXPORT double yj_sin2(double x);
// Longitude and latitude offsets in metres of a position in degrees relative to the reference.
KQ_EXPORT double Transform_yj5(double u, double v);
KQ_EXPORT double Transform_yjy5(double u, double v);
// Metres to degrees at latitude `latDeg`: along the parallel, along the meridian.
KQ_EXPORT double Transform_jy5(double latDeg, double metres);
KQ_EXPORT double Transform_jyj5(double latDeg, double metres);
// Always 0.0; called by nothing.
KQ_EXPORT double r_yj(void);
}
