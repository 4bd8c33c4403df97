// Seeds of the user-data fuzz targets: `userdata_fuzz_seeds track|avoid|favorite <folder>`.
#include <cstdio>
#include <cstring>
#include <string>

#include "favorite_fixture.h"
#include "userdata_fixture.h"

using namespace kqnav::udfx;

// Exits with 2 for a wrong argument count or unknown kind, 1 when a write fails and 0 otherwise.
// The folder must already exist, since opening a file does not create it.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s track|avoid|favorite <folder>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], dir = std::string(argv[2]) + "/";
  bool ok = true;
  if (kind == "track") {
    TRACKHEAD h{};
    std::strcpy(h.szName, "seed.dat");
    // The && chain stops at the first write that fails, so later seeds of the kind are then not
    // written.
    ok = Write(dir + "v2", TrackFile(h, Line(12, 116000000, 40000000, 0, 200))) &&
         Write(dir + "v1", OldTrackFile("old", "100714083005", "100714083016", 3,
                                        Line(3, 116000000, 40000000, 200, 0))) &&
         Write(dir + "empty", TrackFile(h, {}));
  } else if (kind == "avoid") {
    AVOIDINFO daily = Road(9, 6);
    // The first three fields stay zero and the fourth runs from 8 to 9, a time span without a
    // date.
    daily.lStime = AVOIDTIME{0, 0, 0, 8, 0, 0};
    daily.lEtime = AVOIDTIME{0, 0, 0, 9, 0, 0};
    ok = Write(dir + "v2", AvoidFile({Road(1, 5), Road(2, 0), daily})) &&
         Write(dir + "old", AvoidFile({Road(3, 5), Road(4, 7)}, false)) &&
         Write(dir + "empty", AvoidFile({}));
  } else if (kind == "favorite") {
    const std::vector<Favorite> favs = {Place(2, 116000000, 40000000, "a"),
                                        Place(2, 116001000, 40000000, "b"),
                                        Place(2, 116002000, 40000000, "c")};
    // Slots {4, 0, 2} put the oldest record last in the file, so index order and record order
    // differ. Capacity 0 in "v2" leaves out the slot index, while "v1" has one of 20 entries.
    ok = Write(dir + "v3", FavoriteFile(2, 500, favs, {4, 0, 2})) &&
         Write(dir + "v2", OldFavoriteFile("V 2.00", 2, 0, favs)) &&
         Write(dir + "v1", OldFavoriteFile("V 1.00", 2, 20, favs)) &&
         Write(dir + "empty", FavoriteFile(2, 500, {}));
  } else {
    return 2;
  }
  return ok ? 0 : 1;
}
