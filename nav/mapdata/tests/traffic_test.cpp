// Traffic cities and tables, traffic events, the traffic road layer and the traffic road meshes,
// on traffic files written beside the sample map.
#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "geometry.h"
#include "map_env.h"
#include "map_errors.h"
#include "map_object.h"
#include "map_traffic.h"
#include "map_view_move.h"
#include "scale_tables.h"
#include "traffic/traffic_tables.h"
#include "traffic_fixture.h"

namespace kqnav::traffic_tests {

namespace fx = kqnav::fixture;
using kqnav::testing::MapEnv;

// Road-state table: four roads; location pairs 10, 20, 30 (30 leads back to 10 in direction 0).
std::vector<fx::TmcRoadIdDef> RoadIds() {
  // The order counts: Locations() names these records by position, 0 to 3, so moving one changes
  // which road each location covers. Each record has coordinates of its own, so the position tests
  // can tell which record was read.
  return {{100, 116300000, 39950000},
          {200, 116310000, 39951000},
          {300, 116320000, 39952000},
          {400, 116330000, 39953000}};
}
// A record holds a location, a direction, two link values and a list of positions in RoadIds();
// {10, 1, 0, 20, {1}} covers road 200. Direction-0 records lead on through the third value, giving
// 10, 20, 30 and 10 again. Direction-1 records use the fourth, giving 10, 20 and then 99, which
// has no record and ends the walk.
std::vector<fx::TmcLocDef> Locations() {
  return {{10, 0, 20, 0, {0}}, {10, 1, 0, 20, {1}}, {20, 0, 30, 0, {2}},
          {20, 1, 0, 99, {3}}, {30, 0, 10, 0, {}},  {30, 1, 0, 0, {}}};
}

// Fixture with a fixed view and an empty traffic folder. A test writes its files first, then
// selects a city, then sets events, and only then reads states through State() or drawn pieces
// through Layer(). The map settings are globals, so SetUp puts back those the tests change rather
// than counting on the test before.
class Traffic : public MapEnv {
 protected:
  void SetUp() override {
    MapEnv::SetUp();
    Scale_InitTables();
    PUB_ResetParam();
    g_kqNEGlobal.ulFlags = 0;
    g_kqNEGlobal.lSteplessZoom = 0;
    g_kqNEGlobal.cTrafficSource = 0;
    g_kqNEGlobal.lTrafficRoadShow = 0;
    g_kqNEGlobal.lTrafficEvent = 0;
    g_MainMap.lCenterLon = fx::kCentreLon;
    g_MainMap.lCenterLat = fx::kCentreLat;
    g_MainMap.cViewMode = 0;
    g_MainMap.lMapAngle = 0;
    g_MainMap.nScaleLevel = 10;
    g_kqNEGlobal.rcScreen = g_MainMap.rcScreen = {0, 0, 480, 800};
    g_kqNEGlobal.lScrCenterX = 240;
    g_kqNEGlobal.lScrCenterY = 400;
    g_MainMap.lScreenCX = 240;
    g_MainMap.lScreenCY = 400;
    // The centre, scale and screen must be set before this call, and view_ is copied from rcWorld
    // after it. Maps() places its roads by an eighth of the view's width, so the check below stops
    // a test whose view has no width.
    MAP_SetMainMapObj();
    view_ = g_MainMap.rcWorld;
    ASSERT_GT(view_.right, view_.left);
    tmc_ = root_ + "tmc/";
    ::mkdir(tmc_.c_str(), 0755);
    g_lTmcBlockReads = 0;
  }
  void TearDown() override {
    MAP_TrafficFinal();
    MapEnv::TearDown();
  }

  // Roads keyed 100..400 in the view's cell: 100 and 200 wholly inside, 300 leaving the view west.
  fx::TmcMapsDef Maps() const {
    const int32_t cx = (view_.left + view_.right) / 2;
    const int32_t cy = (view_.top + view_.bottom) / 2;
    // The step serves both axes. A road from cx - dx to cx + dx spans the middle quarter of the
    // view's width, well away from the edges where it would be clipped.
    const int32_t dx = (view_.right - view_.left) / 8;
    fx::TmcMapsDef m;
    // All four roads are filed under the cell of the view's centre, even 300, whose first point
    // lies 100 steps, or 12.5 view widths, west of the left edge. What is cut from it is therefore
    // decided by the view.
    m.cells[fx::TmcCellOf(cx, cy)] = {
        {100, {{cx - dx, cy}, {cx, cy + dx}, {cx + dx, cy}}},
        {200, {{cx, cy - dx}, {cx + dx, cy - dx}}},
        {300, {{view_.left - 100 * dx, cy}, {cx, cy}}},
        {400, {{cx - dx, cy - dx}, {cx - dx, cy + dx}}},
    };
    // The levels hold different numbers of roads, four in the cells, one in level 1 and two in
    // level 2, so the size of the layer alone tells which level was drawn.
    m.level1 = {{200, {{cx, cy}, {cx + dx, cy}}}};
    m.level2 = {{100, {{cx, cy}, {cx, cy + dx}}}, {300, {{cx, cy}, {cx - dx, cy}}}};
    return m;
  }

  // A failed ASSERT in a helper ends only the helper. The test that called it goes on with the
  // failure recorded, so later failures may only be its consequence.
  void WriteCities(const std::vector<fx::TmcCityDef>& cities) {
    ASSERT_TRUE(fx::WriteBytes(tmc_ + "CityIdx.dat", fx::CityIdxBytes(cities)));
  }
  // Cities: "ghost" (no tmcmap0.dat), "bj" (rect 10 5 20 30), "sh" (rect -5 7 8 9).
  void WriteStandard() {
    // Ghost stands first in the file but is not listed, so a listed index is not a file position:
    // index 0 is bj, the second record, and index 1 is sh.
    WriteCities({{"Ghost", "Ghost", {5, 5, 5, 5}, "ghost"},
                 {"BJ", "Beijing", {10, 5, 20, 30}, "bj"},
                 {"SH", "Shanghai", {-5, 7, 8, 9}, "sh"}});
    const auto ids = RoadIds();
    const auto locs = Locations();
    // Both cities get the same tables and roads, so only the rectangle or the path tells which one
    // is selected.
    ASSERT_TRUE(fx::WriteTmcCity(tmc_ + "bj/", &locs, &ids, Maps()));
    ASSERT_TRUE(fx::WriteTmcCity(tmc_ + "sh/", &locs, &ids, Maps()));
  }

  // Gives -1 both when there is no road-state table and when the id is not in it. No test expects
  // -1 as a state, so either case fails the comparison.
  int32_t State(uint32_t id) const {
    EventSDT* t = nullptr;
    int32_t n = 0;
    if (MAP_GetEventSDT(&t, &n) != 1) return -1;
    for (int32_t i = 0; i < n; ++i)
      if (t[i].ulRoadId == id) return t[i].lState;
    return -1;
  }
  // The extent counts locations, the first one included: Event(122, 10, 0, 2) reaches locations 10
  // and 20. The values not passed in stay zero and the detail text stays null.
  static EventContentEx Event(int32_t code, int32_t loc, int32_t dir, int32_t extent) {
    return EventContentEx{0, code, loc, dir, extent, 0, 0, 0, 0, nullptr};
  }
  // Pieces of the layer by state, total points.
  std::vector<TRAFFICINFO> Layer() {
    TRAFFICINFO* out = nullptr;
    const int n = MAP_GetTrafficInfo(&out);
    // A failed call and a layer with nothing to draw both come back as an empty vector, so a test
    // that expects an empty layer cannot tell them apart.
    return n > 0 && out != nullptr ? std::vector<TRAFFICINFO>(out, out + n)
                                   : std::vector<TRAFFICINFO>{};
  }

  RECT view_{};
  std::string tmc_;
};

TEST_F(Traffic, CityListSkipsCitiesWithoutMapsAndIndexesCountListedOnes) {
  WriteStandard();
  TMCCITYINFO* list = nullptr;
  ASSERT_EQ(MAP_GetCityInfo(&list), 2);
  EXPECT_STREQ(list[0].CityPath, "bj");
  EXPECT_STREQ(list[0].CityEName, "Beijing");
  EXPECT_EQ(list[0].RCityRect[3], 30);
  EXPECT_STREQ(list[1].CityPath, "sh");

  // The error word gets a marker value first, to show that a bad index is refused without touching
  // it. With two cities listed, -1 and 2 are the nearest indexes outside the range.
  g_ul32ErrorCode = 0x1234;
  for (int32_t bad : {-1, 2}) EXPECT_EQ(MAP_SelectCityDir(bad), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x1234u);
  EXPECT_EQ(MAP_GetEventSDT(nullptr, nullptr), 0);

  ASSERT_EQ(MAP_SelectCityDir(0), 1);
  EXPECT_EQ(g_stCityRect.right, 20);
  EventSDT* t = nullptr;
  int32_t n = 0;
  ASSERT_EQ(MAP_GetEventSDT(&t, &n), 1);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(t[2].ulRoadId, 300u);
  EXPECT_EQ(t[2].lX, 116320000);
}

TEST_F(Traffic, SelectionByCodeComparesRectangleValuesWithCodeOver100) {
  WriteStandard();
  // The code is divided by 100 with the fraction dropped toward zero: 599 gives 5 and -599 gives
  // -5, where rounding down would give -6. Ghost's rectangle is all fives, yet bj is chosen
  // because Ghost is not listed. 4200 gives 42, which no rectangle holds.
  ASSERT_EQ(MAP_SelectCityDirEx(599), 1);
  EXPECT_EQ(g_stCityRect.left, 10);  // bj holds 5 in its second value
  ASSERT_EQ(MAP_SelectCityDirEx(-599), 1);
  EXPECT_EQ(g_stCityRect.left, -5);
  EXPECT_EQ(MAP_SelectCityDirEx(4200), 0);
}

TEST_F(Traffic, MissingFilesGiveTheOpenErrorWord) {
  g_ul32ErrorCode = 0;
  EXPECT_EQ(MAP_GetCityInfo(nullptr), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x1020001u);
  WriteStandard();
  for (const char* f : {"Chinaid.dat", "tmcidx0.dat", "tmcmap2.dat"}) {
    SCOPED_TRACE(f);
    std::remove((tmc_ + "sh/" + f).c_str());
    g_ul32ErrorCode = 0;
    EXPECT_EQ(MAP_SelectCityDir(1), 0);
    EXPECT_EQ(g_ul32ErrorCode, 0x1020001u);
  }
  // The files were removed from sh alone, and a refused selection does not stop a later one of
  // another city.
  EXPECT_EQ(MAP_SelectCityDir(0), 1);
}

TEST_F(Traffic, CityFoldersThatLeaveTheTrafficRootAreNotListed) {
  // Folders that exist where the names lead: the refusal is by name.
  for (const std::string& d : {root_ + "up", tmc_ + "abcdefghijklmnop"}) {
    ::mkdir(d.c_str(), 0755);
    ASSERT_TRUE(fx::WriteBytes(d + "/tmcmap0.dat", {0}));
  }
  ::mkdir((tmc_ + "a").c_str(), 0755);
  ::mkdir((tmc_ + "a/b").c_str(), 0755);
  ASSERT_TRUE(fx::WriteBytes(tmc_ + "a/b/tmcmap0.dat", {0}));
  // A missing tmcmap0.dat would also keep a city off the list, so the first three names lead to
  // folders that do hold one. That leaves the name itself as the ground for refusal: a step to the
  // parent, a name of 16 letters, and a nested folder.
  WriteCities({{"x", "x", {}, "../up"},
               {"x", "x", {}, "abcdefghijklmnop"},
               {"x", "x", {}, "a/b"},
               {"x", "x", {}, ".."}});
  g_ul32ErrorCode = 0;
  EXPECT_EQ(MAP_GetCityInfo(nullptr), 0);
  EXPECT_EQ(MAP_SelectCityDir(0), 0);
}

TEST_F(Traffic, EventsSetStatesAlongTheirWalk) {
  WriteStandard();
  ASSERT_EQ(MAP_SelectCityDir(0), 1);
  EXPECT_EQ(MAP_SetTrafficEvent(nullptr, 0), 0);

  // Direction 0 walks the direction-1 records: location 10 covers road 200, 20 covers 400.
  const EventContentEx jam = Event(122, 10, 0, 2);
  ASSERT_EQ(MAP_SetTrafficEvent(&jam, 1), 1);
  // Selection starts every road at state 1. Road 100 belongs to the direction-0 record of location
  // 10, which an event of direction 0 does not walk.
  EXPECT_EQ(State(100), 1);
  EXPECT_EQ(State(200), 3);
  EXPECT_EQ(State(400), 3);
  // Code 124 puts a state-3 road back to 1; the later event of one call wins.
  const EventContentEx two[2] = {Event(201, 10, 0, 1), Event(124, 10, 0, 1)};
  ASSERT_EQ(MAP_SetTrafficEvent(two, 2), 1);
  EXPECT_EQ(State(200), 1);
  // With lTrafficEvent at 0, states carry over between calls, so 400 keeps the 3 from the first
  // event although this call does not name it. The expectations below depend on this order of
  // calls.
  EXPECT_EQ(State(400), 3);
  // Extent 3 from location 20 (direction 1 record leads to the missing 99): only 20's road.
  const EventContentEx slow = Event(115, 20, 0, 3);
  ASSERT_EQ(MAP_SetTrafficEvent(&slow, 1), 1);
  EXPECT_EQ(State(400), 2);
  EXPECT_EQ(State(300), 1);
  // Direction 1 walks direction 0 from the first location of the index; an unknown code gives 0.
  const EventContentEx closed = Event(999, 10, 1, 2);
  ASSERT_EQ(MAP_SetTrafficEvent(&closed, 1), 1);
  EXPECT_EQ(State(100), 0);
  EXPECT_EQ(State(300), 0);
  // The last location of the index is found too; another direction changes nothing.
  const EventContentEx last[2] = {Event(2041, 30, 0, 1), Event(122, 10, 5, 1)};
  // The return value says nothing about roads being changed: location 30 lists none and direction
  // 5 matches no walk, yet the call gives 1.
  ASSERT_EQ(MAP_SetTrafficEvent(last, 2), 1);
  EXPECT_EQ(State(200), 1);

  // With the reset setting on, roads this call does not name go back to 1.
  g_kqNEGlobal.lTrafficEvent = 1;
  // Before this call 100 and 300 stand at 0 and 400 at 2. The event reads the direction-0 record
  // of location 20, so 300 becomes 4, while the reset alone brings 100 and 400 to 1.
  const EventContentEx one = Event(202, 20, 1, 1);
  ASSERT_EQ(MAP_SetTrafficEvent(&one, 1), 1);
  EXPECT_EQ(State(300), 4);
  EXPECT_EQ(State(100), 1);
  EXPECT_EQ(State(400), 1);

  // Selecting again sets every state back to 1.
  ASSERT_EQ(MAP_SelectCityDir(0), 1);
  for (uint32_t id : {100u, 200u, 300u, 400u}) EXPECT_EQ(State(id), 1);
}

TEST_F(Traffic, AWalkAroundACycleStopsAfterAsManyStepsAsTheIndexHasRecords) {
  WriteStandard();
  ASSERT_EQ(MAP_SelectCityDir(0), 1);
  // Direction 1 walks 10 -> 20 -> 30 -> 10 ... with direction-0 records.
  const EventContentEx ev = Event(122, 10, 1, INT_MAX);
  // The extent cannot end this walk in practice, and the ring of three locations has no end of its
  // own, so the limit on steps has to. Locations() has six records, enough to pass each location
  // of the ring twice.
  ASSERT_EQ(MAP_SetTrafficEvent(&ev, 1), 1);
  EXPECT_EQ(State(100), 3);
  EXPECT_EQ(State(300), 3);
}

TEST_F(Traffic, RoadLayerCarriesStatesAndLeavesStateZeroOut) {
  WriteStandard();
  EXPECT_TRUE(Layer().empty());  // no city
  ASSERT_EQ(MAP_SelectCityDir(0), 1);
  const EventContentEx ev[2] = {Event(122, 10, 0, 1), Event(999, 20, 0, 1)};  // 200 -> 3, 400 -> 0
  ASSERT_EQ(MAP_SetTrafficEvent(ev, 2), 1);
  const auto layer = Layer();
  ASSERT_EQ(layer.size(), 3u);  // 100, 200 whole, 300 clipped; 400 left out
  EXPECT_EQ(layer[0].cEventCode, 1);
  EXPECT_EQ(layer[0].nPntCount, 3);  // wholly inside: one piece of all its points
  EXPECT_EQ(layer[1].cEventCode, 3);
  EXPECT_EQ(layer[1].nPntCount, 2);
  EXPECT_EQ(layer[2].cEventCode, 1);
  for (const TRAFFICINFO& t : layer) {
    EXPECT_EQ(t.cRoadType, 0);
    EXPECT_EQ(t.pEventInfo, nullptr);
    for (int i = 0; i < t.nPntCount; ++i) {
      // The screen is 480 wide, and one pixel beyond either side is allowed. Without clipping,
      // road 300 would fail here, since it starts many screen widths to the west.
      EXPECT_GE(t.pPntArray[i].x, -1);
      EXPECT_LE(t.pPntArray[i].x, 481);
    }
  }
  // The inside road's screen points are its projected points.
  const MAPPOINT world{(view_.left + view_.right) / 2 - (view_.right - view_.left) / 8,
                       (view_.top + view_.bottom) / 2};
  MAPPOINT first{};
  int32_t n = 0;
  // The world point repeats the sum in Maps() for the first point of road 100, (cx - dx, cy). If
  // the road is moved there, it must be moved here too.
  PUB_TransfDirect(&world, 1, &first, &n, &g_MainMap);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(layer[0].pPntArray[0].x, first.x);
  EXPECT_EQ(layer[0].pPntArray[0].y, first.y);
}

TEST_F(Traffic, RouteOnlySettingShowsOnlyGuidedRoadsWhileGuiding) {
  WriteStandard();
  ASSERT_EQ(MAP_SelectCityDir(0), 1);
  g_kqNEGlobal.lTrafficRoadShow = 1;
  EXPECT_EQ(Layer().size(), 4u);  // no route guided: the setting has no effect
  g_kqNEGlobal.ulFlags |= KQFLAG_GUIDING;
  EXPECT_TRUE(Layer().empty());  // guidance lists no traffic roads of its route
  // Guidance is still on here, so the return of all four roads shows that it hides roads only
  // together with the setting.
  g_kqNEGlobal.lTrafficRoadShow = 0;
  EXPECT_EQ(Layer().size(), 4u);
}

TEST_F(Traffic, ScaleLevelChoosesTheMeshLevel) {
  WriteStandard();
  ASSERT_EQ(MAP_SelectCityDir(0), 1);
  g_MainMap.nScaleLevel = 3;
  EXPECT_TRUE(Layer().empty());
  g_MainMap.nScaleLevel = 8;
  EXPECT_EQ(Layer().size(), 4u);  // level-0 cells
  g_lLay12Part = 4;
  g_MainMap.nScaleLevel = 5;
  EXPECT_EQ(Layer().size(), 1u);  // tmcmap1.dat
  g_MainMap.nScaleLevel = 4;
  EXPECT_EQ(Layer().size(), 2u);  // tmcmap2.dat
  // With stepless zoom on, nScaleLevel counts on a finer scale: 23 now draws level 1 as 5 did
  // before, and 35 draws the cells as 8 did.
  g_kqNEGlobal.lSteplessZoom = 1;
  g_MainMap.nScaleLevel = 11;
  EXPECT_TRUE(Layer().empty());
  g_MainMap.nScaleLevel = 35;
  EXPECT_EQ(Layer().size(), 4u);
  g_MainMap.nScaleLevel = 23;
  EXPECT_EQ(Layer().size(), 1u);
}

TEST_F(Traffic, WtmcRoadsInStateZeroStayInTheLayer) {
  g_kqNEGlobal.cTrafficSource = 1;
  const std::string w = root_ + "wtmc/";
  ::mkdir(w.c_str(), 0755);
  ASSERT_TRUE(fx::WriteBytes(w + "CityIdx.dat", fx::CityIdxBytes({{"W", "W", {1, 2, 3, 4}, "w"}})));
  fx::TmcMapsDef m = Maps();
  m.wtmcCount = 300;  // keys 100 and 200 inside, 300 and 400 outside the table
  // The null arguments leave out the location and road-state tables. This source keeps its states
  // in g_stWTmcEvent, indexed by road key, so there is no EventSDT table to hand out and events
  // given by location are refused.
  ASSERT_TRUE(fx::WriteTmcCity(w + "w/", nullptr, nullptr, m));
  ASSERT_EQ(MAP_SelectCityDir(0), 1);
  EXPECT_EQ(MAP_GetEventSDT(nullptr, nullptr), 0);
  EXPECT_EQ(g_lWTmcEventCnt, 300);
  for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(g_stWTmcEvent[i], 1);
  const EventContentEx tmc = Event(122, 10, 0, 1);
  EXPECT_EQ(MAP_SetTrafficEvent(&tmc, 1), 0);
  // Only the low byte of a state reaches cEventCode, so 0x100 is drawn as 0. The table has entries
  // 0 to 299, so key 300 is just past its end; the record is passed over and the call still gives
  // 1.
  const WTmcEventRecord ev[3] = {{100, 0x100}, {200, 5}, {300, 3}};
  ASSERT_EQ(MAP_SetWGTrafficEvent(ev, 3), 1);
  const auto layer = Layer();
  // Roads 300 and 400 have no entry in the table and are left out, while road 100 stays in state
  // 0. A road of the other source would be dropped in that state.
  ASSERT_EQ(layer.size(), 2u);
  EXPECT_EQ(layer[0].cEventCode, 0);
  EXPECT_EQ(layer[1].cEventCode, 5);
}

TEST_F(Traffic, EventPositionsAndLocationTest) {
  WriteStandard();
  TmcEventPos none{0, 10, 1, 0, 0};
  // The call gives 1 even with no city selected. A position that was not found shows only as -1 in
  // the coordinates, so a caller has to look there.
  EXPECT_EQ(MAP_GetEventPosition(&none, 1), 1);
  EXPECT_EQ(none.lX, -1);
  EXPECT_EQ(MAP_LocIDTest(Event(0, 10, 0, 1)), 0);
  ASSERT_EQ(MAP_SelectCityDir(0), 1);
  TmcEventPos q[3] = {{0, 10, 1, 0, 0}, {1, 20, 1, 0, 0}, {0, 10, 0, 0, 0}};
  ASSERT_EQ(MAP_GetEventPosition(q, 3), 1);
  EXPECT_EQ(q[0].lX, 116310000);  // direction 0 reads the direction-1 record: road 200
  EXPECT_EQ(q[1].lY, 39952000);   // road 300
  EXPECT_EQ(q[2].lX, -1);         // extent 0
  // The source is switched without selecting again, so the same tables answer and only the choice
  // of record changes. It goes back to 0 below, before the events are set.
  g_kqNEGlobal.cTrafficSource = 2;
  ASSERT_EQ(MAP_GetEventPosition(q, 1), 1);
  EXPECT_EQ(q[0].lX, 116300000);  // source 2: the same direction, road 100
  g_kqNEGlobal.cTrafficSource = 0;

  // Puts road 100 in state 3 first, so that its return to 1 below shows that the location test
  // clears earlier states before marking its own walk.
  const EventContentEx jam = Event(201, 10, 1, 1);
  ASSERT_EQ(MAP_SetTrafficEvent(&jam, 1), 1);
  ASSERT_EQ(MAP_LocIDTest(Event(0, 10, 0, 2)), 1);
  EXPECT_EQ(State(100), 1);
  EXPECT_EQ(State(200), 3);
  EXPECT_EQ(State(400), 3);
  // The map centre moves to the position of road 400, the road of the last location walked, and
  // not to that of road 200, where the walk began.
  EXPECT_EQ(g_MainMap.lCenterLon, 116330000);
  EXPECT_EQ(g_MainMap.lCenterLat, 39953000);
}

// ---- traffic road meshes ----

class TrafficMesh : public Traffic {
 protected:
  void SelectWith(const fx::TmcMapsDef& m) {
    WriteCities({{"M", "M", {1, 2, 3, 4}, "m"}});
    const auto ids = RoadIds();
    const auto locs = Locations();
    ASSERT_TRUE(fx::WriteTmcCity(tmc_ + "m/", &locs, &ids, m));
    ASSERT_EQ(MAP_SelectCityDir(0), 1);
    // Cleared after the selection, so that a test counts only the blocks its own
    // Maptraffic_Mapload calls read.
    g_lTmcBlockReads = 0;
  }
  static constexpr int32_t kCol = 80, kRow = 150;  // a cell away from the clamps
  // Columns count from 1 and rows from 0, with f the fraction of the cell from its west or north
  // edge. X(80, 0.5) is 72000000 + 79.5 * 125000 = 81937500. Rows run south, so Y falls as the row
  // grows: Y(150, 0.5) is 43458332.
  static int32_t X(int32_t col, double f) {
    return static_cast<int32_t>(72000000 + (col - 1 + f) * 125000);
  }
  static int32_t Y(int32_t row, double f) {
    return static_cast<int32_t>(56000000 - (row + f) * 83333.34);
  }
  static int32_t Mesh(int32_t row, int32_t col) { return row * 576 + col; }
};

// A query for nine cells gets the four in the north-west corner, in slots 0 to 3 row by row, then
// the common block in slot 4, hence the 5 returned. Level 1 has slot 5. The cells and the level-1
// block displace each other, while the common block outlives both.
TEST_F(TrafficMesh, AtMostTwoByTwoCellsWestAndNorthFirstAndCachedBetweenQueries) {
  fx::TmcMapsDef m;
  m.common = {{1, {{X(kCol, 0.5), Y(kRow, 0.5)}}}};
  for (int32_t r = kRow; r < kRow + 3; ++r)
    for (int32_t c = kCol; c < kCol + 3; ++c)
      m.cells[Mesh(r, c)] = {{r * 1000 + c, {{X(c, 0.5), Y(r, 0.5)}}}};
  m.cells.erase(Mesh(kRow + 1, kCol + 1));  // offset 0: no traffic roads
  SelectWith(m);
  TmcLayRef refs[10] = {};
  // Three by three cells asked for.
  ASSERT_EQ(
      Maptraffic_Mapload(0, refs, X(kCol, 0.5), Y(kRow, 0.5), X(kCol + 2, 0.5), Y(kRow + 2, 0.5)),
      5);
  const int32_t want[4] = {Mesh(kRow, kCol), Mesh(kRow, kCol + 1), Mesh(kRow + 1, kCol),
                           Mesh(kRow + 1, kCol + 1)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(refs[i].lMeshNo, want[i]);
    EXPECT_EQ(refs[i].nSlot, i);
  }
  EXPECT_EQ(refs[4].nSlot, 4);
  EXPECT_EQ(g_stTmcMapLay[3].lRoadCnt, 0);  // the empty cell keeps its slot
  EXPECT_EQ(g_stTmcMapLay[1].lRoadCnt, 1);
  EXPECT_EQ(g_lTmcBlockReads, 4);  // common and three cells

  TmcLayRef again[10] = {};
  ASSERT_EQ(
      Maptraffic_Mapload(0, again, X(kCol, 0.5), Y(kRow, 0.5), X(kCol + 2, 0.5), Y(kRow + 2, 0.5)),
      5);
  // The count has not moved, so the second query was answered from the slots already filled.
  EXPECT_EQ(g_lTmcBlockReads, 4);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(again[i].nSlot, refs[i].nSlot);

  // Level 1 drops the cells, level 0 reads them again; the common block stays.
  const unsigned char* common = g_stTmcMapLay[4].pData;
  ASSERT_EQ(Maptraffic_Mapload(1, refs, 0, 0, 0, 0), 1);
  EXPECT_EQ(refs[0].nSlot, 5);
  // Changing level drops the cells' data, so a pData pointer taken from a cell slot must not be
  // used after a query for another level.
  EXPECT_EQ(g_stTmcMapLay[0].pData, nullptr);
  ASSERT_EQ(
      Maptraffic_Mapload(0, refs, X(kCol, 0.5), Y(kRow, 0.5), X(kCol + 2, 0.5), Y(kRow + 2, 0.5)),
      5);
  // The sum is the four first reads, one for the level-1 block and three for the cells read again.
  // The empty cell costs no read, and the common block is not read twice.
  EXPECT_EQ(g_lTmcBlockReads, 4 + 1 + 3);
  EXPECT_EQ(g_stTmcMapLay[4].pData, common);
  EXPECT_EQ(g_stTmcMapLay[5].pData, nullptr);
  EXPECT_EQ(Maptraffic_Mapload(3, refs, 0, 0, 0, 0), 0);
}

TEST_F(TrafficMesh, RectanglesOutsideTheGridClampAndNoCommonBlockGivesNoSlotFour) {
  fx::TmcMapsDef m;
  m.cells[Mesh(0, 1)] = {{7, {{72000000, 56000000}}}};
  SelectWith(m);
  TmcLayRef refs[10] = {};
  // The rectangle lies wholly west of 72000000 and north of 56000000, so it clamps to the corner
  // cell, row 0 and column 1. The single reference returned is that cell, as no common block was
  // written.
  ASSERT_EQ(Maptraffic_Mapload(0, refs, 60000000, 70000000, 60000001, 69999999), 1);
  EXPECT_EQ(refs[0].lMeshNo, Mesh(0, 1));
  EXPECT_EQ(g_stTmcMapLay[refs[0].nSlot].lRoadCnt, 1);
}

TEST_F(TrafficMesh, BlocksThatDoNotFitTheirFileAreRefused) {
  // A block of 32,768 roads overflows the layer's 16-bit road index.
  fx::TmcMapsDef big;
  // 32767 is the largest signed 16-bit value, so 32768 is the smallest count that has to be
  // refused. The roads have no points, which leaves the count as the only thing out of range.
  big.cells[Mesh(kRow, kCol)] = std::vector<fx::TmcRoadDef>(32768, fx::TmcRoadDef{5, {}});
  SelectWith(big);
  TmcLayRef refs[10] = {};
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Maptraffic_Mapload(0, refs, X(kCol, 0.5), Y(kRow, 0.5), X(kCol, 0.6), Y(kRow, 0.6)), 0);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapBadSeek);
  MAP_TrafficFinal();

  // Every single-bit flip and every truncation of a small block: refused or read, never beyond it.
  fx::TmcMapsDef m;
  m.cells[Mesh(kRow, kCol)] = {{5, {{X(kCol, 0.5), Y(kRow, 0.5)}, {X(kCol, 0.6), Y(kRow, 0.6)}}}};
  fx::TmcBytes idx0, map0;
  fx::TmcMap0Bytes(m, &idx0, &map0);
  SelectWith(m);
  const std::string path = tmc_ + "m/tmcmap0.dat";
  // An inflated length that the stream does not produce exactly.
  for (int delta : {1, -1}) {
    fx::TmcBytes b = map0;
    b[20] = static_cast<unsigned char>(b[20] + delta);  // low byte of u of the block at 16
    ASSERT_TRUE(fx::WriteBytes(path, b));
    // Selecting again after each write makes the load below read the changed file rather than
    // answer from a block kept from an earlier round.
    ASSERT_EQ(MAP_SelectCityDir(0), 1);
    g_ul32ErrorCode = 0;
    EXPECT_EQ(Maptraffic_Mapload(0, refs, X(kCol, 0.5), Y(kRow, 0.5), X(kCol, 0.6), Y(kRow, 0.6)),
              0)
        << delta;
    EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapBadSeek);
  }
  for (size_t bit = 16 * 8; bit < map0.size() * 8; ++bit) {
    fx::TmcBytes b = map0;
    b[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    ASSERT_TRUE(fx::WriteBytes(path, b));
    ASSERT_EQ(MAP_SelectCityDir(0), 1);
    // The result is left unchecked because a flipped bit may still leave a block that can be read.
    // What the loop asks is that each call returns.
    Maptraffic_Mapload(0, refs, X(kCol, 0.5), Y(kRow, 0.5), X(kCol, 0.6), Y(kRow, 0.6));
  }
  for (size_t n = 0; n < map0.size(); ++n) {
    ASSERT_TRUE(
        fx::WriteBytes(path, fx::TmcBytes(map0.begin(), map0.begin() + static_cast<long>(n))));
    // Selection succeeds even when tmcmap0.dat is cut to nothing: the contents of a block are
    // checked when it is loaded, not when the city is chosen.
    ASSERT_EQ(MAP_SelectCityDir(0), 1);
    EXPECT_EQ(Maptraffic_Mapload(0, refs, X(kCol, 0.5), Y(kRow, 0.5), X(kCol, 0.6), Y(kRow, 0.6)),
              0)
        << n;
  }
}

TEST_F(Traffic, TruncatedAndBitFlippedTablesAreRefused) {
  WriteStandard();
  const auto ids = RoadIds();
  auto locs = Locations();
  const std::vector<std::pair<std::string, fx::TmcBytes>> files = {
      {"bj/Chinaid.dat", fx::ChinaIdBytes(ids)},
      {"bj/tmclocidx.dat", fx::LocIdxBytes(locs)},
      {"CityIdx.dat", fx::CityIdxBytes({{"BJ", "Beijing", {10, 5, 20, 30}, "bj"}})}};
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    for (size_t n = 112; n < bytes.size(); ++n) {
      ASSERT_TRUE(fx::WriteBytes(
          tmc_ + name, fx::TmcBytes(bytes.begin(), bytes.begin() + static_cast<long>(n))));
      g_ul32ErrorCode = 0;
      EXPECT_EQ(MAP_SelectCityDir(0), 0) << n;
    }
    // Since 7 is less than 8, every byte from 112 on is hit at least once, and the bit moves down
    // by one at each step: 896 is bit 0 of byte 112, 903 its bit 7, and 910 bit 6 of byte 113.
    for (size_t bit = 112 * 8; bit < bytes.size() * 8;
         bit += 7) {  // low and high bits of every byte
      fx::TmcBytes b = bytes;
      b[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
      ASSERT_TRUE(fx::WriteBytes(tmc_ + name, b));
      if (MAP_SelectCityDir(0) == 1) {  // a flip that still fits: the tables stay in range
        const EventContentEx ev = Event(122, 10, 0, 3);
        MAP_SetTrafficEvent(&ev, 1);
        Layer();
      }
    }
    // The whole file is put back so that the next round has just one damaged file.
    ASSERT_TRUE(fx::WriteBytes(tmc_ + name, bytes));
  }
  // A list entry that names no record of the road-state table.
  locs[1].roads = {4};
  ASSERT_TRUE(fx::WriteBytes(tmc_ + "bj/tmclocidx.dat", fx::LocIdxBytes(locs)));
  g_ul32ErrorCode = 0;
  EXPECT_EQ(MAP_SelectCityDir(0), 0);
  EXPECT_EQ(g_ul32ErrorCode, kqnav::kErrMapBadSeek);
  // The refused selection leaves no table behind, not even that of the city selected before it.
  EXPECT_EQ(MAP_GetEventSDT(nullptr, nullptr), 0);
}

TEST_F(Traffic, EventFileReadsEventsWithAndWithoutDetail) {
  Maptraffic_BuildRoot();
  EventContentEx* ev = nullptr;
  g_ul32ErrorCode = 0;
  EXPECT_EQ(Maptraffic_GetEventContent(&ev), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x1020001u);
  ASSERT_TRUE(fx::WriteBytes(tmc_ + "Event.dat", fx::EventBytes({})));
  EXPECT_EQ(Maptraffic_GetEventContent(&ev), 0);

  fx::TmcEventDef a;
  // The values run from 10 to 18, each one different, so a field read from the wrong place shows:
  // f[1] comes back as 11 and f[8] as 18.
  for (int i = 0; i < 9; ++i) a.f[i] = 10 + i;
  fx::TmcEventDef b = a;
  b.f[1] = 124;
  b.detail = "slow traffic";
  fx::TmcEventDef c = a;
  c.f[1] = 999;
  const fx::TmcBytes bytes = fx::EventBytes({a, b, c});
  ASSERT_TRUE(fx::WriteBytes(tmc_ + "Event.dat", bytes));
  ASSERT_EQ(Maptraffic_GetEventContent(&ev), 3);
  EXPECT_EQ(ev[0].iEventID, 11);
  EXPECT_EQ(ev[0].iEndEIflag, 18);
  EXPECT_EQ(ev[0].szEnventDetail, nullptr);
  EXPECT_STREQ(ev[1].szEnventDetail, "slow traffic");
  EXPECT_EQ(ev[2].iEventID, 999);
  // The array and its detail texts belong to the caller, who frees them with the count that the
  // read returned.
  Maptraffic_FreeEventContent(ev, 3);
  // A cut anywhere refuses the whole file, even where the first events are still complete, so a
  // caller does not get a partial list.
  for (size_t n = 4; n < bytes.size(); ++n) {
    ASSERT_TRUE(fx::WriteBytes(tmc_ + "Event.dat",
                               fx::TmcBytes(bytes.begin(), bytes.begin() + static_cast<long>(n))));
    EXPECT_EQ(Maptraffic_GetEventContent(&ev), 0) << n;
  }
}

}  // namespace kqnav::traffic_tests
