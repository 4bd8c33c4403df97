// 3x3 linear transform of 16.16 elements stored by columns: column j is
// (m[3j], m[3j+1], m[3j+2]), row i is (m[i], m[i+3], m[i+6]); vectors are
// transformed as M v. Counted operations and automatic orthonormalisation as
// for CMatrix2d.
#ifndef VAYLO_CMATRIX3D_H
#define VAYLO_CMATRIX3D_H

#include <stdint.h>

#include "CVector3d.h"

class CMatrix4d;
class CMatrix4dh;

class CMatrix3d {
 public:
  // fp(d.k, d.k) of a unit view direction d at or above this takes the
  // near-up branch of the look-at bases (about 0.99847).
  static constexpr int LookAtUpVectorTolerance = 0xFF9C;

  int m[9];
  uint8_t m_autoOrthonormalize;
  uint16_t m_operationCount;
  uint16_t m_orthonormalizeInterval;

  // Elements left unset; bookkeeping 0.
  CMatrix3d() : m_autoOrthonormalize(0), m_operationCount(0), m_orthonormalizeInterval(0) {}
  CMatrix3d(int m0, int m1, int m2, int m3, int m4, int m5, int m6, int m7, int m8, short interval);
  CMatrix3d(const CVector3d* columns, short interval);
  CMatrix3d(const CVector3d& c0, const CVector3d& c1, const CVector3d& c2, short interval);
  // The stored form: nine elements, the flag word, count | interval << 16.
  explicit CMatrix3d(const int* stored);
  // The upper-left 3x3 block and the bookkeeping of a 4x4 matrix.
  explicit CMatrix3d(const CMatrix4d& b);
  explicit CMatrix3d(const CMatrix4dh& b);

  CMatrix3d& LoadIdentity();
  // A 3x3 matrix holds no translation: only switches automatic
  // orthonormalisation off.
  CMatrix3d& Translate(int x, int y, int z);
  CMatrix3d& Transpose();
  // M becomes M R, R the right-handed rotation about the axis; counted.
  CMatrix3d& RotateX(int angle);
  CMatrix3d& RotateY(int angle);
  CMatrix3d& RotateZ(int angle);
  // M becomes M R about the unit axis (x, y, z); counted twice.
  CMatrix3d& Rotate(int angle, int x, int y, int z);
  CMatrix3d& operator*=(const CMatrix3d& b);
  friend CMatrix3d operator*(const CMatrix3d& a, const CMatrix3d& b);
  CMatrix3d& Orthonormalize();
  // Viewing bases for the direction (x, y, z): up axis K, rows right,
  // forward, up; up axis J, rows right, up, forward. Count 0.
  CMatrix3d& LookAtRHUpK(int x, int y, int z);
  CMatrix3d& LookAtRHUpJ(int x, int y, int z);
};

#endif  // VAYLO_CMATRIX3D_H
