// Geometry and coordinate services on world coordinates (1e-6 degree) and
// screen points: distances in metres, feet of perpendiculars, directions,
// polygon tests, car icons, compact coordinates, and the PUB_ forwarders to
// the clipping and projection services.
#pragma once

#include <climits>
#include <cstdint>

#include "kq/export.h"
#include "map_object.h"
#include "nav_types.h"

// Result of the perpendicular-foot functions when the point does not project
// onto the segment.
inline constexpr int32_t kNoFoot = 200000000;
// The rhumb-line distance of a point off the globe: further than any distance on it (half the
// equator is 20,015 km), so nearest-point searches pass it over.
inline constexpr int32_t kNoDistance = INT32_MAX;
// Metres per unit (1e-6 degree) of the fast planar distance.
inline constexpr double kMetresPerLonUnit = 0.0852077;
inline constexpr double kMetresPerLatUnit = 0.1111536;

namespace kqnav {
// The globe in world units: longitude within +-180 degrees, latitude within +-90.
inline constexpr int32_t kGlobeLon = 180000000;
inline constexpr int32_t kGlobeLat = 90000000;
constexpr bool OnGlobe(int64_t lon, int64_t lat) {
  return lon >= -kGlobeLon && lon <= kGlobeLon && lat >= -kGlobeLat && lat <= kGlobeLat;
}
// A longitude however many turns off, brought round into -180..180 degrees (both ends kept).
int32_t WrapLon(int64_t lon);
int32_t WrapLon(double lon);
// A longitude difference the short way round, into -180..180 degrees.
double ShortLonDelta(int64_t lon1, int64_t lon2);
}  // namespace kqnav

int32_t Global_Dist(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);
int32_t Global_DistEx(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);

void Global_LinePoint(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                      int32_t* lat, int32_t dist);

int32_t Global_AddPoint(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                        int32_t* lat);
int32_t Global_AddPointEx(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                          int32_t* lat);

int16_t Global_LineDir(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);
double Global_atan2(double y, double x);
double Global_GetAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// 0 outside, 1 inside, 2 on a vertex, 3 on an edge.
int32_t Global_PtInRgn(int32_t x, int32_t y, const MAPPOINT* pts, int32_t count);
int32_t Global_PtInRgn2(int32_t x, int32_t y, const MAPPOINT* pts, int32_t count);

int32_t Global_PosSide(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t type,
                       int16_t heading);
int32_t Global_PosSideDir(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);

int32_t Global_GetMultPtSQ(const MAPPOINT* pts, int32_t count);

int32_t Global_GetCarId(int32_t heading, int32_t count);

void Global_XYToWor(int32_t originLon, int32_t originLat, int32_t* lon, int32_t* lat, int16_t x,
                    int16_t y, int32_t level);
// Compact point list (pairs of int16, the first relative to the origin, later
// ones relative to the previous) to world points; *outCount = count.
void Global_RePtToPt(int32_t originLon, int32_t originLat, int32_t count, const int16_t* compact,
                     int32_t* outCount, MAPPOINT* out, int32_t level);

int32_t Global_FloatCamp(double a, double b);
int32_t Global_GetMin(int32_t a, int32_t b);
int32_t Global_GetMax(int32_t a, int32_t b);
int16_t Global_SizeWtchar(const char* text);

// The exported forms: each PUB_ function is the Global_ one of the same stem, or a forwarder to
// the clipping and projection services.
extern "C" {
// Rhumb-line distance in metres, the short way round across the antimeridian; kNoDistance with
// the error word kErrPubOffGlobe when either point is off the globe.
KQ_EXPORT int32_t PUB_CalcDistance(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);
KQ_EXPORT int32_t PUB_CalcDistanceEx(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);
KQ_EXPORT void PUB_LinePoint(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                             int32_t* lat, int32_t dist);
KQ_EXPORT int32_t PUB_AddPoint(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                               int32_t* lat);
KQ_EXPORT int32_t PUB_AddPointEx(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2,
                                 int32_t* lon, int32_t* lat);
KQ_EXPORT int16_t PUB_LineDir(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2);
KQ_EXPORT int32_t PUB_atan2_fixed(int32_t dx, int32_t dy);
KQ_EXPORT int32_t PUB_PtInRgn(int32_t x, int32_t y, const MAPPOINT* pts, int32_t count);
KQ_EXPORT int32_t PUB_PosSide(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t type,
                              int16_t heading);
KQ_EXPORT int32_t PUB_PosSideDir(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                 int32_t y3);
KQ_EXPORT int32_t PUB_GetMultPtSQ(const MAPPOINT* pts, int32_t count);
KQ_EXPORT int32_t PUB_GetCarId(int32_t heading, int32_t count);
KQ_EXPORT void PUB_XYToWor(int32_t originLon, int32_t originLat, int32_t* lon, int32_t* lat,
                           int16_t x, int16_t y, int32_t level);
KQ_EXPORT int16_t PUB_SizeWtchar(const char* text);
KQ_EXPORT char* PUB_CharToKQChar(const char* src, char* dst);
KQ_EXPORT void PUB_WGSToKQ(int32_t mode, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// The same conversion under the name the function facade forwards to.
KQ_EXPORT void PUB_WGSToGD(int32_t mode, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// 16.16 fixed-point routines (angles 256 per turn).
KQ_EXPORT double PUB_sqrt(int32_t n);
KQ_EXPORT double PUB_cos(double a);
KQ_EXPORT double PUB_sin(double a);
KQ_EXPORT double PUB_tan(double a);
KQ_EXPORT double PUB_acos(double a);
KQ_EXPORT double PUB_asin(double a);
KQ_EXPORT double PUB_atan_fixed(double a);
// fixatan2 of two 16.16 values (angle 256 per turn, 16.16).
KQ_EXPORT int32_t PUB_fixatan2(int32_t y, int32_t x);
KQ_EXPORT void PUB_ConvertCoord(int32_t mode, int32_t* x, int32_t* y, int32_t* lon, int32_t* lat);
KQ_EXPORT int32_t PUB_InRectJudge(int32_t west, int32_t north, int32_t east, int32_t south,
                                  const MAPOBJ* view);
KQ_EXPORT int32_t PUB_LineToLine(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                                 int32_t west, int32_t north, int32_t east, int32_t south);
// Forwarders to the clipping services.
KQ_EXPORT RECT* PUB_ClipInit(RECT* out, int32_t wLeft, int32_t wTop, int32_t wRight,
                             int32_t wBottom, int32_t lon, int32_t lat, int32_t mode, int32_t angle,
                             int32_t level, CLIPINFO* clip, const MAPOBJ* view);
KQ_EXPORT int32_t PUB_PointClip(int32_t lon, int32_t lat, MAPPOINT* out, const MAPOBJ* view,
                                int32_t toWorld);
KQ_EXPORT int32_t PUB_LineClip(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                               const MAPOBJ* view);
KQ_EXPORT int32_t PUB_LineClipEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                                 const MAPOBJ* view);
KQ_EXPORT int32_t PUB_LineClipEx2(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                                  const MAPOBJ* view);
KQ_EXPORT void PUB_AreaClip(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                            const MAPOBJ* view);
KQ_EXPORT int32_t PUB_TransfDirect(const MAPPOINT* in, int32_t count, MAPPOINT* out,
                                   int32_t* outCount, const MAPOBJ* view);
KQ_EXPORT void PUB_WorToWor(int32_t lon, int32_t lat, MAPPOINT* out, const MAPOBJ* view);
}
