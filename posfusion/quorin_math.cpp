// Matrices, Kalman filter, WGS-84 conversions and angle helpers.
#include "posfusion/quorin_math.h"

#include <cmath>
#include <cstring>

#include "posfusion/krtl.h"
#include "posfusion/quorin_state.h"

namespace {

using quorin::kDegToRad;
using quorin::kRadToDeg;
using quorin::TruncToInt;

// WGS-84 as literal values.
constexpr double kA = 6378137.0;
// The ellipsoid constants below derive from one semi-major axis and one eccentricity, so changing
// one alone would make the two conversions disagree.
constexpr double kB2 = 40408299984087.055;
constexpr double kE2 = 0.006694380004260925;
constexpr double kOneMinusE2 = 0.9933056199957391;
constexpr double kEp2 = 0.006739496756587004;
constexpr double kAOneMinusE2 = 6335439.327202763;
constexpr double kE4 = 4.48147236414485e-05;
constexpr double k2E4 = 8.9629447282897e-05;
// This and the next two are products used in Quorin_XYZ2LLH: e^2 (a^2 - b^2), 54 b^2 and a^2 / 2.
constexpr double kE2A2MinusB2 = 1823091262.2998655;
constexpr double k54B2 = 2182048199140701.0;
constexpr double kA2Half = 20340315795384.5;
constexpr double kPi = 3.141592653589793;

// Prints only. Despite the word HALTED in the texts, the program goes on and the caller returns 0.
void SizeMessages(const wchar_t* first, const wchar_t* last) {
  KRTL_DebugPrintfA(g_bEnableDebugMsg, first);
  KRTL_DebugPrintfA(g_bEnableDebugMsg,
                    L"[QUORIN] than QUORIN_MAT_DIM\n     You will have to change the preprocessor");
  KRTL_DebugPrintfA(g_bEnableDebugMsg,
                    L"[QUORIN] command #define QUORIN_MAT_DIM 20 to a larger size.");
  KRTL_DebugPrintfA(g_bEnableDebugMsg, last);
}

// Rotation from earth-centred offsets to east-north-up at the reference.
void EnuRotation(double R[9], const double* ref) {
  double llh[3];
  Quorin_XYZ2LLH(llh, ref);
  double sp = std::sin(llh[0]), cp = std::cos(llh[0]);
  double sl = std::sin(llh[1]), cl = std::cos(llh[1]);
  // The rows are east, north and up. At latitude 0 and longitude 0, east is +Y, north is +Z and up
  // is +X.
  const double r[9] = {-sl, cl, 0, -sp * cl, -sp * sl, cp, cp * cl, cp * sl, sp};
  std::memcpy(R, r, sizeof r);
}

}  // namespace

extern "C" {

void Quorin_GetIdentity(double* M, int n) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) M[i * n + j] = (i == j) ? 1.0 : 0.0;
}

// A is m by k, B is k by n and C is m by n, stored row by row. C must not overlap A or B, because
// it is cleared and summed while they are still being read.
void Quorin_MatMul(double* C, int m, int k, const double* A, int n, const double* B) {
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) {
      C[i * n + j] = 0.0;
      for (int l = 0; l < k; ++l) C[i * n + j] += A[i * k + l] * B[l * n + j];
    }
}

void Quorin_MatAdd(double* C, int m, int n, const double* A, const double* B) {
  for (int i = 0; i < m * n; ++i) C[i] = A[i] + B[i];
}

void Quorin_MatMinus(double* C, int m, int n, const double* A, const double* B) {
  for (int i = 0; i < m * n; ++i) C[i] = A[i] - B[i];
}

// T receives n rows of m values and must be separate from A, since nothing is swapped in place.
void Quorin_MatTranspose(double* T, int m, int n, const double* A) {
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) T[j * m + i] = A[i * n + j];
}

// Replaces A by its triangular factors and records the row swaps in index. It returns 0 for an
// oversized matrix or a row of zeros, in both cases before A is changed.
int Quorin_l_u_decomp(int n, double* A, int* index, double* parity) {
  if (n > QUORIN_MAT_DIM) {
    SizeMessages(L"[QUORIN] The size passed to \"l_u_decomp\" is larger ",
                 L"[QUORIN] Program HALTED in \"l_u_decomp\" !!");
    return 0;
  }
  double scale[QUORIN_MAT_DIM];
  *parity = 1.0;
  for (int i = 0; i < n; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::fmax(big, std::fabs(A[i * n + j]));
    if (big == 0.0) {
      KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] Singular matrix in L_U_DECOMP");
      KRTL_DebugPrintfA(g_bEnableDebugMsg, L"[QUORIN] Program HALTED in L_U_DECOMP");
      return 0;
    }
    // Scaling stops large rows from winning the pivot by size alone: in column 0 the row (10,
    // 1000) scores 0.01 and the row (1, 1) scores 1.
    scale[i] = 1.0 / big;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = A[i * n + j];
      for (int k = 0; k < i; ++k) sum -= A[i * n + k] * A[k * n + j];
      A[i * n + j] = sum;
    }
    double big = 0.0;
    int pivot = j;
    for (int i = j; i < n; ++i) {
      double sum = A[i * n + j];
      for (int k = 0; k < j; ++k) sum -= A[i * n + k] * A[k * n + j];
      A[i * n + j] = sum;
      double merit = scale[i] * std::fabs(sum);
      if (merit >= big) {
        big = merit;
        pivot = i;
      }
    }
    if (pivot != j) {
      for (int k = 0; k < n; ++k) {
        double t = A[pivot * n + k];
        A[pivot * n + k] = A[j * n + k];
        A[j * n + k] = t;
      }
      *parity = -*parity;
      // Row j is finished and its scale is not needed again, so only the row moved down has to
      // keep its own.
      scale[pivot] = scale[j];
    }
    index[j] = pivot;
    // Avoids a division by zero. A matrix with dependent rows, such as all ones, therefore still
    // returns 1, and its inverse has huge entries.
    if (A[j * n + j] == 0.0) A[j * n + j] = 1e-20;
    if (j != n - 1) {
      double d = 1.0 / A[j * n + j];
      for (int i = j + 1; i < n; ++i) A[i * n + j] *= d;
    }
  }
  return 1;
}

// Solves in place: b holds the right-hand side on entry and the solution on return. LU and index
// must come from the same Quorin_l_u_decomp call.
void Quorin_l_u_bak_sub(int n, const double* LU, const int* index, double* b) {
  // Marks the first nonzero entry, so the leading zeros of a unit column cost no inner loop.
  int first = -1;
  for (int i = 0; i < n; ++i) {
    int p = index[i];
    double s = b[p];
    b[p] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) s -= LU[i * n + j] * b[j];
    } else if (s != 0.0) {
      first = i;
    }
    b[i] = s;
  }
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < n; ++j) s -= LU[i * n + j] * b[j];
    b[i] = s / LU[i * n + i];
  }
}

// Solves for one unit column at a time. A is overwritten by its factors, so a caller that still
// needs it must keep a copy, and Y must be another array.
int Quorin_InvertMatrix(int n, double* A, double* Y) {
  if (n > QUORIN_MAT_DIM) {
    SizeMessages(L"[QUORIN] The size passed to \"invert_matrix\" is larger  ",
                 L"[QUORIN] Program HALTED in \"invert_matrix\" !!");
    return 0;
  }
  if (n <= 0) return 0;
  int index[QUORIN_MAT_DIM] = {};
  double parity = 1.0;
  // Unfinished factors give no inverse: Y stays as it was.
  if (!Quorin_l_u_decomp(n, A, index, &parity)) return 0;
  double col[QUORIN_MAT_DIM];
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) col[i] = (i == j) ? 1.0 : 0.0;
    Quorin_l_u_bak_sub(n, A, index, col);
    for (int i = 0; i < n; ++i) Y[i * n + j] = col[i];
  }
  return 1;
}

// One prediction over dt, then an optional update. Kind 1 expects two rows in H and kind 2 expects
// one; any other kind leaves the prediction only. x and P are overwritten.
void Quorin_KalmanFilter(double* x, double* P, double q, const double* H, const double* R,
                         double dt, const double* z, int update, int kind, int angle) {
  const double F[9] = {1, dt, dt * dt / 2, 0, 1, dt, 0, 0, 1};
  const double p5 = std::pow(dt, 5), p4 = std::pow(dt, 4), p3 = std::pow(dt, 3),
               p2 = std::pow(dt, 2);
  // Noise integrated through acceleration, velocity and position. It shrinks to nothing as dt goes
  // to 0, and the matrix stays symmetric.
  const double Q[9] = {q * p5 / 20, q * p4 / 8, q * p3 / 6,  //
                       q * p4 / 8,  q * p3 / 3, q * p2 / 2,  //
                       q * p3 / 6,  q * p2 / 2, q * dt};
  double xp[3];
  Quorin_MatMul(xp, 3, 3, F, 1, x);
  if (angle) Quorin_AdjustHeadingRange(&xp[0], 0);
  double Ft[9], FP[9], FPFt[9], Pp[9];
  Quorin_MatTranspose(Ft, 3, 3, F);
  Quorin_MatMul(FP, 3, 3, F, 3, P);
  Quorin_MatMul(FPFt, 3, 3, FP, 3, Ft);
  Quorin_MatAdd(Pp, 3, 3, FPFt, Q);

  // The prediction stands unless an update replaces it.
  std::memcpy(x, xp, sizeof xp);
  std::memcpy(P, Pp, sizeof Pp);
  if (!update || (kind != 1 && kind != 2)) return;

  const int m = (kind == 1) ? 2 : 1;
  double Ht[6], PHt[6], HPHt[4], S[4], Sinv[4], K[6];
  Quorin_MatTranspose(Ht, m, 3, H);
  Quorin_MatMul(PHt, 3, 3, Pp, m, Ht);
  Quorin_MatMul(HPHt, m, 3, H, m, PHt);
  Quorin_MatAdd(S, m, m, HPHt, R);
  if (m == 2) {
    // Without an inverse the gain cannot be formed, so the prediction already copied to x and P is
    // the result.
    if (!Quorin_InvertMatrix(2, S, Sinv)) return;
  } else {
    if (S[0] == 0.0 || !std::isfinite(S[0])) return;
    Sinv[0] = 1.0 / S[0];
  }
  Quorin_MatMul(K, 3, m, PHt, m, Sinv);
  double Hx[2], y[2];
  Quorin_MatMul(Hx, m, 3, H, 1, xp);
  Quorin_MatMinus(y, m, 1, z, Hx);
  // Takes the short way round the circle: measuring 2 degrees against a predicted 359 gives -357,
  // which becomes 3.
  if (m == 2 && angle) Quorin_AdjustHeadingRange(&y[0], 1);
  double Ky[3];
  Quorin_MatMul(Ky, 3, m, K, 1, y);
  Quorin_MatAdd(x, 3, 1, xp, Ky);
  double KH[9], I[9], IKH[9];
  Quorin_MatMul(KH, 3, m, K, 3, H);
  Quorin_GetIdentity(I, 3);
  Quorin_MatMinus(IKH, 3, 3, I, KH);
  // Uses the predicted covariance in Pp, because P is the output and cannot also be an input of
  // the product.
  Quorin_MatMul(P, 3, 3, IKH, 3, Pp);
  if (m == 2 && angle) Quorin_AdjustHeadingRange(&x[0], 0);
}

void Quorin_LLH2XYZ(double* xyz, const double* llh) {
  const double lat = llh[0], lon = llh[1], h = llh[2];
  const double t = std::tan(lat);
  // Distance from the polar axis at height 0, written with the tangent; at the equator it equals
  // the semi-major axis.
  const double w = kA / std::sqrt(1.0 + kOneMinusE2 * t * t);
  const double sl = std::sin(lat);
  xyz[0] = std::cos(lon) * w + std::cos(lon) * h * std::cos(lat);
  xyz[1] = std::sin(lon) * w + std::sin(lon) * h * std::cos(lat);
  xyz[2] = sl * kAOneMinusE2 / std::sqrt(1.0 - kE2 * sl * sl) + h * sl;
}

// Closed form with no iteration; angles are returned in radians and height in metres.
void Quorin_XYZ2LLH(double* llh, const double* xyz) {
  const double X = xyz[0], Y = xyz[1], Z = xyz[2];
  const double r = std::sqrt(X * X + Y * Y);
  const double G = r * r + kOneMinusE2 * Z * Z - kE2A2MinusB2;
  const double c = kE4 * k54B2 * Z * Z * r * r / (G * G * G);
  const double s = std::pow(1.0 + c + std::sqrt(c * c + 2.0 * c), 0.3333333333333333);
  const double sp = s + 1.0 / s + 1.0;
  const double P = k54B2 * Z * Z / (3.0 * sp * sp * G * G);
  const double Q = std::sqrt(1.0 + k2E4 * P);
  const double r0 = -P * kE2 * r / (1.0 + Q) +
                    std::sqrt(kA2Half * (1.0 + 1.0 / Q) -
                              P * kOneMinusE2 * Z * Z / (Q * (1.0 + Q)) - P * r * r / 2.0);
  const double d = r - kE2 * r0;
  const double U = std::sqrt(d * d + Z * Z);
  const double V = std::sqrt(d * d + kOneMinusE2 * Z * Z);
  const double z0 = kB2 * Z / (kA * V);
  llh[0] = std::atan((Z + kEp2 * z0) / (r == 0.0 ? 1e-9 : r));
  double lon = std::atan(Y / (X == 0.0 ? 1e-9 : X));
  // The arctangent covers only half the circle, so negative X needs half a turn: X = -1, Y = 1
  // gives -45 degrees, then 135.
  if (X < 0.0) lon += (Y >= 0.0) ? kPi : -kPi;
  llh[1] = lon;
  // On the equator this reduces to the distance from the axis minus the semi-major axis.
  llh[2] = U * (1.0 - kB2 / (kA * V));
}

void Quorin_XYZ2ENU(double* enu, const double* xyz, const double* ref) {
  double R[9];
  EnuRotation(R, ref);
  const double d[3] = {xyz[0] - ref[0], xyz[1] - ref[1], xyz[2] - ref[2]};
  Quorin_MatMul(enu, 3, 3, R, 1, d);
}

void Quorin_ENU2XYZ(double* xyz, const double* enu, const double* ref) {
  // Zeros here mean that a failed inversion would return the reference point itself.
  double R[9], Rinv[9] = {};
  EnuRotation(R, ref);
  Quorin_InvertMatrix(3, R, Rinv);
  double d[3];
  Quorin_MatMul(d, 3, 3, Rinv, 1, enu);
  for (int i = 0; i < 3; ++i) xyz[i] = ref[i] + d[i];
}

// Takes degrees and measures in the east-north plane of the first point; the up component is left
// out, so a pure height difference gives about 0.
double Quorin_CalcTwoPointDistant(const double* first, const double* second) {
  const double a[3] = {first[0] * kDegToRad, first[1] * kDegToRad, first[2]};
  const double b[3] = {second[0] * kDegToRad, second[1] * kDegToRad, second[2]};
  double xa[3], xb[3], enu[3];
  Quorin_LLH2XYZ(xa, a);
  Quorin_LLH2XYZ(xb, b);
  Quorin_XYZ2ENU(enu, xb, xa);
  return std::sqrt(enu[0] * enu[0] + enu[1] * enu[1]);
}

// n counts the samples before x: mean 2, variance 0 and n = 1 with x = 4 give mean 3 and variance
// 1.
void Quorin_RunningAverageVariance(double* mean, double* variance, double x, uint16_t n) {
  const double m = *mean;
  const double mn = (x + n * m) / (n + 1.0);
  *variance = (n * (mn - m) * (mn - m) + (x - mn) * (x - mn) + n * *variance) / (n + 1.0);
  *mean = mn;
}

// Here n includes x and must be at least 1; the same samples need n = 2 to give mean 3 and
// variance 1.
void Quorin_CalcMean(double* mean, double* variance, double x, int n) {
  const double d = (x - *mean) / n;
  *mean += d;
  *variance = (*variance / n + d * d) * (n - 1);
}

// Wraps by one turn only, so the input must lie within a turn of the range: 725 becomes 365, not
// 5.
void Quorin_AdjustHeadingRange(double* angle, int mode) {
  if (mode == 0) {
    if (*angle >= 360.0) *angle -= 360.0;
    if (*angle < 0.0) *angle += 360.0;
  } else {
    if (*angle > 180.0) *angle -= 360.0;
    if (*angle < -180.0) *angle += 360.0;
  }
}

// Brings angles within two turns into the range above -180 up to 180: 270 becomes -90 and -180
// becomes 180. Beyond 720 either way the angle is returned unchanged.
double Quorin_AdjustAtan2Range(double angle) {
  if (angle >= -720.0 && angle <= -540.0) return angle + 720.0;
  if (angle > -540.0 && angle <= -180.0) return angle + 360.0;
  if (angle > 180.0 && angle <= 540.0) return angle - 360.0;
  if (angle > 540.0 && angle <= 720.0) return angle - 720.0;
  return angle;
}

}  // extern "C"
