// Seed inputs of the GPS input fuzz target (gps_stream.h), written into a folder:
//   kartova_gps_seeds <folder>
// drive        valid fixes along a road of the sample map, matched onto it, with extrapolated
//              samples between them, while a track is recorded
// statuses     fixes to be taken as valid, invalid ones, no-fix samples in both cases, sensor
//              samples, a mode that is neither, and the 32-satellite fixes taken as they are
// impossible   the drive with values no receiver reports among its fixes: NaN, the infinities,
//              1e300, a speed above 1,000 knots, a latitude beyond the pole, an HDOP, a date
//              and a time out of their fields
// edges        fixes at 1,000 knots by the antimeridian and the poles, extrapolated past them
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_fuzz.h"
#include "geometry.h"
#include "gps_stream.h"
#include "loc_api.h"
#include "map_bind.h"

namespace {

namespace gps = navfuzz::gps;
using Bytes = std::vector<uint8_t>;

bool Put(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

gps::Sample Fix(int32_t lon, int32_t lat, char status, double course, int second) {
  gps::Sample s{};
  s.info.dwFlag = 1;
  GPSINFO& g = s.info.Gps;
  g.lLon = lon;
  g.lLat = lat;
  g.cStatus = static_cast<uint8_t>(status);
  g.cLongitude = 'E';
  g.cLatitude = 'N';
  g.cYear = 26;
  g.cMonth = 12;
  g.cDay = 24;
  g.cHour = 10;
  g.cMinute = static_cast<uint8_t>(second / 60 % 60);
  g.cSecond = static_cast<uint8_t>(second % 60);
  g.cSatelliteNum = 8;
  g.dSpeed = 40.0;
  g.dAzimuth = course;
  g.dHDOP = 1.2;
  g.dAltitude = 45.0;
  return s;
}

// Samples along the matchable road line of the sample map nearest its main road spot: a valid
// fix every 10 m, 6 m beside the road, on the road's travel course, and an extrapolated sample
// after every fourth.
std::vector<gps::Sample> Drive() {
  const kqnav::demo::SampleSpots spot = kqnav::demo::Spots();
  MAPLINESET set{0, nullptr};
  if (MAP_GetMapLine(500, spot.roadLon, spot.roadLat, &set) != 1) return {};
  const MAPLINE* best = nullptr;
  int32_t bestD = INT32_MAX;
  for (int32_t i = 0; i < set.lCount; ++i) {
    const MAPLINE& l = set.pLine[i];
    if (l.cMatch == 0 || l.pPoints == nullptr || l.lPointNum < 2) continue;
    const int32_t d =
        PUB_CalcDistanceEx(l.pPoints[0].x, l.pPoints[0].y, spot.roadLon, spot.roadLat);
    if (d < bestD) {
      bestD = d;
      best = &l;
    }
  }
  std::vector<gps::Sample> out;
  int second = 0;
  for (int32_t j = 0; best != nullptr && j + 1 < best->lPointNum && out.size() < 60; ++j) {
    const MAPPOINT p = best->pPoints[j], q = best->pPoints[j + 1];
    const double dx = (static_cast<double>(q.x) - p.x) * kMetresPerLonUnit,
                 dy = (static_cast<double>(q.y) - p.y) * kMetresPerLatUnit;
    const double length = std::hypot(dx, dy);
    if (length == 0) continue;
    double course = std::atan2(dx, dy) * 180.0 / M_PI;
    if (course < 0) course += 360.0;
    if (best->cDirect == 3) course = std::fmod(course + 180.0, 360.0);
    for (double at = 0; at < length && out.size() < 60; at += 10.0) {
      const double f = at / length, side = 6.0 / length;
      const int32_t lon = static_cast<int32_t>(p.x + (q.x - p.x) * f + (q.y - p.y) * side);
      const int32_t lat = static_cast<int32_t>(p.y + (q.y - p.y) * f - (q.x - p.x) * side);
      out.push_back(Fix(lon, lat, 'A', course, second++));
      if (out.size() % 5 == 4) out.push_back(Fix(lon, lat, 'E', course, second++));
    }
  }
  MAP_MapLineFree(set);
  return out;
}

Bytes Input(uint8_t head, const std::vector<gps::Sample>& samples) {
  Bytes b{head};
  for (const gps::Sample& s : samples) gps::Encode(b, s);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  if (!navfuzz::Start()) {
    std::fprintf(stderr, "the engine does not start on the sample roots\n");
    return 1;
  }
  const std::vector<gps::Sample> drive = Drive();
  // The drive must come out on the road: most of its fixes are matched onto a road line.
  LOC_VarInit();
  size_t fixes = 0, matched = 0;
  for (const gps::Sample& s : drive) {
    LOC_DispatchGpsDR(s.info, s.a, s.b);
    if (s.info.Gps.cStatus != 'A') continue;
    ++fixes;
    matched += LOC_IF_GetCurrMMLnkID() != -1;
  }
  PUB_Release();
  if (fixes < 20 || 2 * matched < fixes) {
    std::fprintf(stderr, "no road of the sample map to drive along (%zu of %zu fixes matched)\n",
                 matched, fixes);
    return 1;
  }
  constexpr uint8_t kRecording = 1, kReplay = 4, kWindow8 = 8 << 3;
  const gps::Sample& at = drive[0];
  const int32_t lon = at.info.Gps.lLon, lat = at.info.Gps.lLat;
  const double course = at.info.Gps.dAzimuth;

  std::vector<gps::Sample> statuses;
  for (char status : {'T', 't', 'a', 'V', 'v', 'E', 'e'})
    statuses.push_back(Fix(lon, lat, status, course, 1));
  gps::Sample sensor = Fix(lon, lat, 'A', course, 2);
  sensor.info.dwFlag = 2;
  sensor.info.Gyro = SNSINFO{1, -40, 12, 3000};
  statuses.push_back(sensor);
  gps::Sample badMode = Fix(lon, lat, 'A', course, 3);
  badMode.info.dwFlag = 3;
  statuses.push_back(badMode);
  gps::Sample asIs = Fix(lon, lat, 'A', course, 4);
  asIs.info.Gps.cSatelliteNum = 32;
  statuses.push_back(asIs);
  statuses.push_back(Fix(lon, lat, 'E', course, 5));

  std::vector<gps::Sample> impossible = drive;
  const std::vector<void (*)(GPSINFO&)> spoil = {
      [](GPSINFO& g) { g.dSpeed = std::nan(""); }, [](GPSINFO& g) { g.dAzimuth = HUGE_VAL; },
      [](GPSINFO& g) { g.dAltitude = 1e300; },     [](GPSINFO& g) { g.dSpeed = 1e30; },
      [](GPSINFO& g) { g.lLat = 95000000; },       [](GPSINFO& g) { g.dHDOP = 100; },
      [](GPSINFO& g) { g.cMonth = 13; },           [](GPSINFO& g) { g.cHour = 25; },
      [](GPSINFO& g) { g.dSpeed = -1; },           [](GPSINFO& g) { g.lLon = INT32_MIN; },
      [](GPSINFO& g) { g.dAzimuth = -HUGE_VAL; },  [](GPSINFO& g) { g.dAltitude = 18001; },
  };
  for (size_t i = 0; i < spoil.size() && 3 * i + 1 < impossible.size(); ++i)
    spoil[i](impossible[3 * i + 1].info.Gps);

  std::vector<gps::Sample> edges;
  const struct {
    int32_t lon, lat;
    double course;
  } ends[] = {{179999990, 10000000, 90.0},
              {-179999990, -10000000, 270.0},
              {20000000, 89999990, 0.0},
              {20000000, -89999990, 180.0}};
  for (const auto& e : ends) {
    gps::Sample f = Fix(e.lon, e.lat, 'A', e.course, 6);
    f.info.Gps.cSatelliteNum = 32;
    f.info.Gps.dSpeed = 1852.0;
    edges.push_back(f);
    for (int k = 0; k < 3; ++k) edges.push_back(Fix(e.lon, e.lat, 'E', e.course, 7 + k));
  }

  const bool ok = Put(dir + "drive", Input(kRecording | kWindow8, drive)) &&
                  Put(dir + "statuses", Input(kRecording, statuses)) &&
                  Put(dir + "impossible", Input(kRecording | kWindow8, impossible)) &&
                  Put(dir + "edges", Input(kReplay, edges));
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
