// 2D collision of moving circles against segments and convex areas, and the
// capsule sweeps (a capsule is an axis segment a-b with a radius). t is the
// time of contact as a 16.16 fraction of the movement.
#ifndef VAYLO_CCIRCLE_H
#define VAYLO_CCIRCLE_H

#include "CLineSegment2d.h"
#include "CPlane.h"
#include "CSpace.h"
#include "CVector2d.h"
#include "CVector3d.h"

class CCircle {
 public:
  enum CollisionResolution {
    ResolveStop = 0,   // stop at the contact
    ResolveSlide = 1,  // stop at the contact and slide the rest along a direction
  };

  // Circle moving from start to end against the segment: 1 with t, else 0.
  // t is the ratio (d0 - r2) / (d0 + d1) of squared distances, not a solved
  // time of impact.
  static int Intersects(const CVector2d& start, int radius, int radiusSquared, const CVector2d& end,
                        const CLineSegment2d& segment, int& t);
  // As Intersects, then end is moved by the resolution (any other value
  // only detects). slide may be null: the segment's direction is used.
  static int DetectAndResolveCollision(const CVector2d& start, int radius, int radiusSquared,
                                       const CLineSegment2d& segment, CVector2d& end, int& t,
                                       int resolution, const CVector2d* slide);
  // Against every edge of the closed polygon in turn, stopping after the
  // second edge touched.
  static int DetectAndResolveCollisionConvextArea(const CVector2d& start, int radius,
                                                  const CVector2d* vertices, int count,
                                                  CVector2d& end, int resolution,
                                                  const CVector2d* slide);
  // Static circle against a segment; relativity (may be null) is Coincident
  // when touching, else the centre's side of the directed segment.
  static int Intersects(const CVector2d& centre, int radiusSquared, const CLineSegment2d& segment,
                        CVector2d& closest, CSpace::Relativity* relativity);
  // Moves the circle inside the convex area (inside in front of every edge,
  // clockwise with y up) clear of its edges: 1 when position holds it so,
  // 0 after 20 passes.
  static int ContainInsideConvexArea(const CVector2d& centre, int radius, const CVector2d* vertices,
                                     int count, CVector2d& position);
};

class CCapsule2d {
 public:
  // Circle moving by to - from against the capsule: 1 with t, else 0.
  static int Sweep(const CVector2d& a, const CVector2d& b, int radius, const CVector2d& centre,
                   int radius2, const CVector2d& from, const CVector2d& to, int& t);
  static int Intersects(const CVector2d&, const CVector2d&, int, const CPlane&) { return 0; }
  static int Intersects(const CVector2d&, const CVector2d&, int, const CVector2d&, int) {
    return 0;
  }
  static int Sweep(const CVector2d&, const CVector2d&, int, const CVector2d&, const CVector2d&, int,
                   const CVector2d&, const CVector2d&, int, int&) {
    return 0;
  }
};

class CCapsule3d {
 public:
  // Sphere moving by to - from against the capsule: 1 with t, else 0.
  static int Sweep(const CVector3d& a, const CVector3d& b, int radius, const CVector3d& centre,
                   int radius2, const CVector3d& from, const CVector3d& to, int& t);
  // Capsule a-b swept by (m1 - m2) scaled by scale against capsule p-q:
  // 1 with t, else 0 (also for a zero movement).
  static int Sweep(const CVector3d& a, const CVector3d& b, int radius, const CVector3d& p,
                   const CVector3d& q, int radius2, const CVector3d& m1, const CVector3d& m2,
                   int scale, int& t);
  static int Intersects(const CVector3d&, const CVector3d&, int, const CPlane&) { return 0; }
  static int Intersects(const CVector3d&, const CVector3d&, int, const CVector3d&, int) {
    return 0;
  }
};

#endif  // VAYLO_CCIRCLE_H
