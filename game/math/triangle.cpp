/*
 * Answers fixed-point triangle queries: containment, barycentric weights, closest points,
 * crossings and moving spheres or segments. The 3D tests against planes and other triangles
 * project along one axis and reuse the 2D edge tests, while the sphere tests find the closest
 * point and compare squared distances. The single-triangle sweeps shift the shape by (to - from) *
 * t and run the matching static test. The mesh methods read three corners per triangle through the
 * index array and pass them to these static functions. Details come back in reference parameters,
 * which a miss can leave unwritten or partly written.
 */
#include "CLineSegment2d.h"
#include "CLineSegment3d.h"
#include "CTriangle.h"
#include "geometry_common.h"

using F = CMathFixed;
using geom::kZeroTolerance;

namespace {

// Sentinel above any real time: the mesh sweep keeps the smallest t below it.
constexpr int kNoHitTime = 0x640000;  // 100.0

int Cross2d(const CVector2d& u, const CVector2d& w) { return geom::Cross2(u.x, u.y, w.x, w.y); }

bool InUnit(int v) { return v >= 0 && v <= F::One; }

// Point in a 2D triangle, either winding; boundary points are inside.
bool InTriangle2d(const CVector2d& A, const CVector2d& B, const CVector2d& C, const CVector2d& P) {
  // The side of P against BC is the reference, and the other two sides must not have the opposite
  // sign. Comparing through products makes the winding irrelevant. For A(0,0), B(1,0), C(0,1) and
  // P(0.25,0.25) the side values 0.5, 0.25 and 0.25 give products of 0.125, so P is inside.
  const int o = Cross2d(C - B, P - B);
  const int e1 = Cross2d(B - A, P - A);
  if (F::Mul(o, e1) < 0) return false;
  return F::Mul(o, Cross2d(A - C, P - C)) >= 0;
}

bool ZeroArea(const CVector3d& A, const CVector3d& B, const CVector3d& C) {
  return Cross(B - A, C - A) == CVector3d(0, 0, 0);
}

int SignedDistance(const CPlane& p, const CVector3d& x) { return F::Sub(p.normal.Dot(x), p.d); }

}  // namespace

int CTriangle2d::DetermineSpace(const CVector2d& A, const CVector2d& B, const CVector2d& C,
                                const CVector2d& P) {
  return InTriangle2d(A, B, C, P) ? 1 : 3;
}

// 2 means that the segment crosses an edge, while 1 and 3 place P inside or outside. Once no edge
// is crossed, both ends share a side, so testing P alone is enough.
int CTriangle2d::DetermineSpace(const CVector2d& A, const CVector2d& B, const CVector2d& C,
                                const CVector2d& P, const CVector2d& Q) {
  const CVector2d* edges[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
  for (const auto& e : edges) {
    int s = 0, t = 0;
    if (CLineSegment2d::Intersects(P, Q, *e[0], *e[1], &s, &t) && InUnit(s) && InUnit(t)) return 2;
  }
  return DetermineSpace(A, B, C, P);
}

int CTriangle2d::Barycentric(const CVector2d& A, const CVector2d& B, const CVector2d& C,
                             const CVector2d& P, int& u, int& v, int& w) {
  // v belongs to B, w to C and u to A. For A(0,0), B(1,0), C(0,1) and P(0.25,0.5) the denominator
  // is 1, which gives v = 0.25, w = 0.5 and u = 0.25.
  const CVector2d e0 = B - A, e1 = C - A, e2 = P - A;
  const int d00 = e0.Dot(e0), d01 = e0.Dot(e1), d11 = e1.Dot(e1), d20 = e2.Dot(e0),
            d21 = e2.Dot(e1);
  const int denom = F::Sub(F::Mul(d00, d11), F::Mul(d01, d01));
  if (denom == 0) return 0;  // zero area: no weights
  const int inv = F::Div(F::One, denom);
  v = F::Mul(inv, F::Sub(F::Mul(d11, d20), F::Mul(d01, d21)));
  w = F::Mul(inv, F::Sub(F::Mul(d00, d21), F::Mul(d01, d20)));
  u = F::Sub(F::Sub(F::One, v), w);
  return 1;
}

int CTriangle2d::Intersects(const CVector2d& A, const CVector2d& B, const CVector2d& C,
                            const CVector2d& P, const CVector2d& Q, int& s, int& t) {
  const CVector2d* edges[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
  for (const auto& e : edges)
    if (CLineSegment2d::Intersects(*e[0], *e[1], P, Q, &s, &t)) return 1;
  return 0;
}

// The parameter F hides the file's F alias, so fixed-point helpers cannot be reached by that name
// in this body.
int CTriangle2d::Intersects(const CVector2d& A, const CVector2d& B, const CVector2d& C,
                            const CVector2d& D, const CVector2d& E, const CVector2d& F) {
  const CVector2d* edges[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
  for (const auto& e : edges) {
    int s = 0, t = 0;
    if (Intersects(D, E, F, *e[0], *e[1], s, t) && InUnit(s) && InUnit(t)) return 1;
  }
  // Without an edge crossing, one triangle can still lie wholly inside the other, and then one
  // corner of the inner one is enough to show it.
  return InTriangle2d(A, B, C, D) || InTriangle2d(D, E, F, A) ? 1 : 0;
}

// Squared lengths are compared as raw integers, which avoids roots but leaves no tolerance:
// squares that differ by one raw unit are unequal. An equilateral triangle passes too.
int CTriangle2d::IsIsoceles() const {
  const int ab = (second - first).LengthSquared(), bc = (third - second).LengthSquared(),
            ca = (third - first).LengthSquared();
  return ab == bc || ab == ca || bc == ca ? 1 : 0;
}

int CTriangle2d::IsEquilateral() const {
  const int ab = (second - first).LengthSquared();
  return ab == (third - second).LengthSquared() && ab == (third - first).LengthSquared() ? 1 : 0;
}

int CTriangle3d::IsIsoceles() const {
  const int ab = (second - first).LengthSquared(), bc = (third - second).LengthSquared(),
            ca = (third - first).LengthSquared();
  return ab == bc || ab == ca || bc == ca ? 1 : 0;
}

int CTriangle3d::IsEquilateral() const {
  const int ab = (second - first).LengthSquared();
  return ab == (third - second).LengthSquared() && ab == (third - first).LengthSquared() ? 1 : 0;
}

int CTriangle3d::DetermineSpace(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                                const CVector3d& P) {
  // With P moved to the origin, the normals of the three sub-triangles must not point against each
  // other. P is taken to lie in the plane of ABC; nothing here tests that.
  const CVector3d a = A - P, b = B - P, c = C - P;
  const int ab = a.Dot(b), ac = a.Dot(c), bc = b.Dot(c), cc = c.Dot(c), bb = b.Dot(b);
  // This is (b x c) . (c x a) written with dot products alone, so no cross product has to be
  // formed. The next test does the same with (a x b).
  if (F::Sub(F::Mul(bc, ac), F::Mul(ab, cc)) < 0) return 3;
  if (F::Sub(F::Mul(bc, ab), F::Mul(ac, bb)) < 0) return 3;
  return 1;
}

// Sorts P into the region of a corner, an edge or the interior. The later steps rely on the
// earlier ones having returned, so their order matters. On 0, Q is left as it was.
int CTriangle3d::ClosestPoint(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                              const CVector3d& P, CVector3d& Q) {
  if (ZeroArea(A, B, C)) return 0;
  const CVector3d ab = B - A, ac = C - A;
  const CVector3d ap = P - A;
  const int d1 = ab.Dot(ap), d2 = ac.Dot(ap);
  if (d1 <= 0 && d2 <= 0) return Q = A, 1;
  const CVector3d bp = P - B;
  const int d3 = ab.Dot(bp), d4 = ac.Dot(bp);
  if (d3 >= 0 && d4 <= d3) return Q = B, 1;
  // vc is the unscaled weight of C, and a value of 0 or less puts P on or beyond AB. With
  // A(0,0,0), B(4,0,0), C(0,4,0) and P(1,-2,0), d1 = 4, d3 = -12 and vc = -128, so den = 16 and Q
  // lies 4/16 along AB at (1,0,0).
  const int vc = F::Sub(F::Mul(d1, d4), F::Mul(d3, d2));
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    const int den = F::Sub(d1, d3);
    if (den == 0) return 0;
    Q = A + ab * F::Div(d1, den);
    return 1;
  }
  const CVector3d cp = P - C;
  const int d5 = ab.Dot(cp), d6 = ac.Dot(cp);
  if (d6 >= 0 && d5 <= d6) return Q = C, 1;
  const int vb = F::Sub(F::Mul(d5, d2), F::Mul(d1, d6));
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    const int den = F::Sub(d2, d6);
    if (den == 0) return 0;
    Q = A + ac * F::Div(d2, den);
    return 1;
  }
  // d43 and d56 measure P along BC from B and from C, so their sum is the squared length of BC and
  // d43 / den the fraction from B.
  const int va = F::Sub(F::Mul(d3, d6), F::Mul(d4, d5));
  const int d43 = F::Sub(d4, d3), d56 = F::Sub(d5, d6);
  if (va <= 0 && d43 >= 0 && d56 >= 0) {
    const int den = F::Add(d43, d56);
    if (den == 0) return 0;
    Q = B + (C - B) * F::Div(d43, den);
    return 1;
  }
  const int sum = F::Add(F::Add(va, vb), vc);
  if (sum == 0) return 0;
  // In the interior va, vb and vc divided by their sum are the weights of A, B and C. One
  // reciprocal serves both products, and A's weight is implied by starting from A.
  const int k = F::Div(F::One, sum);
  Q = A + ab * F::Mul(vb, k) + ac * F::Mul(vc, k);
  return 1;
}

int CTriangle3d::ClosestPoint(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                              const CVector3d& P, const CVector3d& Q, CVector3d& onTriangle,
                              CVector3d& onSegment, int& t) {
  const CPlane plane(A, B, C);
  const int dP = SignedDistance(plane, P), dQ = SignedDistance(plane, Q);
  if (F::Mul(dP, dQ) < 0 && plane.Intersects(P, Q, onTriangle, t) &&
      DetermineSpace(A, B, C, onTriangle) == 1)
    return 1;
  const CVector3d pP = P - plane.normal * dP, pQ = Q - plane.normal * dQ;
  if (DetermineSpace(A, B, C, pP) == 1 && DetermineSpace(A, B, C, pQ) == 1) {
    if (geom::Mag(dQ) < geom::Mag(dP)) {
      onTriangle = pQ;
      onSegment = Q;
      t = F::One;
    } else {
      onTriangle = pP;
      onSegment = P;
      t = 0;
    }
    return 0;
  }
  CVector3d c1[3], c2[3];
  int s[3], u[3], d[3];
  const CVector3d* edges[3][2] = {{&A, &B}, {&B, &C}, {&C, &A}};
  for (int i = 0; i < 3; ++i) {
    CLineSegment3d::ShortestVectorToSegment(*edges[i][0], *edges[i][1], P, Q, c1[i], c2[i], s[i],
                                            u[i]);
    d[i] = (c2[i] - c1[i]).LengthSquared();
  }
  const int best = d[0] < d[1] && d[0] < d[2] ? 0 : d[1] < d[2] ? 1 : 2;
  onTriangle = c1[best];
  onSegment = c2[best];
  t = u[best];
  return 0;
}

int CTriangle3d::Barycentric(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                             const CVector3d& P, int& u, int& v, int& w) {
  const CVector3d n = Cross(B - A, C - A);
  const uint32_t nx = geom::Mag(n.x), ny = geom::Mag(n.y), nz = geom::Mag(n.z);
  // Picks the axis of the largest normal component, so that the projected triangle does not
  // collapse to a line. The codes are 1 for x, 2 for y and 0 for z, and ties favour x, then y.
  const int axis = nx >= ny && nx >= nz ? 1 : ny >= nz ? 2 : 0;
  const CVector2d a = ProjectOnAxisPlane(A, axis), b = ProjectOnAxisPlane(B, axis),
                  c = ProjectOnAxisPlane(C, axis), p = ProjectOnAxisPlane(P, axis);
  const int area = Cross2d(b - a, c - a);
  if (area == 0) return 0;  // zero area: no weights
  const int inv = F::Div(F::One, area);
  u = F::Mul(Cross2d(b - p, c - p), inv);
  v = F::Mul(Cross2d(c - p, a - p), inv);
  w = F::Sub(F::Sub(F::One, u), v);
  return 1;
}

int CTriangle3d::Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                            const CVector3d& centre, int radius) {
  CVector3d q;
  if (!ClosestPoint(A, B, C, centre, q)) return 0;
  // Touching counts as a hit. A triangle without area has no closest point and never hits.
  return F::Mul(radius, radius) >= (q - centre).LengthSquared() ? 1 : 0;
}

int CTriangle3d::Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                            const CVector3d& P, const CVector3d& Q, int& t) {
  // Two-sided crossing test: with n = (B - A) x (C - A) and d = (P - Q) . n,
  // the crossing lies at t = ((P - A) . n) / d along P-Q and has the
  // barycentric numerators v, w (of C and B) over the same d. A negative d
  // (P behind the triangle) is handled by swapping B and C, which flips n.
  // t is the parameter proper, written once it is known to lie in [0, One]
  // and before the barycentric bounds are checked.
  const CVector3d ab = B - A, ac = C - A, qp = P - Q;
  const CVector3d n = Cross(ab, ac);
  const int d = qp.Dot(n);
  if (d == 0) return 0;  // parallel to the plane, or no plane at all
  if (d < 0) return Intersects(A, C, B, P, Q, t);
  const CVector3d ap = P - A;
  const int tn = ap.Dot(n);
  if (tn < 0 || tn > d) return 0;
  t = F::Div(tn, d);
  const CVector3d e = Cross(qp, ap);
  const int v = ac.Dot(e);
  if (v < 0 || v > d) return 0;
  const int w = F::Neg(ab.Dot(e));
  // w has no upper bound of its own yet, so the sum is formed in 64 bits, where it cannot
  // overflow.
  if (w < 0 || static_cast<int64_t>(v) + w > d) return 0;
  return 1;
}

int CTriangle3d::Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                            const CVector3d& P, const CVector3d& Q, int radius, int tolerance) {
  const CPlane plane(A, B, C);
  const int dP = SignedDistance(plane, P), dQ = SignedDistance(plane, Q);
  if (static_cast<int64_t>(tolerance) >= geom::Mag(dP)) return 1;
  if (static_cast<int64_t>(tolerance) >= geom::Mag(dQ) || (dP < 0) != (dQ < 0)) return 1;
  CVector3d q;
  if (!ClosestPoint(A, B, C, P, q)) return 0;
  return (q - P).LengthSquared() < F::Mul(radius, radius) ? 1 : 0;
}

int CTriangle3d::Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                            const CPlane& plane) {
  const CPlane own(A, B, C);
  CVector3d dir, point;
  // Two planes that are not parallel meet in a line. Triangle and line are projected to the same
  // axis plane, and the edges are then tested against the line given by point and point + dir.
  if (own.Intersects(plane, dir, point)) {
    const int axis = CPlane::GetClosestAxisAlignedPlane(own.normal);
    int s = 0, t = 0;
    return CTriangle2d::Intersects(ProjectOnAxisPlane(A, axis), ProjectOnAxisPlane(B, axis),
                                   ProjectOnAxisPlane(C, axis), ProjectOnAxisPlane(point, axis),
                                   ProjectOnAxisPlane(point + dir, axis), s, t);
  }
  return geom::Mag(SignedDistance(plane, A)) <= static_cast<uint32_t>(kZeroTolerance) ? 1 : 0;
}

int CTriangle3d::Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                            const CVector3d& D, const CVector3d& E, const CVector3d& F) {
  const CPlane p1(A, B, C), p2(D, E, F);
  CVector3d dir, point;
  if (p1.Intersects(p2, dir, point)) {
    int s = 0, t = 0;
    const int ax1 = CPlane::GetClosestAxisAlignedPlane(p1.normal);
    if (!CTriangle2d::Intersects(ProjectOnAxisPlane(A, ax1), ProjectOnAxisPlane(B, ax1),
                                 ProjectOnAxisPlane(C, ax1), ProjectOnAxisPlane(point, ax1),
                                 ProjectOnAxisPlane(point + dir, ax1), s, t))
      return 0;
    const int ax2 = CPlane::GetClosestAxisAlignedPlane(p2.normal);
    return CTriangle2d::Intersects(ProjectOnAxisPlane(D, ax2), ProjectOnAxisPlane(E, ax2),
                                   ProjectOnAxisPlane(F, ax2), ProjectOnAxisPlane(point, ax2),
                                   ProjectOnAxisPlane(point + dir, ax2), s, t);
  }
  // For parallel planes D speaks for its whole triangle. Within the tolerance the two count as
  // coplanar and the test becomes a 2D overlap.
  if (geom::Mag(SignedDistance(p1, D)) > static_cast<uint32_t>(kZeroTolerance)) return 0;
  const int ax = CPlane::GetClosestAxisAlignedPlane(p1.normal);
  return CTriangle2d::Intersects(ProjectOnAxisPlane(A, ax), ProjectOnAxisPlane(B, ax),
                                 ProjectOnAxisPlane(C, ax), ProjectOnAxisPlane(D, ax),
                                 ProjectOnAxisPlane(E, ax), ProjectOnAxisPlane(F, ax));
}

// t is an input, the moment to test, and no earlier contact is searched for. A path from (0,0,0)
// to (4,0,0) with t = 0.5 tests the sphere shifted by 2 in x. A t below 0 is reset to 0.
int CTriangle3d::Sweep(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                       const CVector3d& centre, int radius, const CVector3d& from,
                       const CVector3d& to, int& t) {
  if (t > 0) return Intersects(A, B, C, centre + (to - from) * t, radius);
  t = 0;
  return Intersects(A, B, C, centre, radius);
}

int CTriangle3d::Sweep(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                       const CVector3d& P, const CVector3d& Q, int radius, const CVector3d& from,
                       const CVector3d& to, int& t) {
  // The time test has no tolerance of its own: it hands on the in-plane
  // tolerance of the triangle queries (65), so an end within it of the
  // plane counts as touching.
  if (t <= 0) {
    t = 0;
    return Intersects(A, B, C, P, Q, radius, kZeroTolerance);
  }
  const CVector3d move = (to - from) * t;
  return Intersects(A, B, C, P + move, Q + move, radius, kZeroTolerance);
}

template <class Test>
int CTriangleMesh::FirstHit(int& index, Test test) const {
  // index is written only on a hit and names the lowest triangle that passes. Null arrays or a
  // count of 0 or less give a miss.
  if (!m_vertices || !m_indices) return 0;
  for (int i = 0; i < m_count; ++i) {
    // The product is formed in 64 bits because 3 * i leaves the int range once i exceeds
    // 715827882.
    const int* k = m_indices + 3 * static_cast<int64_t>(i);
    if (test(m_vertices[k[0]], m_vertices[k[1]], m_vertices[k[2]])) {
      index = i;
      return 1;
    }
  }
  return 0;
}

int CTriangleMesh::Intersects(const CPlane& plane, int& index) const {
  return FirstHit(index, [&](const CVector3d& a, const CVector3d& b, const CVector3d& c) {
    return CTriangle3d::Intersects(a, b, c, plane);
  });
}

int CTriangleMesh::Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                              int& index) const {
  return FirstHit(index, [&](const CVector3d& a, const CVector3d& b, const CVector3d& c) {
    return CTriangle3d::Intersects(a, b, c, A, B, C);
  });
}

int CTriangleMesh::Intersects(const CVector3d& P, const CVector3d& Q, int value, int& index) const {
  return FirstHit(index, [&](const CVector3d& a, const CVector3d& b, const CVector3d& c) {
    int t = value;
    return CTriangle3d::Intersects(a, b, c, P, Q, t);
  });
}

int CTriangleMesh::Intersects(const CVector3d& centre, int radius, int& index) const {
  return FirstHit(index, [&](const CVector3d& a, const CVector3d& b, const CVector3d& c) {
    return CTriangle3d::Intersects(a, b, c, centre, radius);
  });
}

int CTriangleMesh::Sweep(const CVector3d& P, const CVector3d& Q, int radius, const CVector3d& from,
                         const CVector3d& to, int& t, int& index) const {
  if (!m_vertices || !m_indices || m_count <= 0) return 0;
  // If the first vertex lies behind the direction of travel, seen from P, the sweep is replaced by
  // one static test at the start, with t = 0. That vertex stands for the whole mesh.
  if ((to - from).Dot(m_vertices[0] - P) < 0) {
    t = 0;
    return Intersects(P, Q, 0, index);
  }
  int best = kNoHitTime, result = 0;
  for (int i = 0; i < m_count; ++i) {
    const int* k = m_indices + 3 * static_cast<int64_t>(i);
    if (!CTriangle3d::Sweep(m_vertices[k[0]], m_vertices[k[1]], m_vertices[k[2]], P, Q, radius,
                            from, to, t))
      continue;
    result = 1;
    if (t < best) {
      index = i;
      best = t;
    }
    // No hit can come before 0, so the rest of the mesh is not visited.
    if (t == 0) return 1;
  }
  return result;
}

int CTriangleMesh::Sweep(const CVector3d& centre, int radius, const CVector3d& from,
                         const CVector3d& to, int& t, int& index) const {
  if (!m_vertices || !m_indices || m_count <= 0) return 0;
  if ((to - from).Dot(m_vertices[0] - centre) < 0) {
    t = 0;
    return Intersects(centre, radius, index);
  }
  int best = kNoHitTime, result = 0;
  for (int i = 0; i < m_count; ++i) {
    const int* k = m_indices + 3 * static_cast<int64_t>(i);
    if (!CTriangle3d::Sweep(m_vertices[k[0]], m_vertices[k[1]], m_vertices[k[2]], centre, radius,
                            from, to, t))
      continue;
    result = 1;
    if (t < best) {
      index = i;
      best = t;
    }
    if (t == 0) return 1;
  }
  return result;
}
