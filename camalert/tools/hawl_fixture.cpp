// Writes a "safedata.pat" whose points lie at exact engine distances from a
// start position, for the JVM tests and manual runs.
//
//   hawl_fixture safedata DIR VERSION LON LAT [KIND:SPEED:ANGLE:BEARING:METRES ...]
//
// Each point is placed METRES along the compass BEARING from (LON, LAT); the
// placed position is printed as "LON LAT", one line per point.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixture_writer.h"

int main(int argc, char** argv) {
  if (argc < 6 || std::string(argv[1]) != "safedata") {
    std::fprintf(stderr,
                 "usage: %s safedata DIR VERSION LON LAT [KIND:SPEED:ANGLE:BEARING:METRES ...]\n",
                 argv[0]);
    return 2;
  }
  const std::string dir = argv[2];
  const int lon = std::atoi(argv[4]), lat = std::atoi(argv[5]);
  std::vector<SafeData> points;
  for (int i = 6; i < argc; ++i) {
    int kind, speed, angle, bearing, metres;
    if (std::sscanf(argv[i], "%d:%d:%d:%d:%d", &kind, &speed, &angle, &bearing, &metres) != 5) {
      std::fprintf(stderr, "bad point: %s\n", argv[i]);
      return 2;
    }
    int plon, plat;
    if (!camalert::fixture::PointAt(lon, lat, bearing, metres, &plon, &plat)) {
      std::fprintf(stderr, "cannot place point: %s\n", argv[i]);
      return 1;
    }
    points.push_back(camalert::fixture::MakePoint(static_cast<uint8_t>(kind),
                                                  static_cast<uint8_t>(speed),
                                                  static_cast<int16_t>(angle), plon, plat));
    std::printf("%d %d\n", plon, plat);
  }
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += "safedata.pat";
  if (!camalert::fixture::WriteSafeDataFile(path, points, argv[3])) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
