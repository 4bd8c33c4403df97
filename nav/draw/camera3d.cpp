// The 3D camera: eye geometry in a side view (depth along x, height along y,
// eye at the origin looking level), the visible ground as a trapezium on the
// 2D view, and the point projection through mView.
#include "camera3d.h"

// Only the fixed-point part of the library: its 3D maths shares our names.
#include <allegro/base.h>
#include <allegro/fmaths.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "clip_window.h"
#include "scale_tables.h"
#include "sys_param.h"

namespace {

// Tolerance for recognising a vertical line, used by both floating-point intersection routines.
constexpr double kLineEpsilon = 0.000001;
constexpr double kMinGroundGap = 0.02;  // slope gap of the top ray to the ground
// Share of the screen height the top ray drops per step: 4.8 rows at a height of 480.
constexpr double kSkyStep = 0.01;
constexpr int32_t kSkySteps = 100000;    // bound for non-finite inputs
constexpr int32_t kViewBelowRows = 300;  // rcView reaches this far below the near edge
// 21 of 256 units is about 29.5 degrees. For a width of 800 this puts the screen plane about 706
// units from the eye.
constexpr int32_t kEyeHalfFov = 21;      // half the field of view, 1/256 turns

// Depth limits by screen class and view-angle level (3D variant 1).
constexpr int32_t kDepthLimits[3][kViewAngleLevels] = {
    {1200, 2400, 3200, 4800, 4800, 4800, 4800, 4800, 4800, 9600},
    {1200, 1800, 2400, 3600, 3600, 3600, 3600, 3600, 7200, 7200},
    {3600, 3600, 4500, 4500, 4500, 4500, 4500, 4500, 7200, 7200},
};

// Truncates towards zero, saturates at the int32_t limits and maps NaN to 0. The tests come first
// because casting an out-of-range double is undefined.
int32_t ToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Keeps the low 32 bits, so an overflow wraps round instead of saturating as in ToInt: 2147483648
// becomes -2147483648.
int32_t Wrap(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// Recognises the marker slope written by Graph_X2PToFixLine_f. Lines from Graph_X2PToLine encode
// verticals differently and must not be tested with this.
bool IsVertical(const LINEKB& l) { return std::fabs(l.dK - kVerticalSlope) < kLineEpsilon; }

// Goes through 16.16 fixed point, so results come in steps of 1/65536 and components are limited
// to about 32767.
double Hypot(double x, double y) { return fixtof(fixhypot(ftofix(x), ftofix(y))); }

// Converts degrees to the library's 256 units per turn: 45 degrees give 32.
double AngleUnits(int32_t degrees) { return degrees / 360.0 * 256.0; }

}  // namespace

// Screen row of the middle of the far ground edge. PlaceGround updates it only when that point
// projects; otherwise the earlier value stays.
int32_t m_height = 0;

// Stores y = dK * x + dB. A vertical line has zero slope and intercept with its position in dX,
// the form Graph_X2LToPoint expects. Points (0,10) and (5,20) give dK 2 and dB 10. Two equal
// points count as horizontal.
void Graph_X2PToLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LINEKB* out) {
  if (y1 == y2) {
    *out = {0.0, static_cast<double>(y2), 0.0};
  } else if (x1 == x2) {
    *out = {0.0, 0.0, static_cast<double>(x2)};
  } else {
    // Converting before subtracting keeps distant world coordinates from overflowing int32_t.
    const double dx = static_cast<double>(x2) - x1;
    *out = {(static_cast<double>(y2) - y1) / dx,
            (static_cast<double>(y1) * x2 - static_cast<double>(y2) * x1) / dx, 0.0};
  }
}

void Graph_X2LToPoint(const LINEKB* l1, const LINEKB* l2, MAPPOINT* out) {
  auto vertical = [](const LINEKB* l) {
    return std::fabs(l->dK) < kLineEpsilon && std::fabs(l->dB) < kLineEpsilon;
  };
  double x, y;
  if (vertical(l1)) {
    x = l1->dX;
    y = l2->dK * x + l2->dB;
  } else if (vertical(l2)) {
    x = l2->dX;
    y = l1->dK * x + l1->dB;
  } else {
    // For y = 2x + 10 and y = -x + 40, d is -3 and the crossing is (10, 30). Parallel lines make d
    // zero; ToInt then turns the infinite or NaN results into a limit or 0.
    const double d = l2->dK - l1->dK;
    x = (l1->dB - l2->dB) / d;
    y = (l2->dK * l1->dB - l1->dK * l2->dB) / d;
  }
  out->x = ToInt(x);
  out->y = ToInt(y);
}

void Graph_XPAtToFixLine_f(double k, double x0, double y0, LINEKB* out) {
  *out = {k, y0 - k * x0, 0.0};
}

// Marks a vertical line by kVerticalSlope in dK, so its lines belong with Graph_X2LToFixPoint_f
// and not with Graph_X2LToPoint.
void Graph_X2PToFixLine_f(double x1, double y1, double x2, double y2, LINEKB* out) {
  if (y1 == y2) {
    *out = {0.0, y2, 0.0};
  } else if (x1 == x2) {
    *out = {kVerticalSlope, 0.0, x2};
  } else {
    *out = {(y2 - y1) / (x2 - x1), (y1 * x2 - y2 * x1) / (x2 - x1), 0.0};
  }
}

void Graph_X2LToFixPoint_f(const LINEKB* l1, const LINEKB* l2, double* x, double* y) {
  if (IsVertical(*l2)) {
    *x = l2->dX;
    *y = l1->dK * *x + l1->dB;
  } else if (IsVertical(*l1)) {
    *x = l1->dX;
    *y = l2->dK * *x + l2->dB;
  } else {
    // The slopes must differ, as there is no test for parallel lines here. The top-ray search
    // keeps a minimum slope gap for this reason.
    const double d = l2->dK - l1->dK;
    *x = (l1->dB - l2->dB) / d;
    *y = (l2->dK * l1->dB - l1->dK * l2->dB) / d;
  }
}

void Graph_XPAtToFixLine(int32_t k, int32_t x0, int32_t y0, LINEKBFIX* out) {
  *out = {k, y0 - fixmul(k, x0), 0};
}

// Fixed-point counterpart that marks a vertical line by zero slope and intercept, as
// Graph_X2LToFixPoint tests, rather than by a marker slope.
void Graph_X2PToFixLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, LINEKBFIX* out) {
  if (y1 == y2) {
    *out = {0, y2, 0};
  } else if (x1 == x2) {
    *out = {0, 0, x2};
  } else {
    const fixed k = fixdiv(y2 - y1, x2 - x1);
    *out = {k, y1 - fixmul(k, x1), 0};
  }
}

void Graph_X2LToFixPoint(const LINEKBFIX* l1, const LINEKBFIX* l2, int32_t* x, int32_t* y) {
  if (l2->lK == 0 && l2->lB == 0) {
    *x = l2->lX;
    *y = fixmul(l1->lK, *x) + l1->lB;
  } else if (l1->lK == 0 && l1->lB == 0) {
    *x = l1->lX;
    *y = fixmul(l2->lK, *x) + l2->lB;
  } else {
    // After this division y is found by putting x into the second line, which needs one product
    // instead of the two in the floating-point routine.
    const fixed d = l2->lK - l1->lK;
    if (d == 0) {  // parallel: no crossing, keep the first line's start
      *x = 0;
      *y = l1->lB;
      return;
    }
    *x = fixdiv(l1->lB - l2->lB, d);
    *y = fixmul(l2->lK, *x) + l2->lB;
  }
}

// The camera stands at the origin, looks along +z and has +y up. All tilt and distance therefore
// come from mTransf, and this matrix depends only on field of view and aspect.
void Graph_SetcameraMatrix_f(CAMERAINFO* cam, double width, double height) {
  cam->dFov = kCameraFov;
  cam->dAspect = width / height;
  get_camera_matrix_f(&cam->mCamera[0], 0, 0, 0, 0, 0, 1, 0, 1, 0, cam->dFov, cam->dAspect);
  cam->mCamera[1] = cam->mCamera[0];
}

void Graph_SetcameraMatrix(CAMERAINFOFIX* cam, int32_t width, int32_t height) {
  cam->lFov = itofix(static_cast<int>(kCameraFov));
  cam->lAspect = ftofix(static_cast<double>(width) / height);
  get_camera_matrix(&cam->mCameraFix[0], 0, 0, 0, 0, 0, itofix(1), 0, itofix(1), 0, cam->lFov,
                    cam->lAspect);
  cam->mCameraFix[1] = cam->mCameraFix[0];
}

// Works in the side view. The ground line rises at the view angle from the lower screen edge, and
// the centre ray runs from the eye through the row given by ratio. Their crossing is where the map
// centre must lie, so mTransf tilts the map and moves it there. Graph_GetTrapeZium_f reads the
// fields set here and must run afterwards.
void Graph_SetTransfMatrix_f(CAMERAINFO* cam, double ratio, int32_t viewAngle, double width,
                             double height) {
  const double a = AngleUnits(viewAngle);
  // Height of the map centre as a share of the screen, measured up from the middle: a ratio of
  // 0.75 gives -0.25, or 120 rows below the middle at height 480.
  double f = 0.5 - ratio;
  if (f >= 0) f = -0.02;  // the centre ray always slopes downwards
  const double t = fixtof(fixtan(itofix(kEyeHalfFov)));
  // Half the width divided by the tangent of the half angle gives the distance at which the screen
  // plane exactly fills the field of view.
  const double e = width / 2 / t;
  cam->dWidth = width;
  cam->dHeight = height;
  cam->dEyeDist = e;
  cam->dNearDepth = e;
  cam->dNearHeight = -height / 2;
  cam->dYRot = 0;
  cam->dXRot = a;
  Graph_XPAtToFixLine_f(fixtof(fixtan(ftofix(a))), e, -height / 2, &cam->lnGround);
  LINEKB centre;
  Graph_XPAtToFixLine_f(height * f / e, e, height * f, &centre);
  double depth, h;
  Graph_X2LToFixPoint_f(&cam->lnGround, &centre, &depth, &h);
  // These fields hold the ground point under the map centre in eye coordinates; the eye itself
  // stays at the origin.
  cam->dEyeX = 0;
  cam->dEyeY = h;
  cam->dEyeZ = depth;
  get_transformation_matrix_f(&cam->mTransf, 1.0, a, 0, 0, 0, h, depth);
}

// Repeats the floating-point set-up in 16.16 for mViewFix, with the same ground line, centre ray
// and crossing.
void Graph_SetTransfMatrix(CAMERAINFOFIX* cam, double ratio, int32_t viewAngle, int32_t width,
                           int32_t height) {
  const fixed a = ftofix(AngleUnits(viewAngle));
  const fixed f = ftofix(0.5 - ratio);
  // Dividing a 16.16 value by a plain 2 keeps its scale, whereas dividing by another 16.16 value
  // needs fixdiv.
  const fixed e = fixdiv(itofix(width) / 2, fixtan(itofix(kEyeHalfFov)));
  const fixed h = itofix(height);
  cam->lWidth = itofix(width);
  cam->lHeight = h;
  cam->lEyeDist = e;
  cam->lNearDepth = e;
  cam->lNearHeight = -h / 2;
  cam->lYRot = 0;
  cam->lXRot = a;
  Graph_XPAtToFixLine(fixtan(a), e, -h / 2, &cam->lnGround);
  LINEKBFIX centre;
  const fixed hf = fixmul(h, f);
  Graph_XPAtToFixLine(fixdiv(hf, e), e, hf, &centre);
  int32_t depth, eyeY;
  Graph_X2LToFixPoint(&cam->lnGround, &centre, &depth, &eyeY);
  cam->ptEyeFix[0] = 0;
  cam->ptEyeFix[1] = eyeY;
  cam->ptEyeFix[2] = depth;
  get_transformation_matrix(&cam->mTransfFix, itofix(1), a, 0, 0, 0, eyeY, depth);
}

// Measures the visible ground from the screen plane to where the top ray meets it, then shortens
// it to the depth limit. Besides info it sets lnTop and the global lPerspective.
void Graph_GetTrapeZium_f(TRAPINFO* info, CAMERAINFO* cam, int32_t level, int32_t scaleLevel,
                          int32_t screenClass) {
  level = std::clamp(level, 0, kViewAngleLevels - 1);
  int32_t limit = kDefaultDepthLimit;
  // Screen class picks the row and angle level the column: class 2 at level 0 allows 3600. Both
  // indexes are clamped to the table.
  if (g_kqNEGlobal.l3DStyle == 1) limit = kDepthLimits[std::clamp(screenClass, 0, 2)][level];
  const double e = cam->dEyeDist, h = cam->dHeight, w = cam->dWidth;
  const double ground = cam->lnGround.dK;

  // Lower the top ray from just below the top row until it meets the ground
  // at a slope gap of at least kMinGroundGap.
  double s = 0.5, c = 0, k = 0;
  for (int32_t i = 0; i < kSkySteps; ++i) {
    // The step comes before the test, so the first ray tried uses 0.51. At height 480 and eye
    // distance 706, each step lowers the slope by about 0.0068.
    s += kSkyStep;
    c = h * (g_dskyht[level] - s);
    k = c / e;
    if (ground - k >= kMinGroundGap) break;
  }
  Graph_XPAtToFixLine_f(k, e, c, &cam->lnTop);
  double fx, fy;
  Graph_X2LToFixPoint_f(&cam->lnTop, &cam->lnGround, &fx, &fy);

  const int32_t ia = static_cast<int32_t>(cam->dXRot);
  const double cs = fixtof(fixcos(itofix(ia))), sn = fixtof(fixsin(itofix(ia)));
  // By similar triangles, a far point twice as distant along its ray as the screen plane sees
  // twice the screen width. The near edge lies on that plane, so its width is the screen width.
  const double farWidth = Hypot(fx, fy) / Hypot(e, c) * w;
  const double nearWidth = w;
  const double ix = cam->dEyeZ, iy = cam->dEyeY;
  // Ground distance from the map centre to the far edge; d2 is the distance from the centre to the
  // near edge.
  const double d1 = Hypot(fx - ix, fy - iy);
  const double d2 = Hypot(ix - e, iy + h / 2);
  const double total = d1 + d2;
  double topAtE = c;
  if (ToInt(total) > limit) {
    // Cuts the trapezium at the limit by interpolating its width. Near width 800, far width 3200,
    // total 2400 and limit 1200 give 2000.
    info->lFarWidth = ToInt(limit / total * (farWidth - nearWidth)) + ToInt(nearWidth);
    info->lNearWidth = ToInt(nearWidth);
    info->lDepth = limit;
    // The share of the depth lying beyond the map centre: limit 1200 with d2 at 300 gives 0.75.
    // PlaceGround splits the depth into rows above and below the centre with it.
    info->dFarShare = (limit - d2) / limit;
    // Walks the limit along the ground from the near edge, then scales that point back to the
    // screen plane to find the row where the shortened ground ends.
    const double px = e + limit * cs, py = -h / 2 + limit * sn;
    topAtE = py / px * e;
  } else {
    info->lFarWidth = ToInt(farWidth);
    info->lNearWidth = ToInt(nearWidth);
    info->lDepth = ToInt(total);
    info->dFarShare = total > 0 ? d1 / total : 0;
  }
  (void)scaleLevel;  // only the fixed-point variant's limit depends on it
  // Rows between the top of the screen and the far ground edge: height 480 with the edge 150 above
  // the middle gives 90.
  g_kqNEGlobal.lPerspective = ToInt(h / 2 - topAtE);
}

// Expects mView and the projection viewport to be set. Returns 0 for a zero unit or a point that
// does not project, and x and y are then left untouched.
int32_t Graph_3DTransfClip(const CLIPINFO* clip, int32_t unitX, int32_t unitY, int32_t lon,
                           int32_t lat, int32_t* x, int32_t* y) {
  if (unitX == 0 || unitY == 0) return 0;
  // The 64-bit difference cannot overflow, and the integer division drops fractions of a unit: 250
  // at 100 per unit becomes -2 after the sign change.
  const double gx = -static_cast<double>((static_cast<int64_t>(lon) - clip->lCenterLon) / unitX);
  const double gz = static_cast<double>((static_cast<int64_t>(lat) - clip->lCenterLat) / unitY);
  double ex, ey, ez, sx, sy;
  apply_matrix_f(&clip->stCam.mView, gx, 0.0, gz, &ex, &ey, &ez);
  if (!persp_project_f(ex, ey, ez, &sx, &sy)) return 0;
  *x = ToInt(sx);
  *y = ToInt(sy);
  return 1;
}

int32_t Graph_3DTransf_f(const MAPOBJ* view, int32_t lon, int32_t lat, int32_t* x, int32_t* y) {
  if (view == nullptr) return 0;
  return Graph_3DTransfClip(&view->stClip, view->lUnitX, view->lUnitY, lon, lat, x, y);
}

// Gives the map-plane offsets that Graph_3DTransfClip computes, before any matrix or projection.
// The unnamed argument has no effect, and a missing view or zero unit leaves the outputs
// unchanged.
void Graph_LocTransf_f(const MAPOBJ* view, int32_t lon, int32_t lat, int32_t, double* x, double* y,
                       double* z) {
  if (view == nullptr || view->lUnitX == 0 || view->lUnitY == 0) return;
  *x = -static_cast<double>((static_cast<int64_t>(lon) - view->stClip.lCenterLon) / view->lUnitX);
  *y = 0.0;
  *z = static_cast<double>((static_cast<int64_t>(lat) - view->stClip.lCenterLat) / view->lUnitY);
}

// Builds both cameras in a fixed order: projection, tilt and position, ground trapezium, then the
// combined view matrices that PlaceGround needs. Returns null on unusable input before anything in
// clip is changed.
RECT* Graph_3Dinit_f(RECT* out, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     const MAPOBJ* view, int32_t lon, int32_t lat, int32_t angle, int32_t level,
                     CLIPINFO* clip, int32_t screenClass) {
  // A screen without height would never end the top-ray search; one without
  // width or a view without scale units divides by zero.
  if (out == nullptr || view == nullptr || clip == nullptr || view->lUnitX <= 0 ||
      view->lUnitY <= 0)
    return nullptr;
  // Subtracting in 64 bits lets extreme screen edges be rejected instead of overflowing.
  const int64_t w64 = static_cast<int64_t>(right) - left, h64 = static_cast<int64_t>(bottom) - top;
  if (w64 <= 0 || h64 <= 0 || w64 > std::numeric_limits<int32_t>::max() / 2 ||
      h64 > std::numeric_limits<int32_t>::max() / 2)
    return nullptr;
  const int32_t width = static_cast<int32_t>(w64), height = static_cast<int32_t>(h64);
  // Row of the map centre as a share of the height: 360 of 480 gives 0.75.
  const double ratio = static_cast<double>(view->lScreenCY) / height;
  level = std::clamp(level, 0, kViewAngleLevels - 1);
  CAMERAINFO* cam = &clip->stCam;

  Graph_SetcameraMatrix_f(cam, width, height);
  Graph_SetcameraMatrix(&clip->stCamFix, width, height);
  Graph_SetTransfMatrix_f(cam, ratio, g_lViewAngle[level], width, height);
  Graph_SetTransfMatrix(&clip->stCamFix, ratio, g_lViewAngle[level], width, height);
  Graph_GetTrapeZium_f(&cam->stTrapInfo, cam, level, view->nScaleLevel, screenClass);
  // A point goes through the first matrix and then the second, so the map is tilted and placed
  // before the camera sees it.
  matrix_mul_f(&cam->mTransf, &cam->mCamera[0], &cam->mView);
  matrix_mul(&clip->stCamFix.mTransfFix, &clip->stCamFix.mCameraFix[0], &clip->stCamFix.mViewFix);

  const TRAPINFO& t = cam->stTrapInfo;
  return kqnav::draw::PlaceGround(out, left, top, right, height, view, lon, lat, angle, clip,
                                  t.lFarWidth, t.lNearWidth, t.lDepth, t.dFarShare, false);
}

namespace kqnav::draw {

// Turns trapezium sizes into a viewport, world outlines in clip and a bounding rectangle in out.
// The caller checks the pointers and units and builds the view matrix first.
RECT* PlaceGround(RECT* out, int32_t left, int32_t top, int32_t right, int32_t height,
                  const MAPOBJ* view, int32_t lon, int32_t lat, int32_t angle, CLIPINFO* clip,
                  int32_t farWidth, int32_t nearWidth, int32_t depth, double share,
                  bool fixedSetUp) {
  CAMERAINFO* cam = &clip->stCam;
  const int64_t cx = view->lScreenCX, cy = view->lScreenCY;
  int64_t x0, vw;
  // Widens the viewport beyond the screen so that its middle falls on the map centre. For a screen
  // from 0 to 800, a centre at 500 gives a width of 1000 from 0.
  if (right - cx < cx - left) {
    x0 = 0;
    vw = 2 * cx - left;
  } else {
    x0 = 2 * cx - right;
    vw = fixedSetUp ? right : right - x0;
  }
  // The library keeps this viewport as global state, and the projection for m_height below depends
  // on it.
  set_projection_viewport(Wrap(x0), top, Wrap(vw), height);
  cam->lViewport[0] = Wrap(x0);
  cam->lViewport[1] = top;
  cam->lViewport[2] = Wrap(vw);
  cam->lViewport[3] = height;

  // The trapezium on the 2D view, then in world units.
  const int32_t a = farWidth, b = nearWidth;
  // Depth 1200 with share 0.75 and centre row 360 puts the far row at -540 and the near row at
  // 660.
  const int32_t yf = Wrap(cy - ToInt(depth * share)), yn = Wrap(cy + ToInt(depth * (1 - share)));
  MAPPOINT p[4];
  // Points 0 and 1 span the far width and points 2 and 3 the near width, each pair as opposite
  // corners from far left to near right.
  Global_SenToWor(Wrap(cx - a / 2), yf, &p[0].x, &p[0].y, view);
  Global_SenToWor(Wrap(cx + a / 2), yn, &p[1].x, &p[1].y, view);
  Global_SenToWor(Wrap(cx - b / 2), yf, &p[2].x, &p[2].y, view);
  Global_SenToWor(Wrap(cx + b / 2), yn, &p[3].x, &p[3].y, view);
  const MAPPOINT corners[4] = {
      {p[0].x, p[0].y}, {p[1].x, p[0].y}, {p[2].x, p[3].y}, {p[3].x, p[3].y}};
  for (int i = 0; i < 4; ++i) {
    cam->dGround[i][0] =
        static_cast<double>((static_cast<int64_t>(corners[i].x) - lon) / view->lUnitX);
    cam->dGround[i][1] = 0.0;
    cam->dGround[i][2] =
        static_cast<double>((static_cast<int64_t>(corners[i].y) - lat) / view->lUnitY);
  }
  TRAPEZIUM& trap = clip->stTrap;
  // Each side line runs from a far-width corner on the far row to a near-width corner on the near
  // row.
  Graph_X2PToLine(p[0].x, p[0].y, p[2].x, p[1].y, &trap.lnLeft);
  Graph_X2PToLine(p[1].x, p[0].y, p[3].x, p[1].y, &trap.lnRight);
  trap.rcOuter = {p[0].x, p[0].y, p[1].x, p[1].y};
  trap.rcInner = {p[2].x, p[2].y, p[3].x, p[3].y};
  clip->rcView = trap.rcOuter;
  // Latitude falls towards the bottom, so the extra rows are subtracted: with lUnitY 10 the view
  // reaches 3000 lower.
  clip->rcView.bottom =
      Wrap(static_cast<int64_t>(trap.rcOuter.bottom) - int64_t{kViewBelowRows} * view->lUnitY);
  // Insetting each side by a quarter leaves the middle half of the inner rectangle in both
  // directions.
  const int64_t cw = (static_cast<int64_t>(p[3].x) - p[2].x) / 4,
                ch = (static_cast<int64_t>(p[2].y) - p[3].y) / 4;
  clip->rcCore = {Wrap(p[2].x + cw), Wrap(p[2].y + ch), Wrap(p[3].x - cw), Wrap(p[3].y - ch)};

  // Radius from the given position to the inner rectangle's far left corner; the result is the
  // square around it.
  const double r = std::trunc(Graph_Get2PLength(p[2].x, p[2].y, lon, lat));
  RECT result{ToInt(lon - r), ToInt(lat + r), ToInt(lon + r), ToInt(lat - r)};
  if (angle > 0) {
    // On a turned map the longitude half-width is divided by the cosine of the latitude, held in
    // millionths of a degree. At 60000000 the cosine is 0.5 and the half-width doubles.
    const double c = std::cos(view->lCenterLat / 1000000.0 / 180.0 * M_PI);
    result.left = ToInt(lon + std::trunc(-r / c));
    result.right = ToInt(lon + std::trunc(r / c));
  }
  int32_t hx = 0, hy = 0;
  const int32_t hLon = Wrap((static_cast<int64_t>(p[2].x) + p[3].x) / 2);
  const int32_t projected =
      fixedSetUp ? Graph_3DTransfFixClip(clip, view->lUnitX, view->lUnitY, hLon, p[2].y, &hx, &hy)
                 : Graph_3DTransfClip(clip, view->lUnitX, view->lUnitY, hLon, p[2].y, &hx, &hy);
  if (projected) m_height = hy;
  *out = result;
  return out;
}

}  // namespace kqnav::draw

// Only stores the values in g_MainMap; no matrix is rebuilt. The level keeps its low 8 bits, so
// 256 becomes 0.
void Graph_Set3DMapInfo(int32_t level, int32_t angle) {
  g_MainMap.cViewAngleLevel = static_cast<uint8_t>(level & 0xFF);
  g_MainMap.lMapAngle = angle;
}

// Copies the camera state held in g_MainMap without recalculating it, so it reflects the last
// set-up done there. Fields not assigned below stay zero.
void Graph_GetMatrixInfo(MatrixInfo* info) {
  if (info == nullptr) return;
  std::memset(info, 0, sizeof *info);
  const MAPOBJ& v = g_MainMap;
  const CAMERAINFO& cam = v.stClip.stCam;
  const CAMERAINFOFIX& fix = v.stClip.stCamFix;
  info->mCameraFix = fix.mCameraFix[0];
  info->mTransfFix = fix.mTransfFix;
  info->mCamera = cam.mCamera[0];
  info->mTransf = cam.mTransf;
  info->mView = cam.mView;
  // Converts whole degrees to 256 units per turn in 16.16: 90 degrees give 64.
  info->lMapAngleFix = fixmul(fixdiv(itofix(v.lMapAngle), itofix(360)), itofix(256));
  info->lViewAngleFix = fix.lXRot;
  info->dMapAngle = AngleUnits(v.lMapAngle);
  info->dViewAngle = cam.dXRot;
  std::memcpy(info->ptEyeFix, fix.ptEyeFix, sizeof info->ptEyeFix);
  info->dEyeX = cam.dEyeX;
  info->dEyeY = cam.dEyeY;
  info->dEyeZ = cam.dEyeZ;
  std::memcpy(info->dGround, cam.dGround, sizeof info->dGround);
  std::memcpy(info->rcViewport, cam.lViewport, sizeof info->rcViewport);
  // Ten times the unit, so 25 gives 250. The 64-bit product keeps the intermediate factor of 100
  // from overflowing.
  info->lUnitY10 = Wrap(int64_t{v.lUnitY} * 100 / 10);
}
