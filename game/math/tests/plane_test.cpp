// Planes: construction from points, normalising, classification and the
// intersections with segments, planes and plane pairs.
#include <gtest/gtest.h>

#include "CPlane.h"

namespace plane_test {

using F = CMathFixed;
// One in fixed point. Literals such as 39321 for 0.6 and 52428 for 0.8 below put it at 65536 raw
// units, so changing the scale breaks them.
constexpr int kOne = F::One;

// Takes raw fixed-point values and does no scaling. The plane holds the points p with normal · p =
// d, so (0, 0, kOne, 5 * kOne) is the plane z = 5.
CPlane Plane(int nx, int ny, int nz, int d) {
  const int v[] = {nx, ny, nz, d};
  return CPlane(v);
}
// The cast truncates toward zero, which loses nothing for the whole numbers passed in this suite.
CVector3d V(double x, double y, double z) {
  return {static_cast<int>(x * kOne), static_cast<int>(y * kOne), static_cast<int>(z * kOne)};
}

TEST(Plane, ThroughThreePoints) {
  // The winding sets the normal's sign: (b - a) x (c - a) = (1,0,0) x (0,1,0) = (0,0,1), and d =
  // normal · a = 5. Swapping the last two points would negate both.
  const CPlane p(V(0, 0, 5), V(1, 0, 5), V(0, 1, 5));
  EXPECT_EQ(p.normal, V(0, 0, 1));
  EXPECT_EQ(p.d, 5 * kOne);

  CPlane q;
  q.Set(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1));
  // The band around 0.578 runs from about 37840 to 37919 raw units and just leaves out the exact 1
  // / sqrt(3), which is 37837. It pins the fixed-point result, so a change in the rounding of the
  // square root can fail here.
  for (int c : {q.normal.x, q.normal.y, q.normal.z}) EXPECT_NEAR(c, 0.578 * kOne, 40);
  EXPECT_NEAR(q.d, 0.578 * kOne, 40);

  const CPlane raw = Plane(1, 2, 3, 4);
  EXPECT_EQ(raw.normal, CVector3d(1, 2, 3));
  EXPECT_EQ(raw.d, 4);
}

TEST(Plane, NormalizeAndScalarOperators) {
  // d must shrink with the normal, or the plane would move: length 2 turns d = 4 into 2.
  CPlane a = Plane(0, 0, 2 * kOne, 4 * kOne);
  a.Normalize();
  EXPECT_EQ(a.normal, V(0, 0, 1));
  EXPECT_EQ(a.d, 2 * kOne);

  CPlane b = Plane(3 * kOne, 0, 4 * kOne, 10 * kOne);
  b.Normalize();
  // Length 5 from 3-4-5. The quotients are truncated: 0.6 is 39321.6 raw units and gives 39321.
  EXPECT_EQ(b.normal, CVector3d(39321, 0, 52428));  // (0.6, 0, 0.8)
  EXPECT_EQ(b.d, 2 * kOne);

  CPlane z = Plane(0, 0, 0, 7);
  z.Normalize();
  EXPECT_EQ(z.normal, CVector3d(0, 0, 0));
  EXPECT_EQ(z.d, 7);

  CPlane s = Plane(kOne, 2 * kOne, 3 * kOne, 4 * kOne);
  // Adding and subtracting a scalar touch d as well as the normal: (1, 2, 3, 4) + 1 - 2 = (0, 1,
  // 2, 3).
  s += kOne;
  s -= 2 * kOne;
  EXPECT_EQ(s.normal, V(0, 1, 2));
  EXPECT_EQ(s.d, 3 * kOne);
  s *= 2 * kOne;
  EXPECT_EQ(s.normal, V(0, 2, 4));
  s /= 2 * kOne;
  EXPECT_EQ(s.normal, V(0, 1, 2));
  s /= 0;  // no quotient: unchanged
  EXPECT_EQ(s.normal, V(0, 1, 2));
  EXPECT_EQ(s.d, 3 * kOne);
}

TEST(Plane, SidesAndClosestAxisPlane) {
  const CPlane p = Plane(0, 0, kOne, 0);
  // The argument is a signed distance. Even 5 raw units, under 0.0001, count as off the plane.
  EXPECT_EQ(p.DetermineSpace(-5), CSpace::Behind);
  EXPECT_EQ(p.DetermineSpace(0), CSpace::Coincident);
  EXPECT_EQ(p.DetermineSpace(5), CSpace::InFront);

  struct Row {
    CVector3d v;
    // 0 stands for a dominant z, 1 for x and 2 for y, by absolute value. On a tie z wins over x,
    // and x over y.
    int want;
  } rows[] = {{{0, 0, 1}, 0},  {{1, 1, 1}, 0}, {{1, 0, 0}, 1}, {{1, 1, 0}, 1},
              {{-2, 1, 1}, 1}, {{0, 1, 0}, 2}, {{1, -3, 2}, 2}};
  for (const Row& r : rows)
    EXPECT_EQ(CPlane::GetClosestAxisAlignedPlane(r.v), r.want)
        << r.v.x << " " << r.v.y << " " << r.v.z;
}

TEST(Plane, SegmentCrossing) {
  const CPlane z5 = Plane(0, 0, kOne, 5 * kOne);
  CVector3d hit(0, 0, 0);
  int t = -1;
  // t is the fraction of the way from the first point to the second: (5 - 0) / (10 - 0) = 0.5.
  EXPECT_EQ(z5.Intersects(V(1, 2, 0), V(1, 2, 10), hit, t), 1);
  EXPECT_EQ(t, kOne / 2);
  EXPECT_EQ(hit, V(1, 2, 5));
  EXPECT_EQ(z5.Intersects(V(1, 2, 10), V(1, 2, 0), hit, t), 1);
  EXPECT_EQ(t, kOne / 2);

  hit = CVector3d(9, 9, 9);
  EXPECT_EQ(z5.Intersects(V(1, 2, 0), V(1, 2, 4), hit, t), 0);
  // A crossing past the end still writes t, here 5 / 4, but not the hit point. The parallel case
  // below leaves t alone too.
  EXPECT_EQ(t, kOne + kOne / 4);
  EXPECT_EQ(hit, CVector3d(9, 9, 9));

  t = -1;
  EXPECT_EQ(z5.Intersects(V(0, 0, 0), CVector3d(kOne, 0, 65), hit, t), 0);  // |den| 65: parallel
  EXPECT_EQ(t, -1);
}

TEST(Plane, LineOfTwoPlanes) {
  const CPlane z5 = Plane(0, 0, kOne, 5 * kOne), x2 = Plane(kOne, 0, 0, 2 * kOne),
               z3 = Plane(0, 0, kOne, 3 * kOne);
  CVector3d dir(0, 0, 0), point(7, 7, 7);
  EXPECT_EQ(z5.Intersects(x2, dir, point), 1);
  // The direction is the cross product of the normals in call order: (0,0,1) x (1,0,0) = (0,1,0).
  EXPECT_EQ(dir, V(0, 1, 0));
  EXPECT_EQ(point, V(2, 0, 5));
  EXPECT_EQ(z5.Intersects(x2, dir), 1);
  EXPECT_EQ(dir, V(0, 1, 0));

  point = CVector3d(7, 7, 7);
  EXPECT_EQ(z5.Intersects(z3, dir, point), 0);
  EXPECT_EQ(point, CVector3d(7, 7, 7));
  // Parallel planes have no line, with or without the point.
  EXPECT_EQ(z5.Intersects(z3, dir), 0);
  // dir held (0, 1, 0) before the parallel calls, so a refusal can still overwrite it with zero,
  // unlike point.
  EXPECT_EQ(dir, CVector3d(0, 0, 0));
  // Nearly parallel: squared direction length 5 raw units.
  const CPlane tilted = Plane(0, 580, kOne, 0);
  // 580 * 580 / 65536 is 5.13, truncated to 5. The cross product of the two normals below is
  // (-580, 0, 0), with the same squared length.
  EXPECT_EQ(CVector3d(0, 580, 0).LengthSquared(), 5);
  EXPECT_EQ(Plane(0, 0, kOne, 0).Intersects(tilted, dir), 0);
}

TEST(Plane, PointOfThreePlanes) {
  CVector3d point(7, 7, 7);
  EXPECT_EQ(Plane(0, 0, kOne, 5 * kOne)
                .Intersects(Plane(kOne, 0, 0, 2 * kOne), Plane(0, kOne, 0, -3 * kOne), point),
            1);
  EXPECT_EQ(point, V(2, -3, 5));

  // The three normals are perpendicular unit vectors, so the point is 3a + 2b + 1c: x = 1.8 + 0.8
  // = 2.6, y = 2, z = 2.4 - 0.6 = 1.8.
  const CPlane a = Plane(39322, 0, 52429, 3 * kOne), b = Plane(0, kOne, 0, 2 * kOne),
               c = Plane(52429, 0, -39322, kOne);
  EXPECT_EQ(a.Intersects(b, c, point), 1);
  EXPECT_NEAR(point.x, 2.6 * kOne, 20);
  EXPECT_NEAR(point.y, 2.0 * kOne, 20);
  EXPECT_NEAR(point.z, 1.8 * kOne, 20);

  point = CVector3d(7, 7, 7);
  // x = 2 and x = 7 never meet, so there is no common point and the output keeps its old value.
  EXPECT_EQ(Plane(0, 0, kOne, 5 * kOne)
                .Intersects(Plane(kOne, 0, 0, 2 * kOne), Plane(kOne, 0, 0, 7 * kOne), point),
            0);
  EXPECT_EQ(point, CVector3d(7, 7, 7));
}

}  // namespace plane_test
