// Road lines for positioning, the nearest road line and the nearby-information query.
#include <cstring>

#include "bind_env.h"
#include "car_follow.h"

namespace kqnav::testing {
namespace {

namespace nd = kqnav::doubles;

using Lines = BindEnv;

// A detail line of the mesh's (single) detail part.
fx::MeshLine DetailAt(uint16_t id, int dy, uint8_t kind = 5) {
  fx::MeshLine l = RoadAt(id, dy);
  l.kind = kind;
  return l;
}

// Puts roads and detail lines into one mesh, the one around P. The fixture is passed in because
// this is a free function, which is also why it relies on Run being public.
void RunWith(Lines* t, const std::vector<fx::MeshLine>& roads,
             const std::vector<fx::MeshLine>& details) {
  fx::MeshContent c;
  c.roads = roads;
  c.parts[0].lines = details;
  t->Run({fx::ChinaMesh(kCol, kRow, c)});
}

// Follows one set through its life: loaded at start-up, served again while the car stays near
// g_stLastPt, left alone by the free call, and loaded anew once the car is far enough away.
TEST_F(Lines, TheStartUpSetServesWithin200MetresAndIsReloadedBeyond) {
  fx::MeshLine road = RoadAt(4, 30, 2);
  road.linkType = 6;
  road.roadAttr = 3;
  road.tail = 0xA1B2C3D4;
  fx::MeshContent c;
  c.roads = {road};
  c.parts[0].lines = {DetailAt(40, -30), DetailAt(41, -60)};
  Run({fx::ChinaMesh(kCol, kRow, c)});
  ASSERT_EQ(g_stGpsLines.lCount, 3) << "loaded by the start-up around the main view's centre";
  EXPECT_EQ(g_stLastPt.x, P.x);
  const MAPLINE* first = g_stGpsLines.pLine;
  const MAPLINE& l = first[0];
  EXPECT_EQ(l.cMatch, 1);
  EXPECT_EQ(l.cDirect, 2);
  EXPECT_EQ(l.cKind, 16);
  EXPECT_EQ(l.cLinkType, 6);
  EXPECT_EQ(l.cRoadAttr, 3);
  EXPECT_EQ(l.lID, 4);
  // The value written as the road's tail in the mesh comes back as ulHead of the line.
  EXPECT_EQ(l.ulHead, 0xA1B2C3D4u);
  ASSERT_EQ(l.lPointNum, 2);
  EXPECT_EQ(l.pPoints[0].x, World(kPx - 1000, kPy + 30).x);
  EXPECT_EQ(l.pPoints[1].y, World(kPx + 1000, kPy + 30).y);
  // Detail lines: flag 0, id = index in the set + the head's id.
  EXPECT_EQ(first[1].cMatch, 0);
  EXPECT_EQ(first[1].lID, 1 + 40);
  EXPECT_EQ(first[2].lID, 2 + 41);

  const MAPPOINT near = World(kPx, kPy - UnitsAt(150));
  MAPLINESET set{};
  ASSERT_EQ(MAP_GetMapLine(123, near.x, near.y, &set), 1);
  // The same pointer and an unchanged g_stLastPt show that the set was reused: 150 m is within the
  // limit.
  EXPECT_EQ(set.pLine, first);
  EXPECT_EQ(g_stLastPt.x, P.x);
  EXPECT_EQ(g_stLastPt.y, P.y);
  MAPLINESET same = MAP_MapLineFree(set);
  EXPECT_EQ(same.pLine, set.pLine);
  EXPECT_EQ(g_stGpsLines.lCount, 3) << "freeing keeps the set";

  // Exactly 200 m already counts as beyond, so the limit is exclusive. All three lines are well
  // over 123 m from this point and are still loaded, so the first argument does not cut the set at
  // that many metres.
  const MAPPOINT far = World(kPx, kPy - UnitsAt(200));
  ASSERT_EQ(MAP_GetMapLine(123, far.x, far.y, &set), 1);
  EXPECT_EQ(g_stLastPt.y, far.y) << "reloaded around the new point";
  EXPECT_EQ(set.lCount, 3);
}

// Some 6.7 km south of the road the load comes up empty, and so does a query 100 m from there.
// Neither call writes to the caller's set, which is why its count keeps the 7 it started with.
TEST_F(Lines, NoLinesNearGivesNothingUntilTheCarMovesOn) {
  RunWith(this, {RoadAt(1, 30)}, {});
  const MAPPOINT away = World(kPx, kPy + 20000);
  MAPLINESET set{7, nullptr};
  EXPECT_EQ(MAP_GetMapLine(500, away.x, away.y, &set), 0);
  EXPECT_EQ(g_stGpsLines.pLine, nullptr);
  const MAPPOINT near = World(kPx, kPy + 20000 - UnitsAt(100));
  EXPECT_EQ(MAP_GetMapLine(500, near.x, near.y, &set), 0);
  EXPECT_EQ(set.lCount, 7) << "untouched";
}

// cMatch is 2 for a road on the guided route and 1 for other roads. Marks are worked out when a
// set is loaded, and again on the loaded set when guidance reports a re-plan.
TEST_F(Lines, GuideRouteMarksFollowARePlanWithoutAReload) {
  nd::Get().guideRoads = {GUIDEROADID{kMeshNo, 1}};
  RunWith(this, {RoadAt(1, 30), RoadAt(2, 60), RoadAt(3, 90)}, {});
  EXPECT_EQ(g_stGpsLines.pLine[0].cMatch, 1) << "no route guided";
  g_kqNEGlobal.ulFlags = KQFLAG_GUIDING;
  // Moves the last load point far from P, so that the next query must load and mark the set again,
  // now with guidance on.
  g_stLastPt = MAPPOINT{0, 0};
  MAPLINESET set{};
  ASSERT_EQ(MAP_GetMapLine(500, P.x, P.y, &set), 1);
  ASSERT_EQ(g_stGpsLines.lCount, 3);
  EXPECT_EQ(g_stGpsLines.pLine[0].cMatch, 2);
  EXPECT_EQ(g_stGpsLines.pLine[1].cMatch, 1);
  const MAPLINE* loaded = g_stGpsLines.pLine;
  nd::Get().guideRoads = {GUIDEROADID{kMeshNo, 2}, GUIDEROADID{kMeshNo + 1, 3}};
  ASSERT_EQ(MAP_GetMapLine(500, P.x, P.y, &set), 1);
  EXPECT_EQ(set.pLine[0].cMatch, 2) << "no re-plan reported: marks unchanged";
  // GUIDE_IsYawed clears this as it is read, so just one query sees the re-plan. The marks then
  // change in place, as the unchanged pointer shows.
  nd::Get().yawed = 1;
  ASSERT_EQ(MAP_GetMapLine(500, P.x, P.y, &set), 1);
  EXPECT_EQ(set.pLine, loaded);
  EXPECT_EQ(set.pLine[0].cMatch, 1);
  EXPECT_EQ(set.pLine[1].cMatch, 2);
  EXPECT_EQ(set.pLine[2].cMatch, 2) << "matched by road id alone";
}

// The first mesh fills the set up to 1,999 lines and the second adds one more, which makes 2,000.
// Ids start from 1 in both meshes, so the id 1 in the last entry tells where the line came from.
TEST_F(Lines, ASetHoldsAtMost2000Lines) {
  // P on the border of two meshes, each offering more than 1,999 lines around it.
  fx::MeshContent west, east;
  for (int i = 0; i < 2100; ++i) {
    const int16_t y = static_cast<int16_t>(kPy - 1000 + i);
    west.roads.push_back(fx::StraightRoad(static_cast<uint16_t>(i + 1), 30000, 31240, y));
    east.roads.push_back(fx::StraightRoad(static_cast<uint16_t>(i + 1), 10, 1000, y));
  }
  // Run would centre the view on P; here the start-up has to happen on the border, so the view is
  // set and Start called directly.
  g_MainMap.lCenterLon = World(31250, kPy).x;
  g_MainMap.lCenterLat = P.y;
  Start({fx::ChinaMesh(kCol, kRow, west), fx::ChinaMesh(kCol + 1, kRow, east)}, false);
  started_ = true;
  MAPLINESET set{};
  const MAPPOINT edge = World(31250, kPy);
  g_stLastPt = MAPPOINT{0, 0};
  ASSERT_EQ(MAP_GetMapLine(500, edge.x, edge.y, &set), 1);
  ASSERT_EQ(set.lCount, 2000);
  for (int i = 0; i < set.lCount; ++i) ASSERT_EQ(set.pLine[i].lPointNum, 2);
  EXPECT_EQ(set.pLine[1998].lID, 1999);
  EXPECT_EQ(set.pLine[1999].lID, 1) << "the last line comes from the second mesh";
}

using Near = BindEnv;

// With no link id a road at exactly 120 m is still taken, a detail line at that distance is not.
// At equal distance the road wins, and a nearer detail line replaces it, leaving road id 0 and a 1
// in the third entry. Detail lines of kinds 21, 24, 25 and 26 are passed over even at 10 units.
TEST_F(Near, RoadsWinAtTheBestDistanceDetailLinesOnlyBelowIt) {
  const int16_t at120 = UnitsAt(120);
  struct Case {
    std::vector<fx::MeshLine> roads, details;
    int result;
    int32_t current[3];
  } cases[] = {
      {{RoadAt(3, at120)}, {}, 0, {kMeshNo, 3, 0}},
      {{}, {DetailAt(9, at120)}, 0, {0, 0, 0}},
      {{RoadAt(3, 30)}, {DetailAt(9, -30)}, 0, {kMeshNo, 3, 0}},
      {{RoadAt(3, 60)}, {DetailAt(9, -30)}, 0, {kMeshNo, 0, 1}},
      {{RoadAt(3, 30, 1)},
       {DetailAt(9, -10, 21), DetailAt(9, -10, 24), DetailAt(9, -10, 25), DetailAt(9, -10, 26)},
       0,
       {kMeshNo, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    RunWith(this, c.roads, c.details);
    char name[80];
    unsigned char kind = 0;
    // A value no case expects, so that the 0 in the second case proves the entry is written even
    // when nothing is found.
    g_sCurrentRoad[0] = 99;
    EXPECT_EQ(Mapbind_GetNearLine(name, 1, &kind, P.x, P.y, -1), c.result);
    EXPECT_EQ(g_sCurrentRoad[0], c.current[0]);
    EXPECT_EQ(g_sCurrentRoad[1], c.current[1]);
    EXPECT_EQ(g_sCurrentRoad[2], c.current[2]);
    EXPECT_STREQ(name, kUnnamed);
    Stop();
    started_ = false;
  }
}

TEST_F(Near, NamesKindsAndTheLinkIdStop) {
  fx::MeshLine nearer = RoadAt(1, 30), farther = RoadAt(2, -UnitsAt(250));
  nearer.kind = 10;
  nearer.name = nd::NameOf("Oak");
  farther.name = nd::NameOf("Birch");
  // The farther road comes first in the mesh on purpose: the search by link id must stop at it
  // before it reaches the nearer one.
  RunWith(this, {farther, nearer}, {});
  nd::Get().linkIds[{kMeshNo, 2}] = 222;
  char name[80];
  unsigned char kind = 0;
  ASSERT_EQ(Mapbind_GetNearLine(name, 1, &kind, P.x, P.y, -1), 1);
  EXPECT_STREQ(name, "Oak");
  EXPECT_EQ(kind, 10);
  // Returns 0 when the name is not wanted, yet the kind is filled in and the buffer receives the
  // default name of the current language.
  EXPECT_EQ(Mapbind_GetNearLine(name, 0, &kind, P.x, P.y, -1), 0) << "name not wanted";
  EXPECT_STREQ(name, kUnnamed);
  EXPECT_EQ(kind, 10);
  g_kqNEGlobal.cLanguage = 1;
  EXPECT_EQ(Mapbind_GetNearLine(name, 0, &kind, P.x, P.y, -1), 0);
  EXPECT_STREQ(name, "No Defined Road");
  // With a link id the first winning road of that link ends the search, nearer roads unseen.
  ASSERT_EQ(Mapbind_GetNearLine(name, 1, &kind, P.x, P.y, 222), 1);
  EXPECT_STREQ(name, "Birch");
  EXPECT_EQ(g_sCurrentRoad[1], 2);
  // Without a match the nearest within 300 m.
  ASSERT_EQ(Mapbind_GetNearLine(name, 1, &kind, P.x, P.y, 333), 1);
  EXPECT_EQ(g_sCurrentRoad[1], 1);
  // MAP_GetCurRoadName reads it at the view centre from scale level 8.
  g_MainMap.nScaleLevel = 8;
  g_MainMap.lCenterLon = P.x;
  g_MainMap.lCenterLat = P.y;
  EXPECT_EQ(MAP_GetCurRoadName(name, 80, -1), 1);
  EXPECT_STREQ(name, "Oak");
}

// Mode 0 gives the nearest line, mode 1 a POI, mode 2 the area code; mode 3 returns 0. In mode 2
// the result follows the code: 0 outside every area, otherwise 1.
TEST_F(Near, NearbyInformationByMode) {
  fx::MeshLine road = RoadAt(1, 30);
  road.name = nd::NameOf("Oak");
  RunWith(this, {road}, {});
  MAPSEARCH s;
  ASSERT_EQ(MAP_GetNearByInfo(P.x, P.y, 0, &s), 1);
  EXPECT_STREQ(s.sNearLine.szName, "Oak");
  EXPECT_EQ(s.sNearLine.cType, 16);
  EXPECT_EQ(MAP_GetNearByInfo(P.x, P.y, 2, &s), 0) << "outside every area";
  EXPECT_EQ(s.lNearAdmCode, 0);
  nd::Get().areaCode = 110105;
  EXPECT_EQ(MAP_GetNearByInfo(P.x, P.y, 2, &s), 1);
  EXPECT_EQ(s.lNearAdmCode, 110105);
  EXPECT_EQ(MAP_GetAdmincode(-1, 0), 110105);
  EXPECT_EQ(MAP_GetNearByInfo(P.x, P.y, 3, &s), 0);
  // Mode 1: the level-0 POI search from scale level 8, or 40 with the stepless-zoom tables.
  struct Case {
    int32_t stepless;
    int16_t level;
    const char* call;
  } cases[] = {{0, 7, "near1"}, {0, 8, "near0"}, {1, 39, "near1"}, {1, 40, "near0"}};
  for (const Case& c : cases) {
    // Emptied for each case, so the comparison below also proves that exactly one of the two
    // searches ran.
    nd::Get().calls.clear();
    g_kqNEGlobal.lSteplessZoom = c.stepless;
    g_MainMap.nScaleLevel = c.level;
    nd::Get().nearPoint = 1;
    EXPECT_EQ(MAP_GetNearByInfo(P.x, P.y, 1, &s), 1);
    EXPECT_EQ(nd::Get().calls, std::vector<std::string>{c.call}) << c.stepless << " " << c.level;
  }
  // BindEnv::SetUp does not reset this field, so it is put back here for the tests that follow.
  g_kqNEGlobal.lSteplessZoom = 0;
}

}  // namespace
}  // namespace kqnav::testing
