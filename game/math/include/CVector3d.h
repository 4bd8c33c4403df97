// A point or direction in space, three 16.16 components. Products and
// quotients are CMathFixed::Mul / Div; sums wrap in 32 bits.
#ifndef VAYLO_CVECTOR3D_H
#define VAYLO_CVECTOR3D_H

#include "CMathFixed.h"

class CMatrix3d;
class CMatrix4d;
class CMatrix4dh;

class CVector3d {
 public:
  int x, y, z;

  CVector3d() = default;  // components left unset
  CVector3d(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}
  explicit CVector3d(const int* xyz) : x(xyz[0]), y(xyz[1]), z(xyz[2]) {}
  // Storage for the caller to fill: no component is set.
  CVector3d(int, int) {}

  CVector3d& operator+=(const CVector3d& o) {
    x = CMathFixed::Add(x, o.x);
    y = CMathFixed::Add(y, o.y);
    z = CMathFixed::Add(z, o.z);
    return *this;
  }
  CVector3d& operator-=(const CVector3d& o) {
    x = CMathFixed::Sub(x, o.x);
    y = CMathFixed::Sub(y, o.y);
    z = CMathFixed::Sub(z, o.z);
    return *this;
  }
  // Scales by a 16.16 factor.
  CVector3d& operator*=(int s) {
    x = CMathFixed::Mul(x, s);
    y = CMathFixed::Mul(y, s);
    z = CMathFixed::Mul(z, s);
    return *this;
  }
  CVector3d operator-() const {
    return {CMathFixed::Neg(x), CMathFixed::Neg(y), CMathFixed::Neg(z)};
  }
  friend CVector3d operator+(CVector3d a, const CVector3d& b) { return a += b; }
  friend CVector3d operator-(CVector3d a, const CVector3d& b) { return a -= b; }
  friend CVector3d operator*(CVector3d a, int s) { return a *= s; }
  friend bool operator==(const CVector3d& a, const CVector3d& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }

  int Dot(const CVector3d& o) const {
    return CMathFixed::Add(CMathFixed::Add(CMathFixed::Mul(x, o.x), CMathFixed::Mul(y, o.y)),
                           CMathFixed::Mul(z, o.z));
  }
  int LengthSquared() const { return Dot(*this); }
  int Length() const { return CMathFixed::Sqrt(LengthSquared()); }
  // Divides by the length; a zero length leaves the vector unchanged.
  CVector3d& Normalize();
  // This becomes this x other.
  CVector3d& Cross(const CVector3d& other);
  int Max() const;

  CVector3d& LerpTo(const CVector3d& target, int t);
  CVector3d& ProjOnto(const CVector3d&) { return *this; }
  int AngleTo(const CVector3d&) const { return 0; }
  int IsOnLineSegment(const CVector3d&, const CVector3d&) const { return 0; }

  CVector3d& operator*=(const CMatrix3d& m);
  friend CVector3d operator*(const CMatrix3d& m, const CVector3d& v);
  // Affine transform of a point; the bottom row is not read.
  CVector3d& operator*=(const CMatrix4dh& m);
  friend CVector3d operator*(const CMatrix4dh& m, const CVector3d& v);
  CVector3d& operator*=(const CMatrix4d& m);

  // Rotations about one axis; a positive angle turns opposite to the
  // right-hand rule (about z, +x toward -y).
  CVector3d& RotateX(int angle);
  CVector3d& RotateY(int angle);
  CVector3d& RotateZ(int angle);
  // Unsigned angle between the two vectors, 0 to 180 degrees.
  int Angle(const CVector3d& other) const;
  // Distance to the segment a-b; closest receives its nearest point.
  int ShortestDistanceToLineSegment(const CVector3d& a, const CVector3d& b,
                                    CVector3d& closest) const;
};

// The cross product a x b as a new vector.
inline CVector3d Cross(CVector3d a, const CVector3d& b) { return a.Cross(b); }

#endif  // VAYLO_CVECTOR3D_H
