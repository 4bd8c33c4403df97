#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "../declination_table.h"
#include "posfusion/declination.h"
#include "posfusion/quorin_state.h"

namespace {

// Schmidt semi-normalisation factors S(n, m).
double Schmidt(int n, int m) {
  double s = 1;
  for (int k = 1; k <= n; ++k) s = s * (2.0 * k - 1) / k;
  for (int k = 1; k <= m; ++k) s *= std::sqrt((n - k + 1) * (k == 1 ? 2.0 : 1.0) / (n + k));
  return s;
}

TEST(Declination, TableUnfoldsToTheModelsFirstRows) {
  struct Row {
    int n, m;
    double g, h, gd, hd;
  };
  const Row rows[] = {
      {1, 0, -29556.8, 0, 8.0, 0},         {1, 1, -1671.7, 5079.8, 10.6, -20.9},
      {2, 0, -2340.6, 0, -15.1, 0},        {2, 1, 3046.9, -2594.7, -7.8, -23.2},
      {2, 2, 1657.0, -516.7, -0.8, -14.6}, {3, 0, 1335.4, 0, 0.4, 0},
      {3, 1, -2305.1, -199.9, -2.6, 5.0},  {3, 2, 1246.7, 269.3, -1.2, -7.0},
      {3, 3, 674.0, -524.2, -6.5, -0.6},
  };
  auto tenths = [](double v) { return std::round(v * 10) / 10; };
  for (const Row& r : rows) {
    const double s = Schmidt(r.n, r.m);
    EXPECT_EQ(tenths(kDeclinationC[r.m][r.n] / s), r.g) << r.n << r.m;
    EXPECT_EQ(tenths(kDeclinationCd[r.m][r.n] / s), r.gd) << r.n << r.m;
    if (r.m > 0) {
      EXPECT_EQ(tenths(kDeclinationC[r.n][r.m - 1] / s), r.h) << r.n << r.m;
      EXPECT_EQ(tenths(kDeclinationCd[r.n][r.m - 1] / s), r.hd) << r.n << r.m;
    }
  }
  EXPECT_EQ(kDeclinationC[0][0], 0);
}

// Degrees 1 to 3 are the model's own; degrees 4 to 12 come from another coefficient set of the
// same epoch (a definitive reference field, whose secular variation spans 2005-2010). Near the
// epoch the higher degrees move the answer by a few hundredths of a degree; six years of the
// other set's secular variation and the pole series' sensitivity to the high degrees move it
// by up to about a tenth.
TEST(Declination, KnownPlaces) {
  struct Row {
    const char* name;
    double lat, lon;
    int year;
    double expected, tolerance;
  };
  const Row rows[] = {
      {"Boulder", 40, -105, 2005, 9.78, 0.02},
      {"Seoul 2005", 37.5, 127, 2005, -7.73, 0.02},
      {"Seoul 2011", 37.5, 127, 2011, -8.06, 0.12},
      {"north pole", 90, 0, 2005, -19.94, 0.1},
  };
  for (const Row& r : rows) {
    const double d = Quorin_CalcDeclination(0, r.lat, r.lon, r.year);
    EXPECT_NEAR(d, r.expected, r.tolerance) << r.name;
    std::printf("%-10s %.4f (model %.2f)\n", r.name, d, r.expected);
  }
}

TEST(Declination, OutOfRangeAndNegativeAltitude) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    double alt, lat, lon;
  };
  const Row zeroRows[] = {{0, 95, 0},       {0, -90.5, 10},   {0, 37.5, 181}, {0, 37.5, -181},
                          {2e9, 37.5, 127}, {nan, 37.5, 127}, {0, nan, 127},  {0, 37.5, nan}};
  for (const Row& r : zeroRows)
    EXPECT_EQ(Quorin_CalcDeclination(r.alt, r.lat, r.lon, 2005), 0) << r.lat << " " << r.lon;
  EXPECT_EQ(Quorin_CalcDeclination(-250, 37.5, 127, 2011),
            Quorin_CalcDeclination(0, 37.5, 127, 2011));
  EXPECT_NE(Quorin_CalcDeclination(9000, 37.5, 127, 2011),
            Quorin_CalcDeclination(0, 37.5, 127, 2011));
  EXPECT_TRUE(std::isfinite(Quorin_CalcDeclination(0, -90, 180, 2005)));
}

TEST(Declination, HandedOutOnlyOnceTheGpsFilterRuns) {
  const int saved = g_bFlagKinematicFilterInitializedForGpsPdr;
  g_dMagneticDeclinationAngle = -7.5;
  g_bFlagKinematicFilterInitializedForGpsPdr = 0;
  EXPECT_EQ(Quorin_GetDeclination(), 0);
  g_bFlagKinematicFilterInitializedForGpsPdr = 1;
  EXPECT_EQ(Quorin_GetDeclination(), -7.5);
  g_bFlagKinematicFilterInitializedForGpsPdr = saved;
  g_dMagneticDeclinationAngle = 0;
}

}  // namespace
