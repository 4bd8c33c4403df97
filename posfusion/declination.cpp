// Magnetic declination by spherical-harmonic synthesis over the coefficient tables of
// declination_table.cpp. Every call rebuilds its work arrays; nothing is kept between calls.
#include "posfusion/declination.h"

#include <cmath>

#include "declination_table.h"
#include "posfusion/quorin_math.h"
#include "posfusion/quorin_state.h"

namespace {

using quorin::kDegToRad;
using quorin::kRadToDeg;
using quorin::TruncToInt;

constexpr int kDegree = 12;
// Degrees and orders run from 0 to 12, so each dimension needs 13 entries.
constexpr int kSize = kDegree + 1;
constexpr double kA2 = 40680631.590769;     // semi-major axis squared, km^2
constexpr double kB2 = 40408299.98408706;   // semi-minor axis squared, km^2
constexpr double kC2 = 272331.60668194294;  // a^2 - b^2
// Square of kA2, in km^4.
constexpr double kA4 = 1654913786623872.8;
constexpr double kC4 = 22083079019902.75;  // a^4 - b^4
constexpr double kRe = 6371.2;             // reference radius, km
constexpr int kEpoch = 2005;
constexpr double kMaxHeightKm = 1000000.0;

// Legendre recursion factors k[m][n], and the degree and order multipliers.
struct Factors {
  // Indexed by order, then degree. For example k[1][3] = (4 - 1) / (5 * 3) = 0.2, and k is 0 where
  // m = n - 1.
  double k[kSize][kSize] = {};
  double fn[kSize] = {};
  double fm[kSize] = {};
  Factors() {
    for (int n = 1; n <= kDegree; ++n) {
      fn[n] = n + 1;
      fm[n] = n;
      for (int m = 0; m <= n; ++m)
        if (n >= 2) k[m][n] = ((n - 1.0) * (n - 1.0) - m * m) / ((2.0 * n - 1) * (2.0 * n - 3));
    }
  }
};
const Factors m_factors;

// Work arrays of one call.
double m_sp[kSize], m_cp[kSize];
// First index is the order m, second the degree n. These arrays are shared by all calls, so two
// calls must not overlap.
double m_p[kSize][kSize], m_dp[kSize][kSize];
// Holds two coefficient sets in one square: cosine terms at [m][n], sine terms at [n][m - 1],
// which lies below the diagonal and so never collides.
double m_tc[kSize][kSize];
double m_pp[kSize];

}  // namespace

extern "C" {

// Takes metres and degrees, sums the field's north, east and radial parts, and returns the angle
// of the horizontal field from true north in degrees, positive to the east. Input that is out of
// range gives 0.
double Quorin_CalcDeclination(double altitude, double latitude, double longitude, int year) {
  // NaN would pass the range checks below, because every comparison with it is false.
  if (std::isnan(altitude) || std::isnan(latitude) || std::isnan(longitude)) return 0;
  // Metres to kilometres; heights below zero count as zero.
  const double h = altitude < 0 ? 0 : altitude * 0.001;
  if (h > kMaxHeightKm || latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180)
    return 0;
  const double rlat = latitude * kDegToRad, rlon = longitude * kDegToRad;
  const double srlat = std::sin(rlat), crlat = std::cos(rlat);
  const double srlon = std::sin(rlon), crlon = std::cos(rlon);
  const double srlat2 = srlat * srlat, crlat2 = crlat * crlat;

  // Geodetic to spherical coordinates.
  const double q = std::sqrt(kA2 - kC2 * srlat2);
  const double q1 = h * q;
  const double q2 = ((q1 + kA2) / (q1 + kB2)) * ((q1 + kA2) / (q1 + kB2));
  // Cosine and, next, sine of the angle from the north pole as seen from the earth's centre. The
  // sine becomes 0 at a pole.
  const double ct = srlat / std::sqrt(q2 * crlat2 + srlat2);
  const double st = std::sqrt(1.0 - ct * ct);
  // At the equator and height 0 this reduces to kA4 / kA2 = kA2, so r is the semi-major axis.
  const double r2 = h * h + 2.0 * q1 + (kA4 - kC4 * srlat2) / (q * q);
  const double r = std::sqrt(r2);

  const auto& k = m_factors.k;
  m_sp[0] = 0;
  m_cp[0] = 1;
  m_sp[1] = srlon;
  m_cp[1] = crlon;
  // Builds the sine and cosine of m times the longitude by the angle addition formulas, without
  // further library calls.
  for (int m = 2; m <= kDegree; ++m) {
    m_sp[m] = m_cp[1] * m_sp[m - 1] + m_sp[1] * m_cp[m - 1];
    m_cp[m] = m_cp[1] * m_cp[m - 1] - m_sp[1] * m_sp[m - 1];
  }
  for (int i = 0; i < kSize; ++i)
    for (int j = 0; j < kSize; ++j) m_p[i][j] = m_dp[i][j] = m_tc[i][j] = 0;
  m_p[0][0] = 1;
  m_pp[0] = 1;

  const double t = year - kEpoch;
  // Multiplied once more per degree, so degree n is weighted by (kRe / r)^(n + 2).
  double ar = (kRe / r) * (kRe / r);
  double bt = 0, bp = 0, br = 0, bpp = 0;
  for (int n = 1; n <= kDegree; ++n) {
    ar *= kRe / r;
    for (int m = 0; m <= n; ++m) {
      // Each entry is built from degrees n - 1 and n - 2, so degrees must be worked through in
      // rising order.
      if (m == n) {
        m_p[m][n] = st * m_p[m - 1][n - 1];
        m_dp[m][n] = st * m_dp[m - 1][n - 1] + ct * m_p[m - 1][n - 1];
      } else if (n == 1 && m == 0) {
        m_p[m][n] = ct * m_p[m][n - 1];
        m_dp[m][n] = ct * m_dp[m][n - 1] - st * m_p[m][n - 1];
      } else if (n > 1) {
        // Order m has no term of degree n - 2 here, so the recursion must read zero.
        if (m > n - 2) {
          m_p[m][n - 2] = 0;
          m_dp[m][n - 2] = 0;
        }
        m_p[m][n] = ct * m_p[m][n - 1] - k[m][n] * m_p[m][n - 2];
        m_dp[m][n] = ct * m_dp[m][n - 1] - st * m_p[m][n - 1] - k[m][n] * m_dp[m][n - 2];
      }

      // Moves the coefficients from the epoch to the year asked for: 2010 adds five times the
      // yearly change.
      m_tc[m][n] = kDeclinationC[m][n] + t * kDeclinationCd[m][n];
      if (m != 0) m_tc[n][m - 1] = kDeclinationC[n][m - 1] + t * kDeclinationCd[n][m - 1];

      const double par = ar * m_p[m][n];
      double t1, t2;
      if (m == 0) {
        t1 = m_tc[m][n] * m_cp[m];
        t2 = m_tc[m][n] * m_sp[m];
      } else {
        t1 = m_tc[m][n] * m_cp[m] + m_tc[n][m - 1] * m_sp[m];
        t2 = m_tc[m][n] * m_sp[m] - m_tc[n][m - 1] * m_cp[m];
      }
      bt -= ar * t1 * m_dp[m][n];
      bp += m_factors.fm[m] * t2 * par;
      br += m_factors.fn[n] * t1 * par;

      // At the poles the east component comes from a series of its own.
      if (st == 0 && m == 1) {
        // The order 1 functions carry a factor st, which is 0 here. This recursion leaves that
        // factor out, so nothing has to be divided by it afterwards.
        m_pp[n] = n == 1 ? m_pp[n - 1] : ct * m_pp[n - 1] - k[m][n] * m_pp[n - 2];
        bpp += m_factors.fm[m] * t2 * ar * m_pp[n];
      }
    }
  }
  bp = st == 0 ? bpp : bp / st;

  // Back to geodetic components.
  const double d = std::sqrt(kA2 * crlat2 + kB2 * srlat2);
  // Cosine and sine of the small angle between the geocentric and the geodetic vertical; on the
  // equator they are 1 and 0.
  const double ca = (h + d) / r;
  const double sa = kC2 * crlat * srlat / (r * d);
  const double x = -bt * ca - br * sa;
  const double y = bp;
  return Quorin_AdjustAtan2Range(std::atan2(y, x) * kRadToDeg);
}

// Returns the stored angle without computing it, and 0 while the GPS chain's filter is not
// initialized.
double Quorin_GetDeclination(void) {
  return g_bFlagKinematicFilterInitializedForGpsPdr != 0 ? g_dMagneticDeclinationAngle : 0;
}

}  // extern "C"
