// Segments in the plane and their queries. Parameters run from 0 at the
// start to CMathFixed::One at the end.
#ifndef VAYLO_CLINESEGMENT2D_H
#define VAYLO_CLINESEGMENT2D_H

#include "CSpace.h"
#include "CVector2d.h"

class CLineSegment2d {
 public:
  CVector2d start, end;

  CLineSegment2d() = default;
  CLineSegment2d(const CVector2d& s, const CVector2d& e) : start(s), end(e) {}

  // Side of p against the directed line a->b: InFront to its right (y up),
  // Behind to its left, Coincident on the line.
  static CSpace::Relativity DetermineSpace(const CVector2d& a, const CVector2d& b,
                                           const CVector2d& p);
  // Parameter of the point of a-b nearest p; closest receives the point.
  static int ClosestPoint(const CVector2d& a, const CVector2d& b, const CVector2d& p,
                          CVector2d& closest);
  // v = p - the nearest point, t its parameter.
  static void ShortestVectorToPoint(const CVector2d& a, const CVector2d& b, const CVector2d& p,
                                    CVector2d& v, int& t);
  // Closest points of two segments and their parameters; all always written.
  static void ShortestVectorToSegment(const CVector2d& start1, const CVector2d& end1,
                                      const CVector2d& start2, const CVector2d& end2, CVector2d& c1,
                                      CVector2d& c2, int& s, int& t);
  // 1 with the crossing's parameters on each segment's line (s, t written
  // when not null); 0 for parallel lines. The range test is the caller's.
  static int Intersects(const CVector2d& start1, const CVector2d& end1, const CVector2d& start2,
                        const CVector2d& end2, int* s, int* t);
  // 1 when the segment touches the axis-aligned rectangle min-max.
  static int Intersects(const CVector2d& start, const CVector2d& end, const CVector2d& min,
                        const CVector2d& max);
  // Vertex index and its two successors around the closed polygon. 0 and
  // nothing written when index is outside [0, count - 1], or when third is
  // asked for with fewer than two vertices.
  static int ExtractSuccessiveVertices(const CVector2d* vertices, int count, int index,
                                       const CVector2d** first, const CVector2d** second,
                                       const CVector2d** third);
  // Unit bisecting normal at vertex: toward the midpoint of its neighbours
  // for InFront, away from it otherwise.
  static void ComputeVertexNormal(const CVector2d& previous, const CVector2d& vertex,
                                  const CVector2d& next, CVector2d& normal, int relativity);
};

#endif  // VAYLO_CLINESEGMENT2D_H
