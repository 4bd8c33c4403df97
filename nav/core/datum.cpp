/*
 * Shifts a longitude and latitude by an offset computed in metres, using placeholder constants. A
 * call to wgtochina_lb with flag 0 stores time and position through IniCasm and returns the
 * position unchanged; later calls add the series, height, time and generator terms and convert the
 * sum to degrees. The casm_ globals carry the state from call to call, so interleaving two tracks
 * would mix their histories.
 */
#include "datum.h"

#include <cmath>
#include <numbers>

uint32_t casm_t1 = 0;
uint32_t casm_t2 = 0;
double casm_rr = 0.0;
double casm_x1 = 0.0;
double casm_y1 = 0.0;
double casm_x2 = 0.0;
double casm_y2 = 0.0;
double casm_f = 0.0;

namespace {

// That is 3600 x 1024, so one input unit is 1/1024 of an arc second.
constexpr double kUnitsPerDegree = 3686400.0;
constexpr double kPi = std::numbers::pi;

// Validity box.
constexpr int32_t kMaxHeight = 5000;
constexpr double kMinLonDeg = 72.004, kMaxLonDeg = 137.8347;
constexpr double kMinLatDeg = 0.8293, kMaxLatDeg = 55.8271;

// Counter value after an initialisation: the jump test is armed.
constexpr double kCasmArmed = 3.0;

// --- Placeholders of our own (see datum.h); none is the real datum shift's value. ---
constexpr double kPlaceholderTimeModulus = 1000003.0;  // generator start from the time
constexpr double kPlaceholderSeed = 0.5;               // generator start for time 0
constexpr double kPlaceholderGenFactor = 317.0;
constexpr double kPlaceholderGenAddend = 0.61803;
constexpr double kPlaceholderRefLonDeg = 105.0;  // reference point of the series
constexpr double kPlaceholderRefLatDeg = 35.0;
// Series: constant, u, v, u^2, u*v, v^2, sqrt|u|, then three pairs {weight, multiple1, multiple2}
// of sine terms of (coordinate x pi / 180 x multiple).
struct SeriesCoeffs {
  double c, cu, cv, cuu, cuv, cvv, csqrt;
  double pairs[3][3];
};
constexpr SeriesCoeffs kPlaceholderLonSeries = {
    120.0, 2.0,   0.4, 0.02,
    0.01,  0.005, 1.5, {{30.0, 6.0, 12.0}, {20.0, 2.0, 4.0}, {10.0, 1.0, 3.0}}};
constexpr SeriesCoeffs kPlaceholderLatSeries = {
    -80.0, 0.3,  1.8, 0.004,
    0.012, 0.02, 1.0, {{25.0, 6.0, 12.0}, {15.0, 2.0, 4.0}, {8.0, 1.0, 3.0}}};
constexpr double kPlaceholderHeightFraction = 0.001;  // metres of offset per unit of height
constexpr double kPlaceholderTimeFactor = 0.0001;     // radians per time unit
constexpr double kPlaceholderSemiMajor = 6378000.0;   // metres
constexpr double kPlaceholderEcc2 = 0.0067;           // first eccentricity squared
constexpr double kPlaceholderIntervalSeconds = 3.0;
constexpr double kPlaceholderJumpLimit = 0.01 * kUnitsPerDegree;  // input units per second

// The caller chooses through pairArgs which coordinate drives each sine pair. At the reference
// point u and v are 0 and only the constant is left: 120 for longitude, -80 for latitude.
double Series(const SeriesCoeffs& k, double u, double v, const double* pairArgs[3]) {
  double r = k.c + k.cu * u + k.cv * v + k.cuu * u * u + k.cuv * u * v + k.cvv * v * v +
             k.csqrt * std::sqrt(std::fabs(u));
  for (int i = 0; i < 3; ++i) {
    const double a = *pairArgs[i] * kPi / 180.0;
    r += k.pairs[i][0] * (yj_sin2(k.pairs[i][1] * a) + yj_sin2(k.pairs[i][2] * a));
  }
  return r;
}

double Cos(double x) { return yj_sin2(x + kPi / 2); }

}  // namespace

double r_yj(void) { return 0.0; }

void IniCasm(uint32_t time, double lon, double lat) {
  casm_t1 = time;
  casm_t2 = time;
  casm_rr =
      time == 0 ? kPlaceholderSeed : std::fmod(static_cast<double>(time), kPlaceholderTimeModulus);
  casm_x1 = casm_x2 = lon;
  casm_y1 = casm_y2 = lat;
  casm_f = kCasmArmed;
}

// Each draw is the state for the next. Halving a remainder below 2 keeps it under 1: from 0.5,
// 159.11803 leaves 1.11803 and returns 0.559015.
double random_yj(void) {
  casm_rr = std::fmod(casm_rr * kPlaceholderGenFactor + kPlaceholderGenAddend, 2.0) / 2.0;
  return casm_rr;
}

double yj_sin2(double x) {
  const bool negative = x < 0;
  double a = std::fmod(std::fabs(x), 2 * kPi);
  double sign = negative ? -1.0 : 1.0;
  // The upper half turn folds down because sin(a + pi) = -sin(a): for -3 pi / 2 the sign flips
  // twice and the result is 1.
  if (a > kPi) {
    a -= kPi;
    sign = -sign;
  }
  // Taylor series on [0, pi]; the terms up to a^19 keep the error below 1e-9.
  double term = a, sum = a;
  const double a2 = a * a;
  for (int n = 1; n <= 9; ++n) {
    // Builds each term from the one before: -a^3/6, then a^5/120.
    term *= -a2 / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sign * sum;
}

double Transform_yj5(double u, double v) {
  const double* args[3] = {&u, &u, &u};
  return Series(kPlaceholderLonSeries, u, v, args);
}

double Transform_yjy5(double u, double v) {
  // Only the first sine pair follows longitude here; the other two follow latitude.
  const double* args[3] = {&u, &v, &v};
  return Series(kPlaceholderLatSeries, u, v, args);
}

// Divides by the radius of the parallel, which shrinks towards the poles, so the same metres span
// more degrees of longitude further from the equator.
double Transform_jy5(double latDeg, double metres) {
  const double phi = latDeg * kPi / 180.0;
  const double s = yj_sin2(phi);
  const double n = kPlaceholderSemiMajor / std::sqrt(1.0 - kPlaceholderEcc2 * s * s);
  return metres / (n * Cos(phi)) * 180.0 / kPi;
}

double Transform_jyj5(double latDeg, double metres) {
  const double phi = latDeg * kPi / 180.0;
  const double s = yj_sin2(phi);
  const double w = 1.0 - kPlaceholderEcc2 * s * s;
  // The meridian's radius of curvature; w times its root is w to the power 1.5.
  const double m = kPlaceholderSemiMajor * (1.0 - kPlaceholderEcc2) / (w * std::sqrt(w));
  return metres / m * 180.0 / kPi;
}

// Both outputs are cleared first, so a rejected call leaves them at 0.
int32_t wgtochina_lb(int32_t flag, uint32_t lon, uint32_t lat, int32_t height, int32_t,
                     uint32_t time, uint32_t* outLon, uint32_t* outLat) {
  *outLon = 0;
  *outLat = 0;
  const double lonDeg = lon / kUnitsPerDegree;
  const double latDeg = lat / kUnitsPerDegree;
  if (height > kMaxHeight || lonDeg < kMinLonDeg || lonDeg > kMaxLonDeg || latDeg < kMinLatDeg ||
      latDeg > kMaxLatDeg)
    return kDatumRejected;
  if (flag == 0) {
    IniCasm(time, lon, lat);
    *outLon = lon;
    *outLat = lat;
    return 0;
  }

  casm_t2 = time;
  // Unsigned subtraction survives a wrap of the counter: from 4294967000 to 704 is 1000, or one
  // second.
  const double d = static_cast<uint32_t>(casm_t2 - casm_t1) / 1000.0;
  bool advance = d == 0;
  if (d > kPlaceholderIntervalSeconds) {
    // Passing the jump test ends with casm_f armed again. A rejection leaves it at 0 with the old
    // reference time, so the next call past the interval skips the test and takes the rejected
    // point as the new reference.
    if (casm_f == kCasmArmed) {
      casm_f = 0;
      casm_x2 = lon;
      casm_y2 = lat;
      // The limit is 36,864 units per second, so over 4 seconds a move of more than 147,456 units
      // is refused.
      if (std::hypot(casm_x2 - casm_x1, casm_y2 - casm_y1) / d > kPlaceholderJumpLimit)
        return kDatumRejected;
    }
    advance = true;
  }
  if (advance) {
    casm_t1 = casm_t2;
    casm_x1 = casm_x2;
    casm_y1 = casm_y2;
    casm_f += kCasmArmed;
  }

  const double u = lonDeg - kPlaceholderRefLonDeg;
  const double v = latDeg - kPlaceholderRefLatDeg;
  const double common =
      height * kPlaceholderHeightFraction + yj_sin2(casm_t2 * kPlaceholderTimeFactor);
  // Longitude takes the first draw and latitude the second; swapping these lines would change both
  // results.
  const double dx = Transform_yj5(u, v) + common + random_yj();
  const double dy = Transform_yjy5(u, v) + common + random_yj();
  *outLon = static_cast<uint32_t>((lonDeg + Transform_jy5(latDeg, dx)) * kUnitsPerDegree);
  *outLat = static_cast<uint32_t>((latDeg + Transform_jyj5(latDeg, dy)) * kUnitsPerDegree);
  return 0;
}
