// Quaternions: product, exp and log, axis and angle, Euler angles, matrix,
// normalising and the two interpolations.
#include <gtest/gtest.h>

#include <cmath>

#include "CQuaternion.h"

namespace quaternion_test {

using F = CMathFixed;
constexpr int kOne = F::One;

// Rounds to the nearest raw unit, so that decimals such as 0.1 are off by half a unit at most,
// negative ones included.
int Fx(double v) { return static_cast<int>(std::lround(v * kOne)); }
CQuaternion Q(double x, double y, double z, double w) { return {Fx(x), Fx(y), Fx(z), Fx(w)}; }

// The tolerance is in whole units, not raw ones: 0.001 is about 65 raw units.
void ExpectNear(const CQuaternion& q, double x, double y, double z, double w, double tol) {
  EXPECT_NEAR(q.x / double(kOne), x, tol);
  EXPECT_NEAR(q.y / double(kOne), y, tol);
  EXPECT_NEAR(q.z / double(kOne), z, tol);
  EXPECT_NEAR(q.w / double(kOne), w, tol);
}

TEST(Quaternion, ProductAndNormalize) {
  CQuaternion p = Q(0.1, 0.2, 0.3, 0.9);
  // The left operand comes first in the product. Its cross term (0.27, 0.06, -0.13) is added to
  // 0.9 * (0.4, -0.5, 0.6) + 0.5 * (0.1, 0.2, 0.3), giving x = 0.41 + 0.27 = 0.68. The opposite
  // order would give 0.14.
  p *= Q(0.4, -0.5, 0.6, 0.5);
  ExpectNear(p, 0.68, -0.29, 0.56, 0.33, 0.001);

  CQuaternion n = Q(1, 2, 3, 4);
  const CQuaternion copy = n.Normalized();
  // The length is sqrt(1 + 4 + 9 + 16) = 5.477, and 1 / 5.477 = 0.1826.
  ExpectNear(copy, 0.1826, 0.3652, 0.5478, 0.7304, 0.002);
  EXPECT_EQ(n, Q(1, 2, 3, 4));  // Normalized leaves its source alone
  n.Normalize();
  EXPECT_EQ(n, copy);

  // A zero quaternion has no length to divide by: it stays zero.
  CQuaternion zero(0, 0, 0, 0);
  EXPECT_EQ(zero.Normalize(), CQuaternion(0, 0, 0, 0));
  EXPECT_EQ(CQuaternion(1, 0, 0, 0).Normalized(), CQuaternion(1, 0, 0, 0));  // length rounds to 0
}

TEST(Quaternion, ExpAndLog) {
  EXPECT_EQ(CQuaternion(0, 0, 0, kOne).log(), CQuaternion(0, 0, 0, 0));
  // exp reads the vector part only. With that at zero the answer is the identity, whatever w
  // holds.
  EXPECT_EQ(CQuaternion(0, 0, 0, 12345).exp(), CQuaternion(0, 0, 0, kOne));
  EXPECT_EQ(CQuaternion(0, 0, 0, -kOne).exp(), CQuaternion(0, 0, 0, kOne));

  const double s15 = std::sin(15 * M_PI / 180), c15 = std::cos(15 * M_PI / 180);
  // A turn of 30 degrees about (0.6, 0, 0.8): a quaternion stores the sine and cosine of half the
  // angle.
  const CQuaternion r30 = Q(0.6 * s15, 0, 0.8 * s15, c15);
  const CQuaternion lg = r30.log();
  // log gives the axis times the half angle in degrees, with w = 0: about 0.6 * 15 = 9 and 0.8 *
  // 15 = 12.
  ExpectNear(lg, 9.02, 0, 12.02, 0, 0.1);
  // exp takes the vector part's length as its angle and so undoes log.
  ExpectNear(lg.exp(), 0.6 * s15, 0, 0.8 * s15, c15, 0.005);
}

TEST(Quaternion, AxisAngleAndEuler) {
  const double s15 = std::sin(15 * M_PI / 180), c15 = std::cos(15 * M_PI / 180);
  CVector3d axis;
  int angle = -1;
  Q(0.6 * s15, 0, 0.8 * s15, c15).to_axis_angle(axis, angle);
  // These expectations follow the fixed-point result rather than exact arithmetic. The bands
  // around 0.812 and 29.6 leave out the exact 0.8 and 30, so a more precise sine or arc cosine can
  // fail here.
  EXPECT_NEAR(axis.x / double(kOne), 0.609, 0.01);
  EXPECT_EQ(axis.y, 0);
  EXPECT_NEAR(axis.z / double(kOne), 0.812, 0.01);
  EXPECT_NEAR(angle / double(kOne), 29.6, 0.3);

  // Without a half-angle sine (the identity, |w| about 1): angle 0 about +z.
  for (int w : {kOne, 65472, -kOne}) {
    SCOPED_TRACE(w);
    // Stale values show that both outputs are written in this case. The w of 65472 lies 64 raw
    // units below one and still counts as one.
    axis = CVector3d(7, 7, 7);
    angle = -1;
    CQuaternion(0, 0, 0, w).to_axis_angle(axis, angle);
    EXPECT_EQ(axis, CVector3d(0, 0, kOne));
    EXPECT_EQ(angle, 0);
  }

  // A turn of 60 degrees about x comes back in the z member. The members are crossed: x holds the
  // turn about z, and z the turn about x.
  const CVector3d e = Q(0.5, 0, 0, 0.866).to_euler_angles();
  EXPECT_NEAR(e.x / double(kOne), 0, 0.05);
  EXPECT_NEAR(e.y / double(kOne), 0, 0.05);
  EXPECT_NEAR(e.z / double(kOne), 59.97, 0.1);

  // Zero denominators answer +-90 degrees by the numerator's sign.
  const struct {
    CQuaternion q;
    // The zero quaternion has zero numerators as well and answers 0, not 90 degrees.
    int aboutZ, aboutX;
  } zeroDen[] = {
      {CQuaternion(0, 0, 0, 0), 0, 0},
      // x = y = z = w = 0.5: xx + ww - yy - zz = 0 and ww + zz - xx - yy = 0.
      {CQuaternion(kOne / 2, kOne / 2, kOne / 2, kOne / 2), F::Degrees_90, F::Degrees_90},
      {CQuaternion(-kOne / 2, kOne / 2, -kOne / 2, kOne / 2), -F::Degrees_90, -F::Degrees_90},
  };
  for (const auto& c : zeroDen) {
    const CVector3d r = c.q.to_euler_angles();
    EXPECT_EQ(r.x, c.aboutZ);
    EXPECT_EQ(r.z, c.aboutX);
  }
}

TEST(Quaternion, Matrix) {
  const int h = Fx(std::sqrt(0.5));
  // A quarter turn about z. The nine values are stored row by row, so -1 at index 1 and +1 at
  // index 3 turn x into y for column vectors.
  const CMatrix3d m = CQuaternion(0, 0, h, h);
  const int expect[9] = {0, -kOne, 0, kOne, 0, 0, 0, 0, kOne};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m.m[i], expect[i], 8) << i;
  EXPECT_EQ(m.m_orthonormalizeInterval, 0);

  const CMatrix3d id = CQuaternion(0, 0, 0, kOne);
  // Indices 0, 4 and 8 are the diagonal.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(id.m[i], i % 4 == 0 ? kOne : 0) << i;
}

TEST(Quaternion, Slerp) {
  const CQuaternion id(0, 0, 0, kOne);
  const CQuaternion r120 = Q(0, 0, 0.866, 0.5);
  // The same rotation as r120 with the signs flipped. It shows whether an interpolation takes the
  // short way or follows the signs it is given.
  const CQuaternion r120n = Q(0, 0, -0.866, -0.5);
  const double s10 = std::sin(10 * M_PI / 180), c10 = std::cos(10 * M_PI / 180);
  const CQuaternion r20 = Q(0, 0, s10, c10), r20n = Q(0, 0, -s10, -c10);

  const struct {
    const char* name;
    // Both interpolations share this signature, so one table can drive them. Each row starts from
    // the identity.
    CQuaternion (*fn)(const CQuaternion&, const CQuaternion&, int);
    CQuaternion to;
    int t;
    // Only z and w vary, because the rotations are about z. Halfway to r120 the half angle is 30
    // degrees: z = 0.5, w = 0.866. Without inversion r120n lies 120 degrees away in the z-w plane,
    // so its midpoint is at -60: z = -0.866, w = 0.5. For the near pair, slerpNoInvert gives r20n
    // the same midpoint as r20, sin and cos of 5 degrees, so there the sign makes no difference.
    double z, w;
  } cases[] = {
      {"slerp t0", CQuaternion::slerp, r120, 0, 0, 1},
      {"slerp half", CQuaternion::slerp, r120, kOne / 2, 0.5, 0.866},
      {"slerp t1", CQuaternion::slerp, r120, kOne, 0.866, 0.5},
      {"slerp negated half", CQuaternion::slerp, r120n, kOne / 2, 0.5, 0.866},
      {"slerp negated t1", CQuaternion::slerp, r120n, kOne, 0.866, 0.5},
      {"noinvert half", CQuaternion::slerpNoInvert, r120, kOne / 2, 0.5, 0.866},
      {"noinvert negated half", CQuaternion::slerpNoInvert, r120n, kOne / 2, -0.866, 0.5},
      {"near", CQuaternion::slerp, r20, kOne / 2, 0.0872, 0.9962},
      {"near negated", CQuaternion::slerp, r20n, kOne / 2, 0.0872, 0.9962},
      {"noinvert near", CQuaternion::slerpNoInvert, r20, kOne / 2, 0.0872, 0.9962},
      {"noinvert near negated", CQuaternion::slerpNoInvert, r20n, kOne / 2, 0.0872, 0.9962},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.fn(id, c.to, c.t), 0, 0, c.z, c.w, 0.006);
  }
}

}  // namespace quaternion_test
