/*
 * Builds small meshes by hand, runs the line-layer builders Maplay0_Line and Maplay1_Line on them,
 * and checks the kinds, marks, points and order of the resulting objects. Each test fills a
 * TestMesh, adds it to MeshSlots, which must happen before the builder runs, and reads the outcome
 * from a LINELAYER. The avoid list, the current road, the arrow count and the error code are
 * globals shared with the builders, so a test sets or clears those it depends on. Damaged meshes
 * must yield return value 0, an empty layer and an error code.
 */
#include <gtest/gtest.h>

#include <vector>

#include "avoid_env.h"
#include "draw_objects.h"
#include "map_errors.h"
#include "map_files.h"
#include "map_layers.h"
#include "mesh_slots.h"
#include "neighbours.h"

using namespace drawtest;

// The user's avoided roads as the tests set them. This replaces the user-data stand-in file
// whole, so its other services are answered here as the stand-ins answer them.
namespace drawtest {
std::vector<AVOIDINFO> g_testAvoid;
}
int MIS_GetAllAvoidInfo(AVOIDINFO** list, int /*mode*/) {
  // With nothing avoided, *list is left unwritten, so a caller has to go by the returned count.
  if (g_testAvoid.empty()) return 0;
  *list = g_testAvoid.data();
  return static_cast<int>(g_testAvoid.size());
}
int MIS_RecodeGpsData(GPSDRINFO, int, int) { return 0; }
int MIS_SetGpsTime(TIMEINFO) { return 0; }

namespace {

struct Piece {
  int kind;
  int marks;
};

// Copies kind and marks in layer order, so the result stays usable after the layer is freed.
std::vector<Piece> Pieces(const LINELAYER& l) {
  std::vector<Piece> p;
  for (int32_t i = 0; i < l.lCount; ++i) p.push_back({l.pObj[i].cType, l.pObj[i].cTypeDt});
  return p;
}

class LineLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    g_testAvoid.clear();
    g_sCurrentRoad[0] = g_sCurrentRoad[1] = g_sCurrentRoad[2] = 0;
  }
  void TearDown() override {
    // TearDown also runs after a failed ASSERT, so the member layer is released however the test
    // ends.
    FreeLineLayerForTest(&layer);
    g_testAvoid.clear();
    g_sCurrentRoad[0] = g_sCurrentRoad[1] = g_sCurrentRoad[2] = 0;
  }
  LINELAYER layer{};
};

// Leaves the view box (x, y 900..1100) twice: three pieces.
std::vector<LocalPoint> ThreePieceRoad() {
  // The first leg is cut at x = 1100. The road re-enters there at y = 1000, runs through (950,
  // 1000) and is cut at x = 900, giving a middle piece of three points. The last piece runs from
  // (900, 1080) to (950, 1080).
  return {{950, 920},  {1200, 920}, {1200, 1000}, {950, 1000},
          {800, 1000}, {800, 1080}, {950, 1080}};
}

TEST_F(LineLayer, Level0MarksOnEveryPiece) {
  MeshSlots slots;
  TestMesh m;
  m.meshNo = 4242;
  m.roads = {Road(7, 12, ThreePieceRoad(), /*dir=*/2),          // one-way, avoided
             Road(8, 5, {{950, 950}, {1050, 950}}, /*dir=*/1),  // drawn as kind 24
             Road(9, 3, {{950, 990}, {1050, 990}}, /*dir=*/3)};
  slots.Add(m);
  // An avoided road is matched by mesh number and road id together, so both must equal those of
  // the first road.
  AVOIDINFO avoid{};
  avoid.lMeshNo = 4242;
  avoid.lRoadID = 7;
  g_testAvoid.push_back(avoid);
  g_sCurrentRoad[0] = 4242;
  g_sCurrentRoad[1] = 9;
  g_sCurrentRoad[2] = 0;

  ASSERT_EQ(Maplay0_Line(&layer, View(10)), 1);
  const auto p = Pieces(layer);
  // Three pieces of road 7 plus one each for roads 8 and 9.
  ASSERT_EQ(p.size(), 5u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p[i].kind, 12);
    EXPECT_EQ(p[i].marks, kLineOneWay | kLineAvoided) << "piece " << i;
  }
  EXPECT_EQ(p[3].kind, 24);
  EXPECT_EQ(p[3].marks, 0);
  EXPECT_EQ(p[4].kind, 3);
  EXPECT_EQ(p[4].marks, kLineCurrentRoad);

  // Pieces in order along the road, in screen pixels.
  EXPECT_EQ(layer.pObj[0].nCount, 2);
  EXPECT_EQ(layer.pObj[0].pPntArray[0].x, ScreenOf(950, 920).x);
  EXPECT_EQ(layer.pObj[0].pPntArray[1].x, ScreenOf(1100, 920).x);
  EXPECT_EQ(layer.pObj[1].nCount, 3);
  EXPECT_EQ(layer.pObj[2].pPntArray[1].y, ScreenOf(950, 1080).y);
  // Counts roads, not pieces: three roads gave five objects.
  EXPECT_EQ(g_lArrowObjCnt, 3);
}

TEST_F(LineLayer, SecondBlockLinesFromScaleLevel9) {
  const struct {
    int16_t scale;
    uint8_t viewMode;
    std::vector<int> kinds;
  } cases[] = {
      {8, 0, {1}},
      {9, 0, {1, 20, 21}},
      {12, 0, {1, 20, 21}},
  };
  for (const auto& c : cases) {
    MeshSlots slots;
    TestMesh m;
    m.roads = {Road(1, 1, {{950, 950}, {1050, 950}})};
    // Kind 3 in the line table comes out as 20, while the rail's 21 stays 21; a road of kind 3
    // keeps its 3.
    MeshLine river = Road(2, 3, {{950, 960}, {1050, 960}});
    MeshLine rail = Road(3, 21, {{950, 970}, {1050, 970}});
    rail.name = {5};
    rail.linkType = 1;
    m.lines = {river, rail};
    // A current-road mark on a line names its line-table index and table 1.
    slots.Add(m);
    g_sCurrentRoad[0] = 1;
    // This is the rail's index in m.lines, not its id 3, so the mark must land on the third object
    // and leave the river's at 0.
    g_sCurrentRoad[1] = 1;
    g_sCurrentRoad[2] = 1;
    MAPOBJ v = View(c.scale);
    v.cViewMode = c.viewMode;
    LINELAYER l{};
    ASSERT_EQ(Maplay0_Line(&l, v), 1);
    std::vector<int> kinds;
    for (const auto& p : Pieces(l)) kinds.push_back(p.kind);
    EXPECT_EQ(kinds, c.kinds) << "scale " << c.scale;
    if (l.lCount == 3) {
      EXPECT_EQ(l.pObj[1].cTypeDt, 0);
      EXPECT_EQ(l.pObj[2].cTypeDt, kLineCurrentRoad);
    }
    FreeLineLayerForTest(&l);
  }
}

TEST_F(LineLayer, CrowdedViewsDropMinorRoads) {
  // The 3D rows bracket the limits: on the 800 by 480 screen the minor road goes somewhere between
  // 2,900 and 3,500 listed roads, on an empty screen between 3,500 and 4,001.
  const struct {
    const char* name;
    int16_t scale;
    uint8_t viewMode;
    int listed;
    RECT screen;
    bool minorDrawn;
  } cases[] = {
      {"3D, 3,500 listed, big screen", 8, 2, 3500, {0, 0, 800, 480}, false},
      {"3D, 3,500 listed, empty screen", 8, 2, 3500, {0, 0, 0, 0}, true},
      {"3D, 4,001 listed, empty screen", 8, 2, 4001, {0, 0, 0, 0}, false},
      {"3D, 2,900 listed", 8, 2, 2900, {0, 0, 800, 480}, true},
      {"3D at level 9", 9, 2, 3500, {0, 0, 800, 480}, true},
      {"2D, 4,500 listed (names thinned only)", 8, 0, 4500, {0, 0, 800, 480}, true},
      {"2D at level 6", 6, 0, 2, {0, 0, 800, 480}, false},
  };
  for (const auto& c : cases) {
    MeshSlots slots;
    TestMesh m;
    // One fewer than listed, because the minor road added below makes up the total: 3,500 is 3,499
    // of kind 3 and one of kind 16.
    for (int i = 0; i < c.listed - 1; ++i)
      m.roads.push_back(Road(static_cast<uint16_t>(i), 3, {{950, 950}, {1050, 950}}));
    m.roads.push_back(Road(60000, 16, {{950, 980}, {1050, 980}}));
    slots.Add(m);
    MAPOBJ v = View(c.scale);
    v.cViewMode = c.viewMode;
    v.rcScreen = c.screen;
    LINELAYER l{};
    ASSERT_EQ(Maplay0_Line(&l, v), 1) << c.name;
    // The kind 16 road was added last, so if it is drawn at all it is the layer's last object.
    const bool minor = l.lCount > 0 && l.pObj[l.lCount - 1].cType == 16;
    EXPECT_EQ(minor, c.minorDrawn) << c.name;
    // The count includes the minor road even when it is not drawn.
    EXPECT_EQ(g_lArrowObjCnt, c.listed) << c.name;
    FreeLineLayerForTest(&l);
  }
}

TEST_F(LineLayer, Level12MainRoadsOnly) {
  MeshSlots slots;
  TestMesh m;
  m.slot = 0;
  m.level = 1;
  m.west = kCentreLon;
  m.north = kCentreLat;
  MeshLine filtered = Road(1, 4, {{-400, 0}, {400, 0}});
  filtered.linkType = 11;  // name class 9..14: not drawn at levels 1 and 2
  MeshLine both = Road(2, 5, {{-400, 5}, {400, 5}}, 1);
  MeshLine oneWay = Road(3, 6, {{-400, 100}, {0, 100}, {0, 100}, {400, 100}}, 2);
  MeshLine dot = Road(4, 7, {{1, 1}, {2, 1}});  // collapses to one pixel at 100 units per pixel
  m.roads = {filtered, both, oneWay, dot};
  slots.Add(m);

  // Cleared first so the check at the end shows that the level 1 builder adds nothing to it.
  g_lArrowObjCnt = 0;
  ASSERT_EQ(Maplay1_Line(&layer, View(5, 4000, 4000, 100), 4), 1);
  ASSERT_EQ(slots.parsedLevels(), std::vector<int>{1});
  const auto p = Pieces(layer);
  // Of four roads, the filtered one and the dot leave no object.
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].kind, 24);
  EXPECT_EQ(p[0].marks, 0);
  EXPECT_EQ(p[1].kind, 6);
  EXPECT_EQ(p[1].marks, kLineOneWay);
  // The repeated shape point is gone.
  EXPECT_EQ(layer.pObj[1].nCount, 3);
  EXPECT_EQ(g_lArrowObjCnt, 0);
}

TEST_F(LineLayer, BadObjectsAreRefused) {
  const struct {
    const char* name;
    void (*spoil)(MeshSlots&);
    int level;
  } cases[] = {
      {"road offset past the block",
       [](MeshSlots& s) { s.slot(5).pRoadTable[1].ulOffset = s.slot(5).ulRoadSize; }, 0},
      {"road points past the block", [](MeshSlots& s) { s.slot(5).ulRoadSize -= 1; }, 0},
      {"road count above its table", [](MeshSlots& s) { s.slot(5).pRoadTable = nullptr; }, 0},
      {"line offset past the block",
       [](MeshSlots& s) { s.slot(5).pLineTable[0].ulOffset = 1u << 30; }, 0},
      {"line quarter past the table",
       [](MeshSlots& s) {
         s.slot(5).ulPartSet = 0xF;
         s.slot(5).stQuarter[2] = MeshQuarter{1, 1, 3, 0, 0, 0, 0};
       },
       0},
      {"level 1 road offset past the block",
       [](MeshSlots& s) { s.slot(0).pRoadTable[0].ulOffset = 70000; }, 1},
  };
  for (const auto& c : cases) {
    MeshSlots slots;
    TestMesh m;
    if (c.level == 1) {
      m.slot = 0;
      m.level = 1;
      m.west = kCentreLon - 8 * 1000;
      m.north = kCentreLat + 6 * 1000;
    }
    m.roads = {Road(1, 3, {{950, 950}, {1050, 950}}), Road(2, 3, {{950, 960}, {1050, 960}})};
    m.lines = {Road(3, 3, {{950, 970}, {1050, 970}})};
    slots.Add(m);
    // Must follow Add, since it damages the filled slot rather than the TestMesh.
    c.spoil(slots);
    // The code is global, so without this a row could pass on the error left by the row before.
    g_ul32ErrorCode = 0;
    LINELAYER l{};
    const int r = c.level == 0 ? Maplay0_Line(&l, View(10)) : Maplay1_Line(&l, View(5), 4);
    EXPECT_EQ(r, 0) << c.name;
    // One bad object empties the whole layer: in the first row road 1 is intact, yet it is not
    // kept.
    EXPECT_EQ(l.lCount, 0) << c.name;
    EXPECT_EQ(l.pObj, nullptr) << c.name;
    EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapBadObject) << c.name;
  }
}

TEST_F(LineLayer, PointCountAboveTheBuffersIsRefused) {
  MeshSlots slots;
  TestMesh m;
  // All the points lie inside the view box, so clipping cannot be what leaves the layer empty.
  m.roads = {Road(1, 3, std::vector<LocalPoint>(20001, LocalPoint{1000, 1000}))};
  slots.Add(m);
  EXPECT_EQ(Maplay0_Line(&layer, View(10)), 0);
  EXPECT_EQ(layer.pObj, nullptr);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapBadObject);
}

}  // namespace
