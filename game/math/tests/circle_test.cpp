// Moving circles against segments and convex areas, containment, and the
// capsule sweeps.
#include <gtest/gtest.h>

#include <cmath>

#include "CCircle.h"

namespace circle_test {

using F = CMathFixed;
constexpr int kOne = F::One;

// Rounds to the nearest raw unit instead of truncating, so 1.4 becomes 91750 from 91750.4.
int Fx(double v) { return static_cast<int>(std::lround(v * kOne)); }
CVector2d V(double x, double y) { return {Fx(x), Fx(y)}; }
CVector3d V(double x, double y, double z) { return {Fx(x), Fx(y), Fx(z)}; }

// The segment runs along +x. Its direction decides the sides: points with positive y are behind it
// and points with negative y are in front.
const CLineSegment2d kFloor(V(0, 0), V(10, 0));

// The expected times use squared distances from the segment. From y 3 to y -2, d0 is 9, d1 is 4
// and r2 is 1, so t is (9 - 1) / (9 + 4) = 8/13, not the 2/5 at which the circle's rim first meets
// the line. Ending at y 1 gives (9 - 1) / (9 + 1).
TEST(Circle, MovingAgainstSegment) {
  const struct {
    const char* name;
    CVector2d start, end;
    int result, t;
  } cases[] = {
      {"touching at the start", V(5, 1), V(5, 5), 1, 0},
      {"parallel and clear", V(0, 3), V(10, 3), 0, -1},
      {"crossing clear", V(5, 3), V(5, -2), 1, F::Div(8, 13)},  // (d0 - r2) / (d0 + d1)
      {"ending in contact", V(5, 3), V(5, 1), 1, F::Div(8, 10)},
      {"moving away", V(5, 3), V(5, 5), 0, -1},
      {"beyond the end, same side", V(13, 1), V(13, -1), 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A miss must leave t as it was, which is why the rows without contact expect -1. Touching at
    // the start counts as a hit at time 0 even when the circle then moves away.
    int t = -1;
    EXPECT_EQ(CCircle::Intersects(c.start, kOne, kOne, c.end, kFloor, t), c.result);
    EXPECT_EQ(t, c.t);
  }
}

TEST(Circle, Resolve) {
  const struct {
    const char* name;
    CVector2d start, end;
    // Decides what happens to the end point after a hit. The value 7 matches no resolving mode
    // here: the hit is still reported, but the end stays where it was.
    int resolution;
    // Direction to slide along, or null to slide along the segment itself.
    const CVector2d* slide;
    int result;
    CVector2d after;
  } cases[] = {
      {"stop touching", V(5, 1), V(5, 5), CCircle::ResolveStop, nullptr, 1, V(5, 1)},
      {"stop", V(5, 3), V(5, 1), CCircle::ResolveStop, nullptr, 1, V(5, 1.4)},
      {"slide along the segment", V(2, 3), V(4, 1), CCircle::ResolveSlide, nullptr, 1, V(4, 1.4)},
      {"detect only", V(5, 3), V(5, 1), 7, nullptr, 1, V(5, 1)},
      {"no contact", V(5, 3), V(5, 5), CCircle::ResolveStop, nullptr, 0, V(5, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The end point is both input and output, so each row works on its own copy.
    CVector2d end = c.end;
    int t = -1;
    EXPECT_EQ(CCircle::DetectAndResolveCollision(c.start, kOne, kOne, kFloor, end, t, c.resolution,
                                                 c.slide),
              c.result);
    // Stopping scales the movement by the contact time: from y 3 to y 1 with t = 0.8 gives 3 - 2 x
    // 0.8 = 1.4. Sliding adds back the part of the remaining movement that lies along the slide
    // direction, here 0.4 in x, so (3.6, 1.4) becomes (4, 1.4). The 8 raw units absorb fixed-point
    // rounding.
    EXPECT_NEAR(end.x, c.after.x, 8);
    EXPECT_NEAR(end.y, c.after.y, 8);
  }
  // With an explicit slide direction, the remaining (0.4, -0.4) is projected onto +y instead of
  // the segment. The x of the contact point, 3.6, is kept and y goes from 1.4 to 1.0.
  const CVector2d up = V(0, 1);
  CVector2d end = V(4, 1);
  int t = 0;
  EXPECT_EQ(CCircle::DetectAndResolveCollision(V(2, 3), kOne, kOne, kFloor, end, t,
                                               CCircle::ResolveSlide, &up),
            1);
  EXPECT_NEAR(end.x, Fx(3.6), 8);
  EXPECT_NEAR(end.y, Fx(1.0), 8);
}

TEST(Circle, ConvexAreaStopsAfterTwoContacts) {
  // Four edges over the same line: a movement through it touches all four,
  // but only the first two resolve it.
  const CVector2d area[] = {V(0, 0), V(10, 0), V(0, 0), V(10, 0)};
  // Each contact shortens the movement again, so the number of contacts resolved shows in the end
  // point. The first gives t = 24/50 and y of about 0.2; the second starts from that shorter
  // movement and ends at about 0.4.
  CVector2d end = V(5, -5);
  EXPECT_EQ(CCircle::DetectAndResolveCollisionConvextArea(V(5, 5), kOne, area, 4, end,
                                                          CCircle::ResolveStop, nullptr),
            1);
  // Repeats by hand what the area call should do for its first two edges: the floor, then the same
  // line backwards. The end point of the first call feeds the second.
  CVector2d twice = V(5, -5);
  int t = 0;
  const CLineSegment2d back(V(10, 0), V(0, 0));
  CCircle::DetectAndResolveCollision(V(5, 5), kOne, kOne, kFloor, twice, t, CCircle::ResolveStop,
                                     nullptr);
  // Kept to show that the second contact really moved the end point; otherwise the equality below
  // could not tell one contact from two.
  const CVector2d once = twice;
  CCircle::DetectAndResolveCollision(V(5, 5), kOne, kOne, back, twice, t, CCircle::ResolveStop,
                                     nullptr);
  EXPECT_EQ(end, twice);
  EXPECT_NE(end, once);

  // Moving away from the edges reports no contact and leaves the end point alone. An area with no
  // vertices has no edges to hit and also reports 0.
  end = V(5, 8);
  EXPECT_EQ(CCircle::DetectAndResolveCollisionConvextArea(V(5, 5), kOne, area, 4, end, 0, nullptr),
            0);
  EXPECT_EQ(end, V(5, 8));
  EXPECT_EQ(CCircle::DetectAndResolveCollisionConvextArea(V(5, 5), kOne, area, 0, end, 0, nullptr),
            0);
}

TEST(Circle, StaticAndContainment) {
  const struct {
    CVector2d centre;
    int result;
    // Coincident goes with contact with the segment, not with closeness to its infinite line: the
    // circle at (12, 0.5) is within a radius of the line but past the end, so it is Behind.
    CSpace::Relativity side;
    // Written for misses as well, and clamped to the segment: for x = 12 it is the end point (10,
    // 0).
    CVector2d closest;
  } cases[] = {{V(5, 1), 1, CSpace::Coincident, V(5, 0)},
               {V(5, 3), 0, CSpace::Behind, V(5, 0)},
               {V(5, -3), 0, CSpace::InFront, V(5, 0)},
               {V(12, 0.5), 0, CSpace::Behind, V(10, 0)}};
  for (const auto& c : cases) {
    CVector2d closest;
    CSpace::Relativity side = CSpace::InFront;
    EXPECT_EQ(CCircle::Intersects(c.centre, kOne, kFloor, closest, &side), c.result);
    EXPECT_EQ(side, c.side);
    EXPECT_EQ(closest, c.closest);
    // The side is optional, and passing null must not change the result.
    EXPECT_EQ(CCircle::Intersects(c.centre, kOne, kFloor, closest, nullptr), c.result);
  }

  // Clockwise with y up: the inside is in front of every edge.
  const CVector2d square[] = {V(0, 0), V(0, 10), V(10, 10), V(10, 0)};
  // A unit square cannot hold a circle of radius 2 wherever its centre is put.
  const CVector2d tiny[] = {V(0, 0), V(0, 1), V(1, 1), V(1, 0)};
  // A circle that crosses or lies outside an edge is pushed inwards until its centre is one radius
  // from it: with radius 2, centres at x = 1 and x = -1 both end at x = 2. Without vertices
  // nothing confines the circle and its centre is returned unchanged.
  const struct {
    const char* name;
    const CVector2d* area;
    int count;
    CVector2d centre;
    int result;
    CVector2d position;
  } contain[] = {
      {"no vertices", square, 0, V(50, 50), 1, V(50, 50)},
      {"well inside", square, 4, V(5, 5), 1, V(5, 5)},
      {"over the left edge", square, 4, V(1, 5), 1, V(2, 5)},
      {"outside the left edge", square, 4, V(-1, 5), 1, V(2, 5)},
      // On a corner every failing edge is at distance 0: there is no
      // direction to move in, so the passes run out with the centre kept.
      {"on a corner", square, 4, V(0, 0), 0, V(0, 0)},
  };
  for (const auto& c : contain) {
    CVector2d pos(-1, -1);
    EXPECT_EQ(CCircle::ContainInsideConvexArea(c.centre, 2 * kOne, c.area, c.count, pos), c.result)
        << c.name;
    EXPECT_NEAR(pos.x, c.position.x, 8) << c.name;
    EXPECT_NEAR(pos.y, c.position.y, 8) << c.name;
  }
  CVector2d pos;
  EXPECT_EQ(CCircle::ContainInsideConvexArea(V(0.5, 0.5), 2 * kOne, tiny, 4, pos),
            0);  // too big to fit
}

TEST(Capsule, CircleAndSphereSweeps) {
  // The combined radius is 2. From (5, 0) the circle covers 3 of its 4 units before contact,
  // giving 0.75. From (5, 2) the time is that of reaching the axis itself, 5/4 = 1.25, so a
  // reported time may exceed 1.
  const struct {
    const char* name;
    CVector2d centre, move;
    int result;
    double t;
  } cases[] = {
      {"at the axis start", V(5, 0), V(-4, 0), 1, 0.75},  // direct time
      {"across the middle", V(5, 2), V(-4, 0), 1, 1.25},  // closest approach, ten-fold segment
      {"moving away", V(5, 2), V(4, 0), 0, 0},
      {"parallel and clear", V(5, 2), V(0, 4), 0, -1},
      {"no movement", V(5, 2), V(0, 0), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int t = -kOne;
    // Both movements contain this offset, so it cancels and the relative movement is c.move.
    const CVector2d from = V(1, 1);
    EXPECT_EQ(CCapsule2d::Sweep(V(0, 0), V(0, 4), kOne, c.centre, kOne, from, from + c.move, t),
              c.result);
    // A negative expected time means that t is not compared for that row. Other misses do expect
    // 0.
    if (c.t >= 0) {
      EXPECT_NEAR(t, Fx(c.t), 16);
    }
    // The same rows in 3D, with everything lifted to z = 2. The z parts of both movements are
    // equal, so the times must match the flat case.
    int t3 = -kOne;
    const CVector3d from3 = V(1, 1, 1);
    EXPECT_EQ(
        CCapsule3d::Sweep(V(0, 0, 2), V(0, 4, 2), kOne, CVector3d(c.centre.x, c.centre.y, Fx(2)),
                          kOne, from3, from3 + CVector3d(c.move.x, c.move.y, 0), t3),
        c.result);
    if (c.t >= 0) {
      EXPECT_NEAR(t3, Fx(c.t), 16);
    }
  }
  int t = 5;
  EXPECT_EQ(
      CCapsule2d::Sweep(V(0, 0), V(0, 4), kOne, V(0, 0), V(1, 1), kOne, V(1, 0), V(0, 0), kOne, t),
      0);
  EXPECT_EQ(t, 5);
  EXPECT_EQ(CCapsule2d::Intersects(V(0, 0), V(0, 4), kOne, V(0, 0), kOne), 0);
  EXPECT_EQ(CCapsule3d::Intersects(V(0, 0, 0), V(0, 4, 0), kOne, V(0, 0, 0), kOne), 0);
}

TEST(Capsule, SweptCapsule) {
  // The first capsule's axis sweeps a quad as it moves by m1 - m2 times the scale. Moving 4 along
  // x, it meets the other axis at x = 2 at time 0.5. Moving 8 at half scale sweeps the same quad,
  // but the time is a fraction of the unscaled 8, hence 0.25. At x = 4.8 the gap of 0.8 past the
  // quad is within the combined radius of 1, so it hits at time 1.
  const struct {
    const char* name;
    CVector3d p, q, m1, m2;
    int scale, result;
    double t;
  } cases[] = {
      {"through the swept quad", V(2, 1, -1), V(2, 1, 1), V(4, 0, 0), V(0, 0, 0), kOne, 1, 0.5},
      {"scaled movement", V(2, 1, -1), V(2, 1, 1), V(8, 0, 0), V(0, 0, 0), kOne / 2, 1,
       0.25},  // of m1 - m2
      {"within the radii", V(4.8, 1, -1), V(4.8, 1, 1), V(4, 0, 0), V(0, 0, 0), kOne, 1, 1.0},
      {"clear", V(6, 1, -1), V(6, 1, 1), V(4, 0, 0), V(0, 0, 0), kOne, 0, -1},
      {"no movement", V(0, 1, -1), V(0, 1, 1), V(3, 3, 3), V(3, 3, 3), kOne, 0, -1},
      {"no scale", V(0, 1, -1), V(0, 1, 1), V(4, 0, 0), V(0, 0, 0), 0, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows expecting -1 check that t is left untouched. Equal movements or a zero scale sweep
    // nothing and give 0, even though the two axes cross in those rows.
    int t = -kOne;
    EXPECT_EQ(CCapsule3d::Sweep(V(0, 0, 0), V(0, 4, 0), Fx(0.5), c.p, c.q, Fx(0.5), c.m1, c.m2,
                                c.scale, t),
              c.result);
    EXPECT_NEAR(t, Fx(c.t), 16);
  }
}

}  // namespace circle_test
