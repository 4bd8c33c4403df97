// A plane of 16.16 values: the points p with normal . p = d. The signed
// distance of p is normal . p - d, positive on the side the normal points to.
#ifndef VAYLO_CPLANE_H
#define VAYLO_CPLANE_H

#include "CSpace.h"
#include "CVector3d.h"

class CPlane {
 public:
  CVector3d normal;
  int d;

  CPlane() = default;  // values left unset
  // normal (v[0], v[1], v[2]), d v[3].
  explicit CPlane(const int* v) { *this = v; }
  CPlane& operator=(const int* v);
  // Through three points; counter-clockwise seen from the side the normal
  // points to.
  CPlane(const CVector3d& a, const CVector3d& b, const CVector3d& c) { Set(a, b, c); }
  CPlane& Set(const CVector3d& a, const CVector3d& b, const CVector3d& c);

  // Scales normal and d so that the normal has unit length; a zero normal
  // is left as it is.
  CPlane& Normalize();
  // Each of x, y, z and d: plus or minus s, or its fixed product with or
  // quotient by s. A divisor of 0 leaves the plane unchanged.
  CPlane& operator+=(int s);
  CPlane& operator-=(int s);
  CPlane& operator*=(int s);
  CPlane& operator/=(int s);

  // The side a signed distance stands for.
  CSpace::Relativity DetermineSpace(int distance) const;
  // Coordinate plane closest to a plane of normal v: 0 x-y, 1 y-z, 2 x-z.
  static int GetClosestAxisAlignedPlane(const CVector3d& v);

  // Segment p0-p1: 1 with the hit point and its parameter t when it crosses
  // the plane; 0 otherwise (t still written unless the segment is parallel).
  int Intersects(const CVector3d& p0, const CVector3d& p1, CVector3d& hit, int& t) const;
  // Line of two planes: 1 with its direction and a point, 0 when parallel.
  int Intersects(const CPlane& other, CVector3d& direction, CVector3d& point) const;
  // Direction of the line of two planes: 0 when parallel.
  int Intersects(const CPlane& other, CVector3d& direction) const;
  // Common point of three planes: 1 with the point, 0 when there is none.
  int Intersects(const CPlane& b, const CPlane& c, CVector3d& point) const;
};

#endif  // VAYLO_CPLANE_H
