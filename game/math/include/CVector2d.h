// A point or direction in the plane, two 16.16 components. Products and
// quotients are CMathFixed::Mul / Div; sums wrap in 32 bits.
#ifndef VAYLO_CVECTOR2D_H
#define VAYLO_CVECTOR2D_H

#include "CMathFixed.h"

class CMatrix2d;

class CVector2d {
 public:
  int x, y;

  CVector2d() = default;  // components left unset
  CVector2d(int x_, int y_) : x(x_), y(y_) {}

  CVector2d& operator+=(const CVector2d& o) {
    x = CMathFixed::Add(x, o.x);
    y = CMathFixed::Add(y, o.y);
    return *this;
  }
  CVector2d& operator-=(const CVector2d& o) {
    x = CMathFixed::Sub(x, o.x);
    y = CMathFixed::Sub(y, o.y);
    return *this;
  }
  // Scales by a 16.16 factor.
  CVector2d& operator*=(int s) {
    x = CMathFixed::Mul(x, s);
    y = CMathFixed::Mul(y, s);
    return *this;
  }
  CVector2d operator-() const { return {CMathFixed::Neg(x), CMathFixed::Neg(y)}; }
  friend CVector2d operator+(CVector2d a, const CVector2d& b) { return a += b; }
  friend CVector2d operator-(CVector2d a, const CVector2d& b) { return a -= b; }
  friend CVector2d operator*(CVector2d a, int s) { return a *= s; }
  friend bool operator==(const CVector2d& a, const CVector2d& b) {
    return a.x == b.x && a.y == b.y;
  }

  int Dot(const CVector2d& o) const {
    return CMathFixed::Add(CMathFixed::Mul(x, o.x), CMathFixed::Mul(y, o.y));
  }
  int LengthSquared() const { return Dot(*this); }
  int Length() const { return CMathFixed::Sqrt(LengthSquared()); }
  // Divides by the length; a zero length leaves the vector unchanged.
  CVector2d& Normalize();

  CVector2d& LerpTo(const CVector2d& target, int t);
  CVector2d& ProjOnto(const CVector2d&) { return *this; }
  // Side of this point against the line a->b: 0 on it, positive to its left
  // (counter-clockwise, y up), negative to its right. Ends not tested.
  int IsOnLineSegment(const CVector2d& a, const CVector2d& b) const;
  // Winding number of the closed polygon around this point; 0 is outside.
  int IsInPoly(const CVector2d* vertices, int count) const;

  CVector2d& operator*=(const CMatrix2d& m);
  friend CVector2d operator*(const CMatrix2d& m, const CVector2d& v);

  // Counter-clockwise rotation (+x toward +y) by a 16.16 angle in degrees.
  CVector2d& Rotate(int angle);
  // Direction in [0, 360) degrees from +x toward +y.
  int Angle() const;
  // Signed turn from this direction to the other's, -180 to +180 degrees.
  int AngleTo(const CVector2d& other) const;
  // Unsigned angle between the two vectors, 0 to 180 degrees.
  int Angle(const CVector2d& other) const;
  // Distance to the segment a-b; closest receives its nearest point.
  int ShortestDistanceToLineSegment(const CVector2d& a, const CVector2d& b,
                                    CVector2d& closest) const;
};

#endif  // VAYLO_CVECTOR2D_H
