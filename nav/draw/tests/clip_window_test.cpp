/*
 * Checks the clip set-up of the map view and the point conversions that read it. Init runs one of
 * the two set-up functions, which fills the view's stClip with rotation factors and nested
 * rectangles; the conversion tests start from a ready view made by MakeUnitView. World rectangles
 * have top above bottom because latitude grows northward, while screen rows grow downward. The
 * first test sets g_kqNEGlobal.lSteplessZoom itself and leaves it at 0, because that flag shifts
 * the scale level at which the latitude correction starts.
 */
#include "clip_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "pub_buffers.h"
#include "sys_param.h"
#include "view_fixture.h"
#include "view_screen.h"

namespace {

// The centre is taken from the view, so a test sets lCenterLon and lCenterLat before the call.
// Mode 0 and view angle level 0 are fixed here, so only the flat set-up is exercised.
RECT Init(MAPOBJ& v, RECT w, int32_t angle, bool main) {
  RECT out{};
  // Both functions must have the same signature for this choice of pointer to compile.
  auto fn = main ? &ClipInit : &ClipInitEx;
  fn(&out, w.left, w.top, w.right, w.bottom, 0, 0, 320, 240, v.lCenterLon, v.lCenterLat, 0, angle,
     0, &v.stClip, &v, 0);
  return out;
}

TEST(ClipWindow, RotationFactorsWithLatitudeCorrection) {
  g_kqNEGlobal.lSteplessZoom = 0;
  MAPOBJ v{};
  v.lCenterLon = 116000000;
  v.lCenterLat = 40000000;
  v.nScaleLevel = 5;  // above the correction level 3
  Init(v, {115000000, 41000000, 117000000, 39000000}, 90, true);
  EXPECT_EQ(v.stClip.lCos64, 0);
  EXPECT_EQ(v.stClip.lSin64, 64);
  // Factors are scaled by 64. The x factors also carry the cosine of the centre's latitude: 64 *
  // cos 40 is 49.03, stored as 49, while the plain sine stays 64.
  EXPECT_EQ(v.stClip.lCosX64, 0);
  EXPECT_EQ(v.stClip.lSinX64, 49);

  // Below the correction level (and in stepless zoom below 8) nothing is corrected.
  v.nScaleLevel = 2;
  Init(v, {115000000, 41000000, 117000000, 39000000}, 90, true);
  EXPECT_EQ(v.stClip.lSinX64, 64);
  g_kqNEGlobal.lSteplessZoom = 1;
  // Level 7 would be corrected in normal zoom, as level 5 was above, so the 64 below comes from
  // the stepless flag alone.
  v.nScaleLevel = 7;
  Init(v, {115000000, 41000000, 117000000, 39000000}, 90, true);
  EXPECT_EQ(v.stClip.lSinX64, 64);
  g_kqNEGlobal.lSteplessZoom = 0;
  // ClipInitEx corrects from level 2.
  v.nScaleLevel = 2;
  Init(v, {115000000, 41000000, 117000000, 39000000}, 90, false);
  EXPECT_EQ(v.stClip.lSinX64, 49);
}

TEST(ClipWindow, UnrotatedViewKeepsTheWorldRectangle) {
  for (bool main : {true, false}) {
    SCOPED_TRACE(main ? "ClipInit" : "ClipInitEx");
    MAPOBJ v{};
    v.lCenterLon = 500;
    v.lCenterLat = 500;
    v.nScaleLevel = 5;  // latitude correction on: no effect at angle 0
    const RECT w{0, 1000, 1000, 0};
    const RECT r = Init(v, w, 0, main);
    // Without a turn no room is needed for swinging corners, so the result and all three windows
    // equal the input rectangle.
    for (const RECT& got : {r, v.stClip.rcCore, v.stClip.rcView, v.stClip.rcClip}) {
      EXPECT_EQ(got.left, 0);
      EXPECT_EQ(got.top, 1000);
      EXPECT_EQ(got.right, 1000);
      EXPECT_EQ(got.bottom, 0);
    }
    EXPECT_EQ(v.stClip.lMode, 0);
  }
}

TEST(ClipWindow, RotatedViewGetsSquareAroundTheCentre) {
  MAPOBJ v{};  // latitude 0: no x stretch
  // Half sides of 300 and 400 have a half diagonal of 500, so a square reaching 500 each way holds
  // the window at every angle; the 30 degrees do not enter the numbers.
  const RECT r = Init(v, {-300, 400, 300, -400}, 30, false);
  EXPECT_EQ(r.left, -500);
  EXPECT_EQ(r.top, 500);
  EXPECT_EQ(r.right, 500);
  EXPECT_EQ(r.bottom, -500);
  // The core window follows the unturned rectangle, not the square: 150 is half of 300 and 600 is
  // one and a half times 400.
  EXPECT_EQ(v.stClip.rcCore.left, -150);
  EXPECT_EQ(v.stClip.rcCore.top, 600);
  EXPECT_EQ(v.stClip.rcCore.right, 150);
  EXPECT_EQ(v.stClip.rcCore.bottom, -600);

  // At latitude 60 the x extent doubles.
  v.lCenterLat = 60000000;
  const RECT r60 = Init(v, {-300, 60000400, 300, 59999600}, 30, false);
  // 500 / cos 60 gives 1000, with one unit allowed for rounding; the latitude extent is not
  // stretched. The scale level is still 0, so this stretch does not wait for the level that
  // corrects the rotation factors.
  EXPECT_NEAR(r60.right, 1000, 1);
  EXPECT_EQ(r60.top, 60000500);
}

TEST(ClipWindow, UnknownModeGivesEmptyRectangleAndKeepsWindows) {
  MAPOBJ v{};
  Init(v, {0, 100, 100, 0}, 0, false);
  // Non-zero at the start, so that zeros afterwards prove the rectangle was written.
  RECT out{1, 1, 1, 1};
  ClipInitEx(&out, 5, 50, 50, 5, 0, 0, 10, 10, 0, 0, 7, 0, 0, &v.stClip, &v, 0);
  EXPECT_EQ(out.left | out.top | out.right | out.bottom, 0);
  EXPECT_EQ(v.stClip.rcView.top, 100);
}

TEST(ClipWindow, RotationFarFromTheCentreDoesNotOverflow) {
  // 40 degrees east of the centre: 40e6 * 64 does not fit 32 bits.
  MAPOBJ v = MakeUnitView({60000000, 10000000, 140000000, -10000000}, 100000000, 0, 90);
  const MAPPOINT in[2] = {{140000000, 0}, {100000000, -40000000}};
  MAPPOINT out[2];
  Graph_Revolve(in, 2, out, &v.stClip);
  // The turn is counterclockwise about the centre: the offset (40000000, 0) becomes (0, 40000000),
  // and (0, -40000000) becomes (40000000, 0).
  EXPECT_EQ(out[0].x, 100000000);
  EXPECT_EQ(out[0].y, 40000000);
  EXPECT_EQ(out[1].x, 140000000);
  EXPECT_EQ(out[1].y, 0);
  // Without latitude correction WorToWor undoes the turn exactly.
  MAPPOINT back;
  WorToWor(out[0].x, out[0].y, &back, &v);
  EXPECT_EQ(back.x, 140000000);
  EXPECT_EQ(back.y, 0);
}

TEST(ClipWindow, WorToWorDoesNotUndoACorrectedTurn) {
  MAPOBJ v = MakeUnitView({115000000, 41000000, 117000000, 39000000}, 116000000, 40000000, 30, 5);
  // Secures the premise: with equal factors the turn could be undone, and the inequality checked
  // below would not hold for the reason under test.
  ASSERT_NE(v.stClip.lCosX64, v.stClip.lCos64);
  const MAPPOINT p{116100000, 40050000};
  MAPPOINT turned, back;
  Graph_Revolve(&p, 1, &turned, &v.stClip);
  WorToWor(turned.x, turned.y, &back, &v);
  EXPECT_FALSE(back.x == p.x && back.y == p.y);
  // Unrotated views copy the point.
  MAPOBJ flat = MakeUnitView({0, 100, 100, 0}, 50, 50, 0);
  WorToWor(7, 9, &back, &flat);
  EXPECT_EQ(back.x, 7);
  EXPECT_EQ(back.y, 9);
}

TEST(ClipWindow, PointClipAlwaysWritesAndCountsEdgesAsInside) {
  MAPOBJ v = MakeUnitView({0, 100, 100, 0}, 50, 50, 0);
  const struct {
    int32_t lon, lat, inside, sx, sy;
  } cases[] = {
      {50, 50, 1, 0, 0},      // centre
      {0, 100, 1, -50, -50},  // top-left corner on the edge
      {100, 0, 1, 50, 50},    // bottom-right corner
      {-1, 50, 0, -51, 0},    // one unit left
      {50, 101, 0, 0, -51},   // one unit above
  };
  for (const auto& c : cases) {
    // No row expects -99, so a match proves the point was written even when the result is 0.
    MAPPOINT out{-99, -99};
    EXPECT_EQ(PointClip(c.lon, c.lat, &out, &v, 0), c.inside) << c.lon << "," << c.lat;
    EXPECT_EQ(out.x, c.sx);
    EXPECT_EQ(out.y, c.sy);
  }
  MAPPOINT world;
  // With a last argument of 1 the point comes back in world units instead of screen units, and it
  // is written although it lies outside.
  EXPECT_EQ(PointClip(-1, 50, &world, &v, 1), 0);
  EXPECT_EQ(world.x, -1);
  EXPECT_EQ(world.y, 50);
}

// The pass's point clip against PointClip and Global_WorToSen point by point: scale units of
// both signs, small and extreme, none at all; centres and points at the ends of the coordinate
// range, on and beside the window's edges; a rotated view.
TEST(ClipWindow, PassPointClipMatchesPointClip) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const struct {
    int32_t lon, lat, unitX, unitY, screenX, screenY, angle;
  } views[] = {
      {50, 50, 1, 1, 0, 0, 0},
      {116000000, 40000000, 7, 13, 400, 240, 0},
      {0, 0, -3, 5, 160, 120, 0},
      {1000, -1000, 0, 9, 320, 240, 0},
      {kMax, kMin, kMax, kMin, 0, 0, 0},
      {kMin, kMax, 49, -98, -5, 7, 0},
      {116000000, 40000000, 103, 255, 400, 240, 30},
  };
  // v + d held to the coordinate range.
  auto off = [](int32_t v, int64_t d) {
    // The sum is formed in 64 bits and then clamped, so kMax + 100 stays kMax instead of wrapping
    // round.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, kMin, kMax));
  };
  for (const auto& c : views) {
    MAPOBJ v = MakeUnitView({off(c.lon, -100), off(c.lat, 100), off(c.lon, 100), off(c.lat, -100)},
                            c.lon, c.lat, c.angle);
    // Replaced after the window has been built, so the window keeps its 100 units each way
    // whatever the sign or size of the scale units.
    v.lUnitX = c.unitX;
    v.lUnitY = c.unitY;
    v.lScreenCX = c.screenX;
    v.lScreenCY = c.screenY;
    const RECT& w = v.stClip.rcView;
    std::vector<MAPPOINT> points;
    // Fourteen longitudes by eleven latitudes give 154 points per view. Each window edge comes
    // with its neighbour one unit outside, which tests that edges count as inside.
    for (const int32_t x :
         {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax, c.lon, w.left, off(w.left, -1), w.right,
          off(w.right, 1), off(c.lon, 4096), off(c.lon, -4097)})
      for (const int32_t y : {kMin, -1, 0, kMax, c.lat, w.top, off(w.top, 1), w.bottom,
                              off(w.bottom, -1), off(c.lat, 12345), off(c.lat, -12346)})
        points.push_back({x, y});
    // Built once per view, after the units and screen centre have their final values, and then
    // used for all its points.
    const kqnav::draw::ViewPointClip clip(v);
    const kqnav::draw::ViewScreen screen(v);
    for (const MAPPOINT& p : points) {
      // The start values differ, so two functions that both left their output alone would not
      // compare equal.
      MAPPOINT want{-7, -7}, got{-9, -9};
      const int32_t in = PointClip(p.x, p.y, &want, &v, 0);
      EXPECT_EQ(clip(p.x, p.y, &got), in) << p.x << "," << p.y << " angle " << c.angle;
      EXPECT_TRUE(got.x == want.x && got.y == want.y) << p.x << "," << p.y << " unit " << c.unitX;
      if (c.angle != 0) continue;
      MAPPOINT plain{};
      Global_WorToSen(p.x, p.y, &plain.x, &plain.y, &v);
      const MAPPOINT fast = screen(p.x, p.y);
      EXPECT_TRUE(fast.x == plain.x && fast.y == plain.y) << p.x << "," << p.y;
    }
  }
}

TEST(ClipWindow, TransfDirectlyConvertsEveryPointWithoutClipping) {
  MAPOBJ v = MakeUnitView({0, 100, 100, 0}, 50, 50, 0);
  const MAPPOINT in[3] = {{50, 50}, {-500, 50}, {60, 40}};
  MAPPOINT out[3];
  int32_t n = -1;
  EXPECT_EQ(TransfDirectly(in, 3, out, &n, &v), 1);
  EXPECT_EQ(n, 3);
  // -500 - 50 is -550: the point left of the window is converted like the others and keeps its
  // place in the output.
  EXPECT_EQ(out[1].x, -550);
  EXPECT_EQ(out[2].y, 10);
  std::vector<MAPPOINT> big(KQ_PT_BUF_SIZE + 1), bigOut(KQ_PT_BUF_SIZE + 1);
  // One point more than the buffer size is refused with result 0.
  EXPECT_EQ(TransfDirectly(big.data(), KQ_PT_BUF_SIZE + 1, bigOut.data(), &n, &v), 0);
}

}  // namespace
