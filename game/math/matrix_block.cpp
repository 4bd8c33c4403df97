#include "matrix_block.h"

namespace matrix_block {

using F = CMathFixed;

void RotateColumns(int* m, int stride, int rows, int a, int b, int angle) {
  const int s = F::Sin(angle);
  const int c = F::Sin(F::Add(angle, F::Degrees_90));
  const int ns = F::Neg(s);  // the sine is negated before it is multiplied
  int* ca = m + a * stride;
  int* cb = m + b * stride;
  for (int i = 0; i < rows; ++i) {
    const int va = ca[i], vb = cb[i];
    ca[i] = F::Add(F::Mul(c, va), F::Mul(s, vb));
    cb[i] = F::Add(F::Mul(ns, va), F::Mul(c, vb));
  }
}

void Product(const int* x, int xs, const int* y, int ys, int* out, int outStride) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      int sum = 0;
      for (int k = 0; k < 3; ++k) sum = F::Add(sum, F::Mul(x[k * xs + i], y[j * ys + k]));
      out[j * outStride + i] = sum;
    }
}

void AxisRotation(int* r, int angle, int x, int y, int z) {
  const int s = F::Sin(angle);
  const int c = F::Sin(F::Add(angle, F::Degrees_90));
  const int t = F::Sub(F::One, c);
  const int xx = F::Mul(x, x), yy = F::Mul(y, y), zz = F::Mul(z, z);
  const int yx = F::Mul(y, x), xz = F::Mul(x, z), yz = F::Mul(y, z);
  r[0] = F::Add(F::One, F::Mul(t, F::Sub(F::Neg(zz), yy)));
  r[1] = F::Add(F::Mul(s, z), F::Mul(t, yx));
  r[2] = F::Sub(F::Mul(t, xz), F::Mul(y, s));
  r[3] = F::Sub(F::Mul(t, yx), F::Mul(s, z));
  r[4] = F::Add(F::One, F::Mul(t, F::Sub(F::Neg(zz), xx)));
  r[5] = F::Add(F::Mul(t, yz), F::Mul(s, x));
  r[6] = F::Add(F::Mul(y, s), F::Mul(t, xz));
  r[7] = F::Sub(F::Mul(t, yz), F::Mul(s, x));
  r[8] = F::Add(F::One, F::Mul(t, F::Sub(F::Neg(yy), xx)));
}

CVector3d Row(const int* m, int stride, int i) { return {m[i], m[stride + i], m[2 * stride + i]}; }

void SetRow(int* m, int stride, int i, const CVector3d& v) {
  m[i] = v.x;
  m[stride + i] = v.y;
  m[2 * stride + i] = v.z;
}

void Orthonormalize(int* m, int stride) {
  CVector3d r0 = Row(m, stride, 0);
  CVector3d r1 = Row(m, stride, 1);
  r0.Normalize();
  const int h = r0.Dot(r1);
  if (h != 0) r1 -= r0 * h;
  r1.Normalize();
  SetRow(m, stride, 0, r0);
  SetRow(m, stride, 1, r1);
  SetRow(m, stride, 2, Cross(r0, r1));
}

void LookAtUpK(int* m, int stride, int x, int y, int z) {
  CVector3d d(x, y, z);
  d.Normalize();
  SetRow(m, stride, 1, d);
  if (F::Mul(d.z, d.z) > kNearUpLimit) {
    CVector3d right(F::Sub(F::One, F::Mul(d.x, d.x)), F::Neg(F::Mul(d.x, d.y)),
                    F::Neg(F::Mul(d.x, d.z)));
    right.Normalize();
    SetRow(m, stride, 0, right);
    SetRow(m, stride, 2, Cross(right, d));
  } else {
    CVector3d up(F::Neg(F::Mul(d.z, d.x)), F::Neg(F::Mul(d.y, d.z)),
                 F::Sub(F::One, F::Mul(d.z, d.z)));
    up.Normalize();
    SetRow(m, stride, 2, up);
    SetRow(m, stride, 0, Cross(d, up));
  }
}

void LookAtUpJ(int* m, int stride, int x, int y, int z) {
  CVector3d d(x, y, z);
  d.Normalize();
  SetRow(m, stride, 2, d);
  if (F::Mul(d.y, d.y) > kNearUpLimit) {
    CVector3d right(F::Sub(F::One, F::Mul(d.x, d.x)), F::Neg(F::Mul(d.x, d.y)),
                    F::Neg(F::Mul(d.x, d.z)));
    right.Normalize();
    SetRow(m, stride, 0, right);
    SetRow(m, stride, 1, Cross(d, right));
  } else {
    CVector3d up(F::Neg(F::Mul(d.y, d.x)), F::Sub(F::One, F::Mul(d.y, d.y)),
                 F::Neg(F::Mul(d.y, d.z)));
    up.Normalize();
    SetRow(m, stride, 1, up);
    SetRow(m, stride, 0, Cross(up, d));
  }
}

}  // namespace matrix_block
