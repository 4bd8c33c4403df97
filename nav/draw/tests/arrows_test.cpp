/*
 * Checks where direction arrows are placed along a road, when two arrows collide, how arrows are
 * laid along polylines on the screen, and how a polygon's point order is made uniform. The roads
 * run due north, so a distance in metres becomes a plain latitude difference and the expected
 * positions follow from y alone. The polyline calls allocate the layer's array, which the test
 * frees before resetting the layer for the next call.
 */
#include "arrows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "view_fixture.h"

namespace {

// Metres northward to latitude units (0.1111536 m per unit), rounded up so
// that the planar distance truncates to the metres asked for.
int32_t North(int32_t metres) { return static_cast<int32_t>(metres / 0.1111536) + 1; }

// Short roads get one arrow at half their length, 150 m at 75 and 199 m at 99. Longer ones get one
// every 100 m, and from 1100 m one every 500 m. A place at the very end is left out: 400 m gives
// 100, 200 and 300.
TEST(Arrows, PositionsAlongARoadByItsLength) {
  const struct {
    int32_t metres, pairs, every;
  } cases[] = {{150, 1, 75},  {1100, 2, 500}, {1099, 10, 100}, {1500, 2, 500},
               {400, 3, 100}, {100, 0, 0},    {60, 0, 0},      {199, 1, 99}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.metres);
    // The middle point at a third of the length makes positions fall on both pieces, so distance
    // has to carry over a vertex.
    const MAPPOINT road[] = {{500000, 400000},
                             {500000, 400000 + North(c.metres) / 3},
                             {500000, 400000 + North(c.metres)}};
    std::vector<MAPPOINT> pos(200, MAPPOINT{-1, -1});
    const int32_t n = Maptext_Allow(road, 3, c.metres, pos.data(), 198);
    // Each arrow takes two entries, its position and then a point further along that gives its
    // direction.
    ASSERT_EQ(n, 2 * c.pairs);
    for (int32_t i = 0; i < c.pairs; ++i) {
      const double at = (pos[2 * i].y - 400000) * 0.1111536;
      EXPECT_NEAR(at, c.every * (i + 1), 1.0) << i;
      const double dir = (pos[2 * i + 1].y - pos[2 * i].y) * 0.1111536;  // direction point 2 m on
      EXPECT_NEAR(dir, 2.0, 0.5);
    }
  }
  // The limit: at most limit + 1 positions written, whole pairs counted.
  const MAPPOINT road[] = {{0, 0}, {0, North(1099)}};
  std::vector<MAPPOINT> pos(10, MAPPOINT{-1, -1});
  EXPECT_EQ(Maptext_Allow(road, 2, 1099, pos.data(), 3), 2);
  EXPECT_NE(pos[3].y, -1);
  EXPECT_EQ(pos[4].y, -1);
}

// The reach depends on the angle between the arrows: equal directions collide at 40 but not at 41,
// opposite ones at 20 but not at 21 along an axis. The rows 355/5 and 5/355 need the difference
// taken round the circle, 10 degrees and not 350.
TEST(Arrows, Collisions) {
  const struct {
    int32_t dx, dy, a1, a2;
    bool collide;
  } cases[] = {
      {30, 0, 10, 100, true}, {30, 0, 10, 130, false}, {0, 30, 10, 130, false},
      {15, 0, 10, 190, true}, {0, 15, 0, 180, true},   {30, 0, 355, 5, true},
      {30, 0, 5, 355, true},  {30, 0, 300, 60, false}, {41, 0, 10, 10, false},
      {40, 0, 10, 10, true},  {20, 20, 90, 270, true}, {21, 0, 0, 180, false},
  };
  for (const auto& c : cases) {
    const ARROWBOX placed = Maplay0_ArrowBox(100, 100, c.a1);
    const ARROWBOX fresh = Maplay0_ArrowBox(100 + c.dx, 100 + c.dy, c.a2);
    EXPECT_EQ(Maplay0_ArrowCollides(placed, fresh), c.collide)
        << c.dx << "," << c.dy << " " << c.a1 << "/" << c.a2;
  }
}

TEST(Arrows, AlongPolylines) {
  // In this view world (2000, y) lands on screen (0, 2000 - y), one unit to a pixel, with y turned
  // over.
  const MAPOBJ view = MakeUnitView({0, 4000, 4000, 0}, 2000, 2000, 0);
  ARROWLAYER layer{};
  // Two-point pieces: spacing 40 needs more than 50 m.
  for (const auto& c : {std::pair{49, 0}, std::pair{51, 1}}) {
    const MAPPOINT line[] = {{2000, 1000}, {2000, 1000 + North(c.first)}};
    const MAPPOINT* lines[] = {line};
    const int32_t counts[] = {2};
    EXPECT_EQ(Maplay0_LinetoArrow(lines, counts, 1, &layer, 0, view), c.second);
    EXPECT_EQ(layer.lCount, c.second);
    if (c.second) {
      EXPECT_EQ(layer.pObj[0].ptArrow.x, 0);
      EXPECT_EQ(layer.pObj[0].ptArrow.y,
                (1000 + (2000 - (1000 + North(c.first)))) / 2);  // screen midpoint
      // The line runs north, up the screen, and that direction is angle 90.
      EXPECT_EQ(layer.pObj[0].lAngle, 90);
    }
    std::free(layer.pObj);
    layer = {};
  }
  // Points 20 m apart, spacing 40: the running distance passes 40 at the third point.
  std::vector<MAPPOINT> line;
  for (int i = 0; i < 5; ++i) line.push_back({2000, 500 + i * North(20)});
  const MAPPOINT* lines[] = {line.data()};
  const int32_t counts[] = {5};
  ASSERT_EQ(Maplay0_LinetoArrow(lines, counts, 1, &layer, 40, view), 1);
  ASSERT_EQ(layer.lCount, 1);
  // North(20) is 180 units, so line[3] lies at 500 + 540 = 1040 and the arrow is expected in
  // screen row 960.
  EXPECT_EQ(layer.pObj[0].ptArrow.y, 2000 - line[3].y);
  std::free(layer.pObj);
  layer = {};

  // A full array ends the call: one polyline holds 1 + 5 arrows.
  std::vector<MAPPOINT> longLine;
  // Points are 450 units apart, so nine of them, from 200 to 3800, lie inside the view.
  for (int i = 0; i < 30; ++i) longLine.push_back({2000, 200 + i * North(50)});
  const MAPPOINT* longLines[] = {longLine.data()};
  const int32_t longCounts[] = {30};
  ASSERT_EQ(Maplay0_LinetoArrow(longLines, longCounts, 1, &layer, 40, view), 1);
  EXPECT_EQ(layer.lCount, 6);
  std::free(layer.pObj);
  layer = {};

  // Nothing to do.
  layer.lCount = 7;
  EXPECT_EQ(Maplay0_LinetoArrow(nullptr, counts, 1, &layer, 20, view), 0);
  EXPECT_EQ(layer.lCount, 0);
  const MAPPOINT outside[] = {{9000, 9000}, {9000, 9900}};
  const MAPPOINT* outsideLines[] = {outside};
  const int32_t two[] = {2};
  EXPECT_EQ(Maplay0_LinetoArrow(outsideLines, two, 1, &layer, 20, view), 0);
  EXPECT_EQ(layer.pObj, nullptr);
}

TEST(Arrows, PolygonTurningSense) {
  const std::vector<MAPPOINT> ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const std::vector<MAPPOINT> cw = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  // Top point is the last distinct point: judged at the first point.
  const std::vector<MAPPOINT> lastTop = {{0, 0}, {10, 0}, {10, 5}, {0, 10}, {0, 0}};
  const std::vector<MAPPOINT> openCcw = {{0, 1}, {10, 1}, {10, 10}, {0, 9}};
  const struct {
    std::vector<MAPPOINT> ring;
    bool reversed;
  } cases[] = {{ccw, true}, {cw, false}, {lastTop, true}, {openCcw, true}};
  for (const auto& c : cases) {
    std::vector<MAPPOINT> r = c.ring;
    // The result is 1 whether or not the ring was turned, so only the points show what happened.
    // With y pointing up, each ring ends clockwise.
    EXPECT_EQ(Maplay0_AreaPointOrder(r.data(), static_cast<int32_t>(r.size())), 1);
    std::vector<MAPPOINT> expect = c.ring;
    // A closed ring starts and ends on the same point, so reversing the whole array keeps it
    // closed; the open ring starts at its former last point instead.
    if (c.reversed) std::reverse(expect.begin(), expect.end());
    for (size_t i = 0; i < r.size(); ++i) {
      EXPECT_EQ(r[i].x, expect[i].x) << i;
      EXPECT_EQ(r[i].y, expect[i].y) << i;
    }
  }
}

}  // namespace
