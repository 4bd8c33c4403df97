// General 4x4 matrix of 16.16 elements stored by columns: column j is
// (m[4j] .. m[4j+3]). Construction, transposition and full products; its
// counted product orthonormalises the upper-left 3x3 block as CMatrix4dh does.
#ifndef VAYLO_CMATRIX4D_H
#define VAYLO_CMATRIX4D_H

#include <stdint.h>

#include "CVector4d.h"

class CMatrix4d {
 public:
  int m[16];
  uint8_t m_autoOrthonormalize;
  uint16_t m_operationCount;
  uint16_t m_orthonormalizeInterval;

  // Elements left unset; bookkeeping 0.
  CMatrix4d() : m_autoOrthonormalize(0), m_operationCount(0), m_orthonormalizeInterval(0) {}
  CMatrix4d(int m0, int m1, int m2, int m3, int m4, int m5, int m6, int m7, int m8, int m9, int m10,
            int m11, int m12, int m13, int m14, int m15, short interval);
  CMatrix4d(const CVector4d& c0, const CVector4d& c1, const CVector4d& c2, const CVector4d& c3,
            short interval);
  CMatrix4d(const CVector4d* columns, short interval);
  // The stored form: sixteen elements, the flag word, count | interval << 16.
  explicit CMatrix4d(const int* stored);

  CMatrix4d& Transpose();
  // The full product; counted.
  CMatrix4d& operator*=(const CMatrix4d& b);
  friend CMatrix4d operator*(const CMatrix4d& a, const CMatrix4d& b);
  // The 3x3 orthonormalisation on the upper-left block; count 0.
  CMatrix4d& Orthonormalize();
};

#endif  // VAYLO_CMATRIX4D_H
