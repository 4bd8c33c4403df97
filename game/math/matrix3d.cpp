#include "CMatrix3d.h"
#include "CMatrix4d.h"
#include "CMatrix4dh.h"
#include "matrix_block.h"

using F = CMathFixed;

static_assert(CMatrix3d::LookAtUpVectorTolerance - 1 == matrix_block::kNearUpLimit);

CMatrix3d::CMatrix3d(int m0, int m1, int m2, int m3, int m4, int m5, int m6, int m7, int m8,
                     short interval)
    : m{m0, m1, m2, m3, m4, m5, m6, m7, m8} {
  matrix_block::SetInterval(*this, interval);
}

CMatrix3d::CMatrix3d(const CVector3d* columns, short interval)
    : CMatrix3d(columns[0], columns[1], columns[2], interval) {}

CMatrix3d::CMatrix3d(const CVector3d& c0, const CVector3d& c1, const CVector3d& c2, short interval)
    : CMatrix3d(c0.x, c0.y, c0.z, c1.x, c1.y, c1.z, c2.x, c2.y, c2.z, interval) {}

CMatrix3d::CMatrix3d(const int* stored) { matrix_block::LoadStored<CMatrix3d, 9>(*this, stored); }

namespace {

template <class M4>
void FromBlock(CMatrix3d& r, const M4& b) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) r.m[3 * j + i] = b.m[4 * j + i];
  r.m_autoOrthonormalize = b.m_autoOrthonormalize;
  r.m_operationCount = b.m_operationCount;
  r.m_orthonormalizeInterval = b.m_orthonormalizeInterval;
}

}  // namespace

CMatrix3d::CMatrix3d(const CMatrix4d& b) { FromBlock(*this, b); }
CMatrix3d::CMatrix3d(const CMatrix4dh& b) { FromBlock(*this, b); }

CMatrix3d& CMatrix3d::LoadIdentity() {
  for (int i = 0; i < 9; ++i) m[i] = i % 4 == 0 ? F::One : 0;
  m_operationCount = 0;
  return *this;
}

CMatrix3d& CMatrix3d::Translate(int, int, int) {
  m_autoOrthonormalize = 0;
  return *this;
}

CMatrix3d& CMatrix3d::Transpose() {
  auto swap = [this](int a, int b) {
    const int t = m[a];
    m[a] = m[b];
    m[b] = t;
  };
  swap(1, 3);
  swap(2, 6);
  swap(5, 7);
  return *this;
}

CMatrix3d& CMatrix3d::RotateX(int angle) {
  matrix_block::RotateColumns(m, 3, 3, 1, 2, angle);
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix3d& CMatrix3d::RotateY(int angle) {
  matrix_block::RotateColumns(m, 3, 3, 2, 0, angle);
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix3d& CMatrix3d::RotateZ(int angle) {
  matrix_block::RotateColumns(m, 3, 3, 0, 1, angle);
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix3d& CMatrix3d::Rotate(int angle, int x, int y, int z) {
  CMatrix3d r;
  matrix_block::AxisRotation(r.m, angle, x, y, z);
  *this *= r;
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix3d& CMatrix3d::operator*=(const CMatrix3d& b) {
  int out[9];
  matrix_block::Product(m, 3, b.m, 3, out, 3);
  for (int i = 0; i < 9; ++i) m[i] = out[i];
  matrix_block::CountOperation(*this);
  return *this;
}

CMatrix3d operator*(const CMatrix3d& a, const CMatrix3d& b) {
  CMatrix3d r;
  matrix_block::Product(a.m, 3, b.m, 3, r.m, 3);
  matrix_block::SetInterval(r, static_cast<short>(a.m_orthonormalizeInterval));
  return r;
}

CMatrix3d& CMatrix3d::Orthonormalize() {
  matrix_block::Orthonormalize(m, 3);
  m_operationCount = 0;
  return *this;
}

CMatrix3d& CMatrix3d::LookAtRHUpK(int x, int y, int z) {
  matrix_block::LookAtUpK(m, 3, x, y, z);
  m_operationCount = 0;
  return *this;
}

CMatrix3d& CMatrix3d::LookAtRHUpJ(int x, int y, int z) {
  matrix_block::LookAtUpJ(m, 3, x, y, z);
  m_operationCount = 0;
  return *this;
}
