// View pictures of guidance, the arrow queries, the junction zoom view and roundabout exits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "car_info.h"
#include "geometry.h"
#include "layer_builder.h"
#include "map_objects.h"
#include "map_view.h"
#include "map_view_move.h"
#include "poi_env.h"
#include "zoom_lines.h"

namespace mapviewtest {

using namespace drawtest;

// One mesh per data level with an area and a road through the view; the kind tells the level.
constexpr uint8_t kViewKind[3] = {10, 11, 12};
// A one-way road of kind 12 northwards from mesh row 1150, 150 m long: one arrow at level 11.
MeshLine OneWayNorth() {
  MeshLine l = Road(9, 12, {{1000, 1150}, {1000, 700}}, 2);
  l.tail = 150;
  return l;
}

void AddViewMeshes(MeshSlots& slots) {
  const int slotOf[3] = {5, 0, 1};
  for (int level = 0; level < 3; ++level) {
    const int32_t ux = level == 0 ? 4 : level == 1 ? 8 : 72;
    const int32_t uy = level == 0 ? 3 : level == 1 ? 6 : 54;
    TestMesh m;
    m.slot = slotOf[level];
    m.level = level;
    m.meshNo = 100 + level;
    m.west = kCentreLon - ux * 1000;
    m.north = kCentreLat + uy * 1000;
    m.areas = {Area(kViewKind[level], Square(990, 990, 1010, 1010))};
    m.roads = {Road(1, kViewKind[level], {{990, 1000}, {1010, 1000}})};
    if (level == 0) m.roads.push_back(OneWayNorth());
    slots.Add(m);
  }
}

// Data level whose kind `kind` is; -1 when the list is empty (the overview, which has no data).
int LevelOf(int32_t count, int8_t kind) {
  if (count <= 0) return -1;
  for (int l = 0; l < 3; ++l)
    if (kViewKind[l] == kind) return l;
  return -9;
}

class ViewPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCars_[0] = g_CarInfo;
    savedCars_[1] = g_DemoCarInfo;
    savedCars_[2] = g_TpCarInfo;
  }
  void TearDown() override {
    MAP_FreeAllMapLayer(&pic_);
    g_CarInfo = savedCars_[0];
    g_DemoCarInfo = savedCars_[1];
    g_TpCarInfo = savedCars_[2];
    g_lLay12Part = 4;
    Maptext_Init();
  }
  MAPVIEWOBJECT pic_{};
  CARINFO savedCars_[3];
};

TEST_F(ViewPicture, FixedBandsArrowsAndTheMainViewUntouched) {
  const struct {
    int16_t scale;
    int area, line;  // data level, -1 overview
    int32_t arrows;
  } rows[] = {
      {1, -1, -1, 0}, {2, -1, 2, 0}, {3, -1, 2, 0}, {4, 2, 2, 0},  {5, 2, 2, 0},
      {6, 1, 1, 0},   {7, 1, 1, 0},  {8, 0, 0, 0},  {10, 0, 0, 0}, {11, 0, 0, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "scale level " << r.scale);
    MeshSlots slots;
    AddViewMeshes(slots);
    // The main view's layers hold records of their own that the picture must leave alone.
    LINEOBJECT mainLine{};
    const LINELAYER savedLines = g_stLineLayer;
    const ARROWLAYER savedArrows = g_stLineArrow;
    const AREALAYER savedAreas = g_stPolyLayer;
    g_stLineLayer = {1, &mainLine};
    MAP_FreeAllMapLayer(&pic_);
    ASSERT_EQ(MAP_GetMapViewObj(&pic_, View(r.scale, 4000, 4000)), 1);
    EXPECT_EQ(g_stLineLayer.lCount, 1);
    EXPECT_EQ(g_stLineLayer.pObj, &mainLine);
    g_stLineLayer = savedLines;
    EXPECT_EQ(g_stLineArrow.pObj, savedArrows.pObj);
    EXPECT_EQ(g_stLineArrow.lCount, savedArrows.lCount);
    EXPECT_EQ(g_stPolyLayer.pObj, savedAreas.pObj);

    EXPECT_EQ(LevelOf(pic_.lAreaNum, pic_.lAreaNum > 0 ? pic_.pArea[0].cType : 0), r.area);
    EXPECT_EQ(LevelOf(pic_.lLineNum, pic_.lLineNum > 0 ? pic_.pLine[0].cType : 0), r.line);
    // Lines and point labels come from the same data: every mesh read after the areas is of the
    // lines' level, and none is read while the overview serves them.
    const std::vector<int>& parsed = slots.parsedLevels();
    if (r.line < 0) {
      EXPECT_TRUE(parsed.empty());
    }
    for (size_t i = 0; i < parsed.size(); ++i) EXPECT_EQ(parsed[i], r.line) << i;
    EXPECT_EQ(pic_.lArrowNum, r.arrows);
    EXPECT_EQ(pic_.pArrow != nullptr, r.arrows > 0);
    EXPECT_EQ(pic_.lTrackNum, 0);
    EXPECT_EQ(g_lLay12Part, 5);
  }
}

TEST_F(ViewPicture, CarIconTurnsWithTheViewAndACarOutsideKeepsItsRecord) {
  const struct {
    int32_t mapAngle;
    int32_t screenHeading;
  } rows[] = {{0, 45}, {30, 105}, {100, 35}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "map angle " << r.mapAngle);
    MeshSlots slots;
    g_kqNEGlobal.cCarIconNum = 36;
    g_CarInfo = CARINFO{1, 2, kCentreLon + 10, kCentreLat - 10, 45, 0};
    MAPOBJ v =
        MakeUnitView({kCentreLon - 4000, kCentreLat + 4000, kCentreLon + 4000, kCentreLat - 4000},
                     kCentreLon, kCentreLat, r.mapAngle, 3);
    v.rcScreen = RECT{0, 0, 800, 480};
    MAP_FreeAllMapLayer(&pic_);
    ASSERT_EQ(MAP_GetMapViewObj(&pic_, v), 1);
    EXPECT_EQ(pic_.Car.lCarID, PUB_GetCarId(r.screenHeading, 36));
    MAPPOINT p{};
    ASSERT_EQ(PUB_PointClip(g_CarInfo.lLon, g_CarInfo.lLat, &p, &v, 0), 1);
    EXPECT_EQ(pic_.Car.nScrX, p.x);
    EXPECT_EQ(pic_.Car.nScrY, p.y);
    EXPECT_EQ(pic_.Car.lAngle, 45);
  }
  EXPECT_NE(PUB_GetCarId(105, 36), PUB_GetCarId(45, 36));
  EXPECT_NE(PUB_GetCarId(35, 36), PUB_GetCarId(45, 36));

  // Outside the view: -20, -20, the rest as copied; the simulated car while its flag is set.
  MeshSlots slots;
  g_kqNEGlobal.cCarIconNum = 36;
  g_kqNEGlobal.ulFlags = KQFLAG_DEMO;
  g_CarInfo = CARINFO{};
  g_DemoCarInfo = CARINFO{5, 6, kCentreLon + 90000, kCentreLat, 180, 3};
  MAP_FreeAllMapLayer(&pic_);
  ASSERT_EQ(MAP_GetMapViewObj(&pic_, View(3)), 1);
  EXPECT_EQ(pic_.Car.nScrX, -20);
  EXPECT_EQ(pic_.Car.nScrY, -20);
  EXPECT_EQ(pic_.Car.lLon, kCentreLon + 90000);
  EXPECT_EQ(pic_.Car.lLat, kCentreLat);
  EXPECT_EQ(pic_.Car.lAngle, 180);
  EXPECT_EQ(pic_.Car.lCarID, PUB_GetCarId(180, 36));
}

// An allocation that fails in any builder leaves that list 0 and null; the result stays 1 and
// nothing leaks.
TEST_F(ViewPicture, AFailedListLeavesTheOthers) {
  int failed = 0;
  for (int n = 0;; ++n) {
    ASSERT_LT(n, 64);
    MeshSlots slots;
    AddViewMeshes(slots);
    MAP_FreeAllMapLayer(&pic_);
    kqnav::mesh::SetAllocFailure(n);
    const int r = MAP_GetMapViewObj(&pic_, View(11, 4000, 4000));
    kqnav::mesh::SetAllocFailure(-1);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(pic_.lAreaNum == 0, pic_.pArea == nullptr) << n;
    EXPECT_EQ(pic_.lLineNum == 0, pic_.pLine == nullptr) << n;
    EXPECT_EQ(pic_.lPointNum == 0, pic_.pPoint == nullptr) << n;
    EXPECT_EQ(pic_.lArrowNum == 0, pic_.pArrow == nullptr) << n;
    if (g_ul32ErrorCode == 0) break;
    ++failed;
    EXPECT_GT(pic_.lAreaNum + pic_.lLineNum, 0) << "the list that did not fail is kept, " << n;
  }
  EXPECT_GE(failed, 2);
}

// Main view at `scale` (normal or stepless numbering): its line pass, optionally a junction zoom
// build, then the arrow query.
int MainViewArrows(int16_t scale, bool stepless, bool zoomBetween) {
  MeshSlots slots;
  TestMesh m;
  m.roads = {OneWayNorth(), Road(2, 5, {{900, 1000}, {1100, 1000}}, 1)};
  slots.Add(m);
  g_kqNEGlobal.lSteplessZoom = stepless ? 1 : 0;
  g_kqNEGlobal.rcZoomView = RECT{0, 0, 400, 300};
  const MAPOBJ saved = g_MainMap;
  g_MainMap = View(scale, 4000, 4000);
  MAP_GetLineObject(nullptr);
  if (zoomBetween) {
    ZOOMOBJECT z{};
    EXPECT_EQ(MAP_GetZoomObject(kCentreLon, kCentreLat, {kCentreLon, kCentreLat},
                                {kCentreLon, kCentreLat}, 2, 1, 1, 0.0, &z),
              1);
    EXPECT_GT(g_lZoomObjCnt, 0);
    MAP_FreeZoomObject(&z);
  }
  ARROWOBJECT* arrows = nullptr;
  const int n = MAP_GetArrowObject(&arrows);
  EXPECT_EQ(arrows == g_stLineArrow.pObj, true);
  EXPECT_EQ(n, g_stLineArrow.lCount);
  MAP_FreeAllMapObjects();
  Maptext_Init();
  g_MainMap = saved;
  return n;
}

TEST(MapArrows, ScaleGatesAndAZoomBuildBetweenLinesAndArrows) {
  EXPECT_EQ(MainViewArrows(10, false, false), 0);
  EXPECT_EQ(MainViewArrows(11, false, false), 1);
  EXPECT_EQ(MainViewArrows(11, false, true), 1);  // the zoom pass lists its roads apart
  EXPECT_EQ(MainViewArrows(51, true, false), 0);
  EXPECT_EQ(MainViewArrows(52, true, false), 1);
}

TEST(MapArrows, AlongPolylinesSpacingZeroIsForty) {
  MeshSlots slots;
  // 30 points northwards, 90 units (10 m) apart, inside the view.
  std::vector<MAPPOINT> line;
  for (int i = 0; i < 30; ++i) line.push_back({kCentreLon, kCentreLat - 1500 + 90 * i});
  const MAPPOINT* lines[1] = {line.data()};
  const int32_t counts[1] = {static_cast<int32_t>(line.size())};
  const MAPOBJ v = View(12, 4000, 4000);
  auto run = [&](int32_t spacing) {
    ARROWOBJECT* out = nullptr;
    const int n = MAP_GetLinetoArrow(&out, lines, counts, 1, spacing, v);
    std::vector<ARROWOBJECT> got(out, out + (n > 0 ? n : 0));
    std::free(out);  // the caller's
    return got;
  };
  const std::vector<ARROWOBJECT> zero = run(0), forty = run(40), hundred = run(100);
  ASSERT_GE(zero.size(), 3u);
  ASSERT_EQ(zero.size(), forty.size());
  for (size_t i = 0; i < zero.size(); ++i) {
    EXPECT_EQ(zero[i].ptArrow.x, forty[i].ptArrow.x);
    EXPECT_EQ(zero[i].ptArrow.y, forty[i].ptArrow.y);
    EXPECT_EQ(zero[i].lAngle, 90);
  }
  for (size_t i = 1; i < zero.size(); ++i) {
    const double metres = std::abs(zero[i].ptArrow.y - zero[i - 1].ptArrow.y) * 0.1111536;
    EXPECT_GT(metres, 40.0);
    EXPECT_LT(metres, 51.0);
  }
  EXPECT_LT(hundred.size(), zero.size());
  ARROWOBJECT dummy{};
  ARROWOBJECT* none = &dummy;
  EXPECT_EQ(MAP_GetLinetoArrow(&none, lines, counts, 0, 0, v), 0);
  EXPECT_EQ(none, &dummy);  // untouched
}

// World point of level-0 mesh point (x, y) of the test mesh.
MAPPOINT World(int16_t x, int16_t y) { return {kWest + 4 * x, kNorth - 3 * y}; }

MeshLine RingPiece(uint16_t id, LocalPoint from, LocalPoint to) {
  MeshLine l = Road(id, 5, {from, to}, 2);
  l.linkType = 4;
  return l;
}

class ZoomView : public labeltest::Labels {
 protected:
  void TearDown() override {
    MAP_FreeZoomObject(&zoom_);
    Maplay0_ZoomTextInit(0);
    labeltest::Labels::TearDown();
  }
  // Installs the roads, then builds the zoom view around mesh point (1000, 1000).
  int Build(const std::vector<MeshLine>& roads, MAPPOINT junction, MAPPOINT exitPt,
            int32_t arrival) {
    slots_.reset();  // one set of slots at a time
    slots_ = std::make_unique<MeshSlots>();
    TestMesh m;
    m.roads = roads;
    slots_->Add(m);
    labeltest::WideScreen();
    g_kqNEGlobal.rcZoomView = RECT{0, 0, 800, 480};
    return MAP_GetZoomObject(kCentreLon, kCentreLat, junction, exitPt, arrival, 1, 1, 0.0, &zoom_);
  }
  MAPOBJ ZoomMap() const {
    MAPOBJ v{};
    PUB_GetMapObj(kCentreLon, kCentreLat, 0, 0, 800, 480, 1, 1, 1, 0, 0.0, &v);
    return v;
  }
  std::vector<const POINTOBJECT*> Exits() const {
    std::vector<const POINTOBJECT*> e;
    for (int32_t i = 0; i < zoom_.lPointNum; ++i)
      if (zoom_.pPoint[i].cType == kRoundExitLabel) e.push_back(&zoom_.pPoint[i]);
    return e;
  }
  labeltest::WithPoiLibrary lib_;
  std::unique_ptr<MeshSlots> slots_;
  ZOOMOBJECT zoom_{};
};

TEST_F(ZoomView, CarOutsideStillBuildsLinesAndLabels) {
  ASSERT_TRUE(lib_.ok());
  zoom_.Car = CARINFO{1, 1, kCentreLon + 50000, kCentreLat, 0, 0};
  ASSERT_EQ(Build({NamedRoad(1, 10, {{950, 1000}, {1050, 1000}}, labeltest::kNameBeijing, 0)},
                  World(1000, 1000), World(1000, 1000), 7),
            1);
  EXPECT_EQ(zoom_.Car.nScrX, -20);
  EXPECT_EQ(zoom_.Car.nScrY, -20);
  EXPECT_GE(zoom_.lLineNum, 1);
  EXPECT_GE(zoom_.lPointNum, 1);
  EXPECT_TRUE(Exits().empty());

  // Inside: the car's screen point in the zoom view.
  zoom_.Car.lLon = kCentreLon + 40;
  ASSERT_EQ(MAP_GetZoomObject(kCentreLon, kCentreLat, World(1000, 1000), World(1000, 1000), 7, 1, 1,
                              0.0, &zoom_),
            1);
  const MAPOBJ v = ZoomMap();
  MAPPOINT p{};
  ASSERT_EQ(PUB_PointClip(kCentreLon + 40, kCentreLat, &p, &v, 0), 1);
  EXPECT_EQ(zoom_.Car.nScrX, p.x);
  EXPECT_EQ(zoom_.Car.nScrY, p.y);

  // Nothing of the map in view: 0, no labels.
  zoom_.lFlag = 3;
  EXPECT_EQ(
      Build({Road(1, 10, {{3000, 3000}, {3010, 3000}})}, World(1000, 1000), World(1000, 1000), 7),
      0);
  EXPECT_EQ(zoom_.lLineNum, 0);
  EXPECT_EQ(zoom_.lPointNum, 0);
  EXPECT_EQ(zoom_.lFlag, 3);  // guidance's
}

// Ring nodes south, east, north and west of mesh point (1000, 1000), driven in that order.
constexpr LocalPoint kS{1000, 1020}, kE{1020, 1000}, kN{1000, 980}, kW{980, 1000};

std::vector<MeshLine> FourPieceRoundabout(bool namedExit) {
  std::vector<MeshLine> r = {
      RingPiece(10, kS, kE),
      RingPiece(11, kE, kN),
      RingPiece(12, kN, kW),
      RingPiece(13, kW, kS),
      Road(100, 5, {{1000, 1100}, kS}, 1),  // arrival road, two-way
      Road(104, 5, {{1100, 1060}, kE}, 2),  // one way into the ring: no exit
      Road(101, 5, {kE, {1100, 1000}}, 1),  // exit 1
      Road(102, 5, {{1000, 900}, kN}, 1),   // exit 2, touching with its last point
      Road(103, 5, {{900, 1000}, kW}, 3),   // exit 3: one way against its points
  };
  if (namedExit) r[6] = NamedRoad(101, 5, {kE, {1100, 1000}}, labeltest::kNameBeijing, 0);
  return r;
}

TEST_F(ZoomView, RoundaboutExitsInDrivingOrder) {
  ASSERT_TRUE(lib_.ok());
  const MAPPOINT j = World(kS.first, kS.second);
  const struct {
    const char* what;
    MAPPOINT exitPt;
    int taken;  // label index with flag 14
  } cases[] = {
      {"route leaves at the west node", World(kW.first, kW.second), 2},
      {"route leaves at the north node", World(kN.first, kN.second), 1},
      {"no node matches: the first exit", World(1500, 1500), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Build(FourPieceRoundabout(true), j, c.exitPt, 100), 1);
    const int32_t named = static_cast<int32_t>(g_siZoomLineText);
    ASSERT_GT(named, 0);
    ASSERT_EQ(zoom_.lPointNum, named + 4);
    const MAPOBJ v = ZoomMap();
    const MAPPOINT where[4] = {World(kE.first, kE.second), World(kN.first, kN.second),
                               World(kW.first, kW.second), j};
    for (int i = 0; i < 4; ++i) {
      const POINTOBJECT& o = zoom_.pPoint[named + i];
      EXPECT_EQ(o.cType, 60);
      const std::string text = std::to_string(i + 1);
      EXPECT_EQ(std::memcmp(o.szName, text.c_str(), text.size() + 1), 0) << i;
      for (size_t b = text.size(); b < sizeof o.szName; ++b) ASSERT_EQ(o.szName[b], 0) << i;
      EXPECT_EQ(o.wFlag, i == c.taken ? 14 : 0) << i;
      EXPECT_EQ(o.ptPnt.x, where[i].x) << i;
      EXPECT_EQ(o.ptPnt.y, where[i].y) << i;
      MAPPOINT s{};
      PUB_PointClip(where[i].x, where[i].y, &s, &v, 0);
      EXPECT_EQ(o.ptName.x, s.x) << i;
      EXPECT_EQ(o.ptName.y, s.y) << i;
      EXPECT_EQ(o.nImageID, 0);
      EXPECT_EQ(o.wAngle, 0);
    }
  }
  // Without road-name labels the exit labels get a list of their own.
  ASSERT_EQ(Build(FourPieceRoundabout(false), j, j, 100), 1);
  ASSERT_EQ(zoom_.lPointNum, 4);
  EXPECT_EQ(Exits().size(), 4u);
  EXPECT_EQ(zoom_.pPoint[3].wFlag, 14);  // the route turns back onto its arrival road
}

TEST_F(ZoomView, RingsThatGiveNoExitsAndTheExitCap) {
  const MAPPOINT j = World(kS.first, kS.second);
  // 41 ring pieces: no labels, result 0.
  std::vector<MeshLine> many = FourPieceRoundabout(false);
  for (int i = 0; i < 37; ++i)
    many.push_back(RingPiece(static_cast<uint16_t>(200 + i),
                             {static_cast<int16_t>(940 + 2 * i), 1070},
                             {static_cast<int16_t>(941 + 2 * i), 1070}));
  ASSERT_EQ(Build(many, j, j, 100), 1);
  EXPECT_TRUE(Exits().empty());
  EXPECT_EQ(Mapall_GetRoundRoadExit(j, j, 100, &zoom_, zoom_.lPointNum, ZoomMap()), 0);
  many.pop_back();  // 40 pieces form the ring again
  ASSERT_EQ(Build(many, j, j, 100), 1);
  EXPECT_EQ(Exits().size(), 4u);

  // Two pieces starting at the junction: none.
  std::vector<MeshLine> two = FourPieceRoundabout(false);
  two.push_back(RingPiece(14, kS, {1010, 1030}));
  ASSERT_EQ(Build(two, j, j, 100), 1);
  EXPECT_TRUE(Exits().empty());

  // A ring of 24 nodes, each with a road leaving it: the exits stop at 20.
  const std::vector<MeshLine> big = kqnav::fixture::Roundabout({1000, 1000}, 30, 24, 30, 300);
  const LocalPoint n0 = kqnav::fixture::RoundaboutNode({1000, 1000}, 30, 24, 0);
  const MAPPOINT j2 = World(n0.first, n0.second);
  ASSERT_EQ(Build(big, j2, j2, 324), 1);
  const auto exits = Exits();
  ASSERT_EQ(exits.size(), 20u);
  EXPECT_STREQ(exits[19]->szName, "20");
  EXPECT_EQ(zoom_.lPointNum, 20);
}

TEST(RoundRoadNum, OneExitPerNode) {
  const MAPPOINT n{1000, 1000}, away{5000, 5000};
  const struct {
    const char* what;
    RoundRoad road;
    int32_t k;
    MAPPOINT exitPt;
    int result;
    int32_t routeExit;  // after the call, starting from 7
  } cases[] = {
      {"two-way, first point at the node", {{1010, 1005}, away, 1, 1, 5}, 2, away, 1, 7},
      {"two-way, first point near the route exit (17, 17)",
       {{1010, 1005}, away, 1, 1, 5},
       2,
       {1020, 1020},
       1,
       2},
      {"two-way, last point at the node", {away, {990, 1000}, 1, 1, 5}, 1, {990, 1000}, 1, 1},
      {"two-way, last point within (17, 17) but not (17, 11)",
       {away, {990, 1000}, 1, 1, 5},
       1,
       {990, 1016},
       1,
       7},
      {"arrival road at the first node", {{1000, 1000}, away, 1, 1, 9}, 0, away, 0, 7},
      {"arrival road at a later node", {{1000, 1000}, away, 1, 1, 9}, 1, away, 1, 7},
      {"one way away from the node", {n, away, 2, 1, 5}, 0, n, 1, 0},
      {"one way into the node", {away, n, 2, 1, 5}, 0, n, 0, 7},
      {"one way against its points, last point at the node", {away, n, 3, 1, 5}, 0, n, 1, 0},
      {"a ring piece is no exit", {n, away, 1, 4, 5}, 0, n, 0, 7},
      {"beside an exit already found", {{1012, 1000}, away, 1, 1, 5}, 1, {1012, 1000}, 0, 7},
      {"the exit list is full", {n, away, 1, 1, 5}, 20, n, 0, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Exits found so far lie far away, but for one beside the node.
    MAPPOINT exits[kRoundExitMax];
    for (auto& e : exits) e = MAPPOINT{-100000, -100000};
    if (c.result == 0 && c.k == 1) exits[0] = {1000, 1000};
    const RoundRoads roads{&c.road, 1};
    int32_t routeExit = 7;
    EXPECT_EQ(Mapall_GetRoundRoadNum(roads, n, c.exitPt, 9, &routeExit, c.k, exits), c.result);
    EXPECT_EQ(routeExit, c.routeExit);
    if (c.result == 1) {
      const MAPPOINT want = c.road.code == 3 || (c.road.code == 1 && c.road.first.x == away.x)
                                ? c.road.last
                                : c.road.first;
      EXPECT_EQ(exits[c.k].x, want.x);
      EXPECT_EQ(exits[c.k].y, want.y);
    }
  }
}

}  // namespace mapviewtest
