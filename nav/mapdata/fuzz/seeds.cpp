// Writes seed inputs of the navigation engine's fuzz targets into a folder:
//   kartova_fuzz_seeds <kind> <folder>
// kind:
//   mesh     the inflated blocks of each sample mesh (see mesh_fuzz.cpp)
//   china    sample country overviews
//   config   configuration files the engine saves for several views
//   ring     first-ring mesh records of the ring search, whole and cut
//   block3d  inflated 3D blocks of the sample city
//   mapidx   the windows of each map index file (index_windows.h)
//   mapver   version files of the map data
//   rouidx   windows of the route network index (route_plan_fuzz.h)
//   guide    the guide index and guide records of the sample map
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "block3d_fixture.h"
#include "config_file.h"
#include "engine_fuzz.h"
#include "index_windows.h"
#include "ring_fuzz.h"
#include "route_plan_fuzz.h"

namespace {

namespace fx = kqnav::fixture;

bool Put(const std::string &path, const fx::Bytes &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

bool Slurp(const std::string &path, fx::Bytes *out) {
  FILE *f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  int c;
  out->clear();
  while ((c = fgetc(f)) != EOF) out->push_back(static_cast<unsigned char>(c));
  fclose(f);
  return true;
}

bool MeshSeeds(const std::string &dir) {
  int n = 0;
  for (const fx::MeshEntry &m : fx::SampleMeshes()) {
    const fx::Bytes road = fx::EncodeRoadBlock(m.content.roads),
                    detail = fx::EncodeDetailBlock(m.content);
    fx::Bytes in = {static_cast<unsigned char>(m.level), static_cast<unsigned char>(road.size()),
                    static_cast<unsigned char>(road.size() >> 8),
                    static_cast<unsigned char>(road.size() >> 16),
                    static_cast<unsigned char>(road.size() >> 24)};
    in.insert(in.end(), road.begin(), road.end());
    in.insert(in.end(), detail.begin(), detail.end());
    if (!Put(dir + "level" + std::to_string(m.level) + "-" + std::to_string(n++), in)) return false;
  }
  return true;
}

bool ChinaSeeds(const std::string &dir) {
  fx::Overview o = fx::SampleOverview();
  if (!Put(dir + "sample", fx::EncodeOverview(o))) return false;
  o.lines.clear();
  return Put(dir + "no-lines", fx::EncodeOverview(o));
}

// The engine saves its configuration for a few views and settings on the sample
// roots.
bool ConfigSeeds(const std::string &dir) {
  const struct {
    int16_t level;
    uint8_t viewMode;
  } views[] = {{7, 0}, {2, 0}, {10, 1}, {4, 2}};
  int n = 0;
  for (const auto &v : views) {
    if (!navfuzz::Start()) return false;
    g_MainMap.nScaleLevel = v.level;
    g_MainMap.cViewMode = v.viewMode;
    const kqnav::demo::SampleSpots s = kqnav::demo::Spots();
    MAP_MoveMap(1, s.viewLon, s.viewLat);
    const bool saved = Config_Save() == 1;
    PUB_Release();
    fx::Bytes bytes;
    if (!saved || !Slurp(navfuzz::Roots().user + "config", &bytes) ||
        !Put(dir + "view" + std::to_string(n++), bytes))
      return false;
  }
  return true;
}

bool RingSeeds(const std::string &dir) {
  const fx::Bytes good = navfuzz::RingSeed();
  return Put(dir + "whole", good) &&
         Put(dir + "cut",
             fx::Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2)));
}

// The inflated blocks of the sample city, version byte first, and one cut
// short.
bool Block3dSeeds(const std::string &dir) {
  const fx::Block3dData city = fx::SampleCity(fx::kCentreLon, fx::kCentreLat, 2);
  bool ok = true;
  int n = 0;
  for (const fx::Block3d &b : city.blocks) {
    fx::Bytes seed{2};
    const fx::Bytes body = fx::EncodeBlockBody(b, 2);
    seed.insert(seed.end(), body.begin(), body.end());
    ok = ok && Put(dir + "block" + std::to_string(n++), seed);
    if (n == 1) ok = ok && Put(dir + "cut", fx::Bytes(seed.begin(), seed.begin() + 40));
  }
  return ok;
}

// Each index file's windows as the fixture writers wrote them, with 3D blocks
// around the centre; and each cut in the middle of its mesh records.
bool MapIdxSeeds(const std::string &dir) {
  const fx::Roots &roots = navfuzz::RootsWith3d();
  bool ok = true;
  for (int f = 0; f < navfuzz::kIndexFiles; ++f) {
    const std::vector<navfuzz::Window> w = navfuzz::IndexWindows(f, roots.map);
    const fx::Bytes bytes = navfuzz::WindowBytes(roots.map + navfuzz::kIndexPath[f], w);
    fx::Bytes seed{static_cast<unsigned char>(f)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    ok = ok && Put(dir + "index" + std::to_string(f), seed);
    seed[0] |= 0x80;
    seed.resize(1 + bytes.size() / 2);
    ok = ok && Put(dir + "cut" + std::to_string(f), seed);
  }
  return ok;
}

// Whole version files as the map root writer makes them: the sample data's, one
// with every limit at its bound, one of another data version (refused) and one
// with another offset bias.
bool MapVerSeeds(const std::string &dir, const std::string &scratch) {
  fx::MapRootOptions atBounds;
  const uint32_t limitsL[6] = {100, 200, 9107, 9107, 2772, 1208};
  const uint32_t limitsM[8] = {0, 0, 20000, 20000, 0, 0, 0, 0};
  std::copy(limitsL, limitsL + 6, atBounds.limitsL);
  std::copy(limitsM, limitsM + 8, atBounds.limitsM);
  fx::MapRootOptions other, bias;
  other.versionText = "12.3.0912.0001";
  bias.versionText = "4096.1.0800.9999";
  const struct {
    const char *name;
    const fx::MapRootOptions *opt;
  } files[] = {{"sample", nullptr}, {"at-bounds", &atBounds}, {"other", &other}, {"bias", &bias}};
  int n = 0;
  for (const auto &f : files) {
    const std::string root = scratch + "/mapver" + std::to_string(n++) + "/";
    fx::Bytes bytes;
    if (!fx::WriteMapRoot(root, f.opt != nullptr ? *f.opt : fx::MapRootOptions{}) ||
        !Slurp(root + "china/map.dat", &bytes) || !Put(dir + f.name, bytes))
      return false;
  }
  return true;
}

// The windows of the sample map's route network index (route_plan_fuzz.h),
// whole and cut.
bool RouIdxSeeds(const std::string &dir) {
  const std::string path = navfuzz::Roots().map + "idx/rouidx.dat";
  const fx::Bytes bytes = navfuzz::WindowBytes(path, navfuzz::RouteIndexWindows(path));
  fx::Bytes seed{0};
  seed.insert(seed.end(), bytes.begin(), bytes.end());
  bool ok = Put(dir + "sample-map", seed);
  seed[0] = 0x80;
  seed.resize(1 + kqroute::fmt::kIndexHeadSize + 12);
  return ok && Put(dir + "cut", seed);
}

// The sample map's guide index and guide records, a file byte first.
bool GuideSeeds(const std::string &dir) {
  bool ok = true;
  const char *const files[2] = {"idx/guideidx0.dat", "china/guide0.dat"};
  for (int which = 0; which < 2; ++which) {
    fx::Bytes bytes;
    ok = ok && Slurp(navfuzz::Roots().map + files[which], &bytes);
    fx::Bytes seed{static_cast<unsigned char>(which)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    ok = ok && Put(dir + (which == 0 ? "index" : "records"), seed);
  }
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr,
            "usage: %s mesh|china|config|ring|block3d|mapidx|mapver|rouidx|guide "
            "<folder>\n",
            argv[0]);
    return 2;
  }
  const std::string kind = argv[1], dir = std::string(argv[2]) + "/";
  bool ok;
  if (kind == "mesh") {
    ok = MeshSeeds(dir);
  } else if (kind == "china") {
    ok = ChinaSeeds(dir);
  } else if (kind == "config") {
    ok = ConfigSeeds(dir);
  } else if (kind == "ring") {
    ok = RingSeeds(dir);
  } else if (kind == "block3d") {
    ok = Block3dSeeds(dir);
  } else if (kind == "mapidx") {
    ok = MapIdxSeeds(dir);
  } else if (kind == "mapver") {
    ok = MapVerSeeds(dir, kq::fuzz::WorkDir("kartova_fuzz_seeds"));
  } else if (kind == "rouidx") {
    ok = RouIdxSeeds(dir);
  } else if (kind == "guide") {
    ok = GuideSeeds(dir);
  } else {
    fprintf(stderr, "unknown seed kind %s\n", kind.c_str());
    return 2;
  }
  if (!ok) fprintf(stderr, "cannot write the %s seeds into %s\n", kind.c_str(), dir.c_str());
  return ok ? 0 : 1;
}
