// Seeds of the user-data fuzz targets: `userdata_fuzz_seeds track|avoid <folder>`.
#include <cstdio>
#include <cstring>
#include <string>

#include "userdata_fixture.h"

using namespace kqnav::udfx;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s track|avoid <folder>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], dir = std::string(argv[2]) + "/";
  bool ok = true;
  if (kind == "track") {
    TRACKHEAD h{};
    std::strcpy(h.szName, "seed.dat");
    ok = Write(dir + "v2", TrackFile(h, Line(12, 116000000, 40000000, 0, 200))) &&
         Write(dir + "v1", OldTrackFile("old", "100714083005", "100714083016", 3, Line(3, 116000000, 40000000, 200, 0))) &&
         Write(dir + "empty", TrackFile(h, {}));
  } else if (kind == "avoid") {
    AVOIDINFO daily = Road(9, 6);
    daily.lStime = AVOIDTIME{0, 0, 0, 8, 0, 0};
    daily.lEtime = AVOIDTIME{0, 0, 0, 9, 0, 0};
    ok = Write(dir + "v2", AvoidFile({Road(1, 5), Road(2, 0), daily})) &&
         Write(dir + "old", AvoidFile({Road(3, 5), Road(4, 7)}, false)) && Write(dir + "empty", AvoidFile({}));
  } else {
    return 2;
  }
  return ok ? 0 : 1;
}
