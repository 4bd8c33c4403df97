/*
 * Checks the matrix, coordinate, angle, statistics and Kalman routines against values worked out
 * by hand and against round trips. Matrices are flat arrays stored row by row, with their
 * dimensions passed separately. Where an operation is expected to fail, the output is filled
 * beforehand so that the test can tell whether it was touched. The messages of failing matrix
 * calls depend on a global debug flag, which the DebugOn fixture raises for those tests.
 */
#include "posfusion/quorin_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "log_lines.h"
#include "posfusion/quorin_state.h"

namespace {

using posfusion::test::LogLines;

constexpr double kPi = 3.141592653589793;

// The flag is global, so TearDown lowers it again even after a failed assertion, and later tests
// start with it off.
class DebugOn : public ::testing::Test {
 protected:
  void SetUp() override { g_bEnableDebugMsg = 1; }
  void TearDown() override { g_bEnableDebugMsg = 0; }
};

TEST(QuorinMatrix, ProductsAndTransposes) {
  const double A[6] = {1, 2, 3, 4, 5, 6};
  const double B[3] = {1, 0, -1};
  double C[2];
  // The dimensions are the rows of A, the shared size and the columns of B. The first result is
  // 1*1 + 2*0 + 3*(-1) = -2, the second 4 - 6 = -2.
  Quorin_MatMul(C, 2, 3, A, 1, B);
  EXPECT_DOUBLE_EQ(C[0], -2);
  EXPECT_DOUBLE_EQ(C[1], -2);
  double T[6];
  Quorin_MatTranspose(T, 2, 3, A);
  EXPECT_EQ(std::vector<double>(T, T + 6), (std::vector<double>{1, 4, 2, 5, 3, 6}));
  double S[6];
  Quorin_MatAdd(S, 2, 3, A, A);
  Quorin_MatMinus(S, 2, 3, S, A);  // the result may be an operand
  EXPECT_EQ(std::vector<double>(S, S + 6), std::vector<double>(A, A + 6));
}

TEST(QuorinMatrix, InvertsSmallAndRandomMatrices) {
  // The determinant is 4*6 - 7*2 = 10, so the inverse is {6, -7, -2, 4} divided by 10.
  double A[4] = {4, 7, 2, 6}, Y[4];
  ASSERT_EQ(Quorin_InvertMatrix(2, A, Y), 1);
  const double want[4] = {0.6, -0.7, -0.2, 0.4};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Y[i], want[i], 1e-12);

  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-10, 10);
  // 20 is the largest size accepted; 21 is refused in the next test.
  for (int n : {3, 7, 20}) {
    std::vector<double> M(n * n), work, inv(n * n), prod(n * n);
    for (double& v : M) v = u(rng);
    // Inversion receives a writable copy, so M stays intact for the product that must give the
    // identity.
    work = M;
    ASSERT_EQ(Quorin_InvertMatrix(n, work.data(), inv.data()), 1);
    Quorin_MatMul(prod.data(), n, n, M.data(), n, inv.data());
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) ASSERT_NEAR(prod[i * n + j], i == j ? 1.0 : 0.0, 1e-9) << n;
  }
}

TEST_F(DebugOn, TooLargeMatrixWritesFourLinesAndLeavesY) {
  LogLines log;
  // The 7.0 filler shows that a refused call leaves Y alone.
  std::vector<double> A(21 * 21, 1.0), Y(21 * 21, 7.0);
  EXPECT_EQ(Quorin_InvertMatrix(21, A.data(), Y.data()), 0);
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_EQ(log.lines()[0].text, "[QUORIN] The size passed to \"invert_matrix\" is larger  \n");
  EXPECT_EQ(log.lines()[2].text, "[QUORIN] command #define QUORIN_MAT_DIM 20 to a larger size.\n");
  EXPECT_EQ(log.lines()[3].text, "[QUORIN] Program HALTED in \"invert_matrix\" !!\n");
  EXPECT_EQ(Y, std::vector<double>(21 * 21, 7.0));

  // Clearing makes the next count of four belong to the decomposition's own size check.
  log.clear();
  int index[21];
  double parity;
  EXPECT_EQ(Quorin_l_u_decomp(21, A.data(), index, &parity), 0);
  ASSERT_EQ(log.lines().size(), 4u);
  EXPECT_EQ(log.lines()[0].text, "[QUORIN] The size passed to \"l_u_decomp\" is larger \n");
  EXPECT_EQ(A, std::vector<double>(21 * 21, 1.0));
}

TEST_F(DebugOn, SingularMatrixReportsFailureAndLeavesY) {
  LogLines log;
  // The row of zeros offers no element to scale by, so the decomposition fails before any result
  // reaches Y.
  double A[9] = {1, 2, 3, 0, 0, 0, 4, 5, 6}, Y[9];
  std::fill(Y, Y + 9, 3.0);
  EXPECT_EQ(Quorin_InvertMatrix(3, A, Y), 0);
  for (double v : Y) EXPECT_EQ(v, 3.0);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text, "[QUORIN] Singular matrix in L_U_DECOMP\n");
  // A zero pivot met during elimination is patched and the work goes on.
  double B[4] = {1, 1, 1, 1}, Z[4];
  EXPECT_EQ(Quorin_InvertMatrix(2, B, Z), 1);
}

TEST(QuorinCoordinates, GeodeticCartesianRoundTrips) {
  const double origin[3] = {0, 0, 0};
  double xyz[3], llh[3];
  Quorin_LLH2XYZ(xyz, origin);
  // On the equator at longitude 0 the x coordinate equals the WGS84 semi-major axis; at the pole
  // below, z equals the semi-minor axis.
  EXPECT_DOUBLE_EQ(xyz[0], 6378137.0);
  EXPECT_NEAR(xyz[1], 0, 1e-9);
  EXPECT_NEAR(xyz[2], 0, 1e-9);
  Quorin_XYZ2LLH(llh, xyz);
  EXPECT_NEAR(llh[0], 0, 1e-12);
  EXPECT_NEAR(llh[1], 0, 1e-12);
  EXPECT_NEAR(llh[2], 0, 1e-6);

  const double pole[3] = {kPi / 2, 0, 0};
  Quorin_LLH2XYZ(xyz, pole);
  EXPECT_NEAR(xyz[2], 6356752.3142, 1e-4);
  Quorin_XYZ2LLH(llh, xyz);
  // Longitude isn't compared at the pole, where it has no defined value.
  EXPECT_NEAR(llh[0], kPi / 2, 1e-9);
  EXPECT_NEAR(llh[2], 0, 1e-3);

  struct Row {
    double lat, lon, h;
  };
  // Covers both hemispheres, western longitudes and a height below the ellipsoid. The rows are in
  // degrees, the conversions take radians.
  for (const Row& r :
       {Row{37.5, 127.0, 35}, Row{-33.9, 151.2, 1200}, Row{51.5, -0.1, -20}, Row{10, -170, 0}}) {
    const double in[3] = {r.lat * kPi / 180, r.lon * kPi / 180, r.h};
    Quorin_LLH2XYZ(xyz, in);
    Quorin_XYZ2LLH(llh, xyz);
    EXPECT_NEAR(llh[0], in[0], 1e-10) << r.lat;
    EXPECT_NEAR(llh[1], in[1], 1e-10) << r.lon;
    EXPECT_NEAR(llh[2], in[2], 1e-3) << r.h;
  }
}

TEST(QuorinCoordinates, LocalFrameAndDistance) {
  const double ref[3] = {0.6544984694978736, 2.2165681500327987, 50};  // 37.5 N, 127 E
  const double up[3] = {ref[0], ref[1], 150};
  double rx[3], px[3], enu[3], back[3];
  Quorin_LLH2XYZ(rx, ref);
  Quorin_LLH2XYZ(px, up);
  // The second point lies 100 m straight above the reference, so only the up component may differ
  // from zero.
  Quorin_XYZ2ENU(enu, px, rx);
  EXPECT_NEAR(enu[0], 0, 1e-6);
  EXPECT_NEAR(enu[1], 0, 1e-6);
  EXPECT_NEAR(enu[2], 100, 1e-6);

  const double offset[3] = {120, -45, 3};
  Quorin_ENU2XYZ(back, offset, rx);
  Quorin_XYZ2ENU(enu, back, rx);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(enu[i], offset[i], 1e-6);

  // Unlike the conversions above, this function takes degrees. It ignores height: 500 m of
  // difference gives a distance of 0.
  const double a[3] = {37.5, 127.0, 0}, b[3] = {37.5, 127.0, 500};
  EXPECT_NEAR(Quorin_CalcTwoPointDistant(a, b), 0, 1e-6);
  const double c[3] = {37.501, 127.0, 0};  // a thousandth of a degree north
  EXPECT_NEAR(Quorin_CalcTwoPointDistant(a, c), 111.0, 0.5);
}

TEST(QuorinAngles, WrappingTables) {
  struct Row {
    double in;
    int mode;
    double out;
  };
  // Mode 0 aims at 0 up to 360 and mode 1 at -180 up to 180. At most one turn is removed, so 730
  // becomes 370.
  for (const Row& r : {Row{370, 0, 10}, Row{-10, 0, 350}, Row{730, 0, 370}, Row{360, 0, 0},
                       Row{190, 1, -170}, Row{-190, 1, 170}, Row{180, 1, 180}}) {
    double a = r.in;
    Quorin_AdjustHeadingRange(&a, r.mode);
    EXPECT_DOUBLE_EQ(a, r.out) << r.in << " mode " << r.mode;
  }
  // Up to two turns either way the result lies above -180 and up to 180: -541 + 720 = 179, and
  // -180 becomes 180. The values 800 and -800 come back unchanged.
  for (auto [in, out] : std::vector<std::pair<double, double>>{{-180, 180},
                                                               {540, 180},
                                                               {800, 800},
                                                               {-720, 0},
                                                               {-541, 179},
                                                               {181, -179},
                                                               {720, 0},
                                                               {-800, -800}}) {
    EXPECT_DOUBLE_EQ(Quorin_AdjustAtan2Range(in), out) << in;
  }
}

TEST(QuorinStatistics, RunningMeanAndVariance) {
  double m = 0, v = 0, m2 = 0, v2 = 0;
  const double xs[] = {1, 2, 3, 4};
  for (int i = 0; i < 4; ++i) {
    // The first routine is given the number of samples seen before this one, the second the number
    // including it.
    Quorin_RunningAverageVariance(&m, &v, xs[i], static_cast<uint16_t>(i));
    Quorin_CalcMean(&m2, &v2, xs[i], i + 1);
  }
  EXPECT_DOUBLE_EQ(m, 2.5);
  // The variance divides by the sample count: (2.25 + 0.25 + 0.25 + 2.25) / 4 = 1.25.
  EXPECT_DOUBLE_EQ(v, 1.25);
  EXPECT_DOUBLE_EQ(m2, 2.5);
  EXPECT_NEAR(v2, 1.25, 1e-12);
}

TEST(QuorinKalman, PredictionAndAngleHandling) {
  const double zero[9] = {};
  double x[3] = {10, 1, 0}, P[9] = {};
  // Without a measurement only the prediction runs: 10 plus a rate of 1 over one second gives 11.
  Quorin_KalmanFilter(x, P, 100, zero, zero, 1.0, zero, 0, 1, 0);
  EXPECT_DOUBLE_EQ(x[0], 11);
  EXPECT_DOUBLE_EQ(x[1], 1);
  EXPECT_DOUBLE_EQ(x[2], 0);
  EXPECT_DOUBLE_EQ(P[0], 100.0 / 20);  // process noise of one second
  EXPECT_DOUBLE_EQ(P[8], 100.0);

  double h[3] = {359, 2, 0}, Ph[9] = {};
  Quorin_KalmanFilter(h, Ph, 100, zero, zero, 1.0, zero, 0, 1, 1);
  // The last argument turns on angle handling, so 359 + 2 = 361 wraps to 1.
  EXPECT_DOUBLE_EQ(h[0], 1);

  // A measured 1 against a predicted 359: innovation +2, half of it taken.
  double I3[9];
  Quorin_GetIdentity(I3, 3);
  const double H[6] = {1, 0, 0, 0, 1, 0}, R[4] = {1, 0, 0, 1}, z[2] = {1, 0};
  double a[3] = {359, 0, 0};
  // State and measurement variance are both 1, so the gain is one half: 359 + 2/2 = 360, which
  // wraps to 0.
  Quorin_KalmanFilter(a, I3, 100, H, R, 0.0, z, 1, 1, 1);
  EXPECT_NEAR(a[0], 0, 1e-12);

  // One measurement: no wrapping, the scalar gain.
  Quorin_GetIdentity(I3, 3);
  const double H1[3] = {1, 0, 0}, R1[1] = {1}, z1[1] = {10};
  double s[3] = {0, 0, 0};
  Quorin_KalmanFilter(s, I3, 100, H1, R1, 0.0, z1, 1, 2, 0);
  // The gain is 1 / (1 + 1), so the state moves half the way from 0 to 10.
  EXPECT_DOUBLE_EQ(s[0], 5);
}

TEST(QuorinKalman, SingularInnovationSkipsTheUpdate) {
  // With P, the process noise and R all zero, the innovation covariance is zero and can't be
  // inverted. Measurements of 50 lie far from the prediction, so an update that slipped through
  // would show.
  const double H[6] = {1, 0, 0, 0, 1, 0}, R[4] = {}, z[2] = {50, 50};
  double x[3] = {10, 1, 0}, P[9] = {};
  Quorin_KalmanFilter(x, P, 0, H, R, 1.0, z, 1, 1, 0);
  EXPECT_DOUBLE_EQ(x[0], 11);  // the prediction, no update on unfinished factors
  EXPECT_DOUBLE_EQ(x[1], 1);
  for (double p : P) EXPECT_TRUE(std::isfinite(p));

  // The same situation in the single-measurement form, where the scalar gain would divide by zero.
  const double H1[3] = {1, 0, 0}, R1[1] = {0}, z1[1] = {99};
  double y[3] = {10, 1, 0}, Q[9] = {};
  Quorin_KalmanFilter(y, Q, 0, H1, R1, 1.0, z1, 1, 2, 0);
  EXPECT_DOUBLE_EQ(y[0], 11);
}

}  // namespace
