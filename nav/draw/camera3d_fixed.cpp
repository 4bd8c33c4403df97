// Fixed-point (16.16) twins of the 3D set-up, the visible ground and the point projection, and the
// eye geometry anchored at the bottom row.
#include <allegro/base.h>
#include <allegro/fmaths.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "camera3d.h"
#include "scale_tables.h"
#include "sys_param.h"

namespace {

constexpr int32_t kFixDepthNear = 800;  // depth limit up to scale level 10
constexpr int32_t kFixDepthFar = 1200;  // above it
constexpr int32_t kFixDepthLevel = 10;
constexpr int32_t kFixMaxInt = 32767;  // largest integer part of a 16.16 value

// Saturating 16.16 sums and differences (the library's own add in 32 bits first).
fixed FixSum(int64_t v) {
  // The lower bound is one above the smallest 32-bit value, so a saturated result can still be
  // negated. 30000.0 + 10000.0 stops just below 32768.0 instead of wrapping to a negative number.
  return static_cast<fixed>(std::clamp<int64_t>(v, -0x7FFFFFFF, 0x7FFFFFFF));
}
fixed FixAdd(fixed a, fixed b) { return FixSum(int64_t{a} + b); }
fixed FixSub(fixed a, fixed b) { return FixSum(int64_t{a} - b); }
fixed FixOfInt(int64_t v) {
  return itofix(static_cast<int>(std::clamp<int64_t>(v, -kFixMaxInt, kFixMaxInt)));
}

// Gives the offset from the clip centre in whole scale units, with longitude negated. The division
// drops the remainder toward zero: a longitude offset of 250 with unitX 100 gives x = -2.0.
bool FixGround(const CLIPINFO* clip, int32_t unitX, int32_t unitY, int32_t lon, int32_t lat,
               fixed* x, fixed* z) {
  if (clip == nullptr || unitX == 0 || unitY == 0) return false;
  *x = FixOfInt(-((int64_t{lon} - clip->lCenterLon) / unitX));
  *z = FixOfInt((int64_t{lat} - clip->lCenterLat) / unitY);
  return true;
}

}  // namespace

// Applies the mViewFix that Graph_3Dinit stores in the clip, so that set-up has to come first.
// When the result is 0, x and y are left unwritten.
int32_t Graph_3DTransfFixClip(const CLIPINFO* clip, int32_t unitX, int32_t unitY, int32_t lon,
                              int32_t lat, int32_t* x, int32_t* y) {
  fixed gx, gz;
  if (!FixGround(clip, unitX, unitY, lon, lat, &gx, &gz)) return 0;
  int32_t ex, ey, ez, sx, sy;
  apply_matrix(&clip->stCamFix.mViewFix, gx, 0, gz, &ex, &ey, &ez);
  if (!persp_project(ex, ey, ez, &sx, &sy)) return 0;
  *x = fixtoi(sx);
  *y = fixtoi(sy);
  return 1;
}

int32_t Graph_3DTransf(const MAPOBJ* view, int32_t lon, int32_t lat, int32_t* x, int32_t* y) {
  if (view == nullptr) return 0;
  return Graph_3DTransfFixClip(&view->stClip, view->lUnitX, view->lUnitY, lon, lat, x, y);
}

// Hands out raw 16.16 values, not rounded ones like Graph_3DTransf; without a view or scale units
// the outputs keep their old contents.
void Graph_LocTransf(const MAPOBJ* view, int32_t lon, int32_t lat, int32_t, int32_t* x, int32_t* y,
                     int32_t* z) {
  fixed gx, gz;
  if (view == nullptr || !FixGround(&view->stClip, view->lUnitX, view->lUnitY, lon, lat, &gx, &gz))
    return;
  *x = gx;
  *y = 0;
  *z = gz;
}

// Reads the ground line, eye point, tilt, eye distance and screen sizes from the camera, so both
// matrix set-ups in Graph_3Dinit have to run before it.
void Graph_GetTrapeZium(TRAPINFOFIX* info, CAMERAINFOFIX* cam, int32_t level, int32_t scaleLevel,
                        int32_t screenClass) {
  (void)screenClass;  // the fixed limits do not depend on the screen
  level = std::clamp(level, 0, kViewAngleLevels - 1);
  const int32_t limit = scaleLevel > kFixDepthLevel ? kFixDepthFar : kFixDepthNear;
  const fixed e = cam->lEyeDist, h = cam->lHeight, w = cam->lWidth;

  // The top ray at once, through (E, H x (sky - 0.5)).
  const fixed c = fixmul(h, ftofix(g_dskyht[level] - 0.5));
  Graph_XPAtToFixLine(fixdiv(c, e), e, c, &cam->lnTop);
  int32_t fx, fy;
  Graph_X2LToFixPoint(&cam->lnTop, &cam->lnGround, &fx, &fy);

  // The library counts 256 angle steps to the circle; the tilt is rounded to a whole step, about
  // 1.4 degrees.
  const int ia = fixtoi(cam->lXRot);
  const fixed cs = fixcos(itofix(ia)), sn = fixsin(itofix(ia));
  // Similar triangles: if the top ray meets the ground four times as far out as the point (e, c),
  // the visible width there is 4 x w.
  const fixed farWidth = fixmul(fixdiv(fixhypot(fx, fy), fixhypot(e, c)), w);
  const fixed nearWidth = w;
  const fixed ix = cam->ptEyeFix[2], iy = cam->ptEyeFix[1];
  const fixed d1 = fixhypot(FixSub(fx, ix), FixSub(fy, iy));
  // d2 runs from the eye point's position to the bottom screen edge at (e, -h/2), d1 from there to
  // the far hit.
  const fixed d2 = fixhypot(FixSub(ix, e), FixAdd(iy, h / 2));
  const fixed total = FixAdd(d1, d2);
  fixed topAtE = c;
  if (fixtoi(total) > limit) {
    const fixed lim = itofix(limit);
    // The width grows linearly with depth, so the cut is interpolated: near 400, far 2000, total
    // 1600 and limit 800 give 0.5 x 1600 + 400 = 1200.
    info->lFarWidth =
        fixtoi(fixmul(fixdiv(lim, total), FixSub(farWidth, nearWidth))) + fixtoi(nearWidth);
    info->lNearWidth = fixtoi(nearWidth);
    info->lDepth = limit;
    info->lFarShare = fixdiv(FixSub(lim, d2), lim);
    // The cut's far end lies `limit` along the tilted ground from the bottom edge; scaling its
    // slope by e gives the height at which it appears on the screen plane.
    const fixed px = FixAdd(e, fixmul(lim, cs)), py = FixAdd(-h / 2, fixmul(lim, sn));
    topAtE = fixmul(fixdiv(py, px), e);
  } else {
    info->lFarWidth = fixtoi(farWidth);
    info->lNearWidth = fixtoi(nearWidth);
    info->lDepth = fixtoi(total);
    info->lFarShare = total > 0 ? fixdiv(d1, total) : 0;
  }
  // Heights count upward from the screen's middle, so this is the distance from the top edge: h =
  // 480 and topAtE = 120 give 120.
  g_kqNEGlobal.lPerspective = fixtoi(FixSub(h / 2, topAtE));
}

RECT* Graph_3Dinit(RECT* out, int32_t left, int32_t top, int32_t right, int32_t bottom,
                   const MAPOBJ* view, int32_t lon, int32_t lat, int32_t angle, int32_t level,
                   CLIPINFO* clip, int32_t screenClass) {
  // As the double set-up: no screen area or scale units, no set-up; and the 16.16 screen sizes
  // must fit.
  if (out == nullptr || view == nullptr || clip == nullptr || view->lUnitX <= 0 ||
      view->lUnitY <= 0)
    return nullptr;
  // Subtracted in 64 bits, so extreme edges cannot overflow before the range check.
  const int64_t w64 = int64_t{right} - left, h64 = int64_t{bottom} - top;
  if (w64 <= 0 || h64 <= 0 || w64 > kFixMaxInt || h64 > kFixMaxInt) return nullptr;
  const auto width = static_cast<int32_t>(w64), height = static_cast<int32_t>(h64);
  const double ratio = static_cast<double>(view->lScreenCY) / height;
  level = std::clamp(level, 0, kViewAngleLevels - 1);
  CAMERAINFOFIX* cam = &clip->stCamFix;
  Graph_SetcameraMatrix(cam, width, height);
  Graph_SetTransfMatrix(cam, ratio, g_lViewAngle[level], width, height);
  Graph_GetTrapeZium(&cam->stTrapInfo, cam, level, view->nScaleLevel, screenClass);
  // The product applies mTransfFix first and mCameraFix[0] second; swapping them would change
  // every projected point.
  matrix_mul(&cam->mTransfFix, &cam->mCameraFix[0], &cam->mViewFix);
  const TRAPINFOFIX& t = cam->stTrapInfo;
  return kqnav::draw::PlaceGround(out, left, top, right, height, view, lon, lat, angle, clip,
                                  t.lFarWidth, t.lNearWidth, t.lDepth, fixtof(t.lFarShare), true);
}

void Graph_SetCurPosMatrix_f(CAMERAINFO* cam, double ratio, int32_t viewAngle, double width,
                             double height) {
  Graph_SetTransfMatrix_f(cam, ratio, viewAngle, width, height);
  // Written after the general set-up so that this version stays in mTransf: a turn about x only,
  // then a shift by dNearHeight and dNearDepth.
  get_transformation_matrix_f(&cam->mTransf, 1.0, cam->dXRot, 0, 0, 0, cam->dNearHeight,
                              cam->dNearDepth);
}
