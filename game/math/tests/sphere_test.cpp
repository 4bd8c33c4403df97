// Spheres against spheres, planes and segments, the two sweeps, and the
// frustum's classification of bounding spheres.
#include <gtest/gtest.h>

#include <cmath>

#include "CSphere.h"

namespace sphere_test {

using F = CMathFixed;
constexpr int kOne = F::One;

// Rounds to the nearest raw unit, so the exact comparisons below use the same raw values on both
// sides.
int Fx(double v) { return static_cast<int>(std::lround(v * kOne)); }
CVector3d V(double x, double y, double z) { return {Fx(x), Fx(y), Fx(z)}; }
// The plane z = d with its normal along +z, so larger z is in front.
CPlane ZPlane(double d) {
  const int v[] = {0, 0, kOne, Fx(d)};
  return CPlane(v);
}

TEST(Sphere, StaticTests) {
  const struct {
    CVector3d c2;
    // Touching counts as a hit. The radii add up to 3: a distance of 3 hits, and one raw unit more
    // misses.
    int result;
  } pairs[] = {
      {V(3, 0, 0), 1}, {CVector3d(3 * kOne + 1, 0, 0), 0}, {V(1, 1, 0), 1}, {V(0, 0, 3), 1}};
  for (const auto& c : pairs)
    EXPECT_EQ(CSphere::Intersects(V(0, 0, 0), kOne, c.c2, 2 * kOne), c.result);

  const struct {
    double z;
    int result;
    // The side describes the whole sphere, not its centre. As long as the sphere touches the plane
    // it is coincident, even with its centre a full radius away.
    CSpace::Relativity side;
  } planes[] = {{1, 1, CSpace::Coincident},
                {-1, 1, CSpace::Coincident},
                {0, 1, CSpace::Coincident},
                {1.01, 0, CSpace::InFront},
                {-1.01, 0, CSpace::Behind}};
  for (const auto& c : planes) {
    CSpace::Relativity r = CSpace::InFront;
    EXPECT_EQ(CSphere::Intersects(V(0, 0, c.z), kOne, ZPlane(0), r), c.result) << c.z;
    EXPECT_EQ(r, c.side) << c.z;
  }

  const struct {
    CVector3d a, b;
    // The distance is taken to the nearest point of the segment, not of its line: from (2, 0, 0)
    // to (5, 0, 0) that is 2, more than the radius.
    int result;
  } segments[] = {{V(-5, 1, 0), V(5, 1, 0), 1},  // touching its surface
                  {V(-5, 1.01, 0), V(5, 1.01, 0), 0},
                  {V(2, 0, 0), V(5, 0, 0), 0},   // on the line, beyond the sphere
                  {V(1, 0, 0), V(5, 0, 0), 1}};  // end on the surface
  for (const auto& c : segments)
    EXPECT_EQ(CSphere::Intersects(V(0, 0, 0), kOne, c.a, c.b), c.result);
}

TEST(Sphere, PlaneSweep) {
  const struct {
    const char* name;
    CVector3d centre, movement;
    // t is the fraction of the movement at first touch. From z = 2 moving by -2 with radius 1 it
    // is (2 - 1) / 2 = 0.5. It is not limited to one step: from z = 5 it is (5 - 1) / 2 = 2 and
    // still a hit, so a caller must compare t with kOne.
    int result, t;
    // The point on the plane at first touch. A sphere that already touches at the start gets t = 0
    // and its own centre here instead.
    CVector3d contact;
  } cases[] = {
      {"straight at it", V(0, 0, 2), V(0, 0, -2), 1, kOne / 2, V(0, 0, 0)},
      {"from behind", V(1, 2, -3), V(0, 0, 4), 1, kOne / 2, V(1, 2, 0)},
      {"beyond the step", V(0, 0, 5), V(0, 0, -2), 1, 2 * kOne, V(0, 0, 0)},
      {"already touching", V(3, 0, 1), V(0, 0, -2), 1, 0, V(3, 0, 1)},
      {"parallel", V(0, 0, 2), V(1, 0, 0), 0, -7, V(9, 9, 9)},
      {"away", V(0, 0, 2), V(0, 0, 1), 0, -7, V(9, 9, 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sentinels: a parallel or receding sphere must leave both outputs as they were.
    int t = -7;
    CVector3d contact = V(9, 9, 9);
    EXPECT_EQ(CSphere::Sweep(c.centre, kOne, ZPlane(0), c.movement, t, contact), c.result);
    EXPECT_EQ(t, c.t);
    EXPECT_EQ(contact, c.contact);
  }
}

TEST(Sphere, TwoSphereSweep) {
  const struct {
    const char* name;
    CVector3d c2, m1, m2;
    int result;
    // Both radii are 1. Head on, the gap is 5 - 2 = 3 and the closing speed 2, so t = 1.5. The
    // first centre is then at x = 1.5 and the contact one radius further, at 2.5. As in the plane
    // sweep, t may exceed one.
    double t;
    // Spheres that overlap at the start return 1 with t = 0 but leave the contact unwritten.
    // "passing by" misses because the sideways distance 3 exceeds the radii's sum of 2.
    CVector3d contact;
  } cases[] = {
      {"head on", V(5, 0, 0), V(1, 0, 0), V(-1, 0, 0), 1, 1.5, V(2.5, 0, 0)},
      {"one at rest", V(0, 6, 0), V(0, 0, 0), V(0, -2, 0), 1, 2.0, V(0, 1, 0)},
      {"overlapping", V(1, 0, 0), V(0, 0, 0), V(0, 0, 0), 1, 0, V(9, 9, 9)},
      {"at rest apart", V(5, 0, 0), V(1, 0, 0), V(1, 0, 0), 0, -1, V(9, 9, 9)},
      {"moving apart", V(5, 0, 0), V(-1, 0, 0), V(1, 0, 0), 0, -1, V(9, 9, 9)},
      {"passing by", V(5, 3, 0), V(0, 0, 0), V(-1, 0, 0), 0, -1, V(9, 9, 9)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Misses expect -1 back, so this start value doubles as the sign that t was not written.
    int t = -kOne;
    CVector3d contact = V(9, 9, 9);
    EXPECT_EQ(CSphere::Sweep(V(0, 0, 0), kOne, c.c2, kOne, c.m1, c.m2, t, contact), c.result);
    EXPECT_NEAR(t, Fx(c.t), 4);
    EXPECT_NEAR(contact.x, c.contact.x, 300);
    EXPECT_NEAR(contact.y, c.contact.y, 300);
    EXPECT_NEAR(contact.z, c.contact.z, 300);
  }
}

TEST(Frustum, DetermineSpace) {
  // Looking down -z from the origin; corners clockwise as seen from the apex.
  const CVector3d pts[5] = {V(0, 0, 0), V(-1, 1, -1), V(1, 1, -1), V(1, -1, -1), V(-1, -1, -1)};
  // The apex comes first, then the four base corners, then the distance of the near cap. The base
  // at z = -1 reaches from -1 to 1, so the sides lean at 45 degrees.
  const CFrustum f(pts[0], pts[1], pts[2], pts[3], pts[4], Fx(0.1));
  const CFrustum fromArray(pts, Fx(0.1));
  CFrustum copy;
  // Assignment has to carry the planes over. The copy is classified again below beside the source.
  copy = f;
  for (int i = 0; i < CFrustum::NumberOfPlanes; ++i) {
    EXPECT_EQ(fromArray.Plane(i).normal, f.Plane(i).normal);
    EXPECT_EQ(copy.Plane(i).d, f.Plane(i).d);
  }
  // The normals point inwards. Plane 4 is the base, z = -1 facing +z, and plane 5 the near cap, -z
  // = 0.1 facing -z, so the inside is in front of both.
  EXPECT_EQ(f.Plane(4).normal, V(0, 0, 1));
  EXPECT_EQ(f.Plane(4).d, Fx(-1));
  EXPECT_EQ(f.Plane(5).normal, V(0, 0, -1));
  EXPECT_NEAR(f.Plane(5).d, Fx(0.1), 64);

  const struct {
    const char* name;
    CVector3d centre;
    double radius;
    // 1 is wholly inside, 2 crossing the boundary and 3 wholly outside. In the last row the centre
    // is 0.8 behind the base, more than the radius 0.7, but only 0.42 from a side plane. So a
    // crossing found on one plane must not end the test before the others are checked.
    int result;
  } cases[] = {
      {"inside", V(0, 0, -0.5), 0.1, 1},
      {"across the base", V(0, 0, -1), 0.1, 2},
      {"across the near cap", V(0, 0, -0.1), 0.05, 2},
      {"across a side", V(0.5, 0, -0.5), 0.1, 2},
      {"beyond the base", V(0, 0, -3), 0.5, 3},
      {"before the near cap", V(0, 0, -0.02), 0.05, 3},
      {"beside", V(5, 0, -0.5), 0.5, 3},
      {"behind the apex", V(0, 0, 2), 0.5, 3},
      // Crossing a side but wholly behind the base: outside.
      {"behind one, across another", V(1.2, 0, -1.8), 0.7, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.DetermineSpace(CSphere(c.centre, Fx(c.radius))), c.result) << c.name;
    EXPECT_EQ(copy.DetermineSpace(CSphere(c.centre, Fx(c.radius))), c.result) << c.name;
  }
}

}  // namespace sphere_test
