#include "camera3d.h"

#include <allegro/base.h>
#include <allegro/fmaths.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "clip_window.h"
#include "scale_tables.h"
#include "sys_param.h"

namespace {

constexpr int32_t kStartAngles[kViewAngleLevels] = {42, 37, 30, 26, 22, 18, 14, 10, 8, 6};

struct Camera3dTest : ::testing::Test {
  void SetUp() override {
    std::memcpy(savedAngles, g_lViewAngle, sizeof savedAngles);
    std::memcpy(g_lViewAngle, kStartAngles, sizeof g_lViewAngle);
    for (double& h : g_dskyht) h = 1.0;
    savedStyle = g_kqNEGlobal.l3DStyle;
    g_kqNEGlobal.l3DStyle = 0;
  }
  void TearDown() override {
    std::memcpy(g_lViewAngle, savedAngles, sizeof savedAngles);
    g_kqNEGlobal.l3DStyle = savedStyle;
  }
  int32_t savedAngles[kViewAngleLevels];
  int32_t savedStyle;
};

// A 480 x 800 portrait view around (1,000,000, 1,000,000), 10 units a pixel,
// centre row at two thirds of the height; mode 1 unless told otherwise.
MAPOBJ View3d(int32_t level, int32_t screenClass = kScreenBigPortrait, int32_t width = 480,
              int32_t height = 800, int32_t angle = 0, int32_t mode = 1) {
  MAPOBJ v{};
  v.lCenterLon = 1000000;
  v.lCenterLat = 1000000;
  v.lUnitX = v.lUnitY = 10;
  v.lMapAngle = angle;
  v.rcScreen = {0, 0, width, height};
  v.lScreenCX = width / 2;
  v.lScreenCY = height * 2 / 3;
  v.cViewMode = 2;
  v.cViewAngleLevel = static_cast<uint8_t>(level);
  int32_t wl, wt, wr, wb;
  Global_SenToWor(0, 0, &wl, &wt, &v);
  Global_SenToWor(width, height, &wr, &wb, &v);
  RECT out{};
  ClipInitEx(&out, wl, wt, wr, wb, 0, 0, width, height, v.lCenterLon, v.lCenterLat, mode, angle,
             level, &v.stClip, &v, screenClass);
  v.rcWorld = out;
  return v;
}

TEST_F(Camera3dTest, LevelZeroPortraitCamera) {
  const MAPOBJ v = View3d(0);
  const CLIPINFO& c = v.stClip;
  EXPECT_EQ(c.lMode, 1);
  EXPECT_DOUBLE_EQ(c.stCam.dAspect, 0.6);
  EXPECT_NEAR(c.stCam.dXRot, 42.0 / 360 * 256, 1e-12);
  // The top ray search ended with a ray below the ground's slope.
  EXPECT_TRUE(std::isfinite(c.stCam.lnTop.dK));
  EXPECT_GE(c.stCam.lnGround.dK - c.stCam.lnTop.dK, 0.02);
  EXPECT_LT(c.stCam.lnGround.dK - c.stCam.lnTop.dK, 0.02 + 0.01 * 800 / c.stCam.dEyeDist + 1e-9);
  // Near edge: the screen width, under the bottom row.
  EXPECT_EQ(c.stCam.stTrapInfo.lNearWidth, 480);
  EXPECT_GT(c.stCam.stTrapInfo.lFarWidth, 480);
  EXPECT_GT(c.stCam.stTrapInfo.lDepth, 0);
  EXPECT_GT(g_kqNEGlobal.lPerspective, 0);
  EXPECT_LT(g_kqNEGlobal.lPerspective, 800);
  // Viewport centred on the centre column.
  EXPECT_EQ(c.stCam.lViewport[0], 0);
  EXPECT_EQ(c.stCam.lViewport[2], 480);
  EXPECT_EQ(c.stCam.lViewport[3], 800);
  EXPECT_DOUBLE_EQ(g_persp_xoffset_f, 240.0);

  // Trapezium: wide far edge above, narrow near edge below.
  const TRAPEZIUM& t = c.stTrap;
  EXPECT_GT(t.rcOuter.top, v.lCenterLat);
  EXPECT_LT(t.rcOuter.bottom, v.lCenterLat);
  EXPECT_LT(t.rcOuter.left, t.rcInner.left);
  EXPECT_GT(t.rcOuter.right, t.rcInner.right);
  EXPECT_EQ(t.rcInner.right - t.rcInner.left, 480 * 10);
  EXPECT_EQ(c.rcView.bottom, t.rcOuter.bottom - 300 * 10);
  EXPECT_EQ(c.rcView.top, t.rcOuter.top);
  // The side lines run through the corners.
  EXPECT_NEAR(t.lnLeft.dK * t.rcOuter.left + t.lnLeft.dB, t.rcOuter.top, 1.0);
  EXPECT_NEAR(t.lnLeft.dK * t.rcInner.left + t.lnLeft.dB, t.rcOuter.bottom, 1.0);
  EXPECT_NEAR(t.lnRight.dK * t.rcOuter.right + t.lnRight.dB, t.rcOuter.top, 1.0);

  // The fixed-point twin agrees with the double camera.
  EXPECT_NEAR(c.stCamFix.ptEyeFix[1] / 65536.0, c.stCam.dEyeY, 0.05);
  EXPECT_NEAR(c.stCamFix.ptEyeFix[2] / 65536.0, c.stCam.dEyeZ, 0.05);
  // (The library's sine table steps by half a unit: a few thousandths.)
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(c.stCamFix.mViewFix.v[i][j] / 65536.0, c.stCam.mView.v[i][j], 5e-3);
}

TEST_F(Camera3dTest, ViewCentreProjectsToItsScreenPoint) {
  for (int32_t level : {0, 3, 9}) {
    SCOPED_TRACE(level);
    const MAPOBJ v = View3d(level);
    int32_t x = -1, y = -1;
    ASSERT_EQ(Graph_3DTransf_f(&v, v.lCenterLon, v.lCenterLat, &x, &y), 1);
    EXPECT_NEAR(x, v.lScreenCX, 1);
    EXPECT_NEAR(y, v.lScreenCY, 1);
    // Eastward goes right, northward goes up the screen.
    int32_t ex, ey, nx, ny;
    ASSERT_EQ(Graph_3DTransf_f(&v, v.lCenterLon + 500, v.lCenterLat, &ex, &ey), 1);
    ASSERT_EQ(Graph_3DTransf_f(&v, v.lCenterLon, v.lCenterLat + 500, &nx, &ny), 1);
    EXPECT_GT(ex, x);
    EXPECT_LT(ny, y);
    // The horizon row lies above the centre.
    EXPECT_LT(m_height, v.lScreenCY);
  }
}

TEST_F(Camera3dTest, DepthLimit) {
  const struct {
    int32_t style, level, screenClass, limit;
  } cases[] = {
      {0, 9, kScreenBigPortrait, 4000},  {0, 7, kScreenSmall, 4000},
      {1, 9, kScreenBigPortrait, 7200},  {1, 9, kScreenSmall, 9600},
      {1, 7, kScreenBigLandscape, 3600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level * 100 + c.style * 10 + c.screenClass);
    g_kqNEGlobal.l3DStyle = c.style;
    const MAPOBJ flatAngle = View3d(c.level, c.screenClass);
    const TRAPINFO& t = flatAngle.stClip.stCam.stTrapInfo;
    EXPECT_EQ(t.lDepth, c.limit);
    EXPECT_GT(t.dFarShare, 0);
    EXPECT_LT(t.dFarShare, 1);
  }
  // A lower sky keeps the ground inside the limit: its own depth and share.
  g_kqNEGlobal.l3DStyle = 0;
  g_dskyht[0] = 0.8;
  const MAPOBJ low = View3d(0);
  const TRAPINFO& t = low.stClip.stCam.stTrapInfo;
  EXPECT_GT(t.lDepth, 0);
  EXPECT_LT(t.lDepth, kDefaultDepthLimit);
  EXPECT_GT(t.dFarShare, 0);
  EXPECT_LT(t.dFarShare, 1);
  EXPECT_LT(t.lFarWidth, View3d(1).stClip.stCam.stTrapInfo.lFarWidth);
  g_dskyht[0] = 1.0;
}

TEST_F(Camera3dTest, ScreensWithoutAreaStayFlat) {
  for (const auto& wh : {std::pair{480, 0}, std::pair{0, 800}, std::pair{480, -5}}) {
    SCOPED_TRACE(wh.first * 10000 + wh.second);
    const MAPOBJ v = View3d(0, kScreenBigPortrait, wh.first, wh.second);
    EXPECT_EQ(v.stClip.lMode, 0);
    EXPECT_EQ(v.stClip.stCam.dEyeDist, 0.0);
    EXPECT_EQ(v.stClip.rcView.left, v.stClip.rcClip.left);
  }
  // A view without scale units has nothing to project.
  MAPOBJ v = View3d(0);
  v.lUnitX = 0;
  int32_t x = 5, y = 5;
  EXPECT_EQ(Graph_3DTransf_f(&v, 1, 1, &x, &y), 0);
  EXPECT_EQ(x, 5);
}

TEST_F(Camera3dTest, WorldRectangleOfARotatedView) {
  const MAPOBJ north = View3d(2);
  const MAPOBJ turned = View3d(2, kScreenBigPortrait, 480, 800, 30);
  const RECT& n = north.rcWorld;
  EXPECT_EQ(n.right - 1000000, 1000000 - n.left);
  EXPECT_EQ(n.top - 1000000, 1000000 - n.bottom);
  EXPECT_EQ(n.top - 1000000, n.right - 1000000);
  // Rotated: the longitude extent is widened by 1 / cos(latitude 1 degree).
  const double r = n.top - 1000000;
  EXPECT_EQ(turned.rcWorld.right - 1000000, static_cast<int32_t>(r / std::cos(M_PI / 180)));
}

TEST_F(Camera3dTest, Lines) {
  LINEKB l;
  Graph_X2PToFixLine_f(3, 1, 3, 9, &l);
  EXPECT_EQ(l.dK, kVerticalSlope);
  EXPECT_EQ(l.dX, 3);
  LINEKB d;
  Graph_X2PToFixLine_f(0, 0, 2, 2, &d);
  double x, y;
  Graph_X2LToFixPoint_f(&d, &l, &x, &y);
  EXPECT_DOUBLE_EQ(x, 3);
  EXPECT_DOUBLE_EQ(y, 3);
  Graph_X2LToFixPoint_f(&l, &d, &x, &y);
  EXPECT_DOUBLE_EQ(y, 3);

  LINEKB v, s;
  Graph_X2PToLine(5, -100, 5, 100, &v);
  EXPECT_EQ(v.dK, 0);
  EXPECT_EQ(v.dB, 0);
  EXPECT_EQ(v.dX, 5);
  Graph_X2PToLine(0, 0, 10, 20, &s);
  MAPPOINT p;
  Graph_X2LToPoint(&v, &s, &p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 10);
  // Products beyond 32 bits are taken in doubles.
  Graph_X2PToLine(100000000, 100000000, 200000000, 300000000, &s);
  EXPECT_DOUBLE_EQ(s.dK, 2.0);
  EXPECT_DOUBLE_EQ(s.dB, -100000000.0);

  LINEKBFIX fv, fd;
  Graph_X2PToFixLine(itofix(3), itofix(1), itofix(3), itofix(9), &fv);
  Graph_X2PToFixLine(0, 0, itofix(2), itofix(2), &fd);
  int32_t fx, fy;
  Graph_X2LToFixPoint(&fd, &fv, &fx, &fy);
  EXPECT_EQ(fx, itofix(3));
  EXPECT_EQ(fy, itofix(3));
}

TEST_F(Camera3dTest, MatrixInfoOfTheMainView) {
  const MAPOBJ saved = g_MainMap;
  std::memset(&g_MainMap.stClip, 0, sizeof g_MainMap.stClip);
  g_MainMap.lMapAngle = 90;
  g_MainMap.lUnitY = 37;
  MatrixInfo info;
  std::memset(&info, 0x5A, sizeof info);
  Graph_GetMatrixInfo(&info);
  EXPECT_EQ(info.lMapAngleFix, 4194304);
  EXPECT_DOUBLE_EQ(info.dMapAngle, 64.0);
  EXPECT_EQ(info.lUnitY10, 370);
  EXPECT_EQ(info.dViewAngle, 0.0);
  EXPECT_EQ(info.lViewAngleFix, 0);
  EXPECT_EQ(info.mView.v[2][2], 0.0);
  EXPECT_EQ(info.mCameraFix.v[0][0], 0);
  EXPECT_EQ(info.rcViewport[2], 0);

  g_MainMap = View3d(0);
  Graph_Set3DMapInfo(0x100 + 4, 90);
  EXPECT_EQ(g_MainMap.cViewAngleLevel, 4);
  EXPECT_EQ(g_MainMap.lMapAngle, 90);
  Graph_GetMatrixInfo(&info);  // nothing recomputed until the next set-up
  EXPECT_NEAR(info.dViewAngle, 29.87, 0.01);
  EXPECT_NEAR(info.lViewAngleFix / 65536.0, info.dViewAngle, 1.0 / 65536);
  EXPECT_EQ(info.lMapAngleFix, 4194304);
  EXPECT_DOUBLE_EQ(info.mView.v[1][2], g_MainMap.stClip.stCam.mView.v[1][2]);
  EXPECT_DOUBLE_EQ(info.dEyeZ, g_MainMap.stClip.stCam.dEyeZ);
  EXPECT_EQ(info.rcViewport[3], 800);
  EXPECT_EQ(info.lUnitY10, 100);
  EXPECT_DOUBLE_EQ(info.dGround[0][2], g_MainMap.stClip.stCam.dGround[0][2]);
  EXPECT_GT(info.dGround[0][2], 0);  // the far edge lies north
  g_MainMap = saved;
}

}  // namespace

namespace {

TEST_F(Camera3dTest, FixedPointTwins) {
  MAPOBJ v = View3d(0);
  // Projection through mViewFix agrees with the double form near the view.
  const int32_t offsets[][2] = {{0, 0}, {500, 0}, {-800, 300}, {0, 2000}, {1500, -600}};
  for (const auto& o : offsets) {
    SCOPED_TRACE(o[0] * 10000 + o[1]);
    int32_t fx, fy, dx, dy;
    ASSERT_EQ(Graph_3DTransf_f(&v, v.lCenterLon + o[0], v.lCenterLat + o[1], &dx, &dy), 1);
    ASSERT_EQ(Graph_3DTransf(&v, v.lCenterLon + o[0], v.lCenterLat + o[1], &fx, &fy), 1);
    EXPECT_NEAR(fx, dx, 2);
    EXPECT_NEAR(fy, dy, 2);
    double gx, gy, gz;
    int32_t lx, ly, lz;
    Graph_LocTransf_f(&v, v.lCenterLon + o[0], v.lCenterLat + o[1], 0, &gx, &gy, &gz);
    Graph_LocTransf(&v, v.lCenterLon + o[0], v.lCenterLat + o[1], 0, &lx, &ly, &lz);
    EXPECT_EQ(lx, itofix(static_cast<int>(gx)));
    EXPECT_EQ(lz, itofix(static_cast<int>(gz)));
  }

  // The fixed set-up: depth limit by scale level, top ray at once, its own viewport rule.
  for (const int16_t scale : {10, 11}) {
    SCOPED_TRACE(scale);
    v.nScaleLevel = scale;
    RECT out{};
    ASSERT_NE(Graph_3Dinit(&out, 0, 0, 480, 800, &v, v.lCenterLon, v.lCenterLat, 0, 0, &v.stClip,
                           kScreenBigPortrait),
              nullptr);
    EXPECT_EQ(v.stClip.stCamFix.stTrapInfo.lDepth, scale > 10 ? 1200 : 800);
    EXPECT_GT(out.right, out.left);
    EXPECT_EQ(v.stClip.stCam.lViewport[2], 480);
  }
  // Centre column left of the middle: the double set-up widens the viewport to keep the centre
  // in its middle, the fixed one keeps right as the width.
  v.lScreenCX = 200;
  RECT out{};
  ASSERT_NE(Graph_3Dinit_f(&out, 0, 0, 480, 800, &v, v.lCenterLon, v.lCenterLat, 0, 0, &v.stClip,
                           kScreenBigPortrait),
            nullptr);
  EXPECT_EQ(v.stClip.stCam.lViewport[0], -80);
  EXPECT_EQ(v.stClip.stCam.lViewport[2], 560);
  ASSERT_NE(Graph_3Dinit(&out, 0, 0, 480, 800, &v, v.lCenterLon, v.lCenterLat, 0, 0, &v.stClip,
                         kScreenBigPortrait),
            nullptr);
  EXPECT_EQ(v.stClip.stCam.lViewport[0], -80);
  EXPECT_EQ(v.stClip.stCam.lViewport[2], 480);
  EXPECT_EQ(Graph_3Dinit(&out, 0, 0, 480, 0, &v, v.lCenterLon, v.lCenterLat, 0, 0, &v.stClip,
                         kScreenBigPortrait),
            nullptr);  // no height: refused like the double set-up

  // Eye geometry anchored at the bottom row: the same eye, the bottom row's ground point moved.
  CAMERAINFO a{}, b{};
  Graph_SetTransfMatrix_f(&a, 2.0 / 3, 42, 480, 800);
  Graph_SetCurPosMatrix_f(&b, 2.0 / 3, 42, 480, 800);
  EXPECT_EQ(b.dEyeY, a.dEyeY);
  EXPECT_EQ(b.dEyeZ, a.dEyeZ);
  EXPECT_EQ(b.mTransf.t[1], -400.0);
  EXPECT_EQ(b.mTransf.t[2], a.dEyeDist);
  EXPECT_EQ(a.mTransf.t[2], a.dEyeZ);
  EXPECT_EQ(b.mTransf.v[1][1], a.mTransf.v[1][1]);
}

}  // namespace
