#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "display_records.h"
#include "draw_objects.h"
#include "map_block3d.h"
#include "map_layers.h"
#include "mesh_slots.h"
#include "view3d_fixture.h"

using namespace drawtest;
using kqnav::fixture::DenseRoads;
using kqnav::fixture::DetailLine;
using kqnav::fixture::MeshLine;
using kqnav::fixture::StraightRoad;

namespace {

void FreeWorldLines(WORLDLINELAYER* l) {
  for (int32_t i = 0; l->pObj != nullptr && i < l->lCount; ++i) std::free(l->pObj[i].pPoints);
  std::free(l->pObj);
  *l = WORLDLINELAYER{};
}

std::vector<int> Kinds(const WORLDLINELAYER& l) {
  std::vector<int> k;
  for (int32_t i = 0; i < l.lCount; ++i) k.push_back(l.pObj[i].cType);
  return k;
}

class WorldLines : public ::testing::Test {
 protected:
  void TearDown() override { FreeWorldLines(&layer); }
  int Build(const TestMesh& m, const MAPOBJ& view) {
    MeshSlots slots;
    slots.Add(m);
    FreeWorldLines(&layer);
    return Maplay0_WorldLine(&layer, view);
  }
  ViewAngles3D angles;
  WORLDLINELAYER layer{};
};

TEST_F(WorldLines, GroundPointsKindsAndListing) {
  TestMesh m;
  m.roads = {Road(1, 3, {{1000, 1000}, {1000, 990}, {1010, 990}})};
  m.lines = {DetailLine(21, {{990, 1000}, {990, 995}}), DetailLine(5, {{1005, 1000}, {1005, 995}})};
  const MAPOBJ view = View3D(10);
  ASSERT_EQ(Build(m, view), 1);
  EXPECT_EQ(Kinds(layer), (std::vector<int>{3, 21, 20}));
  EXPECT_EQ(g_lArrowObjCnt, 3);

  // The road: the view centre, then 10 rows north (30 units), then 10 columns east (40 units);
  // model-space x grows westward.
  const WorldLineObj& road = layer.pObj[0];
  EXPECT_EQ(road.cFlag, 0);
  ASSERT_EQ(road.nCount, 3);
  const double want[3][3] = {{0, 0, 0}, {0, 0, 30}, {-40, 0, 30}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(road.pPoints[i].x, want[i][0]) << i;
    EXPECT_EQ(road.pPoints[i].y, want[i][1]) << i;
    EXPECT_EQ(road.pPoints[i].z, want[i][2]) << i;
  }
  EXPECT_EQ(layer.pObj[1].pPoints[0].x, 40.0);

  // Nothing in view: count 0, result 0.
  TestMesh far;
  far.roads = {Road(2, 3, {{30000, 30000}, {30010, 30000}})};
  EXPECT_EQ(Build(far, view), 0);
  EXPECT_EQ(layer.lCount, 0);
  EXPECT_EQ(layer.pObj, nullptr);
}

TEST_F(WorldLines, CrowdedLowLevelsThinMinorKinds) {
  // Two roads at the centre (kinds 10 and 16) and a block of kind-16 roads west of it, all
  // listed; 3,001 listed objects on a screen of positive width drop kinds above 14.
  for (int listed : {3000, 3001}) {
    SCOPED_TRACE(listed);
    TestMesh m;
    m.roads = {Road(1, 10, {{1000, 1000}, {1000, 990}}), Road(2, 16, {{1002, 1000}, {1002, 990}})};
    const auto dense = DenseRoads(listed - 2, 100, 16, 700, 950);
    m.roads.insert(m.roads.end(), dense.begin(), dense.end());
    MAPOBJ view = View3D(8);
    ASSERT_EQ(Build(m, view), 1);
    ASSERT_EQ(g_lArrowObjCnt, listed);
    const std::vector<int> kinds = Kinds(layer);
    const bool minorKept = std::find(kinds.begin(), kinds.end(), 16) != kinds.end();
    EXPECT_EQ(kinds.front(), 10);
    EXPECT_EQ(minorKept, listed == 3000);

    // The same listing in a view not in 3D mode is not thinned.
    view.cViewMode = 0;
    ASSERT_EQ(Build(m, view), 1);
    EXPECT_EQ(Kinds(layer)[1], 16);
  }
}

TEST_F(WorldLines, DetailLinesByLevelAndCrowding) {
  // Roads far outside the view make the loaded meshes crowded without being listed.
  const struct {
    const char* what;
    int16_t level;
    int farRoads;
    bool lines;
  } cases[] = {
      {"level 8", 8, 0, false},
      {"level 9", 9, 0, true},
      {"level 9, 15,000 roads and lines", 9, 14998, true},
      {"level 9, 15,001 roads and lines", 9, 14999, false},
      {"level 10, crowded", 10, 14999, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestMesh m;
    m.roads = {StraightRoad(1, 1000, 1010, 1000, 3)};
    const auto far = DenseRoads(c.farRoads, 10, 16, 20000, 20000);
    m.roads.insert(m.roads.end(), far.begin(), far.end());
    m.lines = {DetailLine(21, {{1000, 995}, {1010, 995}})};
    ASSERT_EQ(Build(m, View3D(c.level)), 1);
    EXPECT_EQ(layer.lCount, c.lines ? 2 : 1);
  }
}

TEST_F(WorldLines, ObjectsBeyondThePointBuffersAreSkipped) {
  TestMesh m;
  MeshLine big;
  big.kind = 3;
  for (int i = 0; i < 20001; ++i)
    big.pts.push_back({static_cast<int16_t>(1000 + i % 2), static_cast<int16_t>(1000)});
  m.roads = {big, StraightRoad(2, 1000, 1010, 995, 4)};
  ASSERT_EQ(Build(m, View3D(10)), 1);
  EXPECT_EQ(Kinds(layer), (std::vector<int>{4}));
}

TEST_F(WorldLines, LayerManagerFreesTheMainLayer) {
  TestMesh m;
  m.roads = {Road(1, 3, {{1000, 1000}, {1000, 990}})};
  MeshSlots slots;
  slots.Add(m);
  ASSERT_EQ(Maplay0_WorldLine(&g_stBlockLineLayerEx, View3D(10)), 1);
  EXPECT_EQ(g_stBlockLineLayerEx.lCount, 1);
  Mapall_FreeWorldLine();
  EXPECT_EQ(g_stBlockLineLayerEx.lCount, 0);
  EXPECT_EQ(g_stBlockLineLayerEx.pObj, nullptr);
}

}  // namespace

namespace {

void FreeWorldAreas(BLOCKAREALAYER* l) {
  for (int32_t i = 0; l->pObj != nullptr && i < l->lCount; ++i) std::free(l->pObj[i].pPoints);
  std::free(l->pObj);
  *l = BLOCKAREALAYER{};
}

class WorldAreas : public ::testing::Test {
 protected:
  void SetUp() override { savedMain = g_MainMap; }
  void TearDown() override {
    FreeWorldAreas(&layer);
    g_MainMap = savedMain;
  }
  ViewAngles3D angles;
  BLOCKAREALAYER layer{};
  MAPOBJ savedMain{};
};

TEST_F(WorldAreas, SquaresComeBackClockwiseInModelSpace) {
  // A square of 80 x 60 world units around the view centre, with latitude up: NW, NE, SE, SW.
  const LocalPoint nw{990, 990}, ne{1010, 990}, se{1010, 1010}, sw{990, 1010};
  const struct {
    const char* what;
    std::vector<LocalPoint> ring;
  } cases[] = {
      {"counter-clockwise is reversed", {nw, sw, se, ne, nw}},
      {"clockwise stays", {nw, ne, se, sw, nw}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MeshSlots slots;
    TestMesh m;
    m.areas = {Area(18, c.ring)};
    slots.Add(m);
    g_MainMap = View3D(10);
    FreeWorldAreas(&layer);
    ASSERT_EQ(Maplay0_WorldArea(&layer, g_MainMap), 1);
    ASSERT_EQ(layer.lCount, 1);
    const BlockAreaObj& r = layer.pObj[0];
    EXPECT_EQ(r.cType, 18);
    EXPECT_EQ(r.lFloors, 0);
    ASSERT_EQ(r.lPtNum, 5);
    // Model-space x grows westward: NW (40, 30), NE (-40, 30), SE (-40, -30), SW (40, -30).
    const int32_t want[5][2] = {{40, 30}, {-40, 30}, {-40, -30}, {40, -30}, {40, 30}};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(r.pPoints[i].x, want[i][0]) << i;
      EXPECT_EQ(r.pPoints[i].y, 0) << i;
      EXPECT_EQ(r.pPoints[i].z, want[i][1]) << i;
    }
    // Extent: the north-east and the south-west corner of the box.
    EXPECT_EQ(r.stBox[0].x, -40);
    EXPECT_EQ(r.stBox[0].z, 30);
    EXPECT_EQ(r.stBox[1].x, 40);
    EXPECT_EQ(r.stBox[1].z, -30);
    EXPECT_EQ(r.lTriNum, 0u);
  }
}

TEST_F(WorldAreas, BuildingShownFlatGetsItsOwnExtent) {
  // Two buildings: the first well north of the centre (shown, extent from the rule), the second
  // around the centre (shown flat: the rule writes no extent).
  MeshSlots slots;
  TestMesh m;
  m.areas = {Area(25, {{990, 900}, {1010, 900}, {1010, 920}, {990, 920}, {990, 900}}),
             Area(26, {{990, 990}, {1010, 990}, {1010, 1010}, {990, 1010}, {990, 990}})};
  slots.Add(m);
  g_MainMap = View3D(10);
  ASSERT_EQ(Maplay0_WorldArea(&layer, g_MainMap), 1);
  ASSERT_EQ(layer.lCount, 2);
  const GROUNDPOINT want[2][2] = {{{-40, 0, 300}, {40, 0, 240}}, {{-40, 0, 30}, {40, 0, -30}}};
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(layer.pObj[i].stBox[k].x, want[i][k].x) << i << k;
      EXPECT_EQ(layer.pObj[i].stBox[k].z, want[i][k].z) << i << k;
    }
  }
}

TEST_F(WorldAreas, OnlyThreeDimensionalViewsAndObjectsInView) {
  MeshSlots slots;
  TestMesh m;
  m.areas = {Area(25, {{990, 990}, {1010, 990}, {1010, 1010}, {990, 990}}),
             Area(3, {{30000, 30000}, {30010, 30000}, {30010, 30010}, {30000, 30000}})};
  slots.Add(m);
  g_MainMap = View3D(10);
  MAPOBJ flat = g_MainMap;
  flat.cViewMode = 0;
  EXPECT_EQ(Maplay0_WorldArea(&layer, flat), 0);  // the visibility rule shows nothing
  EXPECT_EQ(layer.pObj, nullptr);
  ASSERT_EQ(Maplay0_WorldArea(&layer, g_MainMap), 1);
  EXPECT_EQ(layer.lCount, 1);  // the far area is not listed
  EXPECT_EQ(layer.pObj[0].cType, 25);
}

}  // namespace
