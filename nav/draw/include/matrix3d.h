// 3x4 matrices and 3-vectors of the 3D camera, each operation in 16.16 fixed
// point (no suffix) and in doubles (_f). Angles are in 1/256 of a turn; the
// fixed forms take 16.16 angles. A matrix applied to p gives v.p + t.
#pragma once

#include <cstdint>

#include "clip_info.h"  // FIXMATRIX, DBLMATRIX

extern const FIXMATRIX g_identity_matrix;
extern const DBLMATRIX g_identity_matrix_f;

// Projection state of set_projection_viewport (process-wide).
extern int32_t g_persp_xscale, g_persp_yscale, g_persp_xoffset, g_persp_yoffset;
extern double g_persp_xscale_f, g_persp_yscale_f, g_persp_xoffset_f, g_persp_yoffset_f;

void get_translation_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z);
void get_scaling_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z);
void get_scaling_matrix_f(DBLMATRIX* m, double x, double y, double z);
void get_x_rotate_matrix(FIXMATRIX* m, int32_t r);
void get_y_rotate_matrix(FIXMATRIX* m, int32_t r);
void get_z_rotate_matrix(FIXMATRIX* m, int32_t r);
void get_rotation_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z);
void get_transformation_matrix(FIXMATRIX* m, int32_t scale, int32_t xrot, int32_t yrot,
                               int32_t zrot, int32_t x, int32_t y, int32_t z);
void get_transformation_matrix_f(DBLMATRIX* m, double scale, double xrot, double yrot, double zrot,
                                 double x, double y, double z);
void get_align_matrix(FIXMATRIX* m, int32_t xfront, int32_t yfront, int32_t zfront, int32_t xup,
                      int32_t yup, int32_t zup);
void get_vector_rotation_matrix_f(DBLMATRIX* m, double x, double y, double z, double a);
void get_vector_rotation_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z, int32_t a);
void get_camera_matrix_f(DBLMATRIX* m, double x, double y, double z, double xfront, double yfront,
                         double zfront, double xup, double yup, double zup, double fov,
                         double aspect);
void get_camera_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z, int32_t xfront,
                       int32_t yfront, int32_t zfront, int32_t xup, int32_t yup, int32_t zup,
                       int32_t fov, int32_t aspect);
void qtranslate_matrix(FIXMATRIX* m, int32_t x, int32_t y, int32_t z);
void qscale_matrix(FIXMATRIX* m, int32_t scale);

// out = m1 followed by m2; out may be m1 or m2.
void matrix_mul(const FIXMATRIX* m1, const FIXMATRIX* m2, FIXMATRIX* out);
void matrix_mul_f(const DBLMATRIX* m1, const DBLMATRIX* m2, DBLMATRIX* out);

int32_t vector_length(int32_t x, int32_t y, int32_t z);
double vector_length_f(double x, double y, double z);
// A zero-length vector is left unchanged.
void normalize_vector(int32_t* x, int32_t* y, int32_t* z);
void normalize_vector_f(double* x, double* y, double* z);
int32_t dot_product(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2);
double dot_product_f(double x1, double y1, double z1, double x2, double y2, double z2);
void cross_product(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2,
                   int32_t* xout, int32_t* yout, int32_t* zout);
void cross_product_f(double x1, double y1, double z1, double x2, double y2, double z2, double* xout,
                     double* yout, double* zout);
void apply_matrix(const FIXMATRIX* m, int32_t x, int32_t y, int32_t z, int32_t* xout, int32_t* yout,
                  int32_t* zout);
void apply_matrix_f(const DBLMATRIX* m, double x, double y, double z, double* xout, double* yout,
                    double* zout);

void set_projection_viewport(int32_t x, int32_t y, int32_t w, int32_t h);
// Perspective division. Result 1 when projected; a point at depth 0 is not
// visible: 0, outputs untouched.
int32_t persp_project(int32_t x, int32_t y, int32_t z, int32_t* xout, int32_t* yout);
int32_t persp_project_f(double x, double y, double z, double* xout, double* yout);

// Unsigned restoring division: dividend / divisor, 0 for a zero divisor.
uint32_t udiv(uint32_t divisor, uint32_t dividend);
uint32_t udiv_simple(uint32_t divisor, uint32_t dividend, int32_t bits);
