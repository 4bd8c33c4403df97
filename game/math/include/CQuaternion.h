// Rotation quaternion of 16.16 values: x, y, z the vector part, w the scalar
// part. A rotation by a about the unit axis n is (sin(a/2) n, cos(a/2)).
#ifndef VAYLO_CQUATERNION_H
#define VAYLO_CQUATERNION_H

#include "CMatrix3d.h"
#include "CVector3d.h"

class CMatrix4dh;

class CQuaternion {
 public:
  int x, y, z, w;

  CQuaternion() = default;  // values left unset
  explicit CQuaternion(const int* v) : x(v[0]), y(v[1]), z(v[2]), w(v[3]) {}
  CQuaternion(int x_, int y_, int z_, int w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Vector part v and scalar w, stored as given.
  CQuaternion(int w_, const CVector3d& v) : x(v.x), y(v.y), z(v.z), w(w_) {}
  // No conversion from a matrix: the values are left unset.
  explicit CQuaternion(const CMatrix4dh&) {}

  friend bool operator==(const CQuaternion& a, const CQuaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }

  // Hamilton product, this on the left.
  CQuaternion& operator*=(const CQuaternion& b);
  CQuaternion exp() const;
  CQuaternion log() const;
  // Axis and full angle in degrees; a rotation without a measurable half
  // angle sine (the identity among them) gives angle 0 about +z.
  void to_axis_angle(CVector3d& axis, int& angle) const;
  // Angles about z, y and x in degrees.
  CVector3d to_euler_angles() const;
  // Divides by the length; a zero quaternion is left as it is.
  CQuaternion& Normalize();
  CQuaternion Normalized() const;
  // Rotation matrix (interval 0); it turns by the opposite of the angle
  // to_axis_angle reports, since matrices transform column vectors.
  operator CMatrix3d() const;

  // Shorter arc from q1 (t = 0) to q2 (t = One).
  static CQuaternion slerp(const CQuaternion& q1, const CQuaternion& q2, int t);
  // Keeps the sign of q2 unless the two are nearly parallel.
  static CQuaternion slerpNoInvert(const CQuaternion& q1, const CQuaternion& q2, int t);
};

#endif  // VAYLO_CQUATERNION_H
