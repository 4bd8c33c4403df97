/*
 * Assigns and combines four-component vectors in place, with the arithmetic done per component by
 * CMathFixed; every operator returns the vector itself, so calls can be chained.
 */
#include "CVector4d.h"

using F = CMathFixed;

// xyzw must point to at least four readable ints.
CVector4d& CVector4d::operator=(const int* xyzw) {
  x = xyzw[0];
  y = xyzw[1];
  z = xyzw[2];
  w = xyzw[3];
  return *this;
}

// Leaves w at its earlier value.
CVector4d& CVector4d::operator=(const CVector3d& v) {
  x = v.x;
  y = v.y;
  z = v.z;
  return *this;
}

CVector4d& CVector4d::operator+=(const CVector4d& o) {
  x = F::Add(x, o.x);
  y = F::Add(y, o.y);
  z = F::Add(z, o.z);
  w = F::Add(w, o.w);
  return *this;
}

CVector4d& CVector4d::operator-=(const CVector4d& o) {
  x = F::Sub(x, o.x);
  y = F::Sub(y, o.y);
  z = F::Sub(z, o.z);
  w = F::Sub(w, o.w);
  return *this;
}

// The scalar reaches w as well as x, y and z.
CVector4d& CVector4d::operator+=(int s) { return *this += CVector4d(s, s, s, s); }
CVector4d& CVector4d::operator-=(int s) { return *this -= CVector4d(s, s, s, s); }

// s is a copy, so v *= v.x scales all four by the old x.
CVector4d& CVector4d::operator*=(int s) {
  x = F::Mul(x, s);
  y = F::Mul(y, s);
  z = F::Mul(z, s);
  w = F::Mul(w, s);
  return *this;
}

CVector4d& CVector4d::operator/=(int s) {
  if (s == 0) return *this;  // no quotient: keep the value rather than trap
  x = F::Div(x, s);
  y = F::Div(y, s);
  z = F::Div(z, s);
  w = F::Div(w, s);
  return *this;
}
