// Sphere queries: against spheres, planes and segments, and the sweeps of a
// moving sphere against a plane and of two moving spheres. t is a 16.16
// fraction of one step's movement and may lie beyond One.
#ifndef VAYLO_CSPHERE_H
#define VAYLO_CSPHERE_H

#include "CPlane.h"
#include "CSpace.h"
#include "CVector3d.h"

class CSphere {
 public:
  int radius;
  CVector3d centre;

  CSphere() = default;
  CSphere(const CVector3d& c, int r) : radius(r), centre(c) {}

  // 1 when the spheres overlap or touch.
  static int Intersects(const CVector3d& centre1, int radius1, const CVector3d& centre2,
                        int radius2);
  // 1 (Coincident) when the sphere touches or straddles the plane, else 0
  // with InFront or Behind.
  static int Intersects(const CVector3d& centre, int radius, const CPlane& plane,
                        CSpace::Relativity& relativity);
  // 1 when the segment a-b touches the sphere.
  static int Intersects(const CVector3d& centre, int radius, const CVector3d& a,
                        const CVector3d& b);
  // First contact of the sphere moving by movement with the plane.
  static int Sweep(const CVector3d& centre, int radius, const CPlane& plane,
                   const CVector3d& movement, int& t, CVector3d& contact);
  // First contact of two moving spheres; contact is where they touch at t
  // (left alone when they overlap already, t = 0).
  static int Sweep(const CVector3d& centre1, int radius1, const CVector3d& centre2, int radius2,
                   const CVector3d& movement1, const CVector3d& movement2, int& t,
                   CVector3d& contact);
};

// Six-plane view volume from an apex and the four corners of its base, every
// plane facing inward. Planes 0 to 3 are the sides, 4 the base, 5 the near cap.
class CFrustum {
 public:
  static constexpr int NumberOfPlanes = 6;

  CFrustum() = default;  // planes left unset
  // Corners run clockwise as seen from the apex; near is the fraction of
  // the apex-to-base distance at which the near cap lies.
  CFrustum(const CVector3d& apex, const CVector3d& c1, const CVector3d& c2, const CVector3d& c3,
           const CVector3d& c4, int near) {
    Set(apex, c1, c2, c3, c4, near);
  }
  // points: the apex, then the four corners.
  CFrustum(const CVector3d* points, int near) {
    Set(points[0], points[1], points[2], points[3], points[4], near);
  }

  void Set(const CVector3d& apex, const CVector3d& c1, const CVector3d& c2, const CVector3d& c3,
           const CVector3d& c4, int near);
  // 1 inside, 2 crossing, 3 outside.
  int DetermineSpace(const CSphere& sphere) const;
  const CPlane& Plane(int i) const { return m_planes[i]; }

 private:
  CPlane m_planes[NumberOfPlanes];
};

#endif  // VAYLO_CSPHERE_H
