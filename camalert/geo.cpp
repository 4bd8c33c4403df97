#include "geo.h"

#include "camalert/safe_data.h"

#include <cmath>

namespace camalert {

namespace {
constexpr double kMicroDegToRad = 1.745329e-8;
constexpr double kQuarterPi = 0.785398;
constexpr double kEarthRadiusM = 6371000.0;
}  // namespace

int RhumbDistance(int lon1, int lat1, int lon2, int lat2) {
  const double phi1 = lat1 * kMicroDegToRad;
  const double phi2 = lat2 * kMicroDegToRad;
  const double dphi = phi2 - phi1;
  const double dlam = (lon2 - static_cast<double>(lon1)) * kMicroDegToRad;
  double q;
  if (dphi == 0.0) {
    q = std::cos(phi1);
  } else {
    q = dphi / std::log(std::tan(phi2 / 2 + kQuarterPi) / std::tan(phi1 / 2 + kQuarterPi));
  }
  const double d = kEarthRadiusM * std::sqrt(dphi * dphi + q * q * dlam * dlam);
  // Positions far outside the map could overflow an int; no caller's box
  // admits such distances, so saturate instead of invoking undefined casts.
  if (!(d < 2147483647.0)) return 2147483647;
  return static_cast<int>(d);
}

int BackBearing(int x, bool east, bool north) {
  int angle;
  if (east) {
    angle = north ? x : 360 - x;
  } else {
    angle = north ? 180 - x : (x + 180) % 360;
  }
  const int bearing = (angle >= 0 && angle <= 90) ? 90 - angle : 450 - angle;
  return (bearing + 180) % 360;
}

}  // namespace camalert

int Safe_Global_Dist(int lon1, int lat1, int lon2, int lat2) {
  return camalert::RhumbDistance(lon1, lat1, lon2, lat2);
}
