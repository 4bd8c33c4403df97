// Vectors: angles, turns, winding numbers, rotations, distances to segments
// and the transforms by matrices.
#include <gtest/gtest.h>

#include "CMatrix2d.h"
#include "CMatrix3d.h"
#include "CMatrix4d.h"
#include "CMatrix4dh.h"
#include "CVector2d.h"
#include "CVector3d.h"
#include "CVector4d.h"

namespace vector_test {

using F = CMathFixed;
constexpr int kOne = F::One;
constexpr int kHalf = kOne / 2;

// Angles run counter-clockwise from +x. The half turn for -x stays at 180 because y is 0 there,
// and only a negative y mirrors the arc cosine. The zero vector has cosine 0 and so reads 90
// degrees.
TEST(Vector2d, DirectionAngle) {
  struct Row {
    const char* name;
    CVector2d v;
    int want;
  } rows[] = {
      {"+x", {kOne, 0}, 0},
      {"+y", {0, kOne}, F::Degrees_90},
      {"-x", {-kOne, 0}, F::Degrees_180},
      {"-y", {0, -kOne}, F::Degrees_270},
      {"zero vector", {0, 0}, F::Degrees_90},
      {"too short: raw x as the cosine", {-200, -10}, F::Degrees_360 - F::ACos(-200)},
      {"diagonal", {kOne, kOne}, 2945853},
  };
  for (const Row& r : rows) EXPECT_EQ(r.v.Angle(), r.want) << r.name;
}

TEST(Vector2d, TurnAndAngleBetween) {
  const CVector2d px(kOne, 0), nx(-kOne, 0), py(0, kOne), ny(0, -kOne);
  // A half turn changes sign with its direction: 180 - 0 reaches the upper limit and loses 360,
  // while 0 - 180 reaches the lower one and gains 360.
  EXPECT_EQ(px.AngleTo(nx), -F::Degrees_180);
  EXPECT_EQ(nx.AngleTo(px), F::Degrees_180);
  EXPECT_EQ(px.AngleTo(py), F::Degrees_90);
  EXPECT_EQ(px.AngleTo(ny), -F::Degrees_90);  // 270 wraps to -90
  EXPECT_EQ(ny.AngleTo(px), F::Degrees_90);

  EXPECT_EQ(px.Angle(CVector2d(3 * kOne, 0)), 0);
  EXPECT_EQ(px.Angle(py), F::Degrees_90);
  EXPECT_EQ(px.Angle(CVector2d(0, 0)), 0);
  EXPECT_EQ(CVector2d(0, 0).Angle(px), 0);
}

// The two edge rows show that the border is not treated alike on both sides. On the right edge
// only the upward side counts, giving 1. On the left edge the point has side value 0 against the
// downward side, which cancels the upward crossing: 1 - 1 = 0.
TEST(Vector2d, WindingNumber) {
  const CVector2d ccw[] = {{0, 0}, {kOne, 0}, {kOne, kOne}, {0, kOne}};
  const CVector2d cw[] = {{0, 0}, {0, kOne}, {kOne, kOne}, {kOne, 0}};
  struct Row {
    const char* name;
    const CVector2d* poly;
    int count;
    CVector2d p;
    int want;
  } rows[] = {
      {"inside, counter-clockwise", ccw, 4, {kHalf, kHalf}, 1},
      {"inside, clockwise", cw, 4, {kHalf, kHalf}, -1},
      {"outside", ccw, 4, {2 * kOne, kHalf}, 0},
      {"below", ccw, 4, {kHalf, -kHalf}, 0},
      {"on the right edge", ccw, 4, {kOne, kHalf}, 1},
      {"on the left edge", ccw, 4, {0, kHalf}, 0},
      {"no vertices", ccw, 0, {kHalf, kHalf}, 0},
      {"negative count", ccw, -3, {kHalf, kHalf}, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(r.p.IsInPoly(r.poly, r.count), r.want) << r.name;
}

TEST(Vector2d, SideOfLine) {
  const CVector2d a(0, 0), b(kOne, 0);
  EXPECT_GT(CVector2d(kHalf, kOne).IsOnLineSegment(a, b), 0);  // left of a->b, y up
  EXPECT_LT(CVector2d(kHalf, -kOne).IsOnLineSegment(a, b), 0);
  EXPECT_EQ(CVector2d(5 * kOne, 0).IsOnLineSegment(a, b), 0);  // ends not tested
}

TEST(Vector2d, RotateLerpAndMatrix) {
  CVector2d v(kOne, 0);
  v.Rotate(F::Degrees_90);
  EXPECT_EQ(v, CVector2d(0, kOne));  // +x toward +y
  CVector2d w(123, 456);
  EXPECT_EQ(w.Rotate(0), CVector2d(123, 456));

  CVector2d l(0, 2 * kOne);
  // LerpTo changes its own object, so the first call works on a copy and l still starts at (0, 2)
  // on the next line, where half way to (4, 0) is (2, 1).
  EXPECT_EQ(CVector2d(l).LerpTo(CVector2d(4 * kOne, 0), kOne), CVector2d(4 * kOne, 0));
  EXPECT_EQ(l.LerpTo(CVector2d(4 * kOne, 0), kHalf), CVector2d(2 * kOne, kOne));

  // The four elements fill columns: the result is (1 + 3, 2 + 4) = (4, 6), where row order would
  // give (3, 7).
  const CMatrix2d m(kOne, 2 * kOne, 3 * kOne, 4 * kOne, 0);
  const CVector2d p(kOne, kOne);
  EXPECT_EQ(m * p, CVector2d(4 * kOne, 6 * kOne));
  CVector2d q = p;
  EXPECT_EQ(q *= m, m * p);
  EXPECT_EQ(CVector2d(3, 4).ProjOnto(CVector2d(9, 9)), CVector2d(3, 4));
}

// The rows cover the three outcomes of the projection onto a-b, whose squared length is 16: -12
// clamps to a, 28 clamps to b, and 4 gives 4/16 of the way, at x = 1.
TEST(Vector2d, DistanceToSegment) {
  const CVector2d a(0, 0), b(4 * kOne, 0);
  struct Row {
    const char* name;
    CVector2d p, closest;
    int distance;
  } rows[] = {
      {"before the start", {-3 * kOne, 4 * kOne}, a, 5 * kOne},
      {"beyond the end", {7 * kOne, -4 * kOne}, b, 5 * kOne},
      {"beside the middle", {kOne, 2 * kOne}, {kOne, 0}, 2 * kOne},
  };
  for (const Row& r : rows) {
    // Seeded with a value no row expects, so a call that fails to write closest is noticed.
    CVector2d closest(-1, -1);
    EXPECT_EQ(r.p.ShortestDistanceToLineSegment(a, b, closest), r.distance) << r.name;
    EXPECT_EQ(closest, r.closest) << r.name;
  }
  CVector2d closest;
  EXPECT_EQ(CVector2d(3 * kOne, 4 * kOne).ShortestDistanceToLineSegment(a, a, closest), 5 * kOne);
  EXPECT_EQ(closest, a);
}

TEST(Vector3d, CrossRotationsAndFixedAnswers) {
  EXPECT_EQ(Cross(CVector3d(kOne, 0, 0), CVector3d(0, kOne, 0)), CVector3d(0, 0, kOne));
  EXPECT_EQ(Cross(CVector3d(0, kOne, 0), CVector3d(kOne, 0, 0)), CVector3d(0, 0, -kOne));

  // Opposite to the right-hand rule.
  EXPECT_EQ(CVector3d(kOne, 0, 0).RotateZ(F::Degrees_90), CVector3d(0, -kOne, 0));
  EXPECT_EQ(CVector3d(0, kOne, 0).RotateX(F::Degrees_90), CVector3d(0, 0, -kOne));
  EXPECT_EQ(CVector3d(0, 0, kOne).RotateY(F::Degrees_90), CVector3d(-kOne, 0, 0));

  EXPECT_EQ(CVector3d(-5, 9, 2).Max(), 9);
  EXPECT_EQ(CVector3d(1, 2, 3).AngleTo(CVector3d(4, 5, 6)), 0);
  EXPECT_EQ(CVector3d(1, 2, 3).IsOnLineSegment(CVector3d(1, 2, 3), CVector3d(1, 2, 3)), 0);
  EXPECT_EQ(CVector3d(1, 2, 3).ProjOnto(CVector3d(4, 5, 6)), CVector3d(1, 2, 3));
  EXPECT_EQ(CVector3d(kOne, 0, 0).Angle(CVector3d(0, 0, 2 * kOne)), F::Degrees_90);
  EXPECT_EQ(CVector3d(kOne, 0, 0).Angle(CVector3d(0, 0, 0)), 0);

  const int xyz[] = {1, 2, 3};
  EXPECT_EQ(CVector3d(xyz), CVector3d(1, 2, 3));
  CVector3d n(3 * kOne, 0, 4 * kOne);
  // Length is read first because Normalize overwrites n. With One at 65536, 0.6 and 0.8 would be
  // 39321.6 and 52428.8, and the expected values drop the fractions.
  EXPECT_EQ(n.Length(), 5 * kOne);
  EXPECT_EQ(n.Normalize(), CVector3d(39321, 0, 52428));
  CVector3d zero(0, 0, 0);
  EXPECT_EQ(zero.Normalize(), CVector3d(0, 0, 0));

  CVector3d closest;
  // The projection 4 over the squared length 16 puts closest at x = 1. What remains is (0, 2, 2)
  // with squared length 8, and its root is 724/256, or 185344 raw.
  EXPECT_EQ(
      CVector3d(kOne, 2 * kOne, 2 * kOne)
          .ShortestDistanceToLineSegment(CVector3d(0, 0, 0), CVector3d(4 * kOne, 0, 0), closest),
      2 * 92672);  // sqrt(8) with 8 fraction bits
  EXPECT_EQ(closest, CVector3d(kOne, 0, 0));
}

TEST(Vector3d, MatrixTransforms) {
  const CMatrix3d m(1 * kOne, 2 * kOne, 3 * kOne, 4 * kOne, 5 * kOne, 6 * kOne, 7 * kOne, 8 * kOne,
                    9 * kOne, 0);
  const CVector3d v(kOne, 0, 2 * kOne);
  // Elements are stored by column: x is 1*1 + 4*0 + 7*2 = 15, y is 2 + 16 and z is 3 + 18.
  EXPECT_EQ(m * v, CVector3d(15 * kOne, 18 * kOne, 21 * kOne));
  CVector3d u = v;
  EXPECT_EQ(u *= m, m * v);

  // The bottom row is not read.
  int stored[18];
  // Element i holds i + 1, so a wrong index shows in the sum: x is 1 + 2*9 + 13 = 32, with 13
  // coming from the translation column.
  for (int i = 0; i < 16; ++i) stored[i] = (i + 1) * kOne;
  stored[16] = stored[17] = 0;
  const CMatrix4dh h(stored);
  const CMatrix4d g(stored);
  EXPECT_EQ(h * v, CVector3d(32 * kOne, 36 * kOne, 40 * kOne));
  CVector3d a = v, b = v;
  EXPECT_EQ(a *= h, h * v);
  EXPECT_EQ(b *= g, h * v);
}

TEST(Vector4d, ArithmeticAndDivisionByZero) {
  const int xyzw[] = {kOne, 2 * kOne, 3 * kOne, 4 * kOne};
  CVector4d v(xyzw);
  v += 1;
  v -= CVector4d(1, 1, 1, 1);
  EXPECT_EQ(v, CVector4d(xyzw));
  v *= kHalf;
  EXPECT_EQ(v, CVector4d(kHalf, kOne, 3 * kHalf, 2 * kOne));
  v /= kHalf;
  EXPECT_EQ(v, CVector4d(xyzw));
  v /= 0;  // no quotient: unchanged
  EXPECT_EQ(v, CVector4d(xyzw));
  v = CVector3d(7, 8, 9);
  EXPECT_EQ(v, CVector4d(7, 8, 9, 4 * kOne));
}

TEST(Vector4dh, DirectionFlagSetsW) {
  EXPECT_EQ(CVector4dh(kOne, 2 * kOne, 3 * kOne, 1).w, 0);
  EXPECT_EQ(CVector4dh(kOne, 2 * kOne, 3 * kOne, 0).w, kOne);
  const int xyz[] = {4, 5, 6};
  EXPECT_EQ(CVector4dh(xyz, 0), CVector4dh(4, 5, 6, 0));
  // 7 acts like 1 here: a nonzero flag marks a direction, with w = 0, and assigning a CVector3d
  // later keeps that.
  CVector4dh p(CVector3d(1, 2, 3), 7);
  EXPECT_EQ(p, CVector4dh(1, 2, 3, 1));
  p = CVector3d(9, 9, 9);
  EXPECT_EQ(p, CVector4dh(9, 9, 9, 1));
}

}  // namespace vector_test
