#include "CCircle.h"
#include "CLineSegment3d.h"
#include "CTriangle.h"
#include "geometry_common.h"

using F = CMathFixed;

namespace {

// ContainInsideConvexArea gives up after this many passes.
constexpr int kContainPasses = 20;
// The capsule sweeps look ten movements ahead (10.0).
constexpr int kSweepReach = 0xA0000;

const CVector2d& NextVertex(const CVector2d* vertices, int count, int i) {
  return vertices[i + 1 == count ? 0 : i + 1];
}

// The parts shared by the 2D and 3D capsule sweeps against a moving circle
// or sphere; Seg is CLineSegment2d or CLineSegment3d.
template <class Seg, class V>
int CapsuleSweep(const V& a, const V& b, int radius, const V& centre, int radius2, const V& from,
                 const V& to, int& t) {
  const V move = to - from;
  int s = 0, u = 0;
  const int crossed = Seg::Intersects(a, b, centre, centre + move, &s, &u);
  if (crossed && u < 0) {
    // The movement line meets the axis line behind the start: moving away.
    t = 0;
    return 0;
  }
  const int rs = F::Add(radius, radius2);
  if (crossed && s == 0) {
    // Direct time: the movement runs at the axis's start point, so the
    // distance m to the axis shrinks to the two radii after the fraction
    // (m - rs) / m of the way u to the crossing. Taken only for s exactly
    // 0, as the other crossings are covered by the general path below; a
    // centre already on the axis (m = 0) touches at t = 0.
    V closest;
    Seg::ClosestPoint(a, b, centre, closest);
    const int m = (centre - closest).Length();
    if (m == 0) {
      t = 0;
      return 1;
    }
    t = F::Div(F::Mul(F::Sub(m, rs), u), m);
    return 1;
  }
  V far = move;
  far *= kSweepReach;
  far += centre;
  const bool aNearer = (a - centre).LengthSquared() < (b - centre).LengthSquared();
  V c1, c2;
  int sa = 0, tm = 0;
  Seg::ShortestVectorToSegment(aNearer ? a : b, aNearer ? b : a, centre, far, c1, c2, sa, tm);
  // tm runs along ten movements: ten times it is the fraction of one.
  t = F::Mul(tm, kSweepReach);
  return (c1 - c2).LengthSquared() < F::Mul(rs, rs) && t > 0 ? 1 : 0;
}

}  // namespace

int CCircle::Intersects(const CVector2d& start, int, int radiusSquared, const CVector2d& end,
                        const CLineSegment2d& segment, int& t) {
  CVector2d w0, w1;
  int u = 0;
  CLineSegment2d::ShortestVectorToPoint(segment.start, segment.end, start, w0, u);
  const int d0 = w0.LengthSquared();
  if (d0 <= radiusSquared) {
    t = 0;
    return 1;
  }
  CLineSegment2d::ShortestVectorToPoint(segment.start, segment.end, end, w1, u);
  const int d1 = w1.LengthSquared();
  if (d1 > radiusSquared && w1.Dot(w0) >= 0) return 0;
  // d0 > radiusSquared >= ... so d0 + d1 is positive here.
  t = F::Div(F::Sub(d0, radiusSquared), F::Add(d1, d0));
  return 1;
}

int CCircle::DetectAndResolveCollision(const CVector2d& start, int radius, int radiusSquared,
                                       const CLineSegment2d& segment, CVector2d& end, int& t,
                                       int resolution, const CVector2d* slide) {
  if (!Intersects(start, radius, radiusSquared, end, segment, t)) return 0;
  const CVector2d move = end - start;
  if (resolution == ResolveStop) {
    end = start + move * t;
  } else if (resolution == ResolveSlide && t < F::One) {
    const CVector2d contact = start + move * t;
    const CVector2d rest = end - contact;
    if (slide) {
      end = contact + *slide * slide->Dot(rest);
    } else {
      CVector2d dir = segment.end - segment.start;
      dir.Normalize();
      end = contact + dir * rest.Dot(dir);
    }
  }
  return 1;
}

int CCircle::DetectAndResolveCollisionConvextArea(const CVector2d& start, int radius,
                                                  const CVector2d* vertices, int count,
                                                  CVector2d& end, int resolution,
                                                  const CVector2d* slide) {
  if (!vertices || count <= 0) return 0;
  const int r2 = F::Mul(radius, radius);
  int contacts = 0;
  for (int i = 0; i < count && contacts < 2; ++i) {
    const CLineSegment2d edge(vertices[i], NextVertex(vertices, count, i));
    int t = 0;
    if (DetectAndResolveCollision(start, radius, r2, edge, end, t, resolution, slide)) ++contacts;
  }
  return contacts > 0 ? 1 : 0;
}

int CCircle::Intersects(const CVector2d& centre, int radiusSquared, const CLineSegment2d& segment,
                        CVector2d& closest, CSpace::Relativity* relativity) {
  CLineSegment2d::ClosestPoint(segment.start, segment.end, centre, closest);
  const int touching = (centre - closest).LengthSquared() <= radiusSquared ? 1 : 0;
  if (relativity)
    *relativity = touching ? CSpace::Coincident
                           : CLineSegment2d::DetermineSpace(segment.start, segment.end, centre);
  return touching;
}

int CCircle::ContainInsideConvexArea(const CVector2d& centre, int radius, const CVector2d* vertices,
                                     int count, CVector2d& position) {
  const int r2 = F::Mul(radius, radius);
  position = centre;
  if (!vertices || count <= 0) return 1;
  int best = 0x7FFFFFFF, skip = -1;
  CVector2d v(0, 0);
  CLineSegment2d remembered;
  for (int passes = 0; passes < kContainPasses; ++passes) {
    bool failed = false;
    for (int i = 0; i < count; ++i) {
      if (i == skip) continue;
      const CLineSegment2d edge(vertices[i], NextVertex(vertices, count, i));
      CVector2d closest;
      CSpace::Relativity side = CSpace::InFront;
      Intersects(position, r2, edge, closest, &side);
      if (side == CSpace::InFront) continue;
      failed = true;
      const CVector2d toEdge = closest - position;
      const int h = toEdge.Length();
      if (h != 0 && h < best) {
        remembered = edge;
        v = toEdge;
        best = h;
        skip = i;
      }
    }
    if (!failed) return 1;
    // No edge remembered yet (the centre lies on every failing edge): no
    // direction to move in; this pass counts and the next one retries.
    if (skip < 0) continue;
    const bool inFront = CLineSegment2d::DetermineSpace(remembered.start, remembered.end,
                                                        position) == CSpace::InFront;
    const int g = inFront ? F::Sub(best, radius) : F::Add(best, radius);
    position += CVector2d(F::Div(v.x, best), F::Div(v.y, best)) * g;
  }
  return 0;
}

int CCapsule2d::Sweep(const CVector2d& a, const CVector2d& b, int radius, const CVector2d& centre,
                      int radius2, const CVector2d& from, const CVector2d& to, int& t) {
  return CapsuleSweep<CLineSegment2d>(a, b, radius, centre, radius2, from, to, t);
}

int CCapsule3d::Sweep(const CVector3d& a, const CVector3d& b, int radius, const CVector3d& centre,
                      int radius2, const CVector3d& from, const CVector3d& to, int& t) {
  return CapsuleSweep<CLineSegment3d>(a, b, radius, centre, radius2, from, to, t);
}

int CCapsule3d::Sweep(const CVector3d& a, const CVector3d& b, int radius, const CVector3d& p,
                      const CVector3d& q, int radius2, const CVector3d& m1, const CVector3d& m2,
                      int scale, int& t) {
  const CVector3d M = (m1 - m2) * scale;
  const int len2 = M.LengthSquared();
  if (len2 == 0) return 0;  // no movement (or no scale): nothing swept, no hit
  const int k = F::Div(scale, len2);
  const CVector3d aM = a + M, bM = b + M;
  const CVector3d tris[2][3] = {{a, b, aM}, {b, aM, bM}};
  for (const auto& tri : tris) {
    int tc = 0;
    if (CTriangle3d::Intersects(tri[0], tri[1], tri[2], p, q, tc)) {
      // X follows the crossing test: tc is the parameter on p-q.
      const CVector3d X = p + (q - p) * tc;
      t = F::Mul(k, (X - a).Dot(M));
      return 1;
    }
  }
  const int rs = F::Add(radius, radius2);
  const int rs2 = F::Mul(rs, rs);
  for (const auto& tri : tris) {
    CVector3d onTriangle, onSegment;
    int segmentT = 0;  // the segment parameter is not needed here
    // A piercing segment meets the triangle at onTriangle itself (the
    // query leaves onSegment unwritten then).
    if (CTriangle3d::ClosestPoint(tri[0], tri[1], tri[2], p, q, onTriangle, onSegment, segmentT))
      onSegment = onTriangle;
    if ((onTriangle - onSegment).LengthSquared() < rs2) {
      t = F::Mul(k, (onTriangle - a).Dot(M));
      return 1;
    }
  }
  return 0;
}
