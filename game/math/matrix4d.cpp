#include "CMatrix4d.h"
#include "CMatrix4dh.h"
#include "matrix_block.h"

using F = CMathFixed;

// ---- CMatrix4d ----------------------------------------------------------------

CMatrix4d::CMatrix4d(int m0, int m1, int m2, int m3, int m4, int m5, int m6, int m7, int m8, int m9,
                     int m10, int m11, int m12, int m13, int m14, int m15, short interval)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15} {
  matrix_block::SetInterval(*this, interval);
}

CMatrix4d::CMatrix4d(const CVector4d& c0, const CVector4d& c1, const CVector4d& c2,
                     const CVector4d& c3, short interval)
    : CMatrix4d(c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w, c2.x, c2.y, c2.z, c2.w, c3.x, c3.y,
                c3.z, c3.w, interval) {}

CMatrix4d::CMatrix4d(const CVector4d* columns, short interval)
    : CMatrix4d(columns[0], columns[1], columns[2], columns[3], interval) {}

CMatrix4d::CMatrix4d(const int* stored) { matrix_block::LoadStored<CMatrix4d, 16>(*this, stored); }

CMatrix4d& CMatrix4d::Transpose() {
  for (int j = 1; j < 4; ++j)
    for (int i = 0; i < j; ++i) {
      const int t = m[4 * j + i];
      m[4 * j + i] = m[4 * i + j];
      m[4 * i + j] = t;
    }
  return *this;
}

namespace {

void FullProduct(const int* a, const int* b, int* out) {
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      int sum = 0;
      for (int k = 0; k < 4; ++k) sum = F::Add(sum, F::Mul(a[4 * k + i], b[4 * j + k]));
      out[4 * j + i] = sum;
    }
}

// Rows 0 to 2 of the affine product: the 3x3 blocks multiplied, the
// translation a's block times b's translation plus a's. Bottom rows unread.
void AffineProduct(const int* a, const int* b, int* out) {
  matrix_block::Product(a, 4, b, 4, out, 4);
  for (int i = 0; i < 3; ++i) {
    int sum = a[12 + i];
    for (int k = 0; k < 3; ++k) sum = F::Add(sum, F::Mul(a[4 * k + i], b[12 + k]));
    out[12 + i] = sum;
  }
}

void SetBottomRow(int* m) {
  m[3] = m[7] = m[11] = 0;
  m[15] = F::One;
}

}  // namespace

CMatrix4d& CMatrix4d::operator*=(const CMatrix4d& b) {
  int out[16];
  FullProduct(m, b.m, out);
  for (int i = 0; i < 16; ++i) m[i] = out[i];
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix4d operator*(const CMatrix4d& a, const CMatrix4d& b) {
  CMatrix4d r;
  FullProduct(a.m, b.m, r.m);
  matrix_block::SetInterval(r, static_cast<short>(a.m_orthonormalizeInterval));
  return r;
}

CMatrix4d& CMatrix4d::Orthonormalize() {
  matrix_block::Orthonormalize(m, 4);
  m_operationCount = 0;
  return *this;
}

// ---- CMatrix4dh ---------------------------------------------------------------

CMatrix4dh::CMatrix4dh(int a0, int a1, int a2, int b0, int b1, int b2, int c0, int c1, int c2,
                       int t0, int t1, int t2, short interval)
    : m{a0, a1, a2, 0, b0, b1, b2, 0, c0, c1, c2, 0, t0, t1, t2, F::One} {
  matrix_block::SetInterval(*this, interval);
}

CMatrix4dh::CMatrix4dh(const CVector4dh& c0, const CVector4dh& c1, const CVector4dh& c2,
                       const CVector4dh& c3, short interval)
    : m{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w,
        c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {
  matrix_block::SetInterval(*this, interval);
}

CMatrix4dh::CMatrix4dh(const CVector4dh* columns, short interval)
    : CMatrix4dh(columns[0], columns[1], columns[2], columns[3], interval) {}

CMatrix4dh::CMatrix4dh(const int* stored) {
  matrix_block::LoadStored<CMatrix4dh, 16>(*this, stored);
}

CMatrix4dh& CMatrix4dh::LoadIdentity() {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? F::One : 0;
  m_operationCount = 0;
  return *this;
}

CMatrix4dh& CMatrix4dh::LoadIdentity3x3() {
  for (int i = 0; i < 12; ++i) m[i] = i % 5 == 0 ? F::One : 0;
  m_operationCount = 0;
  return *this;
}

CMatrix4dh& CMatrix4dh::SetIgnoreColumn3(const CMatrix4dh& b) {
  for (int i = 0; i < 12; ++i) m[i] = b.m[i];
  m_autoOrthonormalize = b.m_autoOrthonormalize;
  m_operationCount = b.m_operationCount;
  m_orthonormalizeInterval = b.m_orthonormalizeInterval;
  return *this;
}

CMatrix4dh& CMatrix4dh::Translate(int x, int y, int z) {
  m[12] = F::Add(m[12], x);
  m[13] = F::Add(m[13], y);
  m[14] = F::Add(m[14], z);
  m_autoOrthonormalize = 0;
  return *this;
}

CMatrix4dh& CMatrix4dh::RotateX(int angle) {
  matrix_block::RotateColumns(m, 4, 3, 1, 2, angle);
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix4dh& CMatrix4dh::RotateY(int angle) {
  matrix_block::RotateColumns(m, 4, 3, 2, 0, angle);
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix4dh& CMatrix4dh::RotateZ(int angle) {
  matrix_block::RotateColumns(m, 4, 3, 0, 1, angle);
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix4dh& CMatrix4dh::Rotate(int angle, int x, int y, int z) {
  int block[9];
  matrix_block::AxisRotation(block, angle, x, y, z);
  const CMatrix4dh r(block[0], block[1], block[2], block[3], block[4], block[5], block[6], block[7],
                     block[8], 0, 0, 0, 0);
  *this *= r;
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix4dh& CMatrix4dh::operator*=(const CMatrix4dh& b) {
  int out[16];
  AffineProduct(m, b.m, out);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i) m[4 * j + i] = out[4 * j + i];
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix4dh operator*(const CMatrix4dh& a, const CMatrix4dh& b) {
  CMatrix4dh r;
  AffineProduct(a.m, b.m, r.m);
  SetBottomRow(r.m);
  matrix_block::SetInterval(r, static_cast<short>(a.m_orthonormalizeInterval));
  return r;
}

CMatrix4dh& CMatrix4dh::Orthonormalize() {
  matrix_block::Orthonormalize(m, 4);
  m_operationCount = 0;
  return *this;
}

CMatrix4dh& CMatrix4dh::LookAtRHUpK(int x, int y, int z) {
  matrix_block::LookAtUpK(m, 4, x, y, z);
  SetBottomRow(m);
  m_operationCount = 0;
  return *this;
}

CMatrix4dh& CMatrix4dh::LookAtRHUpJ(int x, int y, int z) {
  matrix_block::LookAtUpJ(m, 4, x, y, z);
  SetBottomRow(m);
  m_operationCount = 0;
  return *this;
}
