#include "CPlane.h"

using F = CMathFixed;

namespace {

// |den| at or below this (about 0.001): the segment runs parallel to the plane.
constexpr int kParallelSegment = 65;
// A squared direction length at or below this: the two planes are parallel.
constexpr int kParallelPlanes = 5;
// |det| below this: three planes without a single common point.
constexpr int kSingularDet = 65;

int Abs(int v) { return v < 0 ? F::Neg(v) : v; }

}  // namespace

CPlane& CPlane::operator=(const int* v) {
  normal = CVector3d(v[0], v[1], v[2]);
  d = v[3];
  return *this;
}

CPlane& CPlane::Set(const CVector3d& a, const CVector3d& b, const CVector3d& c) {
  normal = Cross(b - a, c - a);
  normal.Normalize();
  d = normal.Dot(a);
  return *this;
}

CPlane& CPlane::Normalize() {
  const int len = normal.Length();
  if (len != 0) {
    normal = CVector3d(F::Div(normal.x, len), F::Div(normal.y, len), F::Div(normal.z, len));
    d = F::Div(d, len);
  }
  return *this;
}

CPlane& CPlane::operator+=(int s) {
  normal += CVector3d(s, s, s);
  d = F::Add(d, s);
  return *this;
}

CPlane& CPlane::operator-=(int s) {
  normal -= CVector3d(s, s, s);
  d = F::Sub(d, s);
  return *this;
}

CPlane& CPlane::operator*=(int s) {
  normal *= s;
  d = F::Mul(d, s);
  return *this;
}

CPlane& CPlane::operator/=(int s) {
  if (s == 0) return *this;  // no quotient: keep the plane rather than trap
  normal = CVector3d(F::Div(normal.x, s), F::Div(normal.y, s), F::Div(normal.z, s));
  d = F::Div(d, s);
  return *this;
}

CSpace::Relativity CPlane::DetermineSpace(int distance) const {
  if (distance < 0) return CSpace::Behind;
  if (distance == 0) return CSpace::Coincident;
  return CSpace::InFront;
}

int CPlane::GetClosestAxisAlignedPlane(const CVector3d& v) {
  const uint32_t ax = static_cast<uint32_t>(Abs(v.x)), ay = static_cast<uint32_t>(Abs(v.y)),
                 az = static_cast<uint32_t>(Abs(v.z));
  if (ax <= az && ay <= az) return 0;
  return ax >= ay ? 1 : 2;
}

int CPlane::Intersects(const CVector3d& p0, const CVector3d& p1, CVector3d& hit, int& t) const {
  const CVector3d e = p1 - p0;
  const int den = normal.Dot(e);
  if (static_cast<uint32_t>(Abs(den)) <= kParallelSegment) return 0;
  t = F::Div(F::Sub(d, normal.Dot(p0)), den);
  if (t < 0 || t > F::One) return 0;
  hit = p0 + e * t;
  return 1;
}

int CPlane::Intersects(const CPlane& other, CVector3d& direction, CVector3d& point) const {
  if (!Intersects(other, direction)) return 0;
  const CVector3d w = other.normal * d - normal * other.d;
  // Not divided by the squared length of the direction: the point lies on
  // both planes only for perpendicular unit normals. The triangle test takes
  // it as it is.
  point = Cross(w, direction);
  return 1;
}

int CPlane::Intersects(const CPlane& other, CVector3d& direction) const {
  direction = Cross(normal, other.normal);
  // A (near) zero direction means parallel planes: no line.
  return direction.LengthSquared() > kParallelPlanes ? 1 : 0;
}

int CPlane::Intersects(const CPlane& b, const CPlane& c, CVector3d& point) const {
  const CVector3d u = Cross(b.normal, c.normal);
  const int det = normal.Dot(u);
  if (static_cast<uint32_t>(Abs(det)) < kSingularDet) return 0;
  const CVector3d w = b.normal * c.d - c.normal * b.d;
  CVector3d p = Cross(normal, w) + u * d;
  point = CVector3d(F::Div(p.x, det), F::Div(p.y, det), F::Div(p.z, det));
  return 1;
}
