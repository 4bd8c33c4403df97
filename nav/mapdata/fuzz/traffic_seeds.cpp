// Seed inputs of the traffic and BMP fuzz targets.
//   traffic_fuzz_seeds traffic <folder>   each file of the sample traffic city, prefixed by its
//                                         number (traffic_fuzz.cpp), for the first source; the
//                                         city list, a map and the index for the second source;
//                                         the events for the third
//   traffic_fuzz_seeds bmp <folder>       8-, 16- and 24-bit images
#include <cstdio>
#include <string>

#include "traffic_fixture.h"

namespace fx = kqnav::fixture;

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[1], dir = std::string(argv[2]) + "/";
  bool ok = true;
  if (mode == "traffic") {
    const fx::SampleTraffic s = fx::MakeSampleTraffic(116319100, 39952600);
    fx::TmcBytes idx0, map0;
    fx::TmcMap0Bytes(s.maps, &idx0, &map0);
    fx::TmcEventDef e;
    e.f[1] = 122;
    e.f[2] = 10;
    e.f[4] = 2;
    fx::TmcEventDef d = e;
    d.detail = "detail";
    const fx::TmcBytes files[] = {fx::CityIdxBytes(s.cities),
                                  fx::ChinaIdBytes(s.ids),
                                  fx::LocIdxBytes(s.locs),
                                  map0,
                                  fx::TmcRoadData(s.maps.level1),
                                  fx::EventBytes({e, d}),
                                  idx0,
                                  fx::TmcRoadData(s.maps.level2)};
    const struct {
      unsigned char source, file;
    } seeds[] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6},
                 {0, 7}, {1, 0}, {1, 3}, {1, 6}, {1, 5}, {2, 5}, {2, 1}};
    for (const auto& seed : seeds) {
      fx::TmcBytes in = {static_cast<unsigned char>(seed.source << 4 | seed.file)};
      in.insert(in.end(), files[seed.file].begin(), files[seed.file].end());
      ok = ok && fx::WriteBytes(dir + "source" + std::to_string(seed.source) + "-file" +
                                    std::to_string(seed.file),
                                in);
    }
  } else if (mode == "bmp") {
    const std::vector<uint32_t> rgb = {0x99FFBB, 0x123456, 0xFF00FF, 0x00FF00, 0x0000FF, 0x808080};
    ok = fx::WriteBytes(dir + "b24", fx::Bmp24(3, 2, rgb)) &&
         fx::WriteBytes(dir + "b16", fx::Bmp16(3, 2, rgb, 0)) &&
         fx::WriteBytes(dir + "b16m", fx::Bmp16(3, 2, rgb, 3)) &&
         fx::WriteBytes(dir + "b8", fx::Bmp8(3, 2, rgb, {0, 1, 2, 3, 4, 5}, 6)) &&
         fx::WriteBytes(dir + "b8full", fx::Bmp8(3, 2, rgb, {5, 4, 3, 2, 1, 0}, 0));
  } else {
    return 2;
  }
  return ok ? 0 : 1;
}
