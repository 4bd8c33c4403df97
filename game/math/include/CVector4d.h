// Four-component 16.16 vectors: CVector4d, a matrix row or column, and
// CVector4dh, a homogeneous point (w = One) or direction (w = 0).
#ifndef VAYLO_CVECTOR4D_H
#define VAYLO_CVECTOR4D_H

#include "CVector3d.h"

class CVector4d {
 public:
  int x, y, z, w;

  CVector4d() = default;  // components left unset
  CVector4d(int x_, int y_, int z_, int w_) : x(x_), y(y_), z(z_), w(w_) {}
  explicit CVector4d(const int* xyzw) { *this = xyzw; }

  CVector4d& operator=(const int* xyzw);
  // Copies x, y, z; w keeps its value.
  CVector4d& operator=(const CVector3d& v);
  CVector4d& operator+=(const CVector4d& o);
  CVector4d& operator-=(const CVector4d& o);
  // Adds s to, or subtracts it from, each component.
  CVector4d& operator+=(int s);
  CVector4d& operator-=(int s);
  // Fixed product or quotient of each component; a divisor of 0 leaves the
  // vector unchanged.
  CVector4d& operator*=(int s);
  CVector4d& operator/=(int s);
  friend bool operator==(const CVector4d& a, const CVector4d& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }
};

class CVector4dh {
 public:
  int x, y, z, w;

  CVector4dh() = default;  // components left unset
  // A non-zero flag makes a direction (w = 0), zero a point (w = One).
  CVector4dh(const int* xyz, unsigned char direction)
      : x(xyz[0]), y(xyz[1]), z(xyz[2]), w(W(direction)) {}
  CVector4dh(int x_, int y_, int z_, unsigned char direction)
      : x(x_), y(y_), z(z_), w(W(direction)) {}
  CVector4dh(const CVector3d& v, unsigned char direction)
      : x(v.x), y(v.y), z(v.z), w(W(direction)) {}
  // Storage for the caller to fill: no component is set.
  CVector4dh(int, int, unsigned char) {}

  // Copies x, y, z; w keeps its value.
  CVector4dh& operator=(const CVector3d& v) {
    x = v.x;
    y = v.y;
    z = v.z;
    return *this;
  }
  friend bool operator==(const CVector4dh& a, const CVector4dh& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }

 private:
  static int W(unsigned char direction) { return direction ? 0 : CMathFixed::One; }
};

#endif  // VAYLO_CVECTOR4D_H
