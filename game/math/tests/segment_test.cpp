// Line segments: sides, closest points, closest points of two segments,
// crossings in the plane and in space, rectangles and polygon walks.
#include <gtest/gtest.h>

#include <cmath>

#include "CLineSegment2d.h"
#include "CLineSegment3d.h"

namespace segment_test {

using F = CMathFixed;
constexpr int kOne = F::One;

// Rounds to the nearest raw unit. Both V overloads build on it, so equal decimals give equal raw
// values in the plane and in space.
int Fx(double v) { return static_cast<int>(std::lround(v * kOne)); }
CVector2d V(double x, double y) { return {Fx(x), Fx(y)}; }
CVector3d V(double x, double y, double z) { return {Fx(x), Fx(y), Fx(z)}; }

TEST(LineSegment, DetermineSpace) {
  const struct {
    CVector2d p;
    // The side is that of the infinite line through a and b, so points past either end can still
    // be coincident.
    CSpace::Relativity side;
  } cases[] = {
      {V(0.5, -1), CSpace::InFront},  // right of a->b, y up
      {V(0.5, 1), CSpace::Behind},    {V(0.5, 0), CSpace::Coincident},
      {V(3, 0), CSpace::Coincident},  // beyond the end: still on the line
      {V(-2, 0), CSpace::Coincident},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CLineSegment2d::DetermineSpace(V(0, 0), V(1, 0), c.p), c.side);
}

TEST(LineSegment, ClosestPoint) {
  const struct {
    CVector2d a, b, p, closest;
    // Position of the closest point along a->b, clamped to 0..kOne. A segment of no length has no
    // direction to divide by and answers a with t = 0.
    int t;
  } cases[] = {
      {V(1, 1), V(1, 1), V(3, 3), V(1, 1), 0},         // a = b
      {V(0, 0), V(2, 0), V(3, 1), V(2, 0), kOne},      // beyond b
      {V(0, 0), V(2, 0), V(-1, 1), V(0, 0), 0},        // before a
      {V(0, 0), V(2, 0), V(1, 1), V(1, 0), kOne / 2},  // foot inside
  };
  for (const auto& c : cases) {
    CVector2d q(-1, -1);
    EXPECT_EQ(CLineSegment2d::ClosestPoint(c.a, c.b, c.p, q), c.t);
    EXPECT_EQ(q, c.closest);
    CVector3d q3(-1, -1, -1);
    // The same case lifted to z = 1. With z equal throughout, the space version must give the same
    // t and the same x and y.
    const CVector3d a3(c.a.x, c.a.y, kOne), b3(c.b.x, c.b.y, kOne), p3(c.p.x, c.p.y, kOne);
    EXPECT_EQ(CLineSegment3d::ClosestPoint(a3, b3, p3, q3), c.t);
    EXPECT_EQ(q3, CVector3d(c.closest.x, c.closest.y, kOne));
  }
  CVector2d v;
  int t = -1;
  // The vector runs from the segment to the point: (1, 1) - (1, 0) = (0, 1).
  CLineSegment2d::ShortestVectorToPoint(V(0, 0), V(2, 0), V(1, 1), v, t);
  EXPECT_EQ(v, V(0, 1));
  EXPECT_EQ(t, kOne / 2);
  CVector3d v3;
  // The foot of (1, 0, 1) is (0, 0, 1), a quarter of the way along a segment of length 4.
  CLineSegment3d::ShortestVectorToPoint(V(0, 0, 0), V(0, 0, 4), V(1, 0, 1), v3, t);
  EXPECT_EQ(v3, V(1, 0, 0));
  EXPECT_EQ(t, kOne / 4);
}

TEST(LineSegment, ShortestVectorToSegment) {
  const int tiny = 2000;  // squared length 61 raw units: a point
  const struct {
    const char* name;
    // c1 and c2 are the expected closest points on the first and the second segment.
    CVector2d s1, e1, s2, e2, c1, c2;
    // s runs along the first segment and t along the second. Parallel segments have many closest
    // pairs, and the start of the first is chosen: s = 0, its foot at 1 / 4. In "beyond end2" the
    // lines meet at x = 5, which is t = 2.5. t is clamped to one, and s = 1 / 2 is the point of
    // the first segment nearest to (2, 0).
    int s, t;
  } cases[] = {
      {"parallel", V(1, 1), V(3, 1), V(0, 0), V(4, 0), V(1, 1), V(1, 0), 0, kOne / 4},
      {"crossing", V(0, 0), V(2, 2), V(0, 2), V(2, 0), V(1, 1), V(1, 1), kOne / 2, kOne / 2},
      {"points", V(1, 1), V(1, 1) + CVector2d(0, tiny), V(5, 5), V(5, 5) + CVector2d(tiny, 0),
       V(1, 1), V(5, 5), 0, 0},
      {"first a point", V(1, 1), V(1, 1), V(0, 0), V(4, 0), V(1, 1), V(1, 0), 0, kOne / 4},
      {"second a point", V(0, 0), V(4, 0), V(1, 1), V(1, 1), V(1, 0), V(1, 1), kOne / 4, 0},
      {"beyond end2", V(5, -1), V(5, 1), V(0, 0), V(2, 0), V(5, 0), V(2, 0), kOne / 2, kOne},
      {"before start2", V(-3, -1), V(-3, 1), V(0, 0), V(2, 0), V(-3, 0), V(0, 0), kOne / 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CVector2d c1, c2;
    int s = -1, t = -1;
    CLineSegment2d::ShortestVectorToSegment(c.s1, c.e1, c.s2, c.e2, c1, c2, s, t);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(t, c.t);
    EXPECT_EQ(c1, c.c1);
    EXPECT_EQ(c2, c.c2);
    CVector3d d1, d2;
    // The plane is laid into x-z with y = 0, so the space version must agree with the planar one
    // on both parameters and both points.
    CLineSegment3d::ShortestVectorToSegment(
        CVector3d(c.s1.x, 0, c.s1.y), CVector3d(c.e1.x, 0, c.e1.y), CVector3d(c.s2.x, 0, c.s2.y),
        CVector3d(c.e2.x, 0, c.e2.y), d1, d2, s, t);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(t, c.t);
    EXPECT_EQ(d1, CVector3d(c.c1.x, 0, c.c1.y));
    EXPECT_EQ(d2, CVector3d(c.c2.x, 0, c.c2.y));
  }
}

TEST(LineSegment, CrossingInThePlane) {
  const struct {
    const char* name;
    CVector2d s1, e1, s2, e2;
    // The result tells whether the two lines cross, not the segments: "lines cross beyond" meets
    // at x = 3 and returns 1 with s = 3. A caller who wants the segments must check that s and t
    // lie in 0..kOne. Parallel and collinear pairs return 0 and leave both at -7.
    int result, s, t;
  } cases[] = {
      {"cross", V(0, 0), V(2, 2), V(0, 2), V(2, 0), 1, kOne / 2, kOne / 2},
      {"lines cross beyond", V(0, 0), V(1, 0), V(3, -1), V(3, 1), 1, 3 * kOne, kOne / 2},
      {"parallel", V(0, 0), V(2, 0), V(0, 1), V(2, 1), 0, -7, -7},
      {"collinear overlapping", V(0, 0), V(2, 0), V(1, 0), V(3, 0), 0, -7, -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int s = -7, t = -7;
    EXPECT_EQ(CLineSegment2d::Intersects(c.s1, c.e1, c.s2, c.e2, &s, &t), c.result);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(t, c.t);
    // Either output may be null when only the answer is wanted.
    EXPECT_EQ(CLineSegment2d::Intersects(c.s1, c.e1, c.s2, c.e2, nullptr, nullptr), c.result);
  }
}

TEST(LineSegment, Rectangle) {
  const CVector2d lo = V(0, 0), hi = V(4, 4);
  const struct {
    const char* name;
    CVector2d a, b;
    // "left to right" and "bottom to top" have both ends outside, so testing the ends alone would
    // miss them. The border is not treated evenly: touching the right side x = 4 from outside is
    // no hit, while touching the top y = 4 is.
    int result;
  } cases[] = {
      {"inside", V(1, 1), V(2, 2), 1},
      {"one end inside", V(3, 1), V(6, 1), 1},
      {"left to right", V(-1, 2), V(5, 2), 1},
      {"bottom to top", V(1, -1), V(1, 5), 1},
      {"end on right side only", V(4, 1), V(6, 1), 0},
      {"end on the top edge line", V(1, 4), V(1, 6), 1},  // by the top-edge crossing
      {"outside", V(5, 5), V(6, 7), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CLineSegment2d::Intersects(c.a, c.b, lo, hi), c.result) << c.name;
}

TEST(LineSegment, SuccessiveVerticesAndNormal) {
  const CVector2d poly[3] = {V(0, 0), V(1, 0), V(0, 1)};
  const struct {
    // The walk starts at index and wraps round at count: index 2 of 3 yields 2, 0, 1. With two
    // vertices the third is the first again.
    int count, index;
    bool third;
    // Expected positions in poly, with -1 for a pointer that must stay null.
    int result, i1, i2, i3;
  } cases[] = {
      {3, 0, true, 1, 0, 1, 2},
      {3, 1, true, 1, 1, 2, 0},
      {3, 2, true, 1, 2, 0, 1},
      {1, 0, false, 1, 0, 0, -1},
      {2, 1, true, 1, 1, 0, 1},
      // Outside [0, count - 1], or a third vertex of a one-vertex polygon: refused.
      {3, 3, true, 0, -1, -1, -1},
      {3, -1, true, 0, -1, -1, -1},
      {1, 0, true, 0, -1, -1, -1},
      {0, 0, false, 0, -1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " " << c.index);
    const CVector2d *a = nullptr, *b = nullptr, *d = nullptr;
    // A null third argument asks for two vertices only, which is what lets a polygon of one vertex
    // succeed.
    EXPECT_EQ(CLineSegment2d::ExtractSuccessiveVertices(poly, c.count, c.index, &a, &b,
                                                        c.third ? &d : nullptr),
              c.result);
    // The difference of the pointers recovers the index and shows that they point into poly rather
    // than at copies.
    EXPECT_EQ(a ? a - poly : -1, c.i1);
    EXPECT_EQ(b ? b - poly : -1, c.i2);
    EXPECT_EQ(d ? d - poly : -1, c.i3);
  }

  CVector2d n;
  const int h = 46341;  // sqrt(0.5)
  // The neighbours lie along +y and +x, so the bisector is (0.7071, 0.7071), pointing in between
  // the two edges. Behind gives the opposite vector.
  CLineSegment2d::ComputeVertexNormal(V(0, 1), V(0, 0), V(1, 0), n, CSpace::InFront);
  EXPECT_NEAR(n.x, h, 200);
  EXPECT_NEAR(n.y, h, 200);
  CLineSegment2d::ComputeVertexNormal(V(0, 1), V(0, 0), V(1, 0), n, CSpace::Behind);
  EXPECT_NEAR(n.x, -h, 200);
  EXPECT_NEAR(n.y, -h, 200);
  // The directions to the two neighbours, (-1, 0) and (1, 0), cancel out, which leaves nothing to
  // normalise.
  CLineSegment2d::ComputeVertexNormal(V(-1, 0), V(0, 0), V(1, 0), n, CSpace::InFront);
  EXPECT_EQ(n, V(0, 0));  // straight through: no bisector
}

TEST(LineSegment, CrossingInSpace) {
  const struct {
    const char* name;
    // The second segment starts at (1, -1, 0) and crosses at its midpoint, so the gap there is
    // half the end's height: about 327 raw units for 655, refused, and 30 for 60, accepted.
    CVector3d e2;
    int result;
  } cases[] = {
      {"in plane", CVector3d(kOne, kOne, 0), 1},
      {"0.01 above", CVector3d(kOne, kOne, 655), 0},
      {"0.01 below", CVector3d(kOne, kOne, -655), 0},
      {"within tolerance", CVector3d(kOne, kOne, 60), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int s = -7, t = -7;
    EXPECT_EQ(CLineSegment3d::Intersects(V(0, 0, 0), V(2, 0, 0), V(1, -1, 0), c.e2, &s, &t),
              c.result);
    if (c.result) {
      EXPECT_NEAR(s, kOne / 2, 16);
      EXPECT_NEAR(t, kOne / 2, 16);
    } else {
      // A refused pair must not write its parameter.
      EXPECT_EQ(s, -7);
    }
  }
  // A segment pair in a tilted plane projects onto the y-z plane.
  int s = 0, t = 0;
  // Both segments have x = 1, so dropping y or z would fold them onto one line and make them look
  // parallel. Only dropping x leaves two diagonals, which cross in the middle.
  EXPECT_EQ(CLineSegment3d::Intersects(V(1, 0, 0), V(1, 2, 2), V(1, 0, 2), V(1, 2, 0), &s, &t), 1);
  EXPECT_EQ(s, kOne / 2);
  EXPECT_EQ(t, kOne / 2);
}

}  // namespace segment_test
