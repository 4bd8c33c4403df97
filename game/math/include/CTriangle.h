// Triangle queries in the plane and in space, and a mesh that runs them over
// its triangles. Point-in-triangle results: 1 inside or on the boundary,
// 2 a segment crossing the boundary, 3 outside. A triangle of zero area has
// no weights and no closest point: those queries answer 0 (no hit) for it.
#ifndef VAYLO_CTRIANGLE_H
#define VAYLO_CTRIANGLE_H

#include "CPlane.h"
#include "CVector2d.h"
#include "CVector3d.h"

class CCircle;
class CSphere;

class CTriangle2d {
 public:
  CVector2d first, second, third;

  CTriangle2d() {}  // vertices left unset
  CTriangle2d(const CVector2d& a, const CVector2d& b, const CVector2d& c)
      : first(a), second(b), third(c) {}

  static int DetermineSpace(const CVector2d& A, const CVector2d& B, const CVector2d& C,
                            const CVector2d& P);
  static int DetermineSpace(const CVector2d& A, const CVector2d& B, const CVector2d& C,
                            const CVector2d& P, const CVector2d& Q);
  // Signed weights of A, B, C summing to One; 0 (nothing written) for a
  // triangle of zero area.
  static int Barycentric(const CVector2d& A, const CVector2d& B, const CVector2d& C,
                         const CVector2d& P, int& u, int& v, int& w);
  // Crossing parameters (s on the edge, t on P-Q) of the first edge line
  // not parallel to P-Q; not range-checked. 0 when all are parallel.
  static int Intersects(const CVector2d& A, const CVector2d& B, const CVector2d& C,
                        const CVector2d& P, const CVector2d& Q, int& s, int& t);
  static int Intersects(const CVector2d& A, const CVector2d& B, const CVector2d& C,
                        const CVector2d& D, const CVector2d& E, const CVector2d& F);
  static int Sweep(const CVector2d&, const CVector2d&, const CVector2d&, const CVector2d&,
                   const CVector2d&, const CVector2d&, const CVector2d&, const CVector2d&, int&) {
    return 0;
  }

  int IsIsoceles() const;
  int IsEquilateral() const;
  void ComputeIncenter(CVector2d&) const {}
  void ComputeIncircle(CCircle&) const {}
  void ComputeCircumcenter(CVector2d&) const {}
  void ComputerCircumcircle(CCircle&) const {}
};

class CTriangle3d {
 public:
  CVector3d first, second, third;

  CTriangle3d() {}  // vertices left unset
  CTriangle3d(const CVector3d& a, const CVector3d& b, const CVector3d& c)
      : first(a), second(b), third(c) {}

  // For a point taken to lie in the triangle's plane.
  static int DetermineSpace(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                            const CVector3d& P);
  // Q = the triangle's point nearest P: 1, or 0 (Q unwritten) for a
  // triangle of zero area.
  static int ClosestPoint(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                          const CVector3d& P, CVector3d& Q);
  // Closest points of the triangle and segment P-Q and the parameter t on
  // P-Q; 1 when the segment pierces the triangle.
  static int ClosestPoint(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                          const CVector3d& P, const CVector3d& Q, CVector3d& onTriangle,
                          CVector3d& onSegment, int& t);
  // Weights of P's projection; 0 (nothing written) for zero area.
  static int Barycentric(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                         const CVector3d& P, int& u, int& v, int& w);
  // Sphere touching the triangle.
  static int Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                        const CVector3d& centre, int radius);
  // Segment P-Q crossing the triangle; t is the parameter on P-Q.
  static int Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                        const CVector3d& P, const CVector3d& Q, int& t);
  // Coarse test of a segment of the given radius.
  static int Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                        const CVector3d& P, const CVector3d& Q, int radius, int tolerance);
  static int Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                        const CPlane& plane);
  static int Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                        const CVector3d& D, const CVector3d& E, const CVector3d& F);
  // Sphere and segment tests at the time t of the movement to - from.
  static int Sweep(const CVector3d& A, const CVector3d& B, const CVector3d& C,
                   const CVector3d& centre, int radius, const CVector3d& from, const CVector3d& to,
                   int& t);
  static int Sweep(const CVector3d& A, const CVector3d& B, const CVector3d& C, const CVector3d& P,
                   const CVector3d& Q, int radius, const CVector3d& from, const CVector3d& to,
                   int& t);
  static int Sweep(const CVector3d&, const CVector3d&, const CVector3d&, const CVector3d&,
                   const CVector3d&, const CVector3d&, const CVector3d&, const CVector3d&, int&) {
    return 0;
  }

  int IsIsoceles() const;
  int IsEquilateral() const;
  void ComputeIncenter(CVector3d&) const {}
  void ComputeInsphere(CSphere&) const {}
  void ComputeCircumcenter(CVector3d&) const {}
  void ComputerCircumsphere(CSphere&) const {}
};

// Triangles given by an index array into a vertex array, both owned by the
// caller. Queries walk the triangles in order; index receives the first hit.
class CTriangleMesh {
 public:
  int m_reserved = 0;
  int m_count = 0;
  const CVector3d* m_vertices = nullptr;
  const int* m_indices = nullptr;  // three per triangle

  CTriangleMesh() = default;
  void Set(const CVector3d* vertices, const int* indices, int count) {
    m_vertices = vertices;
    m_indices = indices;
    m_count = count;
  }

  int IsMeshConvex() const { return 0; }
  int Intersects(const CPlane& plane, int& index) const;
  int Intersects(const CVector3d& A, const CVector3d& B, const CVector3d& C, int& index) const;
  int Intersects(const CVector3d& P, const CVector3d& Q, int value, int& index) const;
  int Intersects(const CVector3d& centre, int radius, int& index) const;
  int Sweep(const CVector3d& P, const CVector3d& Q, int radius, const CVector3d& from,
            const CVector3d& to, int& t, int& index) const;
  int Sweep(const CVector3d& centre, int radius, const CVector3d& from, const CVector3d& to, int& t,
            int& index) const;

 private:
  template <class Test>
  int FirstHit(int& index, Test test) const;
};

#endif  // VAYLO_CTRIANGLE_H
