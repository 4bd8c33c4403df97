// Writes seed inputs of the camera engine's fuzz targets into a folder, from the fixture writers.
// Usage: hawl_fuzz_seeds safedata|uspoi <folder>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fixture_writer.h"
#include "fuzz_support.h"

namespace {

namespace fx = camalert::fixture;

// Points placed along and beside the fuzz targets' route.
std::vector<SafeData> Points() {
  std::vector<SafeData> out;
  // Bearing and metres are measured from the route's first fix. Four fixes 900 microdegrees apart
  // cover about 300 m northwards, so the rows at 150 and 300 m lie on the route, the one at 50 m
  // beside its start, and those at 450 and 600 m beyond its end.
  const struct {
    uint8_t kind, speed;
    int16_t angle;
    double bearing;
    int metres;
  } rows[] = {{1, 60, 0, 0, 150},  {2, 80, 90, 0, 300}, {30, 40, 0, 10, 200},
              {5, 0, 180, 90, 50}, {3, 50, 0, 0, 450},  {33, 70, 45, 350, 600}};
  for (const auto& r : rows) {
    int lon = 0, lat = 0;
    if (fx::PointAt(camfuzz::kLon, camfuzz::kLat - 2 * camfuzz::kStep, r.bearing, r.metres, &lon,
                    &lat))
      out.push_back(fx::MakePoint(r.kind, r.speed, r.angle, lon, lat));
  }
  return out;
}

USPPOI Poi(int lon, int lat, uint16_t type, uint16_t speed, uint16_t angle, const char* name) {
  // Starting from zeros keeps the bytes after each text fixed, so the seed files do not vary
  // between runs. A name too long for its field is cut and still terminated.
  USPPOI p{};
  p.stPH.usType = type;
  p.stPH.usSpeed = speed;
  p.stPH.usAngle = angle;
  p.stPH.lLon = lon;
  p.stPH.lLat = lat;
  std::snprintf(p.szName, sizeof p.szName, "%s", name);
  std::snprintf(p.szDateTime, sizeof p.szDateTime, "2012-08-12 10:00");
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s safedata|uspoi <folder>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], dir = std::string(argv[2]) + "/";
  bool ok = true;
  if (kind == "safedata") {
    const std::vector<SafeData> pts = Points();
    // The chain stops at the first file that cannot be written. The last file uses pts[0], so
    // Points must return at least one point.
    ok = fx::WriteSafeDataFile(dir + "route", pts, "V2.1 seed") &&
         fx::WriteSafeDataFile(dir + "empty", {}, "V1.0") &&
         fx::WriteSafeDataSheets(dir + "shared-sheet", {{0, {pts[0]}}, {1, pts}}, "V2.2 sheets");
  } else if (kind == "uspoi") {
    // The latitude of the route's second fix, so the points lie close to the drive.
    const int lat = camfuzz::kLat - camfuzz::kStep;
    const std::vector<USPPOI> pois = {Poi(camfuzz::kLon, lat, 1, 0, 0, "camera"),
                                      Poi(camfuzz::kLon, lat + 500, 3, 60, 0, "limit"),
                                      Poi(camfuzz::kLon + 300, lat + 900, 1, 0, 90, "turn")};
    // The last file passes a count of 250 with only three points, above the 200 that the uspoi
    // target accepts.
    ok = fx::WriteUspPoiFile(dir + "three", 3, pois) && fx::WriteUspPoiFile(dir + "none", 0, {}) &&
         fx::WriteUspPoiFile(dir + "count-over", 250, pois);
  } else {
    std::fprintf(stderr, "unknown seed kind %s\n", kind.c_str());
    return 2;
  }
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
