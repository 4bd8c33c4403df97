/*
 * Implements 3D vector work in fixed point: products, interpolation, matrix transforms, axis
 * rotations, angles and the distance to a segment. The matrix operators share one routine that
 * takes the stride and whether to translate, and the three rotations share one that turns a pair
 * of coordinates. In-place methods return the object for chaining.
 */
#include "CMatrix3d.h"
#include "CMatrix4d.h"
#include "CMatrix4dh.h"
#include "CVector3d.h"

using F = CMathFixed;

CVector3d& CVector3d::Normalize() {
  const int len = Length();
  if (len != 0) {
    x = F::Div(x, len);
    y = F::Div(y, len);
    z = F::Div(z, len);
  }
  return *this;
}

CVector3d& CVector3d::Cross(const CVector3d& o) {
  const int nx = F::Sub(F::Mul(y, o.z), F::Mul(z, o.y));
  const int ny = F::Sub(F::Mul(z, o.x), F::Mul(x, o.z));
  const int nz = F::Sub(F::Mul(x, o.y), F::Mul(y, o.x));
  x = nx;
  y = ny;
  z = nz;
  return *this;
}

int CVector3d::Max() const {
  const int m = x > y ? x : y;
  return m > z ? m : z;
}

CVector3d& CVector3d::LerpTo(const CVector3d& target, int t) {
  x = F::Add(x, F::Mul(F::Sub(target.x, x), t));
  y = F::Add(y, F::Mul(F::Sub(target.y, y), t));
  z = F::Add(z, F::Mul(F::Sub(target.z, z), t));
  return *this;
}

namespace {

// A 3x3 block of stride `stride` times the vector, plus column 3 when affine.
CVector3d Transform(const int* m, int stride, const CVector3d& v, bool affine) {
  CVector3d r;
  int* out[3] = {&r.x, &r.y, &r.z};
  for (int i = 0; i < 3; ++i) {
    // Row i is gathered across the columns at i, stride + i and 2 * stride + i. With a stride of 4
    // the elements 3, 7, 11 and 15 are skipped. r is separate from v, so an in-place product still
    // reads the old values.
    int sum = F::Add(F::Add(F::Mul(m[i], v.x), F::Mul(m[stride + i], v.y)),
                     F::Mul(m[2 * stride + i], v.z));
    if (affine) sum = F::Add(sum, m[3 * stride + i]);
    *out[i] = sum;
  }
  return r;
}

}  // namespace

CVector3d& CVector3d::operator*=(const CMatrix3d& m) {
  return *this = Transform(m.m, 3, *this, false);
}
CVector3d operator*(const CMatrix3d& m, const CVector3d& v) { return Transform(m.m, 3, v, false); }
CVector3d& CVector3d::operator*=(const CMatrix4dh& m) {
  return *this = Transform(m.m, 4, *this, true);
}
CVector3d operator*(const CMatrix4dh& m, const CVector3d& v) { return Transform(m.m, 4, v, true); }
CVector3d& CVector3d::operator*=(const CMatrix4d& m) {
  return *this = Transform(m.m, 4, *this, true);
}

namespace {

// Turns the pair (a, b): a' = fp(s, b) + fp(c, a), b' = fp(-s, a) + fp(c, b).
void RotatePair(int& a, int& b, int angle) {
  // At 90 degrees s is 1 and c is 0, so (1, 0) becomes (0, -1): the first axis turns toward the
  // negative second.
  const int s = F::Sin(angle);
  const int c = F::Sin(F::Add(angle, F::Degrees_90));
  const int na = F::Add(F::Mul(s, b), F::Mul(c, a));
  b = F::Add(F::Mul(F::Neg(s), a), F::Mul(c, b));
  a = na;
}

}  // namespace

CVector3d& CVector3d::RotateX(int angle) {
  RotatePair(y, z, angle);
  return *this;
}

CVector3d& CVector3d::RotateY(int angle) {
  // The pair is (z, x), not (x, z), which keeps the cyclic order and the same sense as the other
  // two.
  RotatePair(z, x, angle);
  return *this;
}

CVector3d& CVector3d::RotateZ(int angle) {
  RotatePair(x, y, angle);
  return *this;
}

int CVector3d::Angle(const CVector3d& other) const {
  const int q = F::Mul(Length(), other.Length());
  // Also covers nonzero lengths whose product rounds to 0, which could not be a divisor.
  if (q == 0) return 0;
  return F::ACos(F::Div(Dot(other), q));
}

int CVector3d::ShortestDistanceToLineSegment(const CVector3d& a, const CVector3d& b,
                                             CVector3d& closest) const {
  const CVector3d e = b - a;
  const int d = e.Dot(*this - a);
  if (d <= 0) {
    closest = a;
  } else {
    const int len2 = e.LengthSquared();
    if (d < len2) {
      closest = a + e * F::Div(d, len2);  // d > 0 and d < len2 make len2 positive
    } else {
      closest = b;
    }
  }
  return (*this - closest).Length();
}
