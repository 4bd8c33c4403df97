/*
 * Checks how world points, lines and polygons are carried onto the ground plane of the tilted view
 * and from there to the screen. The fixture builds one known view in g_MainMap, and ClipInitEx
 * fills its stClip with the trapezium and camera that the conversions use. Ground coordinates are
 * offsets from the view centre divided by the map units, x growing westward and z northward.
 * g_MainMap and g_lViewAngle are globals, so the fixture saves them before each test and restores
 * them afterwards, which lets a test change them freely.
 */
#include "ground_transf.h"

#include <allegro/base.h>
#include <allegro/fmaths.h>
#include <gtest/gtest.h>

#include <cstring>

#include "camera3d.h"
#include "clip_window.h"
#include "line_clip.h"
#include "pub_3d.h"
#include "scale_tables.h"

namespace {

constexpr int32_t kC = 3000000;  // view centre, longitude and latitude

struct GroundTest : ::testing::Test {
  void SetUp() override {
    savedMain = g_MainMap;
    std::memcpy(savedAngles, g_lViewAngle, sizeof savedAngles);
    const int32_t start[kViewAngleLevels] = {42, 37, 30, 26, 22, 18, 14, 10, 8, 6};
    std::memcpy(g_lViewAngle, start, sizeof g_lViewAngle);
    for (double& h : g_dskyht) h = 1.0;
    MAPOBJ& v = g_MainMap;
    v = MAPOBJ{};
    v.lCenterLon = v.lCenterLat = kC;
    v.lUnitX = v.lUnitY = 10;
    v.rcScreen = {0, 0, 480, 800};
    v.lScreenCX = 240;
    v.lScreenCY = 533;
    v.cViewMode = 2;
    // Comes last, because ClipInitEx is handed the view filled in above.
    Reinit(0);
  }
  // Rebuilds the clip data for one view angle level, in mode 1. The world rectangle goes in as
  // zeros and comes back in out; it is stored in rcWorld, which the tests use as the outer limit
  // of visible points.
  void Reinit(int32_t level) {
    MAPOBJ& v = g_MainMap;
    v.cViewAngleLevel = static_cast<uint8_t>(level);
    RECT out{};
    ClipInitEx(&out, 0, 0, 0, 0, 0, 0, 480, 800, kC, kC, 1, 0, level, &v.stClip, &v,
               kScreenBigPortrait);
    v.rcWorld = out;
  }
  void TearDown() override {
    g_MainMap = savedMain;
    std::memcpy(g_lViewAngle, savedAngles, sizeof savedAngles);
  }
  MAPOBJ savedMain;
  int32_t savedAngles[kViewAngleLevels];
};

TEST_F(GroundTest, SinglePoints) {
  double x = -1, y = -1, z = -1;
  ASSERT_EQ(Graph_Transf_f(kC, kC, &x, &y, &z), 1);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(z, 0.0);
  // With units of 10, 505 east gives -50 and 1234 north gives 123. Rounding down instead of
  // truncating would turn -50.5 into -51.
  ASSERT_EQ(Graph_Transf_f(kC + 505, kC + 1234, &x, &y, &z), 1);
  EXPECT_EQ(x, -50.0);  // x grows westward, quotients truncated
  EXPECT_EQ(z, 123.0);
  int32_t fx, fy, fz;
  ASSERT_EQ(PUB_Transf(kC + 505, kC + 1234, &fx, &fy, &fz), 1);
  // The same point in Allegro's fixed-point format, from the same truncated quotients.
  EXPECT_EQ(fx, itofix(-50));
  EXPECT_EQ(fz, itofix(123));

  const MAPOBJ& v = g_MainMap;
  const int32_t beyond = v.stClip.rcView.top + 50;
  // Makes sure the latitude is still within rcWorld, so that the refusal below comes from the far
  // edge of the view and not from the rectangle.
  ASSERT_LE(beyond, v.rcWorld.top);  // inside rcWorld, beyond the far edge
  EXPECT_EQ(Graph_Transf_f(kC, beyond, &x, &y, &z), 0);
  EXPECT_EQ(Graph_Transf_f(v.rcWorld.right + 1, kC, &x, &y, &z), 0);
}

TEST_F(GroundTest, HorizonMargin) {
  // The view centre is drawn at row 533: visible while the horizon row is at
  // most 15 rows below it.
  double x, y, z;
  // The fixture does not save m_height, so the test puts it back itself.
  const int32_t saved = m_height;
  m_height = 533 + 15;
  EXPECT_EQ(Graph_Transf_f(kC, kC, &x, &y, &z), 1);
  m_height = 533 + 16;
  EXPECT_EQ(Graph_Transf_f(kC, kC, &x, &y, &z), 0);
  m_height = saved;
  // m_height is already restored, so this refusal comes from lMode alone.
  g_MainMap.stClip.lMode = 0;
  EXPECT_EQ(Graph_Transf_f(kC, kC, &x, &y, &z), 0);
}

TEST_F(GroundTest, PolylineInAndOutTwiceGivesTwoParts) {
  const RECT& inner = g_MainMap.stClip.stTrap.rcInner;
  const int32_t west = g_MainMap.stClip.stTrap.rcOuter.left - 10000, row = kC;
  // The line runs from outside to the centre, out again and back in. The first part holds the
  // entry, the centre and the exit, the second the entry and the last point: five points from
  // four, hence the extra room in out.
  const MAPPOINT pts[] = {{west, row}, {kC, row}, {west, row + 2000}, {kC + 20, row + 2000}};
  GROUNDPOINT out[4 + kMaxClipParts];
  int32_t parts[kMaxClipParts];
  ASSERT_EQ(Graph_LineTransf(pts, 4, out, parts, &g_MainMap), 2);
  EXPECT_EQ(parts[0], 3);
  EXPECT_EQ(parts[1], 2);
  EXPECT_EQ(out[1].x, 0);  // the centre
  EXPECT_EQ(out[1].z, 0);
  // Entered on the west side line, between the near and the far corner.
  EXPECT_GT(out[0].x, (kC - inner.left) / 10);
  EXPECT_LT(out[0].x, (kC - g_MainMap.stClip.stTrap.rcOuter.left) / 10 + 1);
  // Parts are stored back to back, so after three points the second part fills out[3] and out[4].
  // Its last point, 20 east and 2000 north, becomes -2 and 200.
  EXPECT_EQ(out[4].x, -2);
  EXPECT_EQ(out[4].z, 200);
  GROUNDPOINTF outf[4 + kMaxClipParts];
  ASSERT_EQ(Graph_LineTransfEx(pts, 4, outf, parts, &g_MainMap), 2);
  EXPECT_EQ(outf[4].z, 200.0);

  // Beside the near edge, outside the left line: the trapezium drops it, the
  // outer rectangle keeps it; PUB_LineTransf picks by the level's view angle.
  const RECT& outer = g_MainMap.stClip.stTrap.rcOuter;
  const MAPPOINT side[] = {{outer.left + 10, outer.bottom + 10},
                           {outer.left + 20, outer.bottom + 20}};
  EXPECT_EQ(PUB_LineTransf(side, 2, out, parts, &g_MainMap), 0);  // 42 degrees
  // The clip data is not rebuilt, so trapezium and rectangle are the same as in the call before.
  // Only the angle of level 0 changes, from 42 to 9, and that alone switches the choice.
  g_lViewAngle[0] = 9;
  EXPECT_EQ(PUB_LineTransf(side, 2, out, parts, &g_MainMap), 1);
  GROUNDPOINTF rf[2 + kMaxClipParts];
  EXPECT_EQ(PUB_LineTransfEx(side, 2, rf, parts, &g_MainMap), 1);
}

TEST_F(GroundTest, Polygons) {
  // The ring is far larger than the view, so what remains is the trapezium itself: four corners
  // and the closing point.
  MAPPOINT cover[] = {{kC - 10000000, kC - 10000000},
                      {kC + 10000000, kC - 10000000},
                      {kC + 10000000, kC + 10000000},
                      {kC - 10000000, kC + 10000000},
                      {kC - 10000000, kC - 10000000}};
  GROUNDPOINT out[64];
  int32_t n = 0;
  Graph_AreaTransf(cover, 5, out, &n, &g_MainMap);
  ASSERT_EQ(n, 5);
  for (int i = 0; i < 4; ++i) {
    // dGround counts x eastward and the output westward, hence the minus sign. Any corner may
    // match, so the starting corner and direction of the ring are left open.
    bool corner = false;
    for (const auto& g : g_MainMap.stClip.stCam.dGround)
      corner |= std::abs(-out[i].x - g[0]) <= 1 && std::abs(out[i].z - g[2]) <= 1;
    EXPECT_TRUE(corner) << out[i].x << "," << out[i].z;
  }
  // A sliver inside rcOuter but beyond the left line leaves nothing.
  const RECT& o = g_MainMap.stClip.stTrap.rcOuter;
  MAPPOINT sliver[] = {{o.left + 5, o.bottom + 5},
                       {o.left + 50, o.bottom + 5},
                       {o.left + 5, o.bottom + 50},
                       {o.left + 5, o.bottom + 5}};
  Graph_AreaTransf(sliver, 4, out, &n, &g_MainMap);
  EXPECT_EQ(n, 0);
  // The four values after the count are the polygon's bounds: west, north, east, south.
  PUB_AreaTransfEx(sliver, 4, o.left + 5, o.bottom + 50, o.left + 50, o.bottom + 5, out, &n,
                   &g_MainMap);
  EXPECT_EQ(n, 0);
  MAPPOINT square[] = {
      {kC - 100, kC - 100}, {kC + 100, kC - 100}, {kC + 100, kC + 100}, {kC - 100, kC + 100}};
  // This ring is wholly in view and given without a closing point. It comes back with its four
  // points in order and none added, the first being 100 west and 100 south: 10 and -10.
  PUB_AreaTransfEx(square, 4, kC - 100, kC + 100, kC + 100, kC - 100, out, &n, &g_MainMap);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(out[0].x, 10);
  EXPECT_EQ(out[0].z, -10);
}

TEST_F(GroundTest, GroundPolygonsToTheScreen) {
  // A square around the centre, flat and raised: in front of the eye, drawn
  // with its heights.
  GROUNDPOINT flat[] = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}, {-20, 0, -20}};
  GROUNDPOINT raised[5];
  for (int i = 0; i < 5; ++i) raised[i] = {flat[i].x, 50, flat[i].z};
  MAPPOINT* out = nullptr;
  int32_t n = 0;
  PUB_AreaTransfOut(flat, 5, &out, &n, &g_MainMap);
  ASSERT_GE(n, 5);
  // Larger than any screen row, so the first point replaces it.
  int32_t flatTop = 1 << 30;
  for (int32_t i = 0; i < n; ++i) flatTop = std::min(flatTop, out[i].y);
  // The flat ring's top row is taken before this call, which sets out and n again. Raising the
  // ring by 50 must lift its top by more than 10 rows, and rows grow downward.
  PUB_AreaTransfOut(raised, 5, &out, &n, &g_MainMap);
  ASSERT_GE(n, 5);
  int32_t raisedTop = 1 << 30;
  for (int32_t i = 0; i < n; ++i) raisedTop = std::min(raisedTop, out[i].y);
  EXPECT_LT(raisedTop, flatTop - 10);

  // A ground reaching far behind the eye is cut to the trapezium first; the
  // ring stays on the screen.
  const int32_t behind = static_cast<int32_t>(-g_MainMap.stClip.stCam.dEyeZ) - 1000;
  GROUNDPOINT deep[] = {
      {-5000, 0, behind}, {5000, 0, behind}, {5000, 0, 5000}, {-5000, 0, 5000}, {-5000, 0, behind}};
  PUB_AreaTransfOut(deep, 5, &out, &n, &g_MainMap);
  ASSERT_GE(n, 4);
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_GE(out[i].x, 0);
    EXPECT_LE(out[i].x, 480);
    EXPECT_LE(out[i].y, 800);
    // Nothing may rise above the horizon row, with one row allowed for rounding. Points behind the
    // eye have no meaningful perspective image, so an uncut ring could not keep these limits.
    EXPECT_GE(out[i].y, m_height - 1);
  }
}

TEST_F(GroundTest, MatrixInfoForwarders) {
  MatrixInfo a, b;
  // A known byte pattern shows whether the call writes: an untouched 32-bit field still reads
  // 0x33333333.
  std::memset(&a, 0x33, sizeof a);
  PUB_GetMatrixInfo(&a);
  EXPECT_EQ(a.lUnitY10, 0x33333333);  // the plain form fills nothing
  PUB_GetMatrixInfoEx(&b);
  // Ten times the vertical map unit of 10 set by the fixture.
  EXPECT_EQ(b.lUnitY10, 100);
  EXPECT_NEAR(b.dViewAngle, 29.87, 0.01);
  PUB_Set3DMapInfo(3, 45);
  EXPECT_EQ(g_MainMap.cViewAngleLevel, 3);
  EXPECT_EQ(g_MainMap.lMapAngle, 45);
}

}  // namespace
