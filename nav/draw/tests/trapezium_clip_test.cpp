/*
 * Checks the clipping of segments, polylines and closed rings to the trapezium of ground that a
 * perspective view shows. The first tests build a small trapezium by hand with Trap, so the cut
 * points can be worked out on paper. The later ones let ClipInitEx derive the trapezium from a
 * view and check where the kept points land on the screen. World y grows towards the far edge
 * while screen y grows downwards, so far ground has the smaller screen rows. The segment and line
 * clips come in two forms, which are run on the same input and must meet the same expectations.
 */
#include "trapezium_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "camera3d.h"
#include "clip_window.h"
#include "line_clip.h"
#include "pub_buffers.h"
#include "scale_tables.h"

namespace {

// Far edge y = 100 from x 0 to 100, near edge y = 0 from x 30 to 70; `m`
// scales every coordinate.
TRAPEZIUM Trap(int32_t m = 1) {
  // The rectangles are filled as left, top, right, bottom, with the larger y in top. With m = 1
  // the left line is x = 30 - 0.3y and the right line x = 70 + 0.3y, so at y = 20 the ground runs
  // from x = 24 to 76.
  TRAPEZIUM t{};
  Graph_X2PToLine(0, 100 * m, 30 * m, 0, &t.lnLeft);
  Graph_X2PToLine(100 * m, 100 * m, 70 * m, 0, &t.lnRight);
  t.rcOuter = {0, 100 * m, 100 * m, 0};
  t.rcInner = {30 * m, 100 * m, 70 * m, 0};
  return t;
}

// In this table the result is 1 just where the segment's second end was cut; moving only the first
// end gives 0, and so does dropping the segment. Cut points are whole numbers: on the left line x
// = 10 meets y = 66.67, expected as 66.
TEST(TrapeziumClip, Segments) {
  const TRAPEZIUM t = Trap();
  const struct {
    const char* what;
    int32_t x1, y1, x2, y2;
    int32_t result, len;  // len 0: dropped
    MAPPOINT a, b;
  } cases[] = {
      {"centre line ends on the far edge", 50, -10, 50, 200, 1, 2, {50, 0}, {50, 100}},
      {"inside", 40, 10, 60, 90, 0, 2, {40, 10}, {60, 90}},
      {"beside rcInner, outside the left line", 5, 10, 10, 20, 0, 0, {}, {}},
      {"beside rcInner, outside the right line", 95, 10, 90, 20, 0, 0, {}, {}},
      {"left line to right line keeps its middle", 5, 20, 95, 20, 1, 2, {24, 20}, {76, 20}},
      {"near end moved onto the left line", 10, 10, 50, 50, 0, 2, {23, 23}, {50, 50}},
      {"vertical segment across the left line", 10, 10, 10, 90, 0, 2, {10, 66}, {10, 90}},
      {"wholly beyond the far edge", 10, 150, 90, 120, 0, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto fn : {&Sgltlineclip, &SgltlineclipEx}) {
      MAPPOINT out[2] = {{-7, -7}, {-7, -7}};
      // The count starts at 1 and a kept segment leaves it at 2, with both ends written from
      // out[0] on.
      int32_t k = 1;
      EXPECT_EQ(fn(c.x1, c.y1, c.x2, c.y2, out, &k, &t), c.result);
      // A dropped segment shows only in the count, since its result of 0 is also that of a kept
      // one; the -7 marks prove that the first output point was left alone.
      if (c.len == 0) {
        EXPECT_EQ(k, 1);
        EXPECT_EQ(out[0].x, -7);
        continue;
      }
      EXPECT_EQ(k, 2);
      EXPECT_EQ(out[0].x, c.a.x);
      EXPECT_EQ(out[0].y, c.a.y);
      EXPECT_EQ(out[1].x, c.b.x);
      EXPECT_EQ(out[1].y, c.b.y);
    }
  }
}

TEST(TrapeziumClip, LongSegmentsAgreeInBothForms) {
  // Coordinate differences of 10^8 and more: products far beyond 2^31.
  const TRAPEZIUM t = Trap(1000000);
  // In order, these cross from the left line to the right, from the near edge to the far edge,
  // from left to right on a steeper slant, and from the far edge to the right line. The widest
  // difference, 1.3 x 10^9, still fits in int32_t, but its products need 64 bits or floating
  // point.
  const int32_t segs[][4] = {{-50000000, 50000000, 150000000, 60000000},
                             {50000000, -90000000, 51000000, 300000000},
                             {-400000000, -300000000, 900000000, 700000000},
                             {20000000, 150000000, 99000000, -1000000}};
  for (const auto& s : segs) {
    MAPPOINT a[2] = {}, b[2] = {};
    int32_t ka = 1, kb = 1;
    const int32_t ra = Sgltlineclip(s[0], s[1], s[2], s[3], a, &ka, &t);
    const int32_t rb = SgltlineclipEx(s[0], s[1], s[2], s[3], b, &kb, &t);
    EXPECT_EQ(ra, rb);
    EXPECT_EQ(ka, kb);
    // The two forms may round differently, so the points may be one unit apart while result and
    // count must be equal.
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(a[i].x, b[i].x, 1) << s[0];
      EXPECT_NEAR(a[i].y, b[i].y, 1) << s[0];
      // Kept points stay on the ground's bounding rectangle.
      if (ka == 2) {
        EXPECT_GE(a[i].y, 0);
        EXPECT_LE(a[i].y, 100000000);
      }
    }
  }
}

// Looks for a corner anywhere in the ring, because the tests fix neither the starting vertex nor
// the direction of the clipped ring. The tolerance holds for x and y separately.
bool Has(const std::vector<MAPPOINT>& ring, MAPPOINT p, int32_t tol) {
  return std::any_of(ring.begin(), ring.end(), [&](const MAPPOINT& q) {
    return std::abs(q.x - p.x) <= tol && std::abs(q.y - p.y) <= tol;
  });
}

TEST(TrapeziumClip, PolygonCoveringTheGroundBecomesTheTrapezium) {
  MAPOBJ v{};
  v.stClip.stTrap = Trap();
  v.stClip.lMode = 1;
  const MAPPOINT ring[] = {{-50, -50}, {150, -50}, {150, 150}, {-50, 150}, {-50, -50}};
  MAPPOINT out[64];
  int32_t n = -1;
  Graph_AreatClipEx(ring, 5, out, &n, &v);
  // Four corners plus the repeated first point. The assertion also guards the copy of the first
  // four points below.
  ASSERT_EQ(n, 5);
  EXPECT_EQ(out[0].x, out[4].x);
  EXPECT_EQ(out[0].y, out[4].y);
  const std::vector<MAPPOINT> got(out, out + 4);
  for (MAPPOINT corner : {MAPPOINT{0, 100}, MAPPOINT{100, 100}, MAPPOINT{70, 0}, MAPPOINT{30, 0}})
    EXPECT_TRUE(Has(got, corner, 1)) << corner.x << "," << corner.y;

  // A ring beside the ground, outside the left line: nothing.
  const MAPPOINT beside[] = {{2, 2}, {10, 2}, {2, 20}, {2, 2}};
  // n still holds 5 from the call above, so the 0 below shows that the clip writes the count even
  // when nothing is left.
  Graph_AreatClipEx(beside, 4, out, &n, &v);
  EXPECT_EQ(n, 0);
}

// A view at 10 world units per pixel whose centre lies at screen point (240, 533), two thirds of
// the way down. The view-angle table is global, so it is saved before the test values go in and
// put back afterwards.
struct TrapViewTest : ::testing::Test {
  void SetUp() override {
    std::memcpy(saved, g_lViewAngle, sizeof saved);
    const int32_t start[kViewAngleLevels] = {42, 37, 30, 26, 22, 18, 14, 10, 8, 6};
    std::memcpy(g_lViewAngle, start, sizeof g_lViewAngle);
    for (double& h : g_dskyht) h = 1.0;
    v.lCenterLon = 2000000;
    v.lCenterLat = 2000000;
    v.lUnitX = v.lUnitY = 10;
    v.rcScreen = {0, 0, 480, 800};
    v.lScreenCX = 240;
    v.lScreenCY = 533;
    RECT out{};
    // The tables, centre, units and screen fields must be set before this call, which derives the
    // clip data from them; the world rectangle it returns is then stored in the view.
    ClipInitEx(&out, 0, 0, 0, 0, 0, 0, 480, 800, v.lCenterLon, v.lCenterLat, 1, 0, 0, &v.stClip, &v,
               2);
    v.rcWorld = out;
  }
  void TearDown() override { std::memcpy(g_lViewAngle, saved, sizeof saved); }
  int32_t saved[kViewAngleLevels];
  MAPOBJ v{};
};

// The road starts 10,000 units, or 1,000 flat pixels, south of the centre and so below the screen.
// The first point is therefore a cut on the near edge, and the middle vertex survives as out[1].
TEST_F(TrapViewTest, RoadAlongTheCentreLineEndsOnTheFarEdge) {
  const MAPPOINT road[] = {{2000000, 1990000}, {2000000, 2000000}, {2000000, 2400000}};
  MAPPOINT out[3 + kMaxClipParts];
  int32_t parts[kMaxClipParts];
  for (auto fn : {&LineClip, &LineClipEx}) {
    ASSERT_EQ(fn(road, 3, out, parts, &v), 1);
    ASSERT_GE(parts[0], 2);
    const MAPPOINT& last = out[parts[0] - 1];
    EXPECT_NEAR(last.x, 240, 1);
    EXPECT_NEAR(last.y, m_height, 1);  // the far edge's middle
    EXPECT_NEAR(out[0].y, 800, 2);     // the near edge is the bottom row
    EXPECT_NEAR(out[1].y, 533, 1);     // through the view centre
  }
}

TEST_F(TrapViewTest, GroundPolygonFillsTheScreenBelowTheHorizon) {
  const MAPPOINT ring[] = {{1000000, 1000000},
                           {3000000, 1000000},
                           {3000000, 3000000},
                           {1000000, 3000000},
                           {1000000, 1000000}};
  MAPPOINT out[64];
  int32_t n = 0;
  AreaClip(ring, 5, out, &n, &v);
  ASSERT_EQ(n, 5);
  const std::vector<MAPPOINT> got(out, out + 4);
  EXPECT_TRUE(Has(got, {0, 800}, 2));
  EXPECT_TRUE(Has(got, {480, 800}, 2));
  // Only the row of the far corners is checked, not their columns.
  for (const MAPPOINT& p : got) {
    if (p.y < 700) {  // far corners on the horizon row
      EXPECT_NEAR(p.y, m_height, 1);
    }
  }
}

TEST_F(TrapViewTest, OuterRectangleClipsThroughTheCamera) {
  MAPPOINT out[8 + kMaxClipParts];
  int32_t parts[kMaxClipParts];
  for (auto fn : {&Graph_Line2dClipFor3D, &Graph_Line2dClipFor3DEx}) {
    // Along the centre line beyond the far edge: cut at the far edge, which the camera puts on
    // the horizon row.
    const MAPPOINT road[] = {{2000000, 1990000}, {2000000, 2000000}, {2000000, 2400000}};
    ASSERT_EQ(fn(road, 3, out, parts, &v), 1);
    ASSERT_EQ(parts[0], 3);
    EXPECT_NEAR(out[1].x, 240, 1);
    EXPECT_NEAR(out[1].y, 533, 1) << "the view centre";
    EXPECT_NEAR(out[2].y, m_height, 1);
    // Beside the near edge, outside the slanted side but inside the outer rectangle: kept whole
    // here, dropped by the trapezium clip.
    const TRAPEZIUM& t = v.stClip.stTrap;
    // Ten units in from the near edge, where the slanted sides stand furthest inside the outer
    // rectangle.
    const int32_t y = t.rcOuter.bottom + 10;
    const MAPPOINT beside[] = {{t.rcOuter.left + 5, y}, {t.rcOuter.left + 15, y}};
    EXPECT_EQ(fn(beside, 2, out, parts, &v), 1);
    EXPECT_EQ(parts[0], 2);
    EXPECT_EQ(LineClip(beside, 2, out, parts, &v), 0);
    // Across the whole outer rectangle: both ends cut to its sides.
    const MAPPOINT across[] = {{t.rcOuter.left - 5000, y}, {t.rcOuter.right + 5000, y}};
    ASSERT_EQ(fn(across, 2, out, parts, &v), 1);
    int32_t x = 0, sy = 0;
    // The expected end is the camera's image of the world point on the rectangle's side. Exact
    // equality holds only if the cut is made in world units first and the point projected
    // afterwards.
    Graph_3DTransf_f(&v, t.rcOuter.left, y, &x, &sy);
    EXPECT_EQ(out[0].x, x);
    EXPECT_EQ(out[0].y, sy);
  }
}

TEST_F(TrapViewTest, AreasOfAPerspectiveViewGoThroughTheCamera) {
  const MAPPOINT ring[] = {{1000000, 1000000},
                           {3000000, 1000000},
                           {3000000, 3000000},
                           {1000000, 3000000},
                           {1000000, 1000000}};
  // The fixture does not assign a view mode, so this test picks the perspective one itself.
  v.cViewMode = 2;
  MAPPOINT out[64], world[64];
  int32_t n = 0, m = 0;
  Graph_AreasClip(ring, 5, out, &n, &v);
  Graph_AreasClipEx(ring, 5, world, &m, &v);
  ASSERT_EQ(n, 5);
  ASSERT_EQ(m, 5);
  // The first call gives screen points and the second world points. Projecting each world point
  // must give the screen point of the same index, so both rings need the same vertices in the same
  // order.
  for (int32_t i = 0; i < n; ++i) {
    int32_t x = 0, y = 0;
    Graph_3DTransf_f(&v, world[i].x, world[i].y, &x, &y);
    EXPECT_EQ(out[i].x, x);
    EXPECT_EQ(out[i].y, y);
  }
  // The far corners of the view rectangle lie on the horizon row.
  int32_t top = 1 << 30;
  // The smallest row is the highest on the screen, hence the start value far above any row.
  for (int32_t i = 0; i < n; ++i) top = std::min(top, out[i].y);
  EXPECT_NEAR(top, m_height, 1);
}

}  // namespace
