/*
 * Answers closest-point, side and crossing queries on 16.16 segments in the plane and in space.
 * Two templates hold the closest-point arithmetic, so the 2D and 3D entry points share it and
 * differ only in vector type. The 3D crossing test first checks that the segments share a plane,
 * then drops one coordinate and hands over to the 2D line solver. Nothing is stored between calls;
 * results go to the caller's references or pointers.
 */
#include "CLineSegment2d.h"
#include "CLineSegment3d.h"
#include "CPlane.h"
#include "geometry_common.h"

using F = CMathFixed;
using geom::Clamp01;
using geom::kZeroTolerance;

namespace {

// Projects p onto a-b and returns the parameter. The quotient is taken only when 0 < d < len2, so
// a segment of zero length never divides by 0: d is 0 and a is the answer. For a = (0, 0), b = (4,
// 0), p = (1, 3): d = 4, len2 = 16, t = 0.25, closest (1, 0).
template <class V>
int ClosestPointOf(const V& a, const V& b, const V& p, V& closest) {
  const V e = b - a;
  const int d = e.Dot(p - a);
  if (d <= 0) {
    closest = a;
    return 0;
  }
  const int len2 = e.LengthSquared();
  if (d < len2) {
    const int t = F::Div(d, len2);
    closest = a + e * t;
    return t;
  }
  closest = b;
  return F::One;
}

// Minimises the distance over s and t, treating a segment whose squared length is within the
// tolerance as a point. c1 must not alias start2, which is read after c1 is written.
template <class V>
void ClosestPointsOf(const V& start1, const V& end1, const V& start2, const V& end2, V& c1, V& c2,
                     int& s, int& t) {
  const V d1 = end1 - start1, d2 = end2 - start2, r = start1 - start2;
  const int a = d1.LengthSquared(), e = d2.LengthSquared(), f = d2.Dot(r);
  if (a <= kZeroTolerance && e <= kZeroTolerance) {
    s = t = 0;
    c1 = start1;
    c2 = start2;
    return;
  }
  if (a <= kZeroTolerance) {
    s = 0;
    t = Clamp01(F::Div(f, e));
  } else {
    const int c = d1.Dot(r);
    if (e <= kZeroTolerance) {
      t = 0;
      s = Clamp01(F::Div(F::Neg(c), a));
    } else {
      const int b = d1.Dot(d2);
      const int denom = F::Sub(F::Mul(a, e), F::Mul(b, b));
      // Near-parallel lines have no unique nearest pair, so s starts at 0 and the t step below
      // corrects it. For (0,0)-(4,0) and (2,1)-(6,1), tn = -8 gives t = 0, then s = 8 / 16 = 0.5.
      s = geom::Mag(denom) <= kZeroTolerance
              ? 0
              : Clamp01(F::Div(F::Sub(F::Mul(f, b), F::Mul(e, c)), denom));
      const int tn = F::Add(f, F::Mul(s, b));
      // Once t is clamped to an end, the earlier s no longer fits and is solved again for that
      // end.
      if (tn < 0) {
        t = 0;
        s = Clamp01(F::Div(F::Neg(c), a));
      } else if (tn <= e) {
        t = F::Div(tn, e);
      } else {
        t = F::One;
        s = Clamp01(F::Div(F::Sub(b, c), a));
      }
    }
  }
  c1 = start1 + d1 * s;
  c2 = start2 + d2 * t;
}

}  // namespace

// Plane 2 yields (z, x), not (x, z): the cyclic order keeps the winding consistent with the sign
// of the dropped normal component.
CVector2d ProjectOnAxisPlane(const CVector3d& p, int axisPlane) {
  if (axisPlane == 0) return {p.x, p.y};
  if (axisPlane == 1) return {p.y, p.z};
  return {p.z, p.x};
}

// InFront is the right-hand side of a->b with y up: for (0,0)->(1,0), p = (0,-1) gives c = -1.
CSpace::Relativity CLineSegment2d::DetermineSpace(const CVector2d& a, const CVector2d& b,
                                                  const CVector2d& p) {
  const int c = F::Sub(F::Mul(F::Sub(b.x, a.x), F::Sub(p.y, a.y)),
                       F::Mul(F::Sub(b.y, a.y), F::Sub(p.x, a.x)));
  if (c < 0) return CSpace::InFront;
  if (c > 0) return CSpace::Behind;
  return CSpace::Coincident;
}

int CLineSegment2d::ClosestPoint(const CVector2d& a, const CVector2d& b, const CVector2d& p,
                                 CVector2d& closest) {
  return ClosestPointOf(a, b, p, closest);
}

// v first holds the closest point, so it must not alias p.
void CLineSegment2d::ShortestVectorToPoint(const CVector2d& a, const CVector2d& b,
                                           const CVector2d& p, CVector2d& v, int& t) {
  t = ClosestPoint(a, b, p, v);
  v = p - v;
}

// c1 and c2 receive the two nearest points, not their difference.
void CLineSegment2d::ShortestVectorToSegment(const CVector2d& start1, const CVector2d& end1,
                                             const CVector2d& start2, const CVector2d& end2,
                                             CVector2d& c1, CVector2d& c2, int& s, int& t) {
  ClosestPointsOf(start1, end1, start2, end2, c1, c2, s, t);
}

// Treats both segments as infinite lines: 1 means not parallel, and callers must range-check s and
// t themselves. Either pointer may be null; neither is written on 0.
int CLineSegment2d::Intersects(const CVector2d& start1, const CVector2d& end1,
                               const CVector2d& start2, const CVector2d& end2, int* s, int* t) {
  const CVector2d d1 = end1 - start1, d2 = end2 - start2, r = start2 - start1;
  const int denom = F::Sub(F::Mul(d2.y, d1.x), F::Mul(d2.x, d1.y));
  if (denom == 0) return 0;
  if (s) *s = F::Div(F::Sub(F::Mul(d2.y, r.x), F::Mul(d2.x, r.y)), denom);
  if (t) *t = F::Div(F::Sub(F::Mul(d1.y, r.x), F::Mul(d1.x, r.y)), denom);
  return 1;
}

int CLineSegment2d::Intersects(const CVector2d& start, const CVector2d& end, const CVector2d& min,
                               const CVector2d& max) {
  for (const CVector2d& p : {start, end})
    if (p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y) return 1;
  // The diagonal stands in for both vertical edges: a segment passing from left to right without
  // meeting top or bottom must cross it. In the box (0,0)-(4,4), (-1,2)-(5,2) meets it at s = t =
  // 0.5.
  const CVector2d lines[3][2] = {{min, {max.x, min.y}}, {min, max}, {{min.x, max.y}, max}};
  for (const auto& l : lines) {
    int s = 0, t = 0;
    if (Intersects(start, end, l[0], l[1], &s, &t) && s >= 0 && s <= F::One && t >= 0 &&
        t <= F::One)
      return 1;
  }
  return 0;
}

int CLineSegment2d::ExtractSuccessiveVertices(const CVector2d* vertices, int count, int index,
                                              const CVector2d** first, const CVector2d** second,
                                              const CVector2d** third) {
  // An index outside the polygon would read outside the array: refuse it.
  if (!vertices || index < 0 || index >= count || (third && count < 2)) return 0;
  *first = &vertices[index];
  *second = &vertices[index + 1 == count ? 0 : index + 1];
  // Index + 2 wrapped: with count 5, index 3 gives 0 and index 4 gives 1.
  if (third) *third = &vertices[index == count - 2 ? 0 : index == count - 1 ? 1 : index + 2];
  return 1;
}

// Points along the line from the vertex to its neighbours' midpoint, which bisects the angle only
// when both edges are equally long. A vertex exactly on the midpoint gives a zero normal.
void CLineSegment2d::ComputeVertexNormal(const CVector2d& previous, const CVector2d& vertex,
                                         const CVector2d& next, CVector2d& normal, int relativity) {
  const CVector2d m(F::Add(previous.x, next.x) >> 1, F::Add(previous.y, next.y) >> 1);
  normal = relativity == CSpace::InFront ? m - vertex : vertex - m;
  normal.Normalize();
}

int CLineSegment3d::ClosestPoint(const CVector3d& a, const CVector3d& b, const CVector3d& p,
                                 CVector3d& closest) {
  return ClosestPointOf(a, b, p, closest);
}

void CLineSegment3d::ShortestVectorToPoint(const CVector3d& a, const CVector3d& b,
                                           const CVector3d& p, CVector3d& v, int& t) {
  t = ClosestPoint(a, b, p, v);
  v = p - v;
}

void CLineSegment3d::ShortestVectorToSegment(const CVector3d& start1, const CVector3d& end1,
                                             const CVector3d& start2, const CVector3d& end2,
                                             CVector3d& c1, CVector3d& c2, int& s, int& t) {
  ClosestPointsOf(start1, end1, start2, end2, c1, c2, s, t);
}

int CLineSegment3d::Intersects(const CVector3d& start1, const CVector3d& end1,
                               const CVector3d& start2, const CVector3d& end2, int* s, int* t) {
  const CPlane plane(start1, end1, start2);
  if (geom::Mag(F::Sub(plane.normal.Dot(end2), plane.d)) > geom::kInPlaneTolerance) return 0;
  // Projection preserves the parameters along each line, so the 2D s and t hold in space too.
  const int axis = CPlane::GetClosestAxisAlignedPlane(plane.normal);
  return CLineSegment2d::Intersects(
      ProjectOnAxisPlane(start1, axis), ProjectOnAxisPlane(end1, axis),
      ProjectOnAxisPlane(start2, axis), ProjectOnAxisPlane(end2, axis), s, t);
}
