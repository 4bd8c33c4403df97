#include "CQuaternion.h"

using F = CMathFixed;

namespace {

// Four-term dot products above this (about 0.95) interpolate linearly.
constexpr int kSlerpNearDot = 62258;

int Dot4(const CQuaternion& p, const CQuaternion& q) {
  return F::Add(F::Add(F::Mul(p.x, q.x), F::Mul(p.w, q.w)),
                F::Add(F::Mul(p.y, q.y), F::Mul(p.z, q.z)));
}

int Twice(int v) { return static_cast<int>(static_cast<uint32_t>(v) << 1); }

CQuaternion Negated(const CQuaternion& q) {
  return {F::Neg(q.x), F::Neg(q.y), F::Neg(q.z), F::Neg(q.w)};
}

CQuaternion Scaled(int s, const CQuaternion& q) {
  return {F::Mul(s, q.x), F::Mul(s, q.y), F::Mul(s, q.z), F::Mul(s, q.w)};
}

CQuaternion Sum(const CQuaternion& a, const CQuaternion& b) {
  return {F::Add(a.x, b.x), F::Add(a.y, b.y), F::Add(a.z, b.z), F::Add(a.w, b.w)};
}

// Normalised (1 - t) q1 + t q2, q2 flipped onto q1's side first.
CQuaternion NearBranch(const CQuaternion& q1, CQuaternion q2, int t) {
  if (Dot4(q1, q2) < 0) q2 = Negated(q2);
  return Sum(Scaled(F::Sub(F::One, t), q1), Scaled(t, q2)).Normalized();
}

// Great-arc interpolation; the caller keeps the angle between 18 and 162
// degrees, so its sine is never 0.
CQuaternion ArcBranch(const CQuaternion& q1, const CQuaternion& q2, int c, int t) {
  const int a = F::ACos(c);
  const int s = F::Sin(a);
  const CQuaternion p = Scaled(F::Sin(F::Mul(F::Sub(F::One, t), a)), q1);
  const CQuaternion q = Scaled(F::Sin(F::Mul(t, a)), q2);
  return {F::Add(F::Div(p.x, s), F::Div(q.x, s)), F::Add(F::Div(p.y, s), F::Div(q.y, s)),
          F::Add(F::Div(p.z, s), F::Div(q.z, s)), F::Add(F::Div(p.w, s), F::Div(q.w, s))};
}

// Arc tangent of num / den; a zero denominator answers +-90 degrees by the
// sign of the numerator (0 for 0 / 0) instead of dividing by zero.
int ATanOfQuotient(int num, int den) {
  if (den == 0) return num > 0 ? F::Degrees_90 : num < 0 ? -F::Degrees_90 : 0;
  return F::ATan(F::Div(num, den));
}

}  // namespace

CQuaternion& CQuaternion::operator*=(const CQuaternion& b) {
  const int nw =
      F::Sub(F::Sub(F::Sub(F::Mul(b.w, w), F::Mul(x, b.x)), F::Mul(b.y, y)), F::Mul(b.z, z));
  const int nx =
      F::Sub(F::Add(F::Add(F::Mul(x, b.w), F::Mul(b.z, y)), F::Mul(w, b.x)), F::Mul(b.y, z));
  const int ny =
      F::Sub(F::Add(F::Add(F::Mul(b.w, y), F::Mul(b.x, z)), F::Mul(w, b.y)), F::Mul(x, b.z));
  const int nz =
      F::Sub(F::Add(F::Add(F::Mul(w, b.z), F::Mul(b.w, z)), F::Mul(x, b.y)), F::Mul(b.x, y));
  x = nx;
  y = ny;
  z = nz;
  w = nw;
  return *this;
}

CQuaternion CQuaternion::exp() const {
  // phi is the length of the vector part (in degrees), so that exp undoes
  // log, whose vector part has the half angle as its length.
  const int phi = F::Sqrt(F::Add(F::Add(F::Mul(y, y), F::Mul(x, x)), F::Mul(z, z)));
  const int c = F::Sin(F::Add(phi, F::Degrees_90));
  if (phi <= 0) return {0, 0, 0, c};
  const int k = F::Div(F::Sin(phi), phi);
  return {F::Mul(k, x), F::Mul(k, y), F::Mul(k, z), c};
}

CQuaternion CQuaternion::log() const {
  const int a = F::ACos(w);
  const int s = F::Sin(a);
  if (s <= 0) return {0, 0, 0, 0};
  const int k = F::Div(a, s);
  return {F::Mul(k, x), F::Mul(k, y), F::Mul(k, z), 0};
}

void CQuaternion::to_axis_angle(CVector3d& axis, int& angle) const {
  const int half = F::ACos(w);
  const int s = F::Sin(half);
  if (s == 0) {
    // No rotation to speak of (|w| about 1): angle 0 about +z rather
    // than a division by zero.
    axis = CVector3d(0, 0, F::One);
    angle = 0;
    return;
  }
  const int k = F::Div(F::One, s);
  axis = CVector3d(F::Mul(k, x), F::Mul(k, y), F::Mul(k, z));
  angle = Twice(half);
}

CVector3d CQuaternion::to_euler_angles() const {
  const int xx = F::Mul(x, x), yy = F::Mul(y, y), zz = F::Mul(z, z), ww = F::Mul(w, w);
  const int aboutZ = ATanOfQuotient(Twice(F::Add(F::Mul(w, z), F::Mul(x, y))),
                                    F::Sub(F::Sub(F::Add(xx, ww), yy), zz));
  const int aboutY = F::ASin(Twice(F::Sub(F::Mul(w, y), F::Mul(z, x))));
  const int aboutX = ATanOfQuotient(Twice(F::Add(F::Mul(w, x), F::Mul(y, z))),
                                    F::Sub(F::Sub(F::Add(ww, zz), xx), yy));
  return {aboutZ, aboutY, aboutX};
}

CQuaternion& CQuaternion::Normalize() {
  const int len =
      F::Sqrt(F::Add(F::Add(F::Mul(x, x), F::Mul(w, w)), F::Add(F::Mul(y, y), F::Mul(z, z))));
  if (len == 0) return *this;  // nothing to divide by: keep the values
  x = F::Div(x, len);
  y = F::Div(y, len);
  z = F::Div(z, len);
  w = F::Div(w, len);
  return *this;
}

CQuaternion CQuaternion::Normalized() const {
  CQuaternion q = *this;
  return q.Normalize();
}

CQuaternion::operator CMatrix3d() const {
  const int xx = F::Mul(x, x), yy = F::Mul(y, y), zz = F::Mul(z, z);
  const int xy = F::Mul(x, y), xz = F::Mul(x, z), yz = F::Mul(y, z);
  const int xw = F::Mul(x, w), yw = F::Mul(y, w), zw = F::Mul(z, w);
  return CMatrix3d(
      F::Sub(F::One, Twice(F::Add(yy, zz))), Twice(F::Sub(xy, zw)), Twice(F::Add(xz, yw)),
      Twice(F::Add(xy, zw)), F::Sub(F::One, Twice(F::Add(zz, xx))), Twice(F::Sub(yz, xw)),
      Twice(F::Sub(xz, yw)), Twice(F::Add(yz, xw)), F::Sub(F::One, Twice(F::Add(yy, xx))), 0);
}

CQuaternion CQuaternion::slerp(const CQuaternion& q1, const CQuaternion& q2, int t) {
  CQuaternion b = q2;
  int c = Dot4(q1, b);
  if (c < 0) {
    b = Negated(b);
    c = F::Neg(c);
  }
  if (c > kSlerpNearDot) return NearBranch(q1, b, t);
  return ArcBranch(q1, b, c, t);
}

CQuaternion CQuaternion::slerpNoInvert(const CQuaternion& q1, const CQuaternion& q2, int t) {
  const int c = Dot4(q1, q2);
  if (c > kSlerpNearDot || c < -kSlerpNearDot) return NearBranch(q1, q2, t);
  return ArcBranch(q1, q2, c, t);
}
