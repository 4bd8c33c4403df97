// 3D matrix and vector routines: 16.16 through the fixed-point library, doubles
// through libm.
// Only the fixed-point part of the library: its 3D maths shares these names.
#include <allegro/base.h>
#include <allegro/fmaths.h>

#include "matrix3d.h"

#include <cmath>
#include <cstring>

namespace {

// Builds, combines and applies 3D transforms in 16.16 fixed point and in double. A matrix holds a
// 3x3 part v and a translation t, and a point p becomes v * p + t. The builders fill a matrix, the
// multiply routines chain two of them, and the apply routines move points, which the projection
// then maps to the screen through the viewport globals. Those globals must be set by
// set_projection_viewport before projecting to a real screen. Angles count 256 to a full turn in
// both forms, so 64 here is pi / 2.
constexpr double kAngleToRad = M_PI / 128.0;

// Range errors of the fixed-point routines go through allegro_errno, null
// until the library is installed (never here).
int g_matrixFixErrno = 0;
// Runs during static initialisation and fills the pointer only while it is null, so one set by the
// library is kept. Without a target, a range error in ftofix or fixdiv would write through null.
struct MatrixFixErrnoSetUp {
  MatrixFixErrnoSetUp() {
    if (allegro_errno == nullptr) allegro_errno = &g_matrixFixErrno;
  }
} const g_matrixFixErrnoSetUp;

// Converts the 3x3 part only; the callers fill t themselves.
void RotationToFix(const DBLMATRIX& d, FIXMATRIX* m) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m->v[i][j] = ftofix(d.v[i][j]);
}

}  // namespace

// 0x10000 is 1.0 in 16.16.
const FIXMATRIX g_identity_matrix = {{{0x10000, 0, 0}, {0, 0x10000, 0}, {0, 0, 0x10000}},
                                     {0, 0, 0}};
const DBLMATRIX g_identity_matrix_f = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}},
                                       {0.0, 0.0, 0.0}};

// Scale and offset of the projection, in fixed point here and in double below. The defaults leave
// x / z and y / z unchanged.
int32_t g_persp_xscale = 0x10000, g_persp_yscale = 0x10000, g_persp_xoffset = 0,
        g_persp_yoffset = 0;
double g_persp_xscale_f = 1.0, g_persp_yscale_f = 1.0, g_persp_xoffset_f = 0.0,
       g_persp_yoffset_f = 0.0;

void get_translation_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z) {
  *m = g_identity_matrix;
  m->t[0] = x;
  m->t[1] = y;
  m->t[2] = z;
}

void get_scaling_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z) {
  *m = g_identity_matrix;
  m->v[0][0] = x;
  m->v[1][1] = y;
  m->v[2][2] = z;
}

void get_scaling_matrix_f(DBLMATRIX* m, double x, double y, double z) {
  *m = g_identity_matrix_f;
  m->v[0][0] = x;
  m->v[1][1] = y;
  m->v[2][2] = z;
}

// r is a 16.16 angle, so itofix(64) is a quarter turn. Like the y and z builders it starts from
// the identity and replaces the four entries of the plane being turned.
void get_x_rotate_matrix(FIXMATRIX* m, int32_t r) {
  const fixed c = fixcos(r), s = fixsin(r);
  *m = g_identity_matrix;
  m->v[1][1] = c;
  m->v[1][2] = -s;
  m->v[2][1] = s;
  m->v[2][2] = c;
}

void get_y_rotate_matrix(FIXMATRIX* m, int32_t r) {
  const fixed c = fixcos(r), s = fixsin(r);
  *m = g_identity_matrix;
  m->v[0][0] = c;
  m->v[0][2] = s;
  m->v[2][0] = -s;
  m->v[2][2] = c;
}

void get_z_rotate_matrix(FIXMATRIX* m, int32_t r) {
  const fixed c = fixcos(r), s = fixsin(r);
  *m = g_identity_matrix;
  m->v[0][0] = c;
  m->v[0][1] = -s;
  m->v[1][0] = s;
  m->v[1][1] = c;
}

// Combines scale, three rotations and a translation without any matrix multiply. A point is turned
// about z first, then y, then x, and scaled; x, y and z are added last and are not scaled.
// Positive angles turn the opposite way from the single-axis builders: zrot alone puts +sin in
// v[0][1], where get_z_rotate_matrix puts -sin, so the two are not interchangeable.
void get_transformation_matrix(FIXMATRIX* m, int32_t scale, int32_t xrot, int32_t yrot,
                               int32_t zrot, int32_t x, int32_t y, int32_t z) {
  const fixed sx = fixsin(xrot), cx = fixcos(xrot);
  const fixed sy = fixsin(yrot), cy = fixcos(yrot);
  const fixed sz = fixsin(zrot), cz = fixcos(zrot);
  // These products occur in both the second and the third row.
  const fixed sxsy = fixmul(sx, sy), cxsy = fixmul(cx, sy);
  m->v[0][0] = fixmul(fixmul(cy, cz), scale);
  m->v[0][1] = fixmul(fixmul(cy, sz), scale);
  m->v[0][2] = fixmul(-sy, scale);
  m->v[1][0] = fixmul(fixmul(sxsy, cz) - fixmul(cx, sz), scale);
  m->v[1][1] = fixmul(fixmul(sxsy, sz) + fixmul(cx, cz), scale);
  m->v[1][2] = fixmul(fixmul(sx, cy), scale);
  m->v[2][0] = fixmul(fixmul(cxsy, cz) + fixmul(sx, sz), scale);
  m->v[2][1] = fixmul(fixmul(cxsy, sz) - fixmul(sx, cz), scale);
  m->v[2][2] = fixmul(fixmul(cx, cy), scale);
  m->t[0] = x;
  m->t[1] = y;
  m->t[2] = z;
}

void get_rotation_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z) {
  get_transformation_matrix(m, itofix(1), x, y, z, 0, 0, 0);
}

// The same layout, order and signs as the fixed-point version, with angles still in 256ths of a
// turn.
void get_transformation_matrix_f(DBLMATRIX* m, double scale, double xrot, double yrot, double zrot,
                                 double x, double y, double z) {
  const double ax = xrot * kAngleToRad, ay = yrot * kAngleToRad, az = zrot * kAngleToRad;
  const double sx = std::sin(ax), cx = std::cos(ax);
  const double sy = std::sin(ay), cy = std::cos(ay);
  const double sz = std::sin(az), cz = std::cos(az);
  const double sxsy = sx * sy, cxsy = cx * sy;
  m->v[0][0] = cy * cz * scale;
  m->v[0][1] = cy * sz * scale;
  m->v[0][2] = -sy * scale;
  m->v[1][0] = (sxsy * cz - cx * sz) * scale;
  m->v[1][1] = (sxsy * sz + cx * cz) * scale;
  m->v[1][2] = sx * cy * scale;
  m->v[2][0] = (cxsy * cz + sx * sz) * scale;
  m->v[2][1] = (cxsy * sz - sx * cz) * scale;
  m->v[2][2] = cx * cy * scale;
  m->t[0] = x;
  m->t[1] = y;
  m->t[2] = z;
}

// Builds a rotation whose columns are side, up and negated front. The given up vector need not be
// perpendicular to front: side comes from up x front, and up is then rebuilt from front x side. If
// up is parallel to front, that product is zero, normalising leaves it so, and the side and up
// columns vanish.
void get_align_matrix(FIXMATRIX* m, int32_t xfront, int32_t yfront, int32_t zfront, int32_t xup,
                      int32_t yup, int32_t zup) {
  xfront = -xfront;
  yfront = -yfront;
  zfront = -zfront;
  normalize_vector(&xfront, &yfront, &zfront);
  int32_t xside, yside, zside;
  cross_product(xup, yup, zup, xfront, yfront, zfront, &xside, &yside, &zside);
  normalize_vector(&xside, &yside, &zside);
  cross_product(xfront, yfront, zfront, xside, yside, zside, &xup, &yup, &zup);
  m->v[0][0] = xside;
  m->v[0][1] = xup;
  m->v[0][2] = xfront;
  m->v[1][0] = yside;
  m->v[1][1] = yup;
  m->v[1][2] = yfront;
  m->v[2][0] = zside;
  m->v[2][1] = zup;
  m->v[2][2] = zfront;
  m->t[0] = m->t[1] = m->t[2] = 0;
}

// Rotation by angle a about an arbitrary axis, in the same sense as get_transformation_matrix_f:
// for the z axis v[0][1] is +sin(a). The axis is normalised first because the formula holds for
// unit vectors; a zero axis stays zero and leaves cos(a) times the identity.
void get_vector_rotation_matrix_f(DBLMATRIX* m, double x, double y, double z, double a) {
  normalize_vector_f(&x, &y, &z);
  const double c = std::cos(a * kAngleToRad), s = std::sin(a * kAngleToRad), k = 1.0 - c;
  m->v[0][0] = k * x * x + c;
  m->v[0][1] = k * x * y + z * s;
  m->v[0][2] = k * x * z - y * s;
  m->v[1][0] = k * x * y - z * s;
  m->v[1][1] = k * y * y + c;
  m->v[1][2] = k * y * z + x * s;
  m->v[2][0] = k * x * z + y * s;
  m->v[2][1] = k * y * z - x * s;
  m->v[2][2] = k * z * z + c;
  m->t[0] = m->t[1] = m->t[2] = 0.0;
}

// Computed in double and converted once at the end, so that rounding does not build up over the
// fixed-point products.
void get_vector_rotation_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z, int32_t a) {
  DBLMATRIX d;
  get_vector_rotation_matrix_f(&d, fixtof(x), fixtof(y), fixtof(z), fixtof(a));
  RotationToFix(d, m);
  m->t[0] = m->t[1] = m->t[2] = 0;
}

// Maps world space to the space the projection expects, with depth growing in the viewing
// direction. The camera axes form the rows of the matrix, and the position is projected on each of
// them and negated, which brings the camera to the origin.
void get_camera_matrix_f(DBLMATRIX* m, double x, double y, double z, double xfront, double yfront,
                         double zfront, double xup, double yup, double zup, double fov,
                         double aspect) {
  normalize_vector_f(&xfront, &yfront, &zfront);
  xfront = -xfront;
  yfront = -yfront;
  zfront = -zfront;
  // Removes from up its component along front, so the caller's up vector may be tilted. Both
  // vectors then have unit length at right angles, and their cross product needs no normalising.
  const double d = dot_product_f(xup, yup, zup, xfront, yfront, zfront);
  xup -= d * xfront;
  yup -= d * yfront;
  zup -= d * zfront;
  normalize_vector_f(&xup, &yup, &zup);
  double xside, yside, zside;
  cross_product_f(xup, yup, zup, xfront, yfront, zfront, &xside, &yside, &zside);

  DBLMATRIX camera;
  camera.v[0][0] = xside;
  camera.v[0][1] = yside;
  camera.v[0][2] = zside;
  camera.v[1][0] = xup;
  camera.v[1][1] = yup;
  camera.v[1][2] = zup;
  camera.v[2][0] = xfront;
  camera.v[2][1] = yfront;
  camera.v[2][2] = zfront;
  camera.t[0] = -dot_product_f(x, y, z, xside, yside, zside);
  camera.t[1] = -dot_product_f(x, y, z, xup, yup, zup);
  camera.t[2] = -dot_product_f(x, y, z, xfront, yfront, zfront);

  // This is the cotangent of half the field of view: fov 64, a quarter turn, gives tan of 32
  // units, which is 1, and a narrower fov of 32 gives about 2.41 and so a larger picture.
  const double width = std::tan((64.0 - fov / 2.0) * kAngleToRad);
  DBLMATRIX scaling;
  // The y scale is negative because screen y grows downwards, and the z scale is -1 because front
  // was negated above, so points ahead of the camera get positive depth.
  get_scaling_matrix_f(&scaling, width, -aspect * width, -1.0);
  matrix_mul_f(&camera, &scaling, m);
}

void get_camera_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z, int32_t xfront,
                       int32_t yfront, int32_t zfront, int32_t xup, int32_t yup, int32_t zup,
                       int32_t fov, int32_t aspect) {
  DBLMATRIX d;
  get_camera_matrix_f(&d, fixtof(x), fixtof(y), fixtof(z), fixtof(xfront), fixtof(yfront),
                      fixtof(zfront), fixtof(xup), fixtof(yup), fixtof(zup), fixtof(fov),
                      fixtof(aspect));
  RotationToFix(d, m);
  for (int i = 0; i < 3; ++i) m->t[i] = ftofix(d.t[i]);
}

// Adds to the translation directly, the same as multiplying by a translation that is applied after
// m.
void qtranslate_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z) {
  m->t[0] += x;
  m->t[1] += y;
  m->t[2] += z;
}

// Scales the 3x3 part only; the translation keeps its length.
void qscale_matrix(FIXMATRIX* m, int32_t scale) {
  for (auto& row : m->v)
    for (auto& e : row) e = fixmul(e, scale);
}

// The result applies m1 first and then m2, so the order of the arguments matters. out may be the
// same matrix as either input, or both: the input is copied first, since the loops still read
// entries after out has been partly written.
void matrix_mul(const FIXMATRIX* m1, const FIXMATRIX* m2, FIXMATRIX* out) {
  FIXMATRIX a1, a2;
  if (out == m1) {
    a1 = *m1;
    m1 = &a1;
  }
  if (out == m2) {
    a2 = *m2;
    m2 = &a2;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      out->v[i][j] = fixmul(m1->v[0][j], m2->v[i][0]) + fixmul(m1->v[1][j], m2->v[i][1]) +
                     fixmul(m1->v[2][j], m2->v[i][2]);
    // The translation of m1 is turned by m2 before that of m2 is added.
    out->t[i] = fixmul(m1->t[0], m2->v[i][0]) + fixmul(m1->t[1], m2->v[i][1]) +
                fixmul(m1->t[2], m2->v[i][2]) + m2->t[i];
  }
}

void matrix_mul_f(const DBLMATRIX* m1, const DBLMATRIX* m2, DBLMATRIX* out) {
  DBLMATRIX a1, a2;
  if (out == m1) {
    a1 = *m1;
    m1 = &a1;
  }
  if (out == m2) {
    a2 = *m2;
    m2 = &a2;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      out->v[i][j] =
          m1->v[0][j] * m2->v[i][0] + m1->v[1][j] * m2->v[i][1] + m1->v[2][j] * m2->v[i][2];
    out->t[i] = m1->t[0] * m2->v[i][0] + m1->t[1] * m2->v[i][1] + m1->t[2] * m2->v[i][2] + m2->t[i];
  }
}

int32_t vector_length(int32_t x, int32_t y, int32_t z) {
  // Dividing by 256 first keeps the squares in range, as a component above about 181 would
  // otherwise square past the 16.16 limit. The result is shifted back: 3.0 and 4.0 become 0x300
  // and 0x400, their squares 9 and 16 add up to 25 raw, and the root 0x500 becomes 5.0. The low
  // eight bits of the input are lost.
  x >>= 8;
  y >>= 8;
  z >>= 8;
  return static_cast<int32_t>(
      static_cast<uint32_t>(fixsqrt(fixmul(x, x) + fixmul(y, y) + fixmul(z, z))) << 8);
}

double vector_length_f(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

void normalize_vector(int32_t* x, int32_t* y, int32_t* z) {
  const fixed length = vector_length(*x, *y, *z);
  // Also reached by very short vectors, since components below 256 raw vanish in vector_length.
  // The vector is then left unchanged and not of unit length.
  if (length == 0) return;
  *x = fixdiv(*x, length);
  *y = fixdiv(*y, length);
  *z = fixdiv(*z, length);
}

void normalize_vector_f(double* x, double* y, double* z) {
  const double length = vector_length_f(*x, *y, *z);
  // The negated comparison also catches NaN. Zero, NaN and infinite lengths leave the vector as it
  // was.
  if (!(length > 0.0) || !std::isfinite(length)) return;
  const double inv = 1.0 / length;
  *x *= inv;
  *y *= inv;
  *z *= inv;
}

int32_t dot_product(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2) {
  return fixmul(x1, x2) + fixmul(y1, y2) + fixmul(z1, z2);
}

double dot_product_f(double x1, double y1, double z1, double x2, double y2, double z2) {
  return x1 * x2 + y1 * y2 + z1 * z2;
}

// The inputs are passed by value, so the outputs may be the caller's own input variables.
void cross_product(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                   int32_t* xout, int32_t* yout, int32_t* zout) {
  *xout = fixmul(y1, z2) - fixmul(z1, y2);
  *yout = fixmul(z1, x2) - fixmul(x1, z2);
  *zout = fixmul(x1, y2) - fixmul(y1, x2);
}

void cross_product_f(double x1, double y1, double z1, double x2, double y2, double z2, double* xout,
                     double* yout, double* zout) {
  *xout = y1 * z2 - z1 * y2;
  *yout = z1 * x2 - x1 * z2;
  *zout = x1 * y2 - y1 * x2;
}

void apply_matrix(const FIXMATRIX* m, int32_t x, int32_t y, int32_t z, int32_t* xout, int32_t* yout,
                  int32_t* zout) {
  // The sums are collected before any output is written, so the matrix is read in full even if an
  // output points into it.
  int32_t r[3];
  for (int i = 0; i < 3; ++i)
    r[i] = fixmul(m->v[i][0], x) + fixmul(m->v[i][1], y) + fixmul(m->v[i][2], z) + m->t[i];
  *xout = r[0];
  *yout = r[1];
  *zout = r[2];
}

void apply_matrix_f(const DBLMATRIX* m, double x, double y, double z, double* xout, double* yout,
                    double* zout) {
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m->v[i][0] * x + m->v[i][1] * y + m->v[i][2] * z + m->t[i];
  *xout = r[0];
  *yout = r[1];
  *zout = r[2];
}

// Sets the fixed-point and double globals together so that both projections agree. For 0, 0, 800,
// 480 the scales are 400 and 240 and so are the offsets, which takes x / z from -1 to 1 onto 0 to
// 800. The halves are whole numbers, so an odd size loses its last pixel.
void set_projection_viewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t w2 = w / 2, h2 = h / 2;
  g_persp_xscale = itofix(w2);
  g_persp_yscale = itofix(h2);
  g_persp_xoffset = itofix(x + w2);
  g_persp_yoffset = itofix(y + h2);
  g_persp_xscale_f = w2;
  g_persp_yscale_f = h2;
  g_persp_xoffset_f = x + w2;
  g_persp_yoffset_f = y + h2;
}

// Returns 0 and leaves the outputs untouched at zero depth, where the division has no result.
// Negative depth is not rejected: such points come out mirrored about the centre, so the caller
// has to clip them beforehand.
int32_t persp_project(int32_t x, int32_t y, int32_t z, int32_t* xout, int32_t* yout) {
  if (z == 0) return 0;
  *xout = fixmul(fixdiv(x, z), g_persp_xscale) + g_persp_xoffset;
  *yout = fixmul(fixdiv(y, z), g_persp_yscale) + g_persp_yoffset;
  return 1;
}

int32_t persp_project_f(double x, double y, double z, double* xout, double* yout) {
  if (z == 0.0) return 0;
  const double inv = 1.0 / z;
  *xout = x * inv * g_persp_xscale_f + g_persp_xoffset_f;
  *yout = y * inv * g_persp_yscale_f + g_persp_yoffset_f;
  return 1;
}

// Binary long division; the divisor is the first argument. Dividing 20 by 3 subtracts 12 at bit 2
// and 6 at bit 1, leaving remainder 2 and quotient 6. bits limits the width of the quotient: one
// that does not fit comes back with those bits all set, so 20 by 3 in 2 bits gives 3. A zero
// divisor, or bits of zero or less, gives 0.
uint32_t udiv_simple(uint32_t divisor, uint32_t dividend, int32_t bits) {
  if (divisor == 0) return 0;
  // A shift by 32 or more is undefined for a 32-bit value.
  if (bits > 32) bits = 32;
  uint32_t remainder = dividend, quotient = 0;
  for (int32_t i = bits - 1; i >= 0; --i) {
    // Shifting the remainder down instead of the divisor up avoids losing high bits; once the test
    // passes, divisor << i is at most the remainder and therefore fits.
    if ((remainder >> i) >= divisor) {
      remainder -= divisor << i;
      quotient |= 1u << i;
    }
  }
  return quotient;
}

// Full-width division, with the divisor first as in udiv_simple; dividing by zero gives 0.
uint32_t udiv(uint32_t divisor, uint32_t dividend) {
  return divisor == 0 ? 0 : udiv_simple(divisor, dividend, 32);
}
