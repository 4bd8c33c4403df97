// 2x2 linear transform of 16.16 elements stored by columns: (m[0], m[1]) is
// the image of the x axis, (m[2], m[3]) that of the y axis. Rotations and
// products are counted; with automatic orthonormalisation on, the matrix
// re-orthonormalises itself every m_orthonormalizeInterval counted operations
// to stop drift.
#ifndef VAYLO_CMATRIX2D_H
#define VAYLO_CMATRIX2D_H

#include <stdint.h>

#include "CVector2d.h"

class CMatrix2d {
 public:
  int m[4];
  uint8_t m_autoOrthonormalize;
  uint16_t m_operationCount;
  uint16_t m_orthonormalizeInterval;

  // Elements left unset; bookkeeping 0.
  CMatrix2d() : m_autoOrthonormalize(0), m_operationCount(0), m_orthonormalizeInterval(0) {}
  // A non-zero interval switches automatic orthonormalisation on.
  CMatrix2d(int m0, int m1, int m2, int m3, short interval);
  CMatrix2d(const CVector2d* columns, short interval);
  CMatrix2d(const CVector2d& column0, const CVector2d& column1, short interval);
  // The stored form: four elements, the flag word, count | interval << 16.
  explicit CMatrix2d(const int* stored);

  CMatrix2d& Clear();
  CMatrix2d& LoadIdentity();
  // M becomes M diag(sx, sy); switches automatic orthonormalisation off.
  CMatrix2d& Scale(int sx, int sy);
  CMatrix2d& Scale(const CVector2d& s) { return Scale(s.x, s.y); }
  // M becomes M R(angle), counter-clockwise; counted.
  CMatrix2d& Rotate(int angle);
  // M becomes M b; counted.
  CMatrix2d& operator*=(const CMatrix2d& b);
  // a b, with a's interval and a count of 0.
  friend CMatrix2d operator*(const CMatrix2d& a, const CMatrix2d& b);
  CMatrix2d& Orthonormalize();
};

#endif  // VAYLO_CMATRIX2D_H
