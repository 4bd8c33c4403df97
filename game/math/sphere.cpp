#include "CLineSegment3d.h"
#include "CSphere.h"
#include "geometry_common.h"

using F = CMathFixed;

namespace {

// A squared relative movement at or below this: the spheres are at rest.
constexpr int kRestingMovement = 64;

CVector3d Midpoint(const CVector3d& a, const CVector3d& b) {
  const CVector3d h = b - a;
  return a + CVector3d(h.x >> 1, h.y >> 1, h.z >> 1);
}

}  // namespace

int CSphere::Intersects(const CVector3d& centre1, int radius1, const CVector3d& centre2,
                        int radius2) {
  const int rs = F::Add(radius1, radius2);
  return F::Mul(rs, rs) >= (centre2 - centre1).LengthSquared() ? 1 : 0;
}

int CSphere::Intersects(const CVector3d& centre, int radius, const CPlane& plane,
                        CSpace::Relativity& relativity) {
  const int dist = F::Sub(plane.normal.Dot(centre), plane.d);
  if (dist < F::Neg(radius)) {
    relativity = CSpace::Behind;
    return 0;
  }
  if (dist > radius) {
    relativity = CSpace::InFront;
    return 0;
  }
  relativity = CSpace::Coincident;
  return 1;
}

int CSphere::Intersects(const CVector3d& centre, int radius, const CVector3d& a,
                        const CVector3d& b) {
  CVector3d closest;
  CLineSegment3d::ClosestPoint(a, b, centre, closest);
  return F::Mul(radius, radius) >= (closest - centre).LengthSquared() ? 1 : 0;
}

int CSphere::Sweep(const CVector3d& centre, int radius, const CPlane& plane,
                   const CVector3d& movement, int& t, CVector3d& contact) {
  const int dist = F::Sub(plane.normal.Dot(centre), plane.d);
  if (static_cast<int64_t>(radius) >= (dist < 0 ? -static_cast<int64_t>(dist) : dist)) {
    t = 0;
    contact = centre;
    return 1;
  }
  const int denom = plane.normal.Dot(movement);
  if (F::Mul(dist, denom) >= 0) return 0;  // away from the plane or along it
  const int r = dist > 0 ? radius : F::Neg(radius);
  t = F::Div(F::Sub(r, dist), denom);
  contact = centre + movement * t - plane.normal * r;
  return 1;
}

int CSphere::Sweep(const CVector3d& centre1, int radius1, const CVector3d& centre2, int radius2,
                   const CVector3d& movement1, const CVector3d& movement2, int& t,
                   CVector3d& contact) {
  const CVector3d s = centre2 - centre1;
  const int rs = F::Add(radius1, radius2);
  const int c = F::Sub(s.LengthSquared(), F::Mul(rs, rs));
  if (c < 0) {
    t = 0;
    return 1;
  }
  const CVector3d v = movement2 - movement1;
  const int a = v.LengthSquared();
  if (a <= kRestingMovement) return 0;
  const int b = s.Dot(v);
  if (b >= 0) return 0;
  const int disc = F::Sub(F::Mul(b, b), F::Mul(c, a));
  if (disc < 0) return 0;
  t = F::Div(F::Sub(F::Neg(b), F::Sqrt(disc)), a);
  // Contact: from the first sphere's centre at time t, its radius along the
  // direction to the second sphere's centre at that time. At t the centres
  // are radius1 + radius2 apart, so this is where the surfaces meet.
  const CVector3d p1 = centre1 + movement1 * t;
  CVector3d toSecond = (centre2 + movement2 * t) - p1;
  toSecond.Normalize();
  contact = p1 + toSecond * radius1;
  return 1;
}

void CFrustum::Set(const CVector3d& apex, const CVector3d& c1, const CVector3d& c2,
                   const CVector3d& c3, const CVector3d& c4, int near) {
  m_planes[0].Set(apex, c4, c1);
  m_planes[1].Set(apex, c1, c2);
  m_planes[2].Set(apex, c2, c3);
  m_planes[3].Set(apex, c3, c4);
  // Base through c1, c4, c2: with the corners clockwise as seen from the
  // apex (the order that turns the sides inward) its normal faces the apex,
  // so all six planes face inward; the near cap faces the other way.
  m_planes[4].Set(c1, c4, c2);
  CPlane& cap = m_planes[5];
  cap.normal = -m_planes[4].normal;

  const CVector3d centre = Midpoint(Midpoint(c1, c4), Midpoint(c2, c3));
  const int b = (centre - apex).Length();
  const int g = F::Sqrt(F::Add(F::Mul(c1.y, c1.y), F::Mul(c1.x, c1.x)));
  const int j = F::Sqrt(F::Add(F::Mul(g, g), F::Mul(b, b)));
  CVector3d e = c1 - apex;
  e.Normalize();
  const int k = F::Mul(j, near);
  cap.d = (e * k).Dot(cap.normal);
}

int CFrustum::DetermineSpace(const CSphere& sphere) const {
  bool crossing = false;
  for (int i = NumberOfPlanes - 1; i >= 0; --i) {
    CSpace::Relativity r;
    CSphere::Intersects(sphere.centre, sphere.radius, m_planes[i], r);
    if (r == CSpace::Behind) return 3;
    if (r == CSpace::Coincident) crossing = true;
  }
  return crossing ? 2 : 1;
}
