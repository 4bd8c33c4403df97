// A map of a few level-0 meshes of the region "china" around a test point P in the middle of one
// of them, with the neighbour doubles reset; roads are placed in mesh-local units around P.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry.h"
#include "map_bind.h"
#include "map_env.h"
#include "map_mesh_format.h"
#include "map_object.h"
#include "map_view_move.h"
#include "neighbour_doubles.h"
#include "sys_param.h"

namespace kqnav::testing {

// The GBK name roads without one are given (未命名道路).
constexpr char kUnnamed[] = "\xce\xb4\xc3\xfc\xc3\xfb\xb5\xc0\xc2\xb7";

namespace fx = kqnav::fixture;
namespace mf = kqnav::mesh;

constexpr int kCol = 355, kRow = 192;
constexpr int16_t kPx = 15000, kPy = 13000;  // P: the block of its rectangle is its mesh alone
constexpr int kMeshNo = kRow * 576 + kCol;

inline MAPPOINT World(int column, int row, int x, int y) {
  return MAPPOINT{mf::MeshWest(0, column) + 4 * x, mf::MeshNorth(0, row) - 3 * y};
}
inline MAPPOINT World(int x, int y) { return World(kCol, kRow, x, y); }
inline const MAPPOINT P = World(kPx, kPy);

// Smallest offset in mesh-local y units at which a point due north or south of P lies exactly
// `metres` away by the engine's distance.
inline int16_t UnitsAt(int metres) {
  for (int k = 0; k < 30000; ++k) {
    if (PUB_CalcDistanceEx(P.x, P.y, P.x, P.y - 3 * k) == metres) return static_cast<int16_t>(k);
  }
  ADD_FAILURE() << "no offset of " << metres << " m";
  return 0;
}

// An east-west road through x 14,000..16,000 at `dy` units south of P (north when negative).
inline fx::MeshLine RoadAt(uint16_t id, int dy, uint8_t dir = 1) {
  return fx::StraightRoad(id, kPx - 1000, kPx + 1000, static_cast<int16_t>(kPy + dy), 16, dir);
}

class BindEnv : public MapEnv {
 protected:
  void SetUp() override {
    kqnav::doubles::Reset();
    g_kqNEGlobal.cLanguage = 0;
    g_kqNEGlobal.cRouteStyle = 0;
    g_CarInfo = CARINFO{};
  }
  void TearDown() override {
    if (started_) Stop();
  }

 public:
  // Starts the engine on the meshes with the main view centred on P.
  void Run(const std::vector<fx::MeshEntry>& meshes) {
    g_MainMap.lCenterLon = P.x;
    g_MainMap.lCenterLat = P.y;
    Start(meshes, false);
    started_ = true;
  }
  void RunRoads(const std::vector<fx::MeshLine>& roads) {
    fx::MeshContent c;
    c.roads = roads;
    Run({fx::ChinaMesh(kCol, kRow, c)});
  }
  bool started_ = false;
};

}  // namespace kqnav::testing
