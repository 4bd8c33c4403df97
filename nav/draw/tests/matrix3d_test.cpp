// Only the fixed-point part of the library: its 3D maths shares these names.
#include <allegro/base.h>
#include <allegro/fmaths.h>

#include "matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 16.16 values compared with doubles: one part in 2^16 per unit, some slack
// for the chained products.
constexpr double kFixTol = 4.0 / 65536.0;

// Compares a 16.16 matrix with its double twin. The 3x3 part gets the plain tolerance, the
// translation one that grows with its size, since its rounding error scales with the distance:
// with tol 0.007 and t = 1000, about 7 units are allowed.
void ExpectSame(const FIXMATRIX& f, const DBLMATRIX& d, double tol) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(fixtof(f.v[i][j]), d.v[i][j], tol) << i << "," << j;
    EXPECT_NEAR(fixtof(f.t[i]), d.t[i], tol * (1.0 + std::fabs(d.t[i]))) << "t" << i;
  }
}

// For two double matrices that should come from the same arithmetic: EXPECT_DOUBLE_EQ leaves only
// 4 units in the last place, so there is no tolerance to pass.
void ExpectSame(const DBLMATRIX& a, const DBLMATRIX& b) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(a.v[i][j], b.v[i][j]);
    EXPECT_DOUBLE_EQ(a.t[i], b.t[i]);
  }
}

TEST(Matrix3d, CameraLookingAlongZ) {
  DBLMATRIX m;
  get_camera_matrix_f(&m, 0, 0, 0, 0, 0, 1, 0, 1, 0, 42, 0.6);
  // Angles count 256 to the circle. The field of view is 42, so half of it is 21 and its
  // complement 64 - 21 = 43; the tangent of 43 * 2 * pi / 256 is the zoom factor 1.7652.
  const double w = std::tan(43.0 / 128.0 * M_PI);
  EXPECT_NEAR(w, 1.7652, 1e-4);
  // The side and up rows carry the zoom, and the up row also the aspect 0.6. The front row stays
  // unscaled, so z comes out as plain distance along the view direction.
  const double rows[3][3] = {{-w, 0, 0}, {0, -0.6 * w, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.v[i][j], rows[i][j], 1e-12) << i << "," << j;
    EXPECT_NEAR(m.t[i], 0.0, 1e-12);
  }
  // A camera moved along z: the point at the camera lands at depth 0.
  get_camera_matrix_f(&m, 3, -2, 10, 0, -1, 1, 0, 1, 0, 42, 0.6);
  double x, y, z;
  // All three results are 0 whatever the rotation, because the translation has to cancel the
  // rotated camera position. The front (0, -1, 1) is neither of unit length nor perpendicular to
  // up.
  apply_matrix_f(&m, 3, -2, 10, &x, &y, &z);
  EXPECT_NEAR(x, 0, 1e-12);
  EXPECT_NEAR(y, 0, 1e-12);
  EXPECT_NEAR(z, 0, 1e-12);
}

TEST(Matrix3d, ProductIsBothStepsAndAllowsAliasing) {
  DBLMATRIX a, b, sep;
  get_transformation_matrix_f(&a, 1.5, 10, 20, 30, 4, 5, 6);
  get_transformation_matrix_f(&b, 0.5, -40, 7, 100, -3, 2, 9);
  // The first operand is the step applied first: a, then b. The rotations differ, so a product
  // taken in the other order would fail the comparison below.
  matrix_mul_f(&a, &b, &sep);
  double x1, y1, z1, x2, y2, z2;
  apply_matrix_f(&a, 1, 2, 3, &x1, &y1, &z1);
  apply_matrix_f(&b, x1, y1, z1, &x1, &y1, &z1);
  apply_matrix_f(&sep, 1, 2, 3, &x2, &y2, &z2);
  EXPECT_NEAR(x1, x2, 1e-9);
  EXPECT_NEAR(y1, y2, 1e-9);
  EXPECT_NEAR(z1, z2, 1e-9);

  // Each copy serves as an operand and as the output, once in the first place and once in the
  // second. A product that stored elements before it had read all its inputs would differ from
  // sep.
  DBLMATRIX out1 = a, out2 = b;
  matrix_mul_f(&out1, &b, &out1);
  matrix_mul_f(&a, &out2, &out2);
  ExpectSame(out1, sep);
  ExpectSame(out2, sep);

  FIXMATRIX fa, fb, fsep, falias;
  get_transformation_matrix(&fa, ftofix(1.5), itofix(10), itofix(20), itofix(30), itofix(4),
                            itofix(5), itofix(6));
  get_transformation_matrix(&fb, ftofix(0.5), itofix(-40), itofix(7), itofix(100), itofix(-3),
                            itofix(2), itofix(9));
  matrix_mul(&fa, &fb, &fsep);
  falias = fa;
  matrix_mul(&falias, &fb, &falias);
  // Equal integer inputs give equal bits, so the aliased fixed product is compared exactly; only
  // the comparison with the doubles needs a tolerance.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(falias.v[i][j], fsep.v[i][j]);
    EXPECT_EQ(falias.t[i], fsep.t[i]);
  }
  ExpectSame(fsep, sep, 8 * kFixTol);
}

TEST(Matrix3d, FixedFormsAgreeWithDoubles) {
  // Angles are in 256ths of a circle: 64 is a quarter turn, 128 a half, and negative ones are
  // included.
  const struct {
    double scale, xr, yr, zr, x, y, z;
  } cases[] = {
      {1, 0, 0, 0, 0, 0, 0},           {1, 64, 0, 0, 1, 2, 3},
      {2, 10, 20, 30, -5, 7, 100},     {0.25, -100, 200, 5, 0, 0, 0},
      {1, 128, 64, 32, 300, -300, 12}, {3.5, 255, 1, 77, -0.5, 0.25, 1000},
  };
  for (const auto& c : cases) {
    // Packs the three angles into one number that names the failing case: 10, 20, 30 gives
    // 30020010.
    SCOPED_TRACE(c.xr + c.yr * 1000 + c.zr * 1e6);
    DBLMATRIX d;
    FIXMATRIX f;
    get_transformation_matrix_f(&d, c.scale, c.xr, c.yr, c.zr, c.x, c.y, c.z);
    get_transformation_matrix(&f, ftofix(c.scale), ftofix(c.xr), ftofix(c.yr), ftofix(c.zr),
                              ftofix(c.x), ftofix(c.y), ftofix(c.z));
    // The library's trigonometry is a table: a few 16.16 units off.
    ExpectSame(f, d, 2e-3 * c.scale);

    double dx, dy, dz;
    int32_t fx, fy, fz;
    apply_matrix_f(&d, 1.25, -2.5, 3, &dx, &dy, &dz);
    apply_matrix(&f, ftofix(1.25), ftofix(-2.5), itofix(3), &fx, &fy, &fz);
    EXPECT_NEAR(fixtof(fx), dx, 2e-2 * c.scale);
    EXPECT_NEAR(fixtof(fy), dy, 2e-2 * c.scale);
    EXPECT_NEAR(fixtof(fz), dz, 2e-2 * c.scale);

    DBLMATRIX dc;
    FIXMATRIX fc;
    // The case's angles are reused as a front vector. The offsets +1 and -3 keep it from being
    // zero when all angles are 0, and its x is nonzero in every case, so it is never parallel to
    // the up vector (0, 1, 0).
    get_camera_matrix_f(&dc, c.x, c.y, c.z, c.xr + 1, c.yr, c.zr - 3, 0, 1, 0, 42, 0.6);
    get_camera_matrix(&fc, ftofix(c.x), ftofix(c.y), ftofix(c.z), ftofix(c.xr + 1), ftofix(c.yr),
                      ftofix(c.zr - 3), 0, itofix(1), 0, itofix(42), ftofix(0.6));
    ExpectSame(fc, dc, kFixTol);

    // The factor 64 below still fits 16.16: the longest case, (301, -302, 1), becomes about 27289,
    // under the limit of 32768.
    const double vx = c.x + 1, vy = c.y - 2, vz = c.scale;
    // The fixed length drops the 8 low bits of each component: compare on
    // vectors long enough for that to stay below a per cent.
    EXPECT_NEAR(fixtof(vector_length(ftofix(64 * vx), ftofix(64 * vy), ftofix(64 * vz))),
                vector_length_f(64 * vx, 64 * vy, 64 * vz),
                1e-2 * (1 + vector_length_f(64 * vx, 64 * vy, 64 * vz)));
    EXPECT_NEAR(fixtof(dot_product(ftofix(vx), ftofix(vy), ftofix(vz), ftofix(c.scale), itofix(2),
                                   itofix(-1))),
                dot_product_f(vx, vy, vz, c.scale, 2, -1), 1e-2);
    int32_t cx, cy, cz;
    double ex, ey, ez;
    cross_product(ftofix(vx), ftofix(vy), ftofix(vz), ftofix(c.scale), itofix(2), itofix(-1), &cx,
                  &cy, &cz);
    // In the first case the vectors are (1, -2, 1) and (1, 2, -1): the dot product is 1 - 4 - 1 =
    // -4 and the cross product (0, 2, 4).
    cross_product_f(vx, vy, vz, c.scale, 2, -1, &ex, &ey, &ez);
    EXPECT_NEAR(fixtof(cx), ex, 1e-2);
    EXPECT_NEAR(fixtof(cy), ey, 1e-2);
    EXPECT_NEAR(fixtof(cz), ez, 1e-2);
  }
}

TEST(Matrix3d, ViewportAndProjection) {
  // Fills the globals that both projection forms read, so it has to come before them. The scale is
  // half of the size less one, (481 - 1) / 2 = 240, and the offset adds the viewport origin: 10 +
  // 240 = 250.
  set_projection_viewport(10, 20, 481, 801);
  EXPECT_EQ(g_persp_xscale, itofix(240));
  EXPECT_EQ(g_persp_yscale, itofix(400));
  EXPECT_EQ(g_persp_xoffset, itofix(250));
  EXPECT_DOUBLE_EQ(g_persp_xscale_f, 240.0);
  EXPECT_DOUBLE_EQ(g_persp_yoffset_f, 420.0);

  double x = -1, y = -1;
  EXPECT_EQ(persp_project_f(0, 0, 1, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 250.0);
  EXPECT_DOUBLE_EQ(y, 420.0);
  // x = 1 * 240 / 2 + 250 = 370 and y = -1 * 400 / 2 + 420 = 220. All steps are whole numbers, so
  // the fixed form can be compared exactly too.
  EXPECT_EQ(persp_project_f(1, -1, 2, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 370.0);
  EXPECT_DOUBLE_EQ(y, 220.0);
  int32_t fx = 0, fy = 0;
  EXPECT_EQ(persp_project(itofix(1), itofix(-1), itofix(2), &fx, &fy), 1);
  EXPECT_EQ(fx, itofix(370));
  EXPECT_EQ(fy, itofix(220));

  // Depth 0: not visible, outputs untouched.
  x = y = 7;
  EXPECT_EQ(persp_project_f(1, 1, 0, &x, &y), 0);
  EXPECT_EQ(x, 7);
  fx = fy = 7;
  EXPECT_EQ(persp_project(itofix(1), itofix(1), 0, &fx, &fy), 0);
  EXPECT_EQ(fx, 7);
}

TEST(Matrix3d, NormalisationsAndZeroVectors) {
  double x = 3, y = 0, z = 4;
  normalize_vector_f(&x, &y, &z);
  EXPECT_DOUBLE_EQ(x, 0.6);
  EXPECT_DOUBLE_EQ(z, 0.8);
  int32_t fx = itofix(3), fy = 0, fz = itofix(4);
  normalize_vector(&fx, &fy, &fz);
  EXPECT_NEAR(fixtof(fx), 0.6, kFixTol);
  EXPECT_NEAR(fixtof(fz), 0.8, kFixTol);

  x = y = z = 0;
  normalize_vector_f(&x, &y, &z);
  EXPECT_EQ(x, 0.0);
  EXPECT_FALSE(std::isnan(x) || std::isnan(y) || std::isnan(z));
  // Components below 256 (1/256 of a unit) vanish in the pre-shift: length 0.
  fx = 100, fy = -50, fz = 0;
  // These are raw 16.16 values: 100 is about 0.0015 of a unit. With length 0 there is nothing to
  // divide by, and the components must come back unchanged.
  normalize_vector(&fx, &fy, &fz);
  EXPECT_EQ(fx, 100);
  EXPECT_EQ(fy, -50);

  // A camera whose front is zero keeps its up vector and stays finite.
  DBLMATRIX m;
  get_camera_matrix_f(&m, 0, 0, 0, 0, 0, 0, 0, 1, 0, 42, 0.6);
  // A division by the zero length of the front would show here as NaN or infinity.
  for (auto& row : m.v)
    for (double e : row) EXPECT_TRUE(std::isfinite(e));
}

TEST(Matrix3d, RotationsKeepLengthsAndAxes) {
  FIXMATRIX zr, r;
  get_z_rotate_matrix(&zr, itofix(64));
  EXPECT_EQ(zr.v[0][0], 0);
  EXPECT_EQ(zr.v[0][1], -itofix(1));
  EXPECT_EQ(zr.v[1][0], itofix(1));
  get_rotation_matrix(&r, 0, 0, itofix(64));
  EXPECT_EQ(r.v[0][1], itofix(1));  // the combined form's own convention

  DBLMATRIX v;
  // The axis has length 5, so the checks below hold only if it is normalised first. The last two
  // leave (1, 0, 0) on the y axis with length 1, without fixing the direction of the turn.
  get_vector_rotation_matrix_f(&v, 0, 0, 5, 64);
  double x, y, z;
  apply_matrix_f(&v, 0, 0, 2, &x, &y, &z);  // the axis stays put
  EXPECT_NEAR(z, 2, 1e-12);
  apply_matrix_f(&v, 1, 0, 0, &x, &y, &z);
  EXPECT_NEAR(std::hypot(x, y), 1, 1e-12);
  EXPECT_NEAR(x, 0, 1e-12);
  FIXMATRIX vf;
  get_vector_rotation_matrix(&vf, 0, 0, itofix(5), itofix(64));
  ExpectSame(vf, v, kFixTol);

  FIXMATRIX al;
  get_align_matrix(&al, 0, 0, itofix(1), 0, itofix(1), 0);
  EXPECT_NEAR(fixtof(al.v[2][2]), -1, kFixTol);  // front column = -front
  EXPECT_NEAR(fixtof(al.v[1][1]), 1, kFixTol);
  // The front in this product is the negated one: (0, 1, 0) x (0, 0, -1) = (-1, 0, 0).
  EXPECT_NEAR(fixtof(al.v[0][0]), -1, kFixTol);  // side = up x front

  FIXMATRIX t;
  // Raw values, not itofix: the translation is in 1/65536 units, and 3 + 1 gives exactly 4.
  get_translation_matrix(&t, 1, 2, 3);
  qtranslate_matrix(&t, 1, 1, 1);
  EXPECT_EQ(t.t[2], 4);
  qscale_matrix(&t, itofix(2));
  EXPECT_EQ(t.v[1][1], itofix(2));
  get_scaling_matrix(&t, itofix(2), itofix(3), itofix(4));
  EXPECT_EQ(t.v[2][2], itofix(4));
}

TEST(Matrix3d, UnsignedDivision) {
  // The divisor comes first. Dividing by 0 yields 0 instead of trapping, and the divisors with the
  // top bit set are those for which a doubled remainder no longer fits 32 bits.
  const struct {
    uint32_t divisor, dividend, q;
  } cases[] = {{0, 5, 0},
               {1, 0xFFFFFFFFu, 0xFFFFFFFFu},
               {7, 100, 14},
               {0x80000000u, 0xFFFFFFFFu, 1},
               {3, 2, 0},
               {0xFFFFFFFFu, 0xFFFFFFFFu, 1},
               {10, 1000000007u, 100000000u}};
  for (const auto& c : cases)
    EXPECT_EQ(udiv(c.divisor, c.dividend), c.q) << c.divisor << " " << c.dividend;
  EXPECT_EQ(udiv_simple(1, 0xFF, 4), 0x0Fu);  // only the low 4 quotient bits
}

}  // namespace
