/*
 * Turns a world window, a centre and an angle into a clip record, then rotates, tests and projects
 * points with it. Both set-up calls share one routine and differ in the scale level from which
 * longitudes are shrunk for latitude. It stores the centre and the sine and cosine in 64ths, and
 * in mode 1 tries the 3D camera before settling for a flat window. The functions that take only a
 * view read its stClip, so that record has to be set up first.
 */
#include "clip_window.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "camera3d.h"
#include "pub_buffers.h"
#include "sys_param.h"

namespace {

constexpr double kAngleEpsilon = 0.000001;
constexpr int32_t kCorrectionLevel = 3;    // ClipInit, 13-level scale
constexpr int32_t kCorrectionLevelWJ = 8;  // ClipInit, stepless scale
constexpr int32_t kCorrectionLevelEx = 2;  // ClipInitEx

int32_t Saturate(double v) {
  // NaN is unequal to itself and becomes 0. The range tests must precede the cast, which is
  // undefined outside 32 bits; r / c in SetUp can get there near a pole.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// 32-bit wrap-around of a 64-bit result (what the stored coordinates expect).
int32_t Wrap(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Rotation by the view's factors. Products are taken in 64 bits: 32-bit ones
// overflow beyond about 33 degrees from the centre.
inline MAPPOINT Rotate(int32_t x, int32_t y, const CLIPINFO* c) {
  // The factors are in 64ths, so the shift by 6 scales back, rounding down. At 45 degrees,
  // uncorrected, they are all 45: offset (100, 0) gives 4500 >> 6 = 70 on both axes.
  const int64_t dx = static_cast<int64_t>(x) - c->lCenterLon;
  const int64_t dy = static_cast<int64_t>(y) - c->lCenterLat;
  return {Wrap(((dx * c->lCosX64 - dy * c->lSin64) >> 6) + c->lCenterLon),
          Wrap(((dy * c->lCos64 + dx * c->lSinX64) >> 6) + c->lCenterLat)};
}

struct ScreenSetUp {
  int32_t left, top, right, bottom, level, screenClass;
};

RECT* SetUp(RECT* out, int32_t wLeft, int32_t wTop, int32_t wRight, int32_t wBottom, int32_t lon,
            int32_t lat, int32_t mode, int32_t angle, CLIPINFO* clip, const MAPOBJ* view,
            int32_t correctionLevel, const ScreenSetUp& screen) {
  RECT result{};
  if (clip == nullptr || view == nullptr) {
    if (out) *out = result;
    return out;
  }
  clip->dAngle = angle / 180.0 * M_PI;
  const double cs = std::cos(clip->dAngle);
  const double sn = std::sin(clip->dAngle);
  clip->lCos64 = static_cast<int32_t>(cs * 64);
  clip->lSin64 = static_cast<int32_t>(sn * 64);
  clip->lCosX64 = clip->lCos64;
  clip->lSinX64 = clip->lSin64;
  const double c = std::cos(view->lCenterLat / 1000000.0 / 180.0 * M_PI);
  // A degree of longitude shortens away from the equator, so the factors for the longitude offset
  // also carry the latitude's cosine. At 45 degrees and latitude 60, 45.25 x 0.5 is truncated to
  // 22 while lCos64 stays 45.
  if (view->nScaleLevel >= correctionLevel) {
    clip->lCosX64 = static_cast<int32_t>(cs * c * 64);
    clip->lSinX64 = static_cast<int32_t>(sn * c * 64);
  }
  clip->rcClip = {wLeft, wTop, wRight, wBottom};
  clip->lCenterLon = lon;
  clip->lCenterLat = lat;
  clip->lMode = mode;

  if (mode == 1) {
    if (Graph_3Dinit_f(&result, screen.left, screen.top, screen.right, screen.bottom, view, lon,
                       lat, angle, screen.level, clip, screen.screenClass) != nullptr) {
      if (out) *out = result;
      return out;
    }
    // A screen without width or height has no camera: the view stays flat.
    clip->lMode = 0;
  }
  // After a refused camera `mode` is still 1, so both values lead here; other modes return an
  // all-zero rectangle.
  if (mode == 0 || mode == 1) {
    clip->rcView = clip->rcClip;
    if (angle <= 0) {
      result = clip->rcClip;
      clip->rcCore = clip->rcClip;
    } else {
      // The corner farthest from the centre sets the radius of a circle that holds the window at
      // any turn. Distances of 300 and 400 give r = 500; at latitude 60 the box then reaches 500
      // in latitude but about 1000 in longitude.
      const int64_t fx = std::llabs(static_cast<int64_t>(lon) - wLeft) >
                                 std::llabs(static_cast<int64_t>(lon) - wRight)
                             ? wLeft
                             : wRight;
      const int64_t fy = std::llabs(static_cast<int64_t>(lat) - wTop) >
                                 std::llabs(static_cast<int64_t>(lat) - wBottom)
                             ? wTop
                             : wBottom;
      const double r = std::trunc(
          Graph_Get2PLength(static_cast<int32_t>(fx), static_cast<int32_t>(fy), lon, lat));
      result = {Saturate(lon + std::trunc(-r / c)), Saturate(lat + r),
                Saturate(lon + std::trunc(r / c)), Saturate(lat - r)};
      const int64_t w = (static_cast<int64_t>(wRight) - wLeft) / 4;
      const int64_t h = (static_cast<int64_t>(wTop) - wBottom) / 4;
      clip->rcCore = {Wrap(wLeft + w), Wrap(wTop + h), Wrap(wRight - w), Wrap(wBottom - h)};
    }
  }
  if (out) *out = result;
  return out;
}

}  // namespace

bool Graph_IsRotated(const CLIPINFO* clip) { return std::fabs(clip->dAngle) >= kAngleEpsilon; }

double Graph_Get2PLength(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double dx = static_cast<double>(x2) - static_cast<double>(x1);
  const double dy = static_cast<double>(y2) - static_cast<double>(y1);
  return std::sqrt(dx * dx + dy * dy);
}

RECT* ClipInit(RECT* out, int32_t wLeft, int32_t wTop, int32_t wRight, int32_t wBottom,
               int32_t sLeft, int32_t sTop, int32_t sRight, int32_t sBottom, int32_t lon,
               int32_t lat, int32_t mode, int32_t angle, int32_t level, CLIPINFO* clip,
               const MAPOBJ* view, int32_t screenClass) {
  // With stepless zoom a view at level 5 stays uncorrected, while the stepped scale corrects it
  // from level 3 on.
  const int32_t correction =
      g_kqNEGlobal.lSteplessZoom == 1 ? kCorrectionLevelWJ : kCorrectionLevel;
  return SetUp(out, wLeft, wTop, wRight, wBottom, lon, lat, mode, angle, clip, view, correction,
               {sLeft, sTop, sRight, sBottom, level, screenClass});
}

RECT* ClipInitEx(RECT* out, int32_t wLeft, int32_t wTop, int32_t wRight, int32_t wBottom,
                 int32_t sLeft, int32_t sTop, int32_t sRight, int32_t sBottom, int32_t lon,
                 int32_t lat, int32_t mode, int32_t angle, int32_t level, CLIPINFO* clip,
                 const MAPOBJ* view, int32_t screenClass) {
  return SetUp(out, wLeft, wTop, wRight, wBottom, lon, lat, mode, angle, clip, view,
               kCorrectionLevelEx, {sLeft, sTop, sRight, sBottom, level, screenClass});
}

// Does not test the angle: at angle 0 a latitude correction would still shrink longitudes, so
// callers check Graph_IsRotated first. Each point is read before it is written, so `in` and `out`
// may be the same array.
void Graph_Revolve(const MAPPOINT* in, int32_t count, MAPPOINT* out, const CLIPINFO* clip) {
  if (in == nullptr || out == nullptr || clip == nullptr) return;
  for (int32_t i = 0; i < count; ++i) out[i] = Rotate(in[i].x, in[i].y, clip);
}

void WorToWor(int32_t lon, int32_t lat, MAPPOINT* out, const MAPOBJ* view) {
  if (out == nullptr || view == nullptr) return;
  const CLIPINFO* c = &view->stClip;
  if (!Graph_IsRotated(c)) {
    *out = {lon, lat};
    return;
  }
  // Rotate with the sine's sign reversed. The truncated factors make the way back approximate: at
  // 45 degrees, uncorrected, (70, 70) returns as (98, 0), not (100, 0).
  const int64_t dx = static_cast<int64_t>(lon) - c->lCenterLon;
  const int64_t dy = static_cast<int64_t>(lat) - c->lCenterLat;
  *out = {Wrap(((dx * c->lCosX64 + dy * c->lSin64) >> 6) + c->lCenterLon),
          Wrap(((dy * c->lCos64 - dx * c->lSinX64) >> 6) + c->lCenterLat)};
}

// The rotated point is tested against the upright rcView. `out` is filled even for a point
// outside, so 0 does not mean it was left unwritten.
int32_t PointClip(int32_t lon, int32_t lat, MAPPOINT* out, const MAPOBJ* view, int32_t toWorld) {
  if (out == nullptr || view == nullptr) return 0;
  const CLIPINFO* c = &view->stClip;
  MAPPOINT p{lon, lat};
  if (Graph_IsRotated(c)) p = Rotate(lon, lat, c);
  const bool inside = InViewWindow(c->rcView, p.x, p.y);
  if (toWorld)
    *out = p;
  else
    Global_WorToSen(p.x, p.y, &out->x, &out->y, view);
  return inside ? 1 : 0;
}

int32_t TransfDirectly(const MAPPOINT* in, int32_t count, MAPPOINT* out, int32_t* outCount,
                       const MAPOBJ* view) {
  // Rotated points pass through the shared g_stPtBuf, hence the limit on count; the next rotated
  // call overwrites them. Points outside the window are converted too, not dropped.
  if (in == nullptr || out == nullptr || view == nullptr || count < 0 || count > KQ_PT_BUF_SIZE)
    return 0;
  if (outCount) *outCount = count;
  const CLIPINFO* c = &view->stClip;
  if (c->lMode != 0 && c->lMode != 1) return 1;
  const MAPPOINT* src = in;
  if (Graph_IsRotated(c)) {
    Graph_Revolve(in, count, g_stPtBuf, c);
    src = g_stPtBuf;
  }
  for (int32_t i = 0; i < count; ++i)
    Global_WorToSen(src[i].x, src[i].y, &out[i].x, &out[i].y, view);
  return 1;
}
