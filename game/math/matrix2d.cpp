#include "CMatrix2d.h"
#include "matrix_block.h"

using F = CMathFixed;

CMatrix2d::CMatrix2d(int m0, int m1, int m2, int m3, short interval) : m{m0, m1, m2, m3} {
  matrix_block::SetInterval(*this, interval);
}

CMatrix2d::CMatrix2d(const CVector2d* columns, short interval)
    : CMatrix2d(columns[0].x, columns[0].y, columns[1].x, columns[1].y, interval) {}

CMatrix2d::CMatrix2d(const CVector2d& column0, const CVector2d& column1, short interval)
    : CMatrix2d(column0.x, column0.y, column1.x, column1.y, interval) {}

CMatrix2d::CMatrix2d(const int* stored) { matrix_block::LoadStored<CMatrix2d, 4>(*this, stored); }

CMatrix2d& CMatrix2d::Clear() {
  m[0] = m[1] = m[2] = m[3] = 0;
  m_operationCount = 0;
  return *this;
}

CMatrix2d& CMatrix2d::LoadIdentity() {
  m[0] = m[3] = F::One;
  m[1] = m[2] = 0;
  m_operationCount = 0;
  return *this;
}

CMatrix2d& CMatrix2d::Scale(int sx, int sy) {
  m[0] = F::Mul(sx, m[0]);
  m[1] = F::Mul(sx, m[1]);
  m[2] = F::Mul(sy, m[2]);
  m[3] = F::Mul(sy, m[3]);
  m_autoOrthonormalize = 0;  // a scaled matrix is not meant to be orthonormal
  return *this;
}

CMatrix2d& CMatrix2d::Rotate(int angle) {
  matrix_block::RotateColumns(m, 2, 2, 0, 1, angle);
  matrix_block::CountOperation(*this);
  return *this;
}

namespace {

void Product(const int* a, const int* b, int* out) {
  out[0] = F::Add(F::Mul(a[0], b[0]), F::Mul(a[2], b[1]));
  out[1] = F::Add(F::Mul(a[1], b[0]), F::Mul(a[3], b[1]));
  out[2] = F::Add(F::Mul(a[0], b[2]), F::Mul(a[2], b[3]));
  out[3] = F::Add(F::Mul(a[1], b[2]), F::Mul(a[3], b[3]));
}

}  // namespace

CMatrix2d& CMatrix2d::operator*=(const CMatrix2d& b) {
  int out[4];
  Product(m, b.m, out);
  for (int i = 0; i < 4; ++i) m[i] = out[i];
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix2d operator*(const CMatrix2d& a, const CMatrix2d& b) {
  CMatrix2d r;
  Product(a.m, b.m, r.m);
  matrix_block::SetInterval(r, static_cast<short>(a.m_orthonormalizeInterval));
  return r;
}

CMatrix2d& CMatrix2d::Orthonormalize() {
  // Rows r0 = (m[0], m[2]) and r1 = (m[1], m[3]).
  CVector2d r0(m[0], m[2]);
  CVector2d r1(m[1], m[3]);
  r0.Normalize();
  const int h = F::Add(F::Mul(m[3], r0.y), F::Mul(m[1], r0.x));
  if (h != 0) r1 -= r0 * h;
  r1.Normalize();
  m[0] = r0.x;
  m[2] = r0.y;
  m[1] = r1.x;
  m[3] = r1.y;
  m_operationCount = 0;
  return *this;
}
