// Homogeneous (affine) transform: a 4x4 matrix of 16.16 elements stored by
// columns whose bottom row (m[3], m[7], m[11], m[15]) is taken to be
// (0, 0, 0, One). Columns 0 to 2 are the images of the axes, column 3
// (m[12], m[13], m[14]) the translation. The affine operations never read
// the bottom row; only those that say so write it.
#ifndef VAYLO_CMATRIX4DH_H
#define VAYLO_CMATRIX4DH_H

#include <stdint.h>

#include "CVector4d.h"

class CMatrix4dh {
 public:
  // As CMatrix3d::LookAtUpVectorTolerance.
  static constexpr int LookAtUpVectorTolerance = 0xFF9C;

  int m[16];
  uint8_t m_autoOrthonormalize;
  uint16_t m_operationCount;
  uint16_t m_orthonormalizeInterval;

  // Elements left unset; bookkeeping 0.
  CMatrix4dh() : m_autoOrthonormalize(0), m_operationCount(0), m_orthonormalizeInterval(0) {}
  // Columns from the four triples (t the translation), bottom row (0, 0, 0, One).
  CMatrix4dh(int a0, int a1, int a2, int b0, int b1, int b2, int c0, int c1, int c2, int t0, int t1,
             int t2, short interval);
  // Columns from four vectors, w of each into the bottom row.
  CMatrix4dh(const CVector4dh& c0, const CVector4dh& c1, const CVector4dh& c2, const CVector4dh& c3,
             short interval);
  CMatrix4dh(const CVector4dh* columns, short interval);
  // The stored form: sixteen elements, the flag word, count | interval << 16.
  explicit CMatrix4dh(const int* stored);

  CMatrix4dh& LoadIdentity();
  // Columns 0 to 2 to the identity's; the translation kept.
  CMatrix4dh& LoadIdentity3x3();
  // Columns 0 to 2 and the bookkeeping from b; the translation kept.
  CMatrix4dh& SetIgnoreColumn3(const CMatrix4dh& b);
  // Adds to the translation; switches automatic orthonormalisation off.
  CMatrix4dh& Translate(int x, int y, int z);
  // M becomes M R on the upper-left block; counted.
  CMatrix4dh& RotateX(int angle);
  CMatrix4dh& RotateY(int angle);
  CMatrix4dh& RotateZ(int angle);
  // M becomes M R about the unit axis (x, y, z); counted twice.
  CMatrix4dh& Rotate(int angle, int x, int y, int z);
  // The affine product M b; M's bottom row kept; counted.
  CMatrix4dh& operator*=(const CMatrix4dh& b);
  // The affine product with bottom row (0, 0, 0, One), a's interval, count 0.
  friend CMatrix4dh operator*(const CMatrix4dh& a, const CMatrix4dh& b);
  CMatrix4dh& Orthonormalize();
  // The CMatrix3d look-at bases in the upper-left block; bottom row
  // (0, 0, 0, One); translation kept; count 0.
  CMatrix4dh& LookAtRHUpK(int x, int y, int z);
  CMatrix4dh& LookAtRHUpJ(int x, int y, int z);
};

#endif  // VAYLO_CMATRIX4DH_H
