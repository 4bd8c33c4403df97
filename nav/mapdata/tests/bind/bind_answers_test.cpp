// Binding, the nearest roads, the nearest line and the ring search on the maps of the binding
// benchmark (the generated town of 4 x 4 level-0 meshes, and one dense mesh of 4,100 roads): every
// answer (result, error word, every record handed out, the current road) must stay what the table
// below recorded. The table was written by the searches as they were before their speed work, so a
// faster search that changes any road, position, distance, name or count fails here. Each point is
// searched with its meshes out of the cache, loaded into it, or as the previous point left it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "answers_table.h"
#include "bind_env.h"
#include "car_info.h"
#include "pub_error.h"

namespace kqnav::testing {
namespace {

namespace nd = kqnav::doubles;
namespace answers = kqnav::answers;

using Answer = answers::GroupAnswer;  // rows by query kind x 100 + group of points
using answers::Fnv, answers::kFnvStart, answers::Line;
uint64_t Fnv(uint64_t h, int32_t v) { return Fnv(h, &v, sizeof v); }

enum Kind { kNearest, kBind, kNearLine, kRing, kKinds };
constexpr int kPointsPerGroup = 20;

struct Map {
  const char* what;
  std::vector<fx::MeshEntry> (*meshes)();
  MAPPOINT centre;                   // the main view's centre
  int32_t west, north, east, south;  // where the points lie
  bool ring;                         // whether the ring search is asked
  std::vector<Answer> expected;
};

// The town in the region "china", so that the ring search reads it from the whole-country file.
std::vector<fx::MeshEntry> Town() {
  std::vector<fx::MeshEntry> m = fx::TownMeshes();
  for (fx::MeshEntry& e : m) e.region = "china";
  return m;
}
std::vector<fx::MeshEntry> Dense() { return {fx::DenseBindMesh(4100)}; }

int TownColumn() { return mf::ColumnOf(0, fx::kCentreLon); }
int TownRow() { return mf::RowOf(0, fx::kCentreLat); }

// The cache as the point finds it: emptied, holding the meshes at the point, or as left.
void CacheFor(int i, int32_t lon, int32_t lat) {
  if (i % 3 == 0) {
    Mapload_Final();
    Mapload_Init();
  } else if (i % 3 == 1) {
    MeshRef refs[kMapLaySlots] = {};
    Mapload_MapParseNormal(0, 0, refs, lon, lat, lon, lat);
  }
}

class BindAnswers : public BindEnv, public ::testing::WithParamInterface<Map> {};

std::vector<Answer> Ask(const Map& m) {
  std::vector<Answer> out;
  std::mt19937 rng(2027);
  auto inRange = [&](int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
  };
  constexpr int kGroups = 6;
  // Link ids for some roads, so that the nearest-line search stops at a matching road.
  for (const fx::MeshEntry& e : m.meshes()) {
    if (e.level != 0) continue;
    for (int road = 1; road <= 3000; road += 7) nd::Get().linkIds[{e.MeshNo(), road}] = 1000 + road;
  }
  for (int kind = 0; kind < kKinds; ++kind) {
    // The dense mesh's roads are out of the ring search's reach from every other mesh.
    const int groups = kind != kRing ? kGroups : m.ring ? 2 : 0;
    for (int g = 0; g < groups; ++g) {
      Answer a{kind * 100 + g, 0, kFnvStart};
      for (int k = 0; k < kPointsPerGroup; ++k) {
        const int i = g * kPointsPerGroup + k;
        int32_t lon = inRange(m.west, m.east), lat = inRange(m.south, m.north);
        CacheFor(i + kind, lon, lat);
        g_ul32ErrorCode = 0;
        g_kqNEGlobal.cLanguage = i % 5 == 4 ? 1 : 0;
        g_kqNEGlobal.cRouteStyle = i % 4 == 3 ? 4 : 0;
        g_kqNEGlobal.cMemMode = kind == kNearLine && i % 3 == 2 ? 1 : 0;
        g_CarInfo.lAngle = static_cast<int32_t>(rng() % 720) - 360;
        ROADINFO* r = nullptr;
        int n = 0;
        switch (kind) {
          case kNearest: {
            constexpr int32_t kRadius[] = {40, 150, 300, 2000, 15000};
            constexpr int32_t kCount[] = {1, 4, 31, 0, 32, 2};
            n = MAP_GetNearestRoad(kRadius[i % 5], &r, lon, lat, kCount[i % 6]);
            a.hash = Fnv(a.hash, r == g_stRouInfo ? 1 : 0);
            a.hash = Fnv(a.hash, g_stRouInfo, sizeof g_stRouInfo);
            break;
          }
          case kBind:
            n = MAP_GetBindRoad(&r, i % 7 == 6 ? -1 : lon, lat, i % 3);
            a.hash = Fnv(a.hash, r == g_stRouArm ? 1 : 0);
            a.hash = Fnv(a.hash, g_stRouArm, sizeof(ROADINFO) * static_cast<size_t>(n));
            break;
          case kNearLine: {
            char name[100];
            std::memset(name, 0x5A, sizeof name);
            unsigned char kindOut = 0xEE;
            const int32_t link = i % 4 == 1 ? 1000 + 7 * static_cast<int32_t>(rng() % 400) + 1 : -1;
            n = Mapbind_GetNearLine(name, i % 6 == 5 ? 0 : 100, &kindOut, lon, lat, link);
            a.hash = Fnv(a.hash, name, sizeof name);
            a.hash = Fnv(a.hash, kindOut);
            a.hash = Fnv(a.hash, g_sCurrentRoad, sizeof g_sCurrentRoad);
            MAPSEARCH s;
            std::memset(&s, 0x33, sizeof s);
            n += 2 * MAP_GetNearByInfo(lon, lat, 0, &s);
            a.hash = Fnv(a.hash, &s.sNearLine, sizeof s.sNearLine);
            break;
          }
          case kRing:
            n = MAP_GetBindRoadEx(&r, lon, lat, 1);
            a.hash = Fnv(a.hash, g_stRouArm, sizeof(ROADINFO) * static_cast<size_t>(n));
            break;
        }
        a.results += n;
        a.hash = Fnv(a.hash, static_cast<int32_t>(g_ul32ErrorCode));
      }
      out.push_back(a);
    }
  }
  g_kqNEGlobal.cLanguage = 0;
  g_kqNEGlobal.cRouteStyle = 0;
  g_kqNEGlobal.cMemMode = 0;
  return out;
}

TEST_P(BindAnswers, EveryQueryAnswersAsRecorded) {
  const Map& m = GetParam();
  g_MainMap.lCenterLon = m.centre.x;
  g_MainMap.lCenterLat = m.centre.y;
  Start(m.meshes(), false);
  started_ = true;
  const std::vector<Answer> got = Ask(m);
  answers::ExpectAsRecorded(m.what, got, m.expected, Line);
}

// clang-format off
const std::vector<Answer> kTown = {
  {0, 70, 0xdeae1ed199860c39},
  {1, 58, 0x8b7cf66d50270d6f},
  {2, 55, 0x2fed25b8d2f1493b},
  {3, 94, 0x42201590084a7579},
  {4, 51, 0xff66002d32747ed0},
  {5, 53, 0x155b4ac35f6ad771},
  {100, 28, 0x0376eb9332b42347},
  {101, 29, 0x774d72b3cb815021},
  {102, 37, 0x9c34dec04f499359},
  {103, 36, 0x046aca224c7e6bd7},
  {104, 33, 0x23d25386b46220a2},
  {105, 34, 0x7279342d5e5c1624},
  {200, 31, 0xf3f3747226313b4a},
  {201, 27, 0xac0d39cace9dba87},
  {202, 16, 0x7229d186f84f2248},
  {203, 26, 0x2f237a7b380bb602},
  {204, 33, 0xda95f2d0259bb26e},
  {205, 25, 0x8366f34f5892ac12},
  {300, 80, 0x0723eda538479e22},
  {301, 80, 0x47d951c9fb014135},
};
const std::vector<Answer> kDense = {
  {0, 71, 0xbf944fbdcb6bfd98},
  {1, 36, 0xd9795454883ce297},
  {2, 42, 0xe9a888f01fe626a7},
  {3, 71, 0x83c019130ec0726a},
  {4, 34, 0xc7ec098156ba0173},
  {5, 42, 0x90f5faa17c084835},
  {100, 19, 0x702ee436bd031011},
  {101, 33, 0x146fd007d3851d64},
  {102, 19, 0x10a5dffe23ad7b3a},
  {103, 16, 0x68e701b6eab785c6},
  {104, 26, 0x7c689adc7a31ccdc},
  {105, 28, 0xaaf6ea1f6e60431a},
  {200, 0, 0x308686378fcadd4f},
  {201, 0, 0x11b682f1a3cf1fcc},
  {202, 0, 0xb033d6443ecd5d8d},
  {203, 0, 0xcc4144ab34e443ea},
  {204, 0, 0xa13d0d919bb48693},
  {205, 0, 0x20b9155f400ef87e},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(
    BenchmarkMaps, BindAnswers,
    ::testing::Values(Map{"town", Town, World(TownColumn() + 2, TownRow() + 2, 0, 0),
                          mf::MeshWest(0, TownColumn()) - 20000,
                          mf::MeshNorth(0, TownRow()) + 20000,
                          mf::MeshWest(0, TownColumn() + 4) + 20000,
                          mf::MeshNorth(0, TownRow() + 4) - 20000, true, kTown},
                      Map{"dense", Dense, World(fx::kDenseColumn, fx::kDenseRow, 4000, 4000),
                          World(fx::kDenseColumn, fx::kDenseRow, 0, 0).x,
                          World(fx::kDenseColumn, fx::kDenseRow, 0, 1500).y,
                          World(fx::kDenseColumn, fx::kDenseRow, 31249, 0).x,
                          World(fx::kDenseColumn, fx::kDenseRow, 0, 6500).y, false, kDense}),
    [](const ::testing::TestParamInfo<Map>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace kqnav::testing
