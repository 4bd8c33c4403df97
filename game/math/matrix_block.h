// Operations shared by the matrix classes, on a 3x3 (or 2x2) block of 16.16
// elements stored by columns: element (row i, column j) is m[j * stride + i],
// stride 3 for CMatrix3d and 4 for the upper-left block of the 4x4 matrices.
#ifndef VAYLO_MATRIX_BLOCK_H
#define VAYLO_MATRIX_BLOCK_H

#include <stdint.h>

#include "CMathFixed.h"
#include "CVector3d.h"

namespace matrix_block {

// Above this, fp(d.k, d.k) of the unit view direction d means the view is
// within about 2.2 degrees of the up axis (LookAtUpVectorTolerance - 1).
constexpr int kNearUpLimit = 65435;

// Bookkeeping from a constructor's interval: a non-zero interval switches
// automatic orthonormalisation on.
template <class M>
void SetInterval(M& m, short interval) {
  m.m_orthonormalizeInterval = static_cast<uint16_t>(interval);
  m.m_operationCount = 0;
  m.m_autoOrthonormalize = interval != 0 ? 1 : 0;
}

// The stored form: the elements, a word whose low byte is the flag, and a
// word with the count in its low half and the interval in its high half.
template <class M, int N>
void LoadStored(M& m, const int* stored) {
  for (int i = 0; i < N; ++i) m.m[i] = stored[i];
  m.m_autoOrthonormalize = static_cast<uint8_t>(static_cast<uint32_t>(stored[N]) & 0xFFu);
  const uint32_t word = static_cast<uint32_t>(stored[N + 1]);
  m.m_operationCount = static_cast<uint16_t>(word & 0xFFFFu);
  m.m_orthonormalizeInterval = static_cast<uint16_t>(word >> 16);
}

// After a counted operation: the count saturates at 0xFFFF; with the flag on
// the matrix orthonormalises itself once the count reaches the interval.
template <class M>
void CountOperation(M& m) {
  if (m.m_operationCount != 0xFFFF) ++m.m_operationCount;
  if (m.m_autoOrthonormalize != 0 && m.m_operationCount >= m.m_orthonormalizeInterval)
    m.Orthonormalize();
}

// Columns a and b (the first `rows` elements of each) turn by the angle:
// a' = fp(c, a) + fp(s, b), b' = fp(-s, a) + fp(c, b).
void RotateColumns(int* m, int stride, int rows, int a, int b, int angle);

// The 3x3 block's product out = x y (out may not alias x or y).
void Product(const int* x, int xs, const int* y, int ys, int* out, int outStride);

// The rotation about the unit axis (x, y, z), as a 3x3 block of stride 3.
void AxisRotation(int* r, int angle, int x, int y, int z);

CVector3d Row(const int* m, int stride, int i);
void SetRow(int* m, int stride, int i, const CVector3d& v);

// Rows 0 and 1 normalised and made perpendicular, row 2 their cross product.
void Orthonormalize(int* m, int stride);

// Viewing bases for the direction (x, y, z): up axis K (rows right, forward,
// up) or J (rows right, up, forward).
void LookAtUpK(int* m, int stride, int x, int y, int z);
void LookAtUpJ(int* m, int stride, int x, int y, int z);

}  // namespace matrix_block

#endif  // VAYLO_MATRIX_BLOCK_H
