// Numerical toolkit: row-major matrices owned by the caller, LU inversion up to 20 x 20, the
// three-state Kalman filter, WGS-84 conversions (LLH in radians), distance, running statistics and
// angle wrapping. No function keeps state.
#pragma once

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
#include <climits>

namespace quorin {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;

// float to int without the undefined conversion: NaN and values below the range give INT_MIN,
// values above it INT_MAX.
inline int32_t TruncToInt(float v) {
  if (!(v > static_cast<float>(INT_MIN))) return INT_MIN;
  if (v >= 2147483648.0f) return INT_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace quorin

extern "C" {
#endif

#define QUORIN_MAT_DIM 20

KQ_EXPORT void Quorin_GetIdentity(double* M, int n);
KQ_EXPORT void Quorin_MatMul(double* C, int m, int k, const double* A, int n, const double* B);
KQ_EXPORT void Quorin_MatAdd(double* C, int m, int n, const double* A, const double* B);
KQ_EXPORT void Quorin_MatMinus(double* C, int m, int n, const double* A, const double* B);
KQ_EXPORT void Quorin_MatTranspose(double* T, int m, int n, const double* A);
// 1 when A was factorised; 0 for a size above QUORIN_MAT_DIM (A unchanged) or a zero row.
KQ_EXPORT int Quorin_l_u_decomp(int n, double* A, int* index, double* parity);
KQ_EXPORT void Quorin_l_u_bak_sub(int n, const double* LU, const int* index, double* b);
// 1 when Y holds the inverse; 0 (Y unchanged) when A is too large or singular.
KQ_EXPORT int Quorin_InvertMatrix(int n, double* A, double* Y);
// One prediction and, with update set, one measurement update. kind 1: H 2x3, R 2x2, z[2];
// kind 2: H 1x3, R 1x1, z[1]. With angle set, x[0] is a heading in degrees. An innovation
// covariance that cannot be inverted leaves the prediction in place.
KQ_EXPORT void Quorin_KalmanFilter(double* x, double* P, double q, const double* H, const double* R,
                                   double dt, const double* z, int update, int kind, int angle);
KQ_EXPORT void Quorin_LLH2XYZ(double* xyz, const double* llh);
KQ_EXPORT void Quorin_XYZ2LLH(double* llh, const double* xyz);
KQ_EXPORT void Quorin_XYZ2ENU(double* enu, const double* xyz, const double* ref);
KQ_EXPORT void Quorin_ENU2XYZ(double* xyz, const double* enu, const double* ref);
// Positions as (latitude degrees, longitude degrees, height m); horizontal distance in metres.
KQ_EXPORT double Quorin_CalcTwoPointDistant(const double* first, const double* second);
KQ_EXPORT void Quorin_RunningAverageVariance(double* mean, double* variance, double x, uint16_t n);
KQ_EXPORT void Quorin_CalcMean(double* mean, double* variance, double x, int n);
// mode 0: into [0, 360); other modes: into [-180, 180]. One wrap only.
KQ_EXPORT void Quorin_AdjustHeadingRange(double* angle, int mode);
KQ_EXPORT double Quorin_AdjustAtan2Range(double angle);

#ifdef __cplusplus
}
#endif
