/*
 * Implements 2D vector work in fixed point: side and winding tests, rotation, direction angles and
 * the distance to a segment. The mutating methods write x and y in place and return the object, so
 * calls can be chained. The polygon test is built on the side test, and the turn between two
 * directions on the single-vector angle.
 */
#include "CMatrix2d.h"
#include "CVector2d.h"

using F = CMathFixed;

CVector2d& CVector2d::Normalize() {
  const int len = Length();
  if (len != 0) {
    x = F::Div(x, len);
    y = F::Div(y, len);
  }
  return *this;
}

CVector2d& CVector2d::LerpTo(const CVector2d& target, int t) {
  x = F::Add(x, F::Mul(F::Sub(target.x, x), t));
  y = F::Add(y, F::Mul(F::Sub(target.y, y), t));
  return *this;
}

int CVector2d::IsOnLineSegment(const CVector2d& a, const CVector2d& b) const {
  return F::Sub(F::Mul(F::Sub(y, a.y), F::Sub(b.x, a.x)), F::Mul(F::Sub(b.y, a.y), F::Sub(x, a.x)));
}

int CVector2d::IsInPoly(const CVector2d* vertices, int count) const {
  int winding = 0;
  for (int i = 0; i < count; ++i) {
    const CVector2d& a = vertices[i];
    const CVector2d& b = vertices[i + 1 < count ? i + 1 : 0];
    // A side value of 0 (on the edge's line) counts for both crossings.
    if (a.y <= y) {
      // Up crossings take a.y <= y < b.y and down crossings the reverse, so a vertex shared by two
      // edges is not counted twice.
      if (b.y > y && IsOnLineSegment(a, b) >= 0) ++winding;
    } else if (b.y <= y && IsOnLineSegment(a, b) <= 0) {
      --winding;
    }
  }
  return winding;
}

CVector2d& CVector2d::operator*=(const CMatrix2d& m) {
  // nx holds the new x back, since y still needs the old one.
  const int nx = F::Add(F::Mul(m.m[0], x), F::Mul(m.m[2], y));
  y = F::Add(F::Mul(m.m[1], x), F::Mul(m.m[3], y));
  x = nx;
  return *this;
}

CVector2d operator*(const CMatrix2d& m, const CVector2d& v) {
  CVector2d r = v;
  return r *= m;
}

CVector2d& CVector2d::Rotate(int angle) {
  if (angle == 0) return *this;
  const int s = F::Sin(angle);
  const int c = F::Sin(F::Add(angle, F::Degrees_90));
  const int nx = F::Add(F::Mul(F::Neg(s), y), F::Mul(c, x));
  y = F::Add(F::Mul(c, y), F::Mul(s, x));
  x = nx;
  return *this;
}

int CVector2d::Angle() const {
  const int len = Length();
  // A vector too short to measure takes its raw x as the cosine.
  const int c = len != 0 ? F::Div(x, len) : x;
  const int a = F::ACos(c);
  // Without the test for 0, a tiny negative y could give 360 instead of 0. For (0, -1) the cosine
  // 0 gives 90, mirrored to 270.
  return a != 0 && y < 0 ? F::Degrees_360 - a : a;
}

int CVector2d::AngleTo(const CVector2d& other) const {
  const int d = other.Angle() - Angle();
  if (d <= -F::Degrees_180) return d + F::Degrees_360;
  if (d >= F::Degrees_180) return d - F::Degrees_360;
  return d;
}

int CVector2d::Angle(const CVector2d& other) const {
  const int q = F::Mul(Length(), other.Length());
  if (q == 0) return 0;
  return F::ACos(F::Div(Dot(other), q));
}

int CVector2d::ShortestDistanceToLineSegment(const CVector2d& a, const CVector2d& b,
                                             CVector2d& closest) const {
  const CVector2d e = b - a;
  const int d = e.Dot(*this - a);
  // Also catches a == b, where d is 0 and no division may follow.
  if (d <= 0) {
    closest = a;
  } else {
    const int len2 = e.LengthSquared();
    if (d < len2) {
      // d > 0 and d < len2 make len2 positive.
      closest = a + e * F::Div(d, len2);
    } else {
      closest = b;
    }
  }
  return (*this - closest).Length();
}
