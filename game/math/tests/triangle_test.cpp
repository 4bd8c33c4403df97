// Triangles in the plane and in space, and meshes: inside tests, weights,
// closest points, crossings, sweeps and first hits.
#include <gtest/gtest.h>

#include <cmath>

#include "CTriangle.h"

namespace triangle_test {

using F = CMathFixed;
constexpr int kOne = F::One;

// Rounds to the nearest raw unit. Exact comparisons below rely on coordinates that are whole or
// simple binary fractions, which convert without error.
int Fx(double v) { return static_cast<int>(std::lround(v * kOne)); }
CVector2d V(double x, double y) { return {Fx(x), Fx(y)}; }
CVector3d V(double x, double y, double z) { return {Fx(x), Fx(y), Fx(z)}; }

TEST(Triangle2d, PointAndSegmentInside) {
  // A right triangle, counter-clockwise, with legs of 4 and the line x + y = 4 as its long side.
  const CVector2d A = V(0, 0), B = V(4, 0), C = V(0, 4);
  const struct {
    CVector2d p;
    // 1 is inside and 3 outside. Edges and corners count as inside: (2, 2) lies on the long side
    // and (0, 0) is a corner.
    int result;
  } points[] = {{V(1, 1), 1}, {V(2, 0), 1}, {V(0, 2), 1},  {V(2, 2), 1},    {V(4, 0), 1},
                {V(0, 0), 1}, {V(3, 3), 3}, {V(-1, 1), 3}, {V(1, -0.01), 3}};
  for (const auto& c : points) {
    EXPECT_EQ(CTriangle2d::DetermineSpace(A, B, C, c.p), c.result) << c.p.x << "," << c.p.y;
    // Swapping B and C reverses the winding, which must not change the answer. A test that only
    // looked for one sign of the edge products would fail here.
    EXPECT_EQ(CTriangle2d::DetermineSpace(A, C, B, c.p), c.result) << "clockwise";
  }
  const struct {
    CVector2d p, q;
    // 1 is wholly inside, 2 crossing and 3 wholly outside. The segment from (-1, 2) to (5, 2) has
    // both ends outside and still gives 2, so checking the ends is not enough.
    int result;
  } segments[] = {{V(1, 1), V(5, 5), 2},
                  {V(1, 1), V(1.5, 1), 1},
                  {V(5, 5), V(6, 6), 3},
                  {V(-1, 2), V(5, 2), 2}};
  for (const auto& c : segments)
    EXPECT_EQ(CTriangle2d::DetermineSpace(A, B, C, c.p, c.q), c.result);
}

TEST(Triangle2d, Barycentric) {
  const CVector2d A = V(0, 0), B = V(4, 0), C = V(0, 4);
  const struct {
    CVector2d p;
    // u, v and w belong to A, B and C in that order and add up to one. The midpoint of A-B
    // therefore has half of u and half of v.
    int u, v, w;
  } cases[] = {{A, kOne, 0, 0}, {B, 0, kOne, 0}, {C, 0, 0, kOne}, {V(2, 0), kOne / 2, kOne / 2, 0}};
  for (const auto& c : cases) {
    int u = -1, v = -1, w = -1;
    EXPECT_EQ(CTriangle2d::Barycentric(A, B, C, c.p, u, v, w), 1);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(w, c.w);
  }
  int u = 0, v = 0, w = 0;
  CTriangle2d::Barycentric(A, B, C, V(4 / 3.0, 4 / 3.0), u, v, w);
  // 4 / 3 has no exact fixed-point value, so the thirds are compared within 64 raw units, about
  // 0.001.
  for (int x : {u, v, w}) EXPECT_NEAR(x, kOne / 3, 64);
  CTriangle2d::Barycentric(A, B, C, V(3, 3), u, v, w);
  // u = 1 - 3/4 - 3/4 = -0.5. A negative weight means the point lies beyond the edge opposite that
  // corner, here beyond B-C.
  EXPECT_LT(u, 0);
  // Zero area: no weights, nothing written.
  u = v = w = 7;
  EXPECT_EQ(CTriangle2d::Barycentric(V(0, 0), V(1, 1), V(2, 2), V(1, 0), u, v, w), 0);
  EXPECT_EQ(u + v + w, 21);
}

TEST(Triangle2d, CrossingsAndShapes) {
  const CVector2d A = V(0, 0), B = V(4, 0), C = V(0, 4);
  const struct {
    CVector2d p, q;
    // s runs along the triangle's edge and t along the segment: (1, 0) is 1 / 4 of the way from A
    // to B and half way from p to q. Neither is limited to its segment. In the second row the line
    // meets B-C at (3, 1), which is t = 3. The edges are taken in order, so B-C answers before
    // A-C, which the segment touches at t = 0.
    int result, s, t;
  } cases[] = {
      {V(1, -1), V(1, 1), 1, kOne / 4, kOne / 2},  // line of A-B
      {V(0, 1), V(1, 1), 1, kOne / 4, 3 * kOne},   // A-B parallel: B-C
  };
  for (const auto& c : cases) {
    int s = -1, t = -1;
    EXPECT_EQ(CTriangle2d::Intersects(A, B, C, c.p, c.q, s, t), c.result);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(t, c.t);
  }
  const struct {
    const char* name;
    CVector2d d, e, f;
    // "inside" and "around" have no crossing edges, so only a containment check, made in both
    // directions, can find them.
    int result;
  } pairs[] = {
      {"overlapping", V(2, -1), V(3, 3), V(1, 3), 1},
      {"inside", V(0.5, 0.5), V(1, 0.5), V(0.5, 1), 1},
      {"around", V(-5, -5), V(10, -5), V(-5, 10), 1},
      {"apart", V(10, 10), V(12, 10), V(10, 12), 0},
  };
  for (const auto& c : pairs)
    EXPECT_EQ(CTriangle2d::Intersects(A, B, C, c.d, c.e, c.f), c.result) << c.name;
  int t = 5;
  EXPECT_EQ(CTriangle2d::Sweep(A, B, C, A, B, C, A, B, t), 0);
  EXPECT_EQ(t, 5);

  // The sides are 2, sqrt(10) and sqrt(10): two equal, the third not.
  EXPECT_EQ(CTriangle2d(V(0, 0), V(2, 0), V(1, 3)).IsIsoceles(), 1);
  EXPECT_EQ(CTriangle2d(V(0, 0), V(2, 0), V(1, 3)).IsEquilateral(), 0);
  // The sides are 4, sqrt(10) and sqrt(18), with no two equal.
  EXPECT_EQ(CTriangle2d(A, B, V(1, 3)).IsIsoceles(), 0);
  // The three sides are sqrt(2) long.
  EXPECT_EQ(CTriangle3d(V(1, 0, 0), V(0, 1, 0), V(0, 0, 1)).IsEquilateral(), 1);
  EXPECT_EQ(CTriangle3d(V(0, 0, 0), V(0, 1, 0), V(0, 0, 2)).IsIsoceles(), 0);
}

// The triangle shared by the space tests: it lies in z = 0, counter-clockwise seen from +z, so
// heights above it can be read directly from z.
const CVector3d kA = V(0, 0, 0), kB = V(4, 0, 0), kC = V(0, 4, 0);

TEST(Triangle3d, ClosestPointAndWeights) {
  const struct {
    const char* name;
    // The rows visit the regions a point can project into: the face, the three corners and the
    // three edges. For (4, 1, 0) the foot on x + y = 4 is (3.5, 0.5), close to B but still on the
    // edge, so it must not snap to the corner.
    CVector3d p, q;
  } cases[] = {
      {"face", V(1, 1, 3), V(1, 1, 0)},
      {"A", V(-1, -1, 1), kA},
      {"B", V(5, -1, 0), kB},
      {"C", V(-1, 5, 2), kC},
      {"edge A-B", V(2, -2, 0), V(2, 0, 0)},
      {"edge A-C", V(-2, 2, 0), V(0, 2, 0)},
      {"edge B-C", V(3, 3, 1), V(2, 2, 0)},
      {"beyond B-C near B", V(4, 1, 0), V(3.5, 0.5, 0)},
  };
  for (const auto& c : cases) {
    CVector3d q(9, 9, 9);
    EXPECT_EQ(CTriangle3d::ClosestPoint(kA, kB, kC, c.p, q), 1) << c.name;
    EXPECT_NEAR(q.x, c.q.x, 8) << c.name;
    EXPECT_NEAR(q.y, c.q.y, 8) << c.name;
    EXPECT_NEAR(q.z, c.q.z, 8) << c.name;
  }
  // Zero area: no closest point, nothing written; no sphere touches it.
  for (const CVector3d& b : {V(1, 1, 0), V(0, 0, 0)}) {
    CVector3d q(9, 9, 9);
    EXPECT_EQ(CTriangle3d::ClosestPoint(kA, b, V(2, 2, 0), V(1, 0, 0), q), 0);
    EXPECT_EQ(q, CVector3d(9, 9, 9));
    // Radius 5 would easily reach these points, so the 0 comes from the missing area and not from
    // distance.
    EXPECT_EQ(CTriangle3d::Intersects(kA, b, V(2, 2, 0), V(1, 0, 0), 5 * kOne), 0);
  }

  const struct {
    CVector3d p;
    // The height above the plane does not matter: (2, 2, 5) is weighed as (2, 2, 0), the midpoint
    // of B-C.
    int u, v, w;
  } weights[] = {
      {kA, kOne, 0, 0}, {kB, 0, kOne, 0}, {kC, 0, 0, kOne}, {V(2, 2, 5), 0, kOne / 2, kOne / 2}};
  for (const auto& c : weights) {
    int u = -1, v = -1, w = -1;
    EXPECT_EQ(CTriangle3d::Barycentric(kA, kB, kC, c.p, u, v, w), 1);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(v, c.v);
    EXPECT_EQ(w, c.w);
  }
  int u = 7, v = 7, w = 7;
  // The three corners lie on one line, so there is no area to divide by. The sum 21 shows that the
  // three sevens were left alone.
  EXPECT_EQ(CTriangle3d::Barycentric(kA, V(1, 1, 1), V(2, 2, 2), V(1, 0, 0), u, v, w), 0);
  EXPECT_EQ(u + v + w, 21);

  const struct {
    CVector3d p;
    // Same codes as in the plane: 1 inside or on the border, 3 outside.
    int result;
  } inside[] = {
      {V(1, 1, 0), 1}, {V(2, 0, 0), 1}, {V(2, 2, 0), 1}, {V(3, 3, 0), 3}, {V(-1, 1, 0), 3}};
  for (const auto& c : inside) EXPECT_EQ(CTriangle3d::DetermineSpace(kA, kB, kC, c.p), c.result);
}

TEST(Triangle3d, SphereAndSegments) {
  const struct {
    CVector3d centre;
    double radius;
    // Touching counts as a hit. The rows reach the face at distance 1, corner B at distance 1 and
    // edge B-C at sqrt(2) = 1.414, which 1.5 covers and 1.4 does not.
    int result;
  } spheres[] = {{V(1, 1, 1), 1, 1},
                 {V(1, 1, 1), 0.99, 0},
                 {V(5, 0, 0), 1, 1},
                 {V(3, 3, 0), 1.5, 1},
                 {V(3, 3, 0), 1.4, 0}};
  for (const auto& c : spheres)
    EXPECT_EQ(CTriangle3d::Intersects(kA, kB, kC, c.centre, Fx(c.radius)), c.result);

  const struct {
    const char* name;
    CVector3d p, q;
    // t is where the segment meets the triangle's plane: from z = -3 to 1 it is 3 / 4. "outside"
    // writes t = 1 / 2 although it returns 0, because the plane is hit but not the triangle.
    // "short" and "parallel" never reach the plane and leave t alone, so t is a hit only together
    // with result 1.
    int result, t;
  } crossings[] = {
      {"down", V(1, 1, 1), V(1, 1, -1), 1, kOne / 2},
      {"up", V(1, 1, -3), V(1, 1, 1), 1, 3 * kOne / 4},
      {"on an edge", V(2, 0, 1), V(2, 0, -1), 1, kOne / 2},
      {"outside", V(3, 3, 1), V(3, 3, -1), 0, kOne / 2},
      {"short", V(1, 1, 1), V(1, 1, 0.5), 0, -1},
      {"parallel", V(1, 1, 1), V(2, 1, 1), 0, -1},
  };
  for (const auto& c : crossings) {
    int t = -1;
    EXPECT_EQ(CTriangle3d::Intersects(kA, kB, kC, c.p, c.q, t), c.result) << c.name;
    EXPECT_EQ(t, c.t) << c.name;
  }

  const struct {
    const char* name;
    CVector3d p, q;
    // 1 means that the segment pierces the triangle, 0 that the two are apart and the outputs
    // describe their closest points.
    int result;
    // A pierced triangle gets the crossing point in onTri only, and onSeg keeps its old value.
    // Callers must take the point from onTri in that case.
    CVector3d onTri, onSeg;
    // Position of the closest point along p->q. In "hover, Q nearer" the end Q is 1 above the face
    // and P 2, so t is one. If the segment runs level with the face, many points are equally close
    // and P is chosen, t = 0.
    int t;
  } closest[] = {
      {"pierce", V(1, 1, 1), V(1, 1, -1), 1, V(1, 1, 0), V(9, 9, 9), kOne / 2},
      {"hover, Q nearer", V(1, 1, 2), V(2, 1, 1), 0, V(2, 1, 0), V(2, 1, 1), kOne},
      {"hover, level", V(1, 1, 1), V(2, 1, 1), 0, V(1, 1, 0), V(1, 1, 1), 0},
      {"beside B-C", V(3, 3, 1), V(3, 3, 2), 0, V(2, 2, 0), V(3, 3, 1), 0},
  };
  for (const auto& c : closest) {
    // onSeg starts at 9.0 in each coordinate, the value that the "pierce" row expects to find
    // unchanged.
    CVector3d onTri(9, 9, 9), onSeg = V(9, 9, 9);
    int t = -1;
    EXPECT_EQ(CTriangle3d::ClosestPoint(kA, kB, kC, c.p, c.q, onTri, onSeg, t), c.result) << c.name;
    EXPECT_EQ(onTri, c.onTri) << c.name;
    EXPECT_EQ(onSeg, c.onSeg) << c.name;
    EXPECT_EQ(t, c.t) << c.name;
  }

  const struct {
    const char* name;
    CVector3d p, q;
    double radius;
    // A coarser answer than the crossing test above: once the segment meets the plane the result
    // is 1, even at (9, 9, 0), far from the triangle. Otherwise the distance must be smaller than
    // the radius: 0.5 passes with radius 1 and fails with 0.4.
    int result;
  } coarse[] = {
      {"crossing", V(1, 1, 1), V(1, 1, -1), 0.1, 1},
      {"end in the plane", V(9, 9, 0), V(9, 9, 1), 0.1, 1},  // plane hits are not bounded
      {"near above", V(1, 1, 0.5), V(1, 1, 2), 1, 1},
      {"far above", V(1, 1, 0.5), V(1, 1, 2), 0.4, 0},
      {"radius touching only", V(1, 1, 1), V(1, 1, 2), 1, 0},  // strictly smaller
  };
  for (const auto& c : coarse)
    EXPECT_EQ(CTriangle3d::Intersects(kA, kB, kC, c.p, c.q, Fx(c.radius), 65), c.result) << c.name;
}

TEST(Triangle3d, PlanesTrianglesAndSweeps) {
  const struct {
    // Normal first, then d, in raw units. A parallel plane counts as a hit only if it lies in the
    // triangle's own plane, give or take a little: d = 65 raw units, about 0.001, still does, d =
    // 1 does not.
    int n[4];
    int result;
  } planes[] = {{{kOne, 0, 0, kOne}, 1},
                {{0, 0, kOne, 0}, 1},
                {{0, 0, kOne, 65}, 1},
                {{0, 0, kOne, kOne}, 0}};
  for (const auto& c : planes)
    EXPECT_EQ(CTriangle3d::Intersects(kA, kB, kC, CPlane(c.n)), c.result);

  // This triangle stands upright and passes through the face, with one corner below z = 0 and one
  // above.
  EXPECT_EQ(CTriangle3d::Intersects(kA, kB, kC, V(1, 1, -1), V(1, 1, 1), V(2, 0, 0)), 1);
  EXPECT_EQ(CTriangle3d::Intersects(kA, kB, kC, V(1, 1, 0), V(5, 1, 0), V(1, 5, 0)),
            1);  // coplanar
  // Lying in the same plane is not enough: coplanar triangles must also overlap.
  EXPECT_EQ(CTriangle3d::Intersects(kA, kB, kC, V(9, 9, 0), V(10, 9, 0), V(9, 10, 0)), 0);
  EXPECT_EQ(CTriangle3d::Intersects(kA, kB, kC, V(1, 1, 1), V(5, 1, 1), V(1, 5, 1)),
            0);  // parallel above

  const struct {
    const char* name;
    // t goes both ways: on entry it names the moment to test, and on return a negative value has
    // become 0. At 0.5 the sphere has moved by -2, from z = 3 to z = 1, and touches with its
    // radius of 1. At 0 it is still 3 away.
    int t, result, tAfter;
  } sweeps[] = {
      {"at half", kOne / 2, 1, kOne / 2}, {"at start", 0, 0, 0}, {"negative", -kOne, 0, 0}};
  for (const auto& c : sweeps) {
    int t = c.t;
    EXPECT_EQ(CTriangle3d::Sweep(kA, kB, kC, V(1, 1, 3), kOne, V(0, 0, 0), V(0, 0, -4), t),
              c.result)
        << c.name;
    EXPECT_EQ(t, c.tAfter) << c.name;
    t = c.t;
    // The swept segment has a radius too. At t = 0.5 it has moved from z = 2..3 to z = 0..1, so
    // its lower end rests on the face.
    EXPECT_EQ(
        CTriangle3d::Sweep(kA, kB, kC, V(1, 1, 2), V(1, 1, 3), Fx(0.1), V(0, 0, 0), V(0, 0, -4), t),
        c.result)
        << c.name;
    EXPECT_EQ(t, c.tAfter) << c.name;
  }
  int t = 3;
  EXPECT_EQ(CTriangle3d::Sweep(kA, kB, kC, kA, kB, kC, kA, kB, t), 0);
  EXPECT_EQ(t, 3);
}

TEST(TriangleMesh, FirstHit) {
  // Triangle 0 at z = 0, triangle 1 at z = 1 over the same square, triangle 2
  // off to the side.
  const CVector3d verts[] = {V(0, 0, 0), V(4, 0, 0),  V(0, 4, 0),  V(0, 0, 1), V(4, 0, 1),
                             V(0, 4, 1), V(10, 0, 0), V(14, 0, 0), V(10, 4, 0)};
  // Three indices per triangle. No vertex is shared, so an index reported below points to exactly
  // one triangle.
  const int idx[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  CTriangleMesh mesh;
  // The last argument counts triangles, not indices.
  mesh.Set(verts, idx, 3);
  EXPECT_EQ(mesh.IsMeshConvex(), 0);

  const struct {
    const char* name;
    CVector3d p, q;
    // The hit reported is the first in storage order, not the nearest: "both" starts at z = 2 and
    // meets triangle 1 at z = 1 first, yet the answer is triangle 0. Without a hit the index keeps
    // its old value of -5.
    int result, index;
  } segments[] = {
      {"both", V(1, 1, 2), V(1, 1, -1), 1, 0},
      {"upper only", V(1, 1, 2), V(1, 1, 0.5), 1, 1},
      {"side one", V(11, 1, 1), V(11, 1, -1), 1, 2},
      {"none", V(6, 6, 1), V(6, 6, -1), 0, -5},
  };
  for (const auto& c : segments) {
    int index = -5;
    EXPECT_EQ(mesh.Intersects(c.p, c.q, 0, index), c.result) << c.name;
    EXPECT_EQ(index, c.index) << c.name;
  }
  int index = -5;
  // The centre is 0.5 above triangle 2, within the radius of 0.6. The other two triangles are
  // several units away.
  EXPECT_EQ(mesh.Intersects(V(11, 1, 0.5), Fx(0.6), index), 1);
  EXPECT_EQ(index, 2);
  index = -5;
  EXPECT_EQ(mesh.Intersects(V(20, 20, 20), kOne, index), 0);
  EXPECT_EQ(index, -5);
  // Planes parallel to every triangle: only one lying in a triangle's plane hits.
  const int zOne[] = {0, 0, kOne, kOne}, zHalf[] = {0, 0, kOne, kOne / 2},
            xOne[] = {kOne, 0, 0, kOne};
  // z = 1 holds triangle 1 itself, while z = 0.5 runs between the two levels and hits nothing.
  EXPECT_EQ(mesh.Intersects(CPlane(zOne), index), 1);
  EXPECT_EQ(index, 1);
  index = -5;
  EXPECT_EQ(mesh.Intersects(CPlane(zHalf), index), 0);
  EXPECT_EQ(index, -5);
  // x = 1 is not parallel to the triangles and cuts through triangle 0, which is stored first.
  EXPECT_EQ(mesh.Intersects(CPlane(xOne), index), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(mesh.Intersects(V(11, 1, -1), V(11, 1, 1), V(12, 1, 0), index), 1);
  EXPECT_EQ(index, 0);  // every non-parallel pair reports a crossing line

  // Sphere sweeps: toward the mesh at t = 0.5 it touches triangle 2 only.
  int t = kOne / 2;
  index = -5;
  // The mesh rests while the sphere moves by +4 in z. At t = 0.5 its centre is at z = -1, exactly
  // one radius below triangle 2.
  EXPECT_EQ(mesh.Sweep(V(11, 1, -3), kOne, V(0, 0, 0), V(0, 0, 4), t, index), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(t, kOne / 2);
  // Moving away from vertex 0: t = 0 and the static test.
  t = kOne / 2;
  index = -5;
  EXPECT_EQ(mesh.Sweep(V(11, 1, -3), kOne, V(0, 0, 0), V(0, 0, -4), t, index), 0);
  // With t back at 0 the sphere is tested where it starts, 3 below triangle 2, which is out of
  // reach of its radius. The caller's t is overwritten even though nothing is hit.
  EXPECT_EQ(t, 0);
  EXPECT_EQ(index, -5);

  CTriangleMesh empty;
  // A mesh that was never set holds no triangles, so both queries must answer 0 without needing a
  // first vertex.
  EXPECT_EQ(empty.Sweep(V(0, 0, 0), kOne, V(0, 0, 0), V(1, 0, 0), t, index), 0);
  EXPECT_EQ(empty.Intersects(V(0, 0, 0), kOne, index), 0);
}

}  // namespace triangle_test
