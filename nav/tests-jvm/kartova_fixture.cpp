// Writes sample navigation roots for the JVM test:
//   kartova_fixture <dir> [omitted map file...]   map, POI and user roots side by side; without
//                                                 omitted files the map root holds the sample
//                                                 meshes
//   kartova_fixture --one <dir>                   all three in one root, the map root holding the
//                                                 sample meshes with their route network and
//                                                 guide data
//   kartova_fixture --extras <map root>           adds the sample traffic city around the view
//                                                 centre, two marks and two junction pictures
//                                                 (the first of each a BMP, the second not)
//   kartova_fixture --userdata <user root>         the user's files: class 2 favourites "home"
//                                                 and "work", track "trip" of 5 fixes north
//                                                 from the view centre, avoided road 77
//                                                 ("ring", always avoided)
//   kartova_fixture --searchpoi <dir>             map, POI and user roots under <dir> whose POI
//                                                 library is the writer's search library with
//                                                 600 places of class 101 in one mesh of its
//                                                 city 310100
//   kartova_fixture --settings <file>             a scrambled settings file: values 1, 240;
//                                                 three texts, "abc" then an early end
//   kartova_fixture --theme <dir>                 <dir>/Theme.dat: palette count 10, day and
//                                                 night counts 5, day 3 and night 7 selected,
//                                                 ten palettes k with colours k << 16 | c,
//                                                 palette 1 named by 20 'N's; grid cell (L, r)
//                                                 widths 100 r + L, side r + 1 (0 in row 4),
//                                                 5000 + 100 r + L, side 7
#include <cstdio>
#include <string>

#include "favorite_fixture.h"
#include "map_fixture.h"
#include "nav_fixture.h"
#include "picture_fixture.h"
#include "poi_fixture.h"
#include "theme_writer.h"
#include "traffic_fixture.h"
#include "ui_config_writer.h"
#include "userdata_fixture.h"

namespace {
// The data-offset bias of the sample map's version text ("V 12.3...").
constexpr int32_t kSampleMapBias = 12;
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <dir> [omitted map file...]\n", argv[0]);
    return 2;
  }
  if (std::string(argv[1]) == "--extras" && argc == 3) {
    namespace fx = kqnav::fixture;
    const std::string root = argv[2];
    // Mark: 3 x 2, top row key colour, red, key colour; junction picture: 2 x 2 of 8 bits.
    const fx::TmcBytes mark =
        fx::Bmp24(3, 2, {0x99FFBB, 0xFF0000, 0x99FFBB, 0x00FF00, 0x0000FF, 0x123456});
    const fx::TmcBytes cross = fx::Bmp8(2, 2, {0x102030, 0x405060}, {0, 1, 1, 0}, 2);
    const picfixture::Bytes broken = picfixture::Image(7, 60);
    if (!fx::WriteSampleTraffic(root, kqnav::fixture::kCentreLon, kqnav::fixture::kCentreLat) ||
        !fx::WriteBytes(root + "china/3dpin32.dat", picfixture::MarkFile({mark, broken})) ||
        !fx::WriteBytes(root + "china/cross.dat", picfixture::CrossFile({cross, broken}))) {
      std::fprintf(stderr, "could not write the extras under %s\n", root.c_str());
      return 1;
    }
    std::printf("%s\n%s\n%s\n", root.c_str(), root.c_str(), root.c_str());
    return 0;
  }
  if (std::string(argv[1]) == "--userdata" && argc == 3) {
    namespace fx = kqnav::fixture;
    namespace ud = kqnav::udfx;
    const std::string user = argv[2];
    TRACKHEAD head{};
    std::snprintf(head.szName, sizeof head.szName, "trip");
    head.siShow = 1;
    const bool ok =
        fx::MakeDirs(user + "address") && fx::MakeDirs(user + "trc") &&
        ud::Write(ud::AddressFile(user, 2),
                  ud::FavoriteFile(2, 500,
                                   {ud::Place(2, fx::kCentreLon, fx::kCentreLat, "home"),
                                    ud::Place(2, fx::kCentreLon + 500, fx::kCentreLat, "work")})) &&
        ud::Write(user + "trc/trip.dat",
                  ud::TrackFile(head, ud::Line(5, fx::kCentreLon, fx::kCentreLat, 0, 200))) &&
        ud::Write(user + "trc/" + kAvoidFileName, ud::AvoidFile({ud::Road(77, 5, "ring")}));
    if (!ok) {
      std::fprintf(stderr, "could not write the user files under %s\n", user.c_str());
      return 1;
    }
    std::printf("%s\n%s\n%s\n", user.c_str(), user.c_str(), user.c_str());
    return 0;
  }
  if (std::string(argv[1]) == "--searchpoi" && argc == 3) {
    namespace pf = kqnav::poifixture;
    pf::Library lib = pf::SearchLibrary();
    pf::Area& city = pf::SearchCity(lib);
    for (int i = 0; i < 600; ++i)
      city.places.push_back(
          pf::PlaceAt(101, 0, 0, 4 * (i % 40), 3 * (i / 40),
                      {static_cast<uint16_t>(1 + i % 26), static_cast<uint16_t>(1 + i / 26)}));
    const std::string b = std::string(argv[2]) + "/";
    if (!kqnav::fixture::WriteMapRoot(b + "map/") ||
        !kqnav::fixture::WriteSampleMap(b + "map/", kSampleMapBias) ||
        !kqnav::fixture::MakeDirs(b + "poi") || !pf::WriteLibrary(b + "poi/", lib) ||
        !kqnav::fixture::WriteUserRoot(b + "user/")) {
      std::fprintf(stderr, "could not write the search roots under %s\n", b.c_str());
      return 1;
    }
    std::printf("%smap/\n%spoi/\n%suser/\n", b.c_str(), b.c_str(), b.c_str());
    return 0;
  }
  if (std::string(argv[1]) == "--settings" && argc == 3) {
    kqnav::UiConfigWriter w;
    w.Values({1, 0xF0});
    w.Count(3);
    w.Text("abc");
    w.Count(-1);
    std::FILE* f = std::fopen(argv[2], "wb");
    if (f == nullptr) return 1;
    const bool ok = std::fwrite(w.bytes.data(), 1, w.bytes.size(), f) == w.bytes.size();
    if (std::fclose(f) != 0 || !ok) return 1;
    std::printf("%s\n%s\n%s\n", argv[2], argv[2], argv[2]);
    return 0;
  }
  if (std::string(argv[1]) == "--theme" && argc == 3) {
    kqnav::ThemeWriter w;
    w.Counts(10, 5, 5);
    w.Selection(0, 3, 7);
    w.NumberedPalettes(10);
    w.Palette(1, std::string(20, 'N'), {});
    for (int L = 0; L < kThemeLevels; ++L) {
      for (int r = 0; r < kThemeGridRows; ++r)
        w.Widths(L, r, 100 * r + L, r == 4 ? 0 : r + 1, 5000 + 100 * r + L, 7);
    }
    if (!w.Write(std::string(argv[2]) + "/" + kThemeFileName)) return 1;
    std::printf("%s/\n%s/\n%s/\n", argv[2], argv[2], argv[2]);
    return 0;
  }
  if (std::string(argv[1]) == "--one" && argc == 3) {
    const std::string root = std::string(argv[2]) + "/";
    if (!kqnav::fixture::WriteMapRoot(root) ||
        !kqnav::fixture::WriteSampleMap(root, kSampleMapBias) ||
        !kqnav::fixture::WritePoiRoot(root) || !kqnav::fixture::WriteUserRoot(root)) {
      std::fprintf(stderr, "could not write the root %s\n", root.c_str());
      return 1;
    }
    std::printf("%s\n%s\n%s\n", root.c_str(), root.c_str(), root.c_str());
    return 0;
  }
  kqnav::fixture::MapRootOptions opt;
  for (int i = 2; i < argc; ++i) opt.omit.emplace_back(argv[i]);
  kqnav::fixture::Roots roots;
  if (!kqnav::fixture::WriteSampleRoots(argv[1], &roots, opt) ||
      (opt.omit.empty() && !kqnav::fixture::WriteSampleMap(roots.map, kSampleMapBias))) {
    std::fprintf(stderr, "could not write the roots under %s\n", argv[1]);
    return 1;
  }
  std::printf("%s\n%s\n%s\n", roots.map.c_str(), roots.poi.c_str(), roots.user.c_str());
  return 0;
}
