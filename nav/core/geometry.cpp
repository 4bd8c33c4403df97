/*
 * Does the map's plane and globe arithmetic on 32-bit coordinates in millionths of a degree:
 * distances, directions, feet on segments, ring tests, areas and unit changes. The Global_
 * functions work from their arguments alone, and many PUB_ functions just forward to them or to
 * the clipping routines. PUB_LineDir, PUB_ConvertCoord and PUB_LineToLine read g_MainMap, so their
 * answers change with the current view. Intermediate values are held in 64 bits or in double, and
 * Trunc32, WrapLon or a clamp brings them back into range.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "clip_window.h"
#include "line_clip.h"
#include "pub_error.h"
#include "pub_errors.h"
#include "scale_tables.h"

namespace {

// At 90000000 this gives 1.5707961, just under half of pi, so the tangents in Global_Dist stay
// finite and positive at both poles.
constexpr double kRadPerUnit = 1.745329e-8;  // radians per 1e-6 degree
constexpr double kEarthRadius = 6371000.0;   // metres
// In Global_PtInRgn the raw differences around a ring cancel out, so the sum is a whole number of
// these turns. It is compared with this same constant, which is why its few digits do no harm.
constexpr double kTwoPi = 6.283184;          // full turn of the angle sums
constexpr double kAngleTolerance = 1e-5;
constexpr double kZero = 1e-6;
constexpr int32_t kSqrtFixedLimit = 32768;  // PUB_sqrt takes 0..32767
// Returned by Global_AddPointEx in place of a distance when there is a foot.
constexpr int32_t kAddPointExResult = 100;

// Saturating conversion for results that must fit 32 bits.
int32_t Trunc32(double v) {
  // Only a NaN differs from itself. It has to be caught first, as it would fail both range tests
  // and reach the cast, which is undefined for it.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// acos covers only 0..180, so the sign of dy picks the half turn. A direction with dy 0 and
// positive dx comes out as 360, not 0; AngleClass folds that back. The callers rule out a zero
// vector beforehand.
double DirectionDegrees(int64_t dx, int64_t dy) {
  const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  const double a = len < kZero ? std::acos(0.0) : std::acos(dx / len);
  return dy > 0 ? a * 57.29578 : 360 - a * 57.29578;
}

// Angle class of a direction against a heading; -1 when more than 90 degrees off.
int32_t AngleClass(double deg, int32_t heading) {
  // Classes are 5 degrees wide, 0 to 18, for a heading within one turn. The second test handles
  // the step from 360 to 0: direction 10 against heading 350 differs by 340, which folds to 20 and
  // gives class 4.
  const double d = std::fabs(deg - heading);
  if (d <= 90) return static_cast<int32_t>(d / 5);
  if (d >= 270) return static_cast<int32_t>((360 - d) / 5);
  return -1;
}

// True when p * q + r * s < 0, exactly, for factors of at most 33 bits (differences of 32-bit
// values), whose products need 66. q and s are split at bit 16 so that every partial product and
// sum fits 64 bits: the value is high * 2^16 + low, and its sign is that of high + floor(low /
// 2^16).
bool DotIsNegative(int64_t p, int64_t q, int64_t r, int64_t s) {
  // The shift must round down for negative values. With p 3, q -1 and r 0, high is -3 and low is 3
  // * 65535 = 196605, whose shift gives 2; the sum -1 has the right sign.
  const int64_t high = p * (q >> 16) + r * (s >> 16);       // below 2^51
  const int64_t low = p * (q & 0xFFFF) + r * (s & 0xFFFF);  // below 2^50
  return high + (low >> 16) < 0;
}

// Shared tests and foot of Global_AddPoint / Global_AddPointEx. Returns false
// when there is no foot; *dist receives the distance to the foot.
bool Foot(int32_t a, int32_t b, int32_t c, int32_t e, int32_t* lon, int32_t* lat, int32_t* dist) {
  // lon and lat bring the point in and take the foot out. They are left as they were whenever the
  // answer is false.
  const int64_t f = *lon, g = *lat;
  // A segment of no length has a foot only for the very same point. Leaving here also keeps the
  // slope below from being 0 / 0.
  if (a == c && b == e) {
    *dist = 0;
    return f == a && g == b;
  }
  // A negative product at either end means that the foot lies beyond that end. For the segment 0,0
  // to 10,0 and the point -1,5 the first product is -10, so there is no foot. Zero passes: a foot
  // may be an end point.
  if (DotIsNegative(int64_t{c} - a, f - a, int64_t{e} - b, g - b) ||
      DotIsNegative(int64_t{a} - c, f - c, int64_t{b} - e, g - e))
    return false;
  // This case and the next are taken apart because the general formulas divide by both c - a and e
  // - b.
  if (a == c) {
    *lon = a;
    *dist = static_cast<int32_t>(std::min<int64_t>(std::llabs(f - a), INT32_MAX));
    return true;
  }
  if (b == e) {
    *lat = b;
    *dist = static_cast<int32_t>(std::min<int64_t>(std::llabs(g - b), INT32_MAX));
    return true;
  }
  // k is the slope. For the segment 0,0 to 10,10 and the point 0,10, k is 1, fx is (0 + 10 + 0) /
  // 2 = 5 and fy is 10 - 5 = 5. The distance, 7.07, is cut to 7. It is in coordinate units, not
  // metres.
  const double k = (static_cast<double>(e) - b) / (static_cast<double>(c) - a);
  const double fx = (f + k * (g - b) + k * k * a) / (k * k + 1);
  const double fy = g - (fx - f) * (static_cast<double>(c) - a) / (static_cast<double>(e) - b);
  *dist = Trunc32(std::sqrt((fx - f) * (fx - f) + (fy - g) * (fy - g)));
  *lon = Trunc32(fx);
  *lat = Trunc32(fy);
  return true;
}

constexpr int64_t kTurn = 2 * int64_t{kqnav::kGlobeLon};

}  // namespace

// Both ends of the range are kept as they are, so 180 degrees does not turn into -180. Past the
// end, 181000000 leaves 1000000 after the remainder and becomes -179000000.
int32_t kqnav::WrapLon(int64_t lon) {
  if (lon >= -kGlobeLon && lon <= kGlobeLon) return static_cast<int32_t>(lon);
  int64_t r = (lon + kGlobeLon) % kTurn;  // no overflow: |lon| is below 2^62 for every caller
  // The remainder takes the sign of its left side: -181000000 leaves -1000000, which becomes
  // 359000000 here and 179000000 in the end.
  if (r < 0) r += kTurn;
  return static_cast<int32_t>(r - kGlobeLon);
}

int32_t kqnav::WrapLon(double lon) {
  // Infinity and NaN have no place on the globe and would spoil the rounding below, so they give
  // 0.
  if (!std::isfinite(lon)) return 0;
  if (lon >= -kGlobeLon && lon <= kGlobeLon) return static_cast<int32_t>(std::lround(lon));
  // The turn is removed while the value is still a double, since a large one would not fit the
  // 64-bit integer.
  double r = std::fmod(lon + kGlobeLon, static_cast<double>(kTurn));
  if (r < 0) r += static_cast<double>(kTurn);
  // Rounding can reach a full turn: 359999999.6 becomes 360000000 and then 180000000, which the
  // integer form accepts unchanged.
  return WrapLon(static_cast<int64_t>(std::llround(r)) - int64_t{kGlobeLon});
}

// Signed step from lon1 to lon2, at most half a turn. From 179000000 to -179000000 the difference
// -358000000 becomes 2000000, two degrees eastward. At exactly half a turn the sign of the
// difference stays.
double kqnav::ShortLonDelta(int64_t lon1, int64_t lon2) {
  int64_t d = (lon2 - lon1) % kTurn;
  if (d > kGlobeLon) d -= kTurn;
  if (d < -kGlobeLon) d += kTurn;
  return static_cast<double>(d);
}

// A point off the globe is further than any distance on it: kNoDistance (the exported form also
// sets the error word).
int32_t Global_Dist(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  if (!kqnav::OnGlobe(lon1, lat1) || !kqnav::OnGlobe(lon2, lat2)) return kNoDistance;
  const double phi1 = lat1 * kRadPerUnit;
  const double phi2 = lat2 * kRadPerUnit;
  const double dphi = phi2 - phi1;
  const double dlambda = kqnav::ShortLonDelta(lon1, lon2) * kRadPerUnit;
  // Length of a line of constant bearing: q scales the longitude difference by the latitudes it
  // crosses. On nearly equal latitudes the quotient would tend to 0 / 0, so the cosine, its limit,
  // is used. The threshold, 1e-6 radians, is about 6 metres.
  double q;
  if (std::fabs(dphi) < 1e-6) {
    q = std::cos(phi1);
  } else {
    q = dphi / std::log(std::tan(phi2 / 2 + M_PI / 4) / std::tan(phi1 / 2 + M_PI / 4));
  }
  // Nothing computed from a value that is not a number is a distance.
  const double d = std::sqrt(dphi * dphi + q * q * dlambda * dlambda) * kEarthRadius;
  return std::isfinite(d) ? Trunc32(d) : kNoDistance;
}

// Global_Dist stays silent, so internal callers such as Global_LinePoint can meet a point off the
// globe without touching the error word. A good distance leaves that word as it was.
int32_t PUB_CalcDistance(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  const int32_t d = Global_Dist(lon1, lat1, lon2, lat2);
  if (d == kNoDistance) kqnav::SetError(kqnav::kErrPubOffGlobe);
  return d;
}

// Flat approximation with one fixed scale per axis, whatever the latitude. It does not check the
// globe or go round the antimeridian: a pair on either side of it gets the long way.
int32_t Global_DistEx(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  const double x = std::fabs(static_cast<double>(lon2) - lon1) * kMetresPerLonUnit;
  const double y = std::fabs(static_cast<double>(lat2) - lat1) * kMetresPerLatUnit;
  return Trunc32(std::sqrt(x * x + y * y));
}

int32_t PUB_CalcDistanceEx(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  const double x = (static_cast<double>(lon2) - lon1) * kMetresPerLonUnit;
  const double y = (static_cast<double>(lat2) - lat1) * kMetresPerLatUnit;
  const double s = x * x + y * y;
  // Below 32768 the whole part of the square is rooted (the fixed-point root of the engine, whose
  // whole part is that of the double root for every value it takes); from 32768 on the square.
  if (s < kSqrtFixedLimit) {
    // Cutting the square first does not change the whole part of the root: 24.9 and 24 both give
    // 4.
    const int32_t n = static_cast<int32_t>(s);
    return n <= 0 ? 0 : static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
  }
  return Trunc32(std::sqrt(s));
}

// dist is in metres from the first point and is not limited to the line: a value above its length
// goes past the second point, a negative one goes backwards. With a length of 100 and dist 25, t
// is 0.25.
void Global_LinePoint(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                      int32_t* lat, int32_t dist) {
  if (lon == nullptr || lat == nullptr) return;
  const int32_t d = Global_Dist(lon1, lat1, lon2, lat2);
  if (d == kNoDistance) return;  // a point off the globe: nothing written
  // Points less than a metre apart have length 0, which could not be divided by; the second point
  // is the answer whatever dist is.
  if (d == 0) {
    *lon = lon2;
    *lat = lat2;
    return;
  }
  if (dist == 0) {
    *lon = lon1;
    *lat = lat1;
    return;
  }
  // Along the short way round, as the distance; beyond a pole the latitude stops there.
  const double t = static_cast<double>(dist) / d;
  *lon =
      lon1 == lon2 ? lon1 : kqnav::WrapLon(std::trunc(lon1 + kqnav::ShortLonDelta(lon1, lon2) * t));
  *lat = lat1 == lat2 ? lat1
                      : std::clamp(Trunc32(lat1 + (static_cast<double>(lat2) - lat1) * t),
                                   -kqnav::kGlobeLat, kqnav::kGlobeLat);
}

void PUB_LinePoint(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                   int32_t* lat, int32_t dist) {
  Global_LinePoint(lon1, lat1, lon2, lat2, lon, lat, dist);
}

// lon and lat hold the point on entry and its foot on return. With kNoFoot they still hold the
// point, so a caller can try the next segment with the same variables.
int32_t Global_AddPoint(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                        int32_t* lat) {
  if (lon == nullptr || lat == nullptr) return kNoFoot;
  int32_t dist = 0;
  return Foot(lon1, lat1, lon2, lat2, lon, lat, &dist) ? dist : kNoFoot;
}

int32_t PUB_AddPoint(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                     int32_t* lat) {
  return Global_AddPoint(lon1, lat1, lon2, lat2, lon, lat);
}

// Moves the point to its foot as Global_AddPoint does, but the answer tells only whether there is
// one, not how far it is.
int32_t Global_AddPointEx(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                          int32_t* lat) {
  if (lon == nullptr || lat == nullptr) return kNoFoot;
  int32_t dist = 0;
  return Foot(lon1, lat1, lon2, lat2, lon, lat, &dist) ? kAddPointExResult : kNoFoot;
}

int32_t PUB_AddPointEx(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int32_t* lon,
                       int32_t* lat) {
  return Global_AddPointEx(lon1, lat1, lon2, lat2, lon, lat);
}

// Angle in whole degrees, counted from east towards north. The longitude difference is shrunk by
// the cosine of the middle latitude, so that both parts have the same ground scale. acos gives the
// upper half turn and a negative dy mirrors it. Two equal points give 90.
int16_t Global_LineDir(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  const double midLat = (static_cast<double>(lat1) + lat2) / 2 / 1e6 / 180 * M_PI;
  const int64_t dx = static_cast<int64_t>((static_cast<double>(lon2) - lon1) * std::cos(midLat));
  const int64_t dy = int64_t{lat2} - lat1;
  const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  double angle = len < kZero ? std::acos(0.0) : std::acos(dx / len);
  if (dy < 0) angle = 6.28318 - angle;
  return static_cast<int16_t>(angle * 180 / 3.14159);
}

// Differs from Global_LineDir in two ways: it uses the cosine at the view's centre, not at the
// line, and takes the angle from the table search. The same line can therefore get another answer
// after the map moves.
int16_t PUB_LineDir(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  const double c = std::cos(g_MainMap.lCenterLat / 1e6 / 180 * M_PI);
  const int32_t dx = Trunc32((static_cast<double>(lon2) - lon1) * c);
  return static_cast<int16_t>(PUB_atan2_fixed(dx, Trunc32(static_cast<double>(lat2) - lat1)));
}

double Global_atan2(double y, double x) {
  // Parts are tested after truncation, so a vector shorter than one unit on both axes counts as no
  // direction and gives 0.
  if (std::trunc(y) == 0 && std::trunc(x) == 0) return 0;
  if (std::fabs(x) < kZero) return y >= 0 ? M_PI / 2 : -M_PI / 2;
  const double w = std::fabs(y) < kZero ? 0 : std::atan(y / x);
  if (x > 0) return w;
  // atan covers only the right half plane; half a turn is added or taken off to keep the result
  // within -pi..pi. With y 0 and x negative it is +pi.
  return y < 0 ? w - M_PI : w + M_PI;
}

double Global_GetAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 && y1 == y2) return 0;
  return Global_atan2(static_cast<double>(y2) - y1, static_cast<double>(x2) - x1);
}

// Takes dx before dy, the reverse of atan2. The index found in the ascending table is the angle in
// degrees within a quarter turn, and the signs then place it: index 45 with dx negative and dy
// positive gives 135. A dx of 0 keeps 90, or 270 when dy is negative.
int32_t PUB_atan2_fixed(int32_t dx, int32_t dy) {
  int32_t m = 90;
  if (dx != 0) {
    const int64_t c = std::llabs(int64_t{dy} * 1000000 / dx);
    int32_t lo = 0, hi = kAtanEntries - 1;
    // The loop runs at least once, so m is an index that was tried. For a quotient between two
    // entries it is the last one tried, not necessarily the nearest.
    do {
      m = (lo + hi) / 2;
      if (c > g_atan_tbl[m]) lo = m + 1;
      if (c < g_atan_tbl[m]) hi = m - 1;
    } while (hi >= lo && g_atan_tbl[m] != c);
  }
  if (dx >= 0) return dy >= 0 ? m : 360 - m;
  return dy > 0 ? 180 - m : m + 180;
}

// Adds up the angles under which the point sees the edges: 0 is outside, 1 inside, 2 on a vertex,
// 3 on an edge. From the centre of a square each edge spans a quarter turn, and the four make one
// full turn. The ring may be concave, and its closing edge is supplied by the modulo.
int32_t Global_PtInRgn(int32_t x, int32_t y, const MAPPOINT* pts, int32_t count) {
  if (pts == nullptr || count <= 0) return 0;
  double sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    const MAPPOINT& v = pts[i];
    const MAPPOINT& n = pts[(i + 1) % count];
    // Has to come before the angles, because the point has no direction to itself.
    if ((x == v.x && y == v.y) || (x == n.x && y == n.y)) return 2;
    double d = Global_GetAngle(x, y, n.x, n.y) - Global_GetAngle(x, y, v.x, v.y);
    // From a point on the edge the two ends lie in opposite directions, half a turn apart.
    if (std::fabs(std::fabs(d) - M_PI) <= kAngleTolerance) return 3;
    // Brings the difference to the shorter way round. An edge crossing the jump from pi to -pi
    // would otherwise count as almost a full turn.
    if (d > M_PI)
      d -= kTwoPi;
    else if (d < -M_PI)
      d += kTwoPi;
    sum += d;
  }
  if (std::fabs(sum) <= kAngleTolerance) return 0;
  if (std::fabs(std::fabs(sum) - kTwoPi) <= kAngleTolerance) return 1;
  // Any other total, such as the two turns of a ring that winds twice, is also answered with 2.
  return 2;
}

int32_t PUB_PtInRgn(int32_t x, int32_t y, const MAPPOINT* pts, int32_t count) {
  return Global_PtInRgn(x, y, pts, count);
}

// Inside means on the same side of every edge, which holds only for convex rings: in a concave one
// an inner point can change sides and get 0. The answers mean the same as those of Global_PtInRgn,
// but no angles are needed.
int32_t Global_PtInRgn2(int32_t x, int32_t y, const MAPPOINT* pts, int32_t count) {
  if (pts == nullptr || count <= 0) return 0;
  // Every edge is tested, the closing one from the last vertex back to the
  // first included (a ring given closed makes that edge empty). The sign is
  // compared with the last edge that had one, so a point in line with an
  // edge does not hide the sign change of the next.
  int sign = 0;
  for (int32_t i = 1; i <= count; ++i) {
    const MAPPOINT& a = pts[i - 1];
    const MAPPOINT& b = pts[i % count];
    if (x == b.x && y == b.y) return 2;
    if (a.x == b.x && a.y == b.y) continue;
    // The sign tells the side. For the edge 0,0 to 2,0 and the point 1,1 it is 0 * 1 - 2 * 1 = -2.
    const int64_t s =
        (int64_t{b.y} - a.y) * (int64_t{x} - a.x) - (int64_t{b.x} - a.x) * (int64_t{y} - a.y);
    if (s == 0) {
      // On the edge's line and between its ends (ends excluded: they are
      // vertices, answered 2). Axis-parallel edges count too.
      const bool between = x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) &&
                           y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y) &&
                           !(x == a.x && y == a.y);
      if (between) return 3;
      continue;
    }
    const int now = s > 0 ? 1 : -1;
    if (sign != 0 && now != sign) return 0;
    sign = now;
  }
  return 1;
}

// Compares a segment's direction with the heading. Types 1 and 2 run from the first point to the
// second, other types the reverse. Classes 0 to 18 mean within 90 degrees. Only type 1 is also
// tried backwards, answering 50 to 68: a segment at 90 degrees with heading 270 gives 50. Equal
// points give 0, and -1 means no match.
int32_t Global_PosSide(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t type,
                       int16_t heading) {
  const bool forward = type == 1 || type == 2;
  const int64_t dx = forward ? int64_t{x2} - x1 : int64_t{x1} - x2;
  const int64_t dy = forward ? int64_t{y2} - y1 : int64_t{y1} - y2;
  if (dx == 0 && dy == 0) return 0;
  const int32_t cls = AngleClass(DirectionDegrees(dx, dy), heading);
  if (cls >= 0) return cls;
  if (type == 1) {
    const int32_t back = AngleClass(DirectionDegrees(-dx, -dy), heading);
    if (back >= 0) return 50 + back;
  }
  return -1;
}

int32_t PUB_PosSide(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t type, int16_t heading) {
  return Global_PosSide(x1, y1, x2, y2, type, heading);
}

// Tells to which side the third point turns off the line through the first two. For 0,0 then 10,0
// then 10,5 the product is 5 * 10 = 50, so the answer is 2; the mirrored point 10,-5 gives 1, and
// a point in line gives 0.
int32_t Global_PosSideDir(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  const int64_t c =
      (int64_t{y3} - y2) * (int64_t{x2} - x1) - (int64_t{y2} - y1) * (int64_t{x3} - x2);
  if (c > 0) return 2;
  if (c < 0) return 1;
  return 0;
}

int32_t PUB_PosSideDir(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
  return Global_PosSideDir(x1, y1, x2, y2, x3, y3);
}

// Area in square metres as a sum of trapezoids, with a fixed scale per axis. The order of the
// points matters: clockwise with north up gives a positive sum, the other way round gives 0. Fewer
// than three points also give 0.
int32_t Global_GetMultPtSQ(const MAPPOINT* pts, int32_t count) {
  if (pts == nullptr || count < 3) return 0;
  // These limits only yield a reference latitude that keeps the terms small. Its share cancels
  // around a closed ring, so the area does not depend on it.
  int64_t minLat = 90000000, maxLat = 0;
  for (int32_t i = 0; i < count; ++i) {
    minLat = std::min<int64_t>(minLat, pts[i].y);
    maxLat = std::max<int64_t>(maxLat, pts[i].y);
  }
  const int64_t ym = (minLat + maxLat) / 2;
  double sum = 0;
  for (int32_t i = 1; i <= count; ++i) {
    const MAPPOINT& p = pts[i - 1];
    const MAPPOINT& q = pts[i % count];
    sum += (static_cast<double>(q.x) - p.x) * kMetresPerLonUnit *
           (static_cast<double>(int64_t{p.y} + q.y - 2 * ym)) * kMetresPerLatUnit / 2;
  }
  return sum > 0 ? Trunc32(sum) : 0;
}

int32_t PUB_GetMultPtSQ(const MAPPOINT* pts, int32_t count) {
  return Global_GetMultPtSQ(pts, count);
}

// Splits the turn into count sectors, with sector 0 centred on heading 0. With count 36, h is 5:
// headings 4 and 356 give 0, and 7 gives 2 / 10 + 1, cut to 1.
int32_t Global_GetCarId(int32_t heading, int32_t count) {
  if (count <= 0) return 0;
  const double h = 360.0 / (2.0 * count);
  const double d = heading - h;
  if (d < 0 || d > 360 - 2 * h) return 0;
  return static_cast<int32_t>(d / (2 * h) + 1);
}

int32_t PUB_GetCarId(int32_t heading, int32_t count) { return Global_GetCarId(heading, count); }

// Offsets are steps from the origin, whose size depends on the level; y counts southwards and is
// therefore subtracted. At level 1, x 100 and y 200 add 800 to the longitude and take 1200 from
// the latitude. Any other level leaves both outputs alone.
void Global_XYToWor(int32_t originLon, int32_t originLat, int32_t* lon, int32_t* lat, int16_t x,
                    int16_t y, int32_t level) {
  static constexpr int32_t kUnitX[3] = {4, 8, 72};
  static constexpr int32_t kUnitY[3] = {3, 6, 54};
  if (level < 0 || level > 2 || lon == nullptr || lat == nullptr) return;
  // In 64 bits: past the antimeridian the longitude comes round, past a pole the latitude stops.
  *lon = kqnav::WrapLon(int64_t{originLon} + int64_t{x} * kUnitX[level]);
  *lat = static_cast<int32_t>(std::clamp<int64_t>(int64_t{originLat} - int64_t{y} * kUnitY[level],
                                                  -kqnav::kGlobeLat, kqnav::kGlobeLat));
}

void PUB_XYToWor(int32_t originLon, int32_t originLat, int32_t* lon, int32_t* lat, int16_t x,
                 int16_t y, int32_t level) {
  Global_XYToWor(originLon, originLat, lon, lat, x, y, level);
}

// Each compact pair is a step from the previous point, the first from the origin: 5,5 then 3,-1
// means offsets 5,5 and 8,4. compact must hold 2 * count values, and out needs room for count
// points.
void Global_RePtToPt(int32_t originLon, int32_t originLat, int32_t count, const int16_t* compact,
                     int32_t* outCount, MAPPOINT* out, int32_t level) {
  if (compact == nullptr || out == nullptr || count < 0) return;
  int16_t x = 0, y = 0;
  for (int32_t i = 0; i < count; ++i) {
    x = static_cast<int16_t>(x + compact[2 * i]);
    y = static_cast<int16_t>(y + compact[2 * i + 1]);
    Global_XYToWor(originLon, originLat, &out[i].x, &out[i].y, x, y, level);
  }
  if (outCount) *outCount = count;
}

int32_t Global_FloatCamp(double a, double b) { return std::fabs(a - b) < 1e-6 ? 1 : 0; }
int32_t Global_GetMin(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Global_GetMax(int32_t a, int32_t b) { return a > b ? a : b; }

// Counts bytes up to the terminator, not characters.
int16_t Global_SizeWtchar(const char* text) {
  return text == nullptr ? 0 : static_cast<int16_t>(std::strlen(text));
}

int16_t PUB_SizeWtchar(const char* text) { return Global_SizeWtchar(text); }

char* PUB_CharToKQChar(const char* src, char* dst) {
  if (src == nullptr || dst == nullptr) return nullptr;
  // memmove allows the two buffers to overlap. dst needs room for the terminator too.
  std::memmove(dst, src, std::strlen(src) + 1);
  return dst;
}

// A pure change of unit, between 1/1024 of an arc second and 1e-6 degree, with no shift of datum:
// 3686400 becomes 1000000. Mode 0 reads the first pair and writes the second, mode 1 the reverse,
// and other modes write nothing.
void PUB_WGSToKQ(int32_t mode, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  if (x1 == nullptr || y1 == nullptr || x2 == nullptr || y2 == nullptr) return;
  if (mode == 0) {
    *x2 = Trunc32(*x1 / 1024.0 / 3600.0 * 1000000.0);
    *y2 = Trunc32(*y1 / 1024.0 / 3600.0 * 1000000.0);
  } else if (mode == 1) {
    *x1 = Trunc32(*x2 / 1e6 * 3600.0 * 1024.0);
    *y1 = Trunc32(*y2 / 1e6 * 3600.0 * 1024.0);
  }
}

void PUB_WGSToGD(int32_t mode, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  PUB_WGSToKQ(mode, x1, y1, x2, y2);
}

// Mode 0 turns a screen point into a world position, any other mode the reverse. The pointers for
// one direction's input are the other's output. No result is reported by value: -20, -20 means not
// on the screen, and -1, -1 means no world there.
void PUB_ConvertCoord(int32_t mode, int32_t* x, int32_t* y, int32_t* lon, int32_t* lat) {
  if (x == nullptr || y == nullptr || lon == nullptr || lat == nullptr) return;
  const MAPOBJ* v = &g_MainMap;
  if (mode != 0) {
    MAPPOINT p{};
    // A point off the globe is on no screen.
    if (kqnav::OnGlobe(*lon, *lat) && PointClip(*lon, *lat, &p, v, 0)) {
      *x = p.x;
      *y = p.y;
    } else {
      *x = -20;
      *y = -20;
    }
    return;
  }
  const RECT& s = v->rcScreen;
  // The right and bottom borders still count as inside.
  if (*x < s.left || *x > s.right || *y < s.top || *y > s.bottom) {
    *lon = -1;
    *lat = -1;
    return;
  }
  int32_t wx = 0, wy = 0;
  Global_SenToWor(*x, *y, &wx, &wy, v);
  MAPPOINT p{};
  WorToWor(wx, wy, &p, v);
  // A view reaching past the globe's edge shows no world there.
  const bool on = kqnav::OnGlobe(p.x, p.y);
  *lon = on ? p.x : -1;
  *lat = on ? p.y : -1;
}

// Answers 1 only for a rectangle wholly inside the view's core, borders included. Latitudes grow
// upwards, so north must not exceed top. Clip mode 1 gets 0 without a test.
int32_t PUB_InRectJudge(int32_t west, int32_t north, int32_t east, int32_t south,
                        const MAPOBJ* view) {
  if (view == nullptr || view->stClip.lMode == 1) return 0;
  const RECT& c = view->stClip.rcCore;
  return west >= c.left && east <= c.right && north <= c.top && south >= c.bottom ? 1 : 0;
}

int32_t PUB_LineToLine(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                       int32_t west, int32_t north, int32_t east, int32_t south) {
  const RECT& w = g_MainMap.rcWorld;
  // Cheap refusal by the line's bounding box before any clipping. A box that only touches the
  // view's world rectangle is still clipped.
  if (west > w.right || east < w.left || north < w.bottom || south > w.top) return 0;
  return LineClipEx(pts, count, out, parts, &g_MainMap);
}

RECT* PUB_ClipInit(RECT* out, int32_t wLeft, int32_t wTop, int32_t wRight, int32_t wBottom,
                   int32_t lon, int32_t lat, int32_t mode, int32_t angle, int32_t level,
                   CLIPINFO* clip, const MAPOBJ* view) {
  if (view == nullptr) return out;
  const RECT& s = view->rcScreen;
  return ClipInit(out, wLeft, wTop, wRight, wBottom, s.left, s.top, s.right, s.bottom, lon, lat,
                  mode, angle, level, clip, view, kScreenSmall);
}

int32_t PUB_PointClip(int32_t lon, int32_t lat, MAPPOINT* out, const MAPOBJ* view,
                      int32_t toWorld) {
  return PointClip(lon, lat, out, view, toWorld);
}

int32_t PUB_LineClip(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                     const MAPOBJ* view) {
  return LineClip(pts, count, out, parts, view);
}

int32_t PUB_LineClipEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                       const MAPOBJ* view) {
  return LineClipEx(pts, count, out, parts, view);
}

// Picks the clipper by scale: level 8 and above goes to LineClip, level 7 and below to LineClipEx.
int32_t PUB_LineClipEx2(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                        const MAPOBJ* view) {
  if (view == nullptr) return 0;
  return view->nScaleLevel > 7 ? LineClip(pts, count, out, parts, view)
                               : LineClipEx(pts, count, out, parts, view);
}

void PUB_AreaClip(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                  const MAPOBJ* view) {
  AreaClip(ring, count, out, outCount, view);
}

int32_t PUB_TransfDirect(const MAPPOINT* in, int32_t count, MAPPOINT* out, int32_t* outCount,
                         const MAPOBJ* view) {
  return TransfDirectly(in, count, out, outCount, view);
}

void PUB_WorToWor(int32_t lon, int32_t lat, MAPPOINT* out, const MAPOBJ* view) {
  WorToWor(lon, lat, out, view);
}
