// Segments in space and their queries. Parameters run from 0 at the start to
// CMathFixed::One at the end.
#ifndef VAYLO_CLINESEGMENT3D_H
#define VAYLO_CLINESEGMENT3D_H

#include "CVector2d.h"
#include "CVector3d.h"

class CLineSegment3d {
 public:
  CVector3d start, end;

  CLineSegment3d() = default;
  CLineSegment3d(const CVector3d& s, const CVector3d& e) : start(s), end(e) {}

  static int ClosestPoint(const CVector3d& a, const CVector3d& b, const CVector3d& p,
                          CVector3d& closest);
  static void ShortestVectorToPoint(const CVector3d& a, const CVector3d& b, const CVector3d& p,
                                    CVector3d& v, int& t);
  static void ShortestVectorToSegment(const CVector3d& start1, const CVector3d& end1,
                                      const CVector3d& start2, const CVector3d& end2, CVector3d& c1,
                                      CVector3d& c2, int& s, int& t);
  // 1 when the segments lie in one plane (end2 within 64 raw units of the
  // plane of the other three points) and their lines cross, with the
  // parameters of the crossing (written when not null); else 0.
  static int Intersects(const CVector3d& start1, const CVector3d& end1, const CVector3d& start2,
                        const CVector3d& end2, int* s, int* t);
};

// Keeps two coordinates of p: 0 (x, y), 1 (y, z), 2 (z, x).
CVector2d ProjectOnAxisPlane(const CVector3d& p, int axisPlane);

#endif  // VAYLO_CLINESEGMENT3D_H
