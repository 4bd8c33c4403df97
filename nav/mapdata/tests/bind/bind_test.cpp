// Binding a point to roads: candidate rules, hand-out, costs, names, the nearest roads and the ring
// search over the whole-country level-0 file.
#include <cstring>

#include "bind_env.h"
#include "car_info.h"
#include "pub_error.h"

namespace kqnav::testing {
namespace {

namespace nd = kqnav::doubles;

// Expected for an empty name in language 0 and for a name that is too long in language 2; language
// 1 has its own English default.
constexpr char kUnknownRoad[] = "\xce\xb4\xd6\xaa\xb5\xc0\xc2\xb7";
constexpr char kReverse[] = "\xb7\xb4\xcf\xf2";

using Bind = BindEnv;

// The return value is the number of roads handed out; the roads themselves stay in the engine's
// g_stRouArm, so the next bind overwrites what `out` points at.
int BindAt(MAPPOINT p, int flag, ROADINFO** out) { return MAP_GetBindRoad(out, p.x, p.y, flag); }

// The foot lies between points 1 and 2 (x 14,500 and 16,000, P at 15,000), so nPtNo is 1, the
// index of the point its segment starts from, and pStart is that point. bVtct is 1 because the
// foot falls inside a segment.
TEST_F(Bind, LoneRoadGivesTheFootAndTheDistanceAlongTheRoad) {
  fx::MeshLine road = RoadAt(7, 30);
  road.pts = {{kPx - 1500, kPy + 30}, {kPx - 500, kPy + 30}, {kPx + 1000, kPy + 30}};
  RunRoads({road});
  ROADINFO* r = nullptr;
  ASSERT_EQ(BindAt(P, 2, &r), 1);
  ASSERT_EQ(r, g_stRouArm);
  const MAPPOINT p0 = World(kPx - 1500, kPy + 30), p1 = World(kPx - 500, kPy + 30),
                 foot = World(kPx, kPy + 30);
  EXPECT_EQ(r[0].bVtct, 1);
  EXPECT_EQ(r[0].nPtNo, 1);
  EXPECT_EQ(r[0].lRoadID, 7);
  // The mesh number is handed out doubled, with the lowest bit free for the direction: 110,947
  // becomes 221,894 for travel along the road's points.
  EXPECT_EQ(r[0].lMeshNo, kMeshNo * 2);
  EXPECT_EQ(r[0].pStart.x, p1.x);
  EXPECT_EQ(r[0].pVtct.x, foot.x);
  EXPECT_EQ(r[0].pVtct.y, foot.y);
  EXPECT_EQ(r[0].lDistance, PUB_CalcDistanceEx(P.x, P.y, foot.x, foot.y));
  // Summed piece by piece with the engine's own distance, 1,000 units for the first segment and
  // 500 up to the foot, so that rounding matches.
  EXPECT_EQ(r[0].lDistFromSt, PUB_CalcDistanceEx(p0.x, p0.y, p1.x, p1.y) +
                                  PUB_CalcDistanceEx(p1.x, p1.y, foot.x, foot.y));
  EXPECT_EQ(r[0].lLon, P.x);
  EXPECT_EQ(r[0].lLat, P.y);
  EXPECT_STREQ(r[0].szRoadName, kUnknownRoad);
}

TEST_F(Bind, SecondRoadGoesOutOnlyBelow120Metres) {
  for (const auto& [metres, want] : {std::pair{119, 2}, std::pair{120, 1}}) {
    SCOPED_TRACE(metres);
    // The far road first: after the near one the margin is too small to reach it.
    RunRoads({RoadAt(2, -UnitsAt(metres)), RoadAt(1, 30)});
    ROADINFO* r = nullptr;
    ASSERT_EQ(BindAt(P, 2, &r), want);
    EXPECT_EQ(r[0].lRoadID, 1);
    if (want == 2) {
      EXPECT_EQ(r[1].lRoadID, 2);
      EXPECT_EQ(r[1].lDistance, metres);
    }
    // Each case needs a fresh start on other roads, so the engine is stopped here; clearing
    // started_ keeps TearDown from stopping it a second time.
    Stop();
    started_ = false;
  }
}

// With no foot inside a segment the bind falls back to a shape point, and the distance grows by a
// fixed amount: 10 at the road's end point, 25 at the inner point of the V. pStart and pVtct then
// coincide and bVtct is 0.
TEST_F(Bind, FootOutsideBindsTheNearerShapePointWithEndAdditions) {
  // East of P, end points only; a V whose tip points at P, foot outside both of its segments.
  fx::MeshLine east = fx::StraightRoad(1, kPx + 100, kPx + 400, kPy);
  fx::MeshLine vee = RoadAt(2, 0);
  // Mesh-local y grows southward, so the tip at kPy + 100 is the northernmost point of the V and
  // the one nearest to P.
  vee.pts = {{kPx - 300, kPy + 400}, {kPx, kPy + 100}, {kPx + 300, kPy + 400}};
  struct Case {
    fx::MeshLine road;
    int ptNo;
    int add;
  } cases[] = {{east, 0, 10}, {vee, 1, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.road.roadId);
    RunRoads({c.road});
    ROADINFO* r = nullptr;
    ASSERT_GE(BindAt(P, 2, &r), 1);
    const MAPPOINT at = World(c.road.pts[static_cast<size_t>(c.ptNo)].first,
                              c.road.pts[static_cast<size_t>(c.ptNo)].second);
    EXPECT_EQ(r[0].bVtct, 0);
    EXPECT_EQ(r[0].nPtNo, c.ptNo);
    EXPECT_EQ(r[0].pVtct.x, at.x);
    EXPECT_EQ(r[0].pStart.x, at.x);
    EXPECT_EQ(r[0].lDistance, PUB_CalcDistanceEx(P.x, P.y, at.x, at.y) + c.add);
    Stop();
    started_ = false;
  }
}

// Road 5 comes first in the mesh and also in the result, so a tie is settled by the order of
// reading and not by the road id. Sorting with a comparison that moves equal entries would break
// this.
TEST_F(Bind, EqualDistancesKeepTheEarlierCandidate) {
  RunRoads({RoadAt(5, -40), RoadAt(4, 40)});
  ROADINFO* r = nullptr;
  ASSERT_EQ(BindAt(P, 2, &r), 2);
  EXPECT_EQ(r[0].lDistance, r[1].lDistance);
  EXPECT_EQ(r[0].lRoadID, 5);
  EXPECT_EQ(r[1].lRoadID, 4);
}

// With flag 1 the car's angle counts: 0 is east and 180 west, so this car runs against the road's
// direction. The road is still offered, 120 dearer, and its mesh number stays even, since a
// one-way road is not bound in reverse. In the name, link type 1 puts a word before the reverse
// mark, and road attribute 2 puts its own word there instead.
TEST_F(Bind, AgainstAOneWayRoadCostsAndDecoratesTheName) {
  struct Case {
    uint8_t link;
    int attr;
    std::string tail;
  } cases[] = {
      {15, 0, std::string("(") + kReverse + ")"},
      {1, 0, std::string("(\xc9\xcf\xcf\xc2\xcf\xdf\xb7\xd6\xc0\xeb, ") + kReverse + ")"},
      {1, 2, std::string("(\xcb\xed\xb5\xc0, ") + kReverse + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    fx::MeshLine road = RoadAt(9, 30, 2);  // one way eastward
    road.linkType = c.link;
    road.roadAttr = c.attr;
    road.name = nd::NameOf("Elm");
    RunRoads({road});
    g_CarInfo.lAngle = 180;  // driving west
    ROADINFO* r = nullptr;
    ASSERT_EQ(BindAt(P, 1, &r), 1);
    const MAPPOINT foot = World(kPx, kPy + 30);
    EXPECT_EQ(r[0].lDistance, PUB_CalcDistanceEx(P.x, P.y, foot.x, foot.y) + 120);
    EXPECT_EQ(r[0].lMeshNo, kMeshNo * 2);
    EXPECT_EQ(std::string(r[0].szRoadName), "Elm" + c.tail);
    g_kqNEGlobal.cLanguage = 1;  // English: no decoration
    ASSERT_EQ(BindAt(P, 1, &r), 1);
    EXPECT_STREQ(r[0].szRoadName, "Elm");
    // SetUp runs once per test and not per case, so the language is put back by hand for the next
    // round.
    g_kqNEGlobal.cLanguage = 0;
    Stop();
    started_ = false;
  }
}

// Against the points of a two-way road there is no charge of 120; the road is bound in reverse,
// which sets the lowest bit: 2 * 110,947 + 1 = 221,895. Only the deviation from the direction of
// travel costs, as a whole-number quotient, so 13 degrees add 2 either way.
TEST_F(Bind, TwoWayRoadDrivenAgainstItsPointsGivesAnOddMeshNumber) {
  RunRoads({RoadAt(9, 30, 1)});
  ROADINFO* r = nullptr;
  const MAPPOINT foot = World(kPx, kPy + 30);
  const int32_t d = PUB_CalcDistanceEx(P.x, P.y, foot.x, foot.y);
  g_CarInfo.lAngle = 167;  // 13 degrees off the reverse travel: 13 / 5
  ASSERT_EQ(BindAt(P, 1, &r), 1);
  EXPECT_EQ(r[0].lMeshNo, kMeshNo * 2 + 1);
  EXPECT_EQ(r[0].lDistance, d + 2);
  g_CarInfo.lAngle = 13;  // along the points
  ASSERT_EQ(BindAt(P, 1, &r), 1);
  EXPECT_EQ(r[0].lMeshNo, kMeshNo * 2);
  EXPECT_EQ(r[0].lDistance, d + 2);
}

// In style 4 the rows with kind 10, or with attribute 2, 4 or 5, cost 200, while attribute 3 is
// free. In style 0 with flag 0, link type 2 costs 200, and link types 3, 6 and 8 cost 20 and are
// handed out as kind 11. Link type 3 under flag 2 and link type 2 under flag 1 cost nothing and
// keep their kind.
TEST_F(Bind, PreferenceCosts) {
  struct Case {
    int style, flag;
    uint8_t kind, link;
    int attr;
    int cost, kindOut;
  } cases[] = {
      {4, 2, 10, 1, 0, 200, 10}, {4, 2, 16, 1, 2, 200, 16}, {4, 2, 16, 1, 4, 200, 16},
      {4, 2, 16, 1, 5, 200, 16}, {4, 0, 16, 2, 3, 0, 16},   {0, 0, 16, 2, 0, 200, 16},
      {0, 0, 16, 3, 0, 20, 11},  {0, 0, 16, 6, 0, 20, 11},  {0, 0, 16, 8, 0, 20, 11},
      {0, 2, 16, 3, 0, 0, 16},   {0, 1, 10, 2, 2, 0, 10},
  };
  fx::MeshLine road = RoadAt(3, 30);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "style " << c.style << " flag " << c.flag << " kind " << int{c.kind} << " link "
                 << int{c.link} << " attr " << c.attr);
    road.kind = c.kind;
    road.linkType = c.link;
    road.roadAttr = c.attr;
    RunRoads({road});
    g_kqNEGlobal.cRouteStyle = static_cast<uint8_t>(c.style);
    ROADINFO* r = nullptr;
    ASSERT_EQ(BindAt(P, c.flag, &r), 1);
    const MAPPOINT foot = World(kPx, kPy + 30);
    EXPECT_EQ(r[0].lDistance, PUB_CalcDistanceEx(P.x, P.y, foot.x, foot.y) + c.cost);
    EXPECT_EQ(r[0].lRoadType, c.kindOut);
    g_kqNEGlobal.cRouteStyle = 0;
    Stop();
    started_ = false;
  }
}

// A name of 19 characters is still handed out whole; one of 20 is replaced by the default and not
// cut short. A null `want` stands for the name itself.
TEST_F(Bind, RoadsWithoutAUsableNameGetTheDefaultName) {
  struct Case {
    int nameLen;
    uint8_t language;
    const char* want;
  } cases[] = {
      {0, 0, kUnknownRoad}, {20, 1, "No Defined Road"}, {20, 2, kUnknownRoad}, {19, 1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameLen);
    fx::MeshLine road = RoadAt(3, 30);
    road.name = nd::NameOf(std::string(static_cast<size_t>(c.nameLen), 'n'));
    RunRoads({road});
    g_kqNEGlobal.cLanguage = c.language;
    ROADINFO* r = nullptr;
    ASSERT_EQ(BindAt(P, 2, &r), 1);
    EXPECT_EQ(std::string(r[0].szRoadName), c.want != nullptr ? c.want : std::string(19, 'n'));
    Stop();
    started_ = false;
  }
}

// A longitude of -1 selects the view centre, and the latitude beside it is ignored. When nothing
// is near, the count is 0 but the out pointer is still set to the result array, so callers must go
// by the count.
TEST_F(Bind, MinusOneBindsTheMainViewCentreAndNothingNearGivesNone) {
  RunRoads({RoadAt(3, 30)});
  ROADINFO* r = nullptr;
  g_MainMap.lCenterLon = P.x;
  g_MainMap.lCenterLat = P.y;
  ASSERT_EQ(MAP_GetBindRoad(&r, -1, 0, 2), 1);
  EXPECT_EQ(r[0].lLon, P.x);
  const MAPPOINT far = World(kPx, kPy + 20000);
  EXPECT_EQ(MAP_GetBindRoad(&r, far.x, far.y, 1), 0);
  EXPECT_EQ(r, g_stRouArm);
}

TEST_F(Bind, DenseMeshesStartWithTheSmallMargin) {
  // A road 3,000 units from P: within the usual margin, beyond the one of a dense mesh.
  for (const auto& [grid, found] : {std::pair{3999, 1}, std::pair{4000, 0}}) {
    SCOPED_TRACE(grid);
    std::vector<fx::MeshLine> roads = fx::GridRoads(grid, 100);
    // The road under test comes on top of the grid, so the mesh holds one road more than GridRoads
    // returns. The grid must stay out of reach of P, or it would be bound in place of this road.
    roads.push_back(RoadAt(1, 3000));
    RunRoads(roads);
    ROADINFO* r = nullptr;
    EXPECT_EQ(BindAt(P, 2, &r), found);
    Stop();
    started_ = false;
  }
}

TEST_F(Bind, UncachedMeshesAreReadOneByOneAndNotKept) {
  // P near the east edge of its mesh: the eastern neighbour is read by itself.
  const MAPPOINT q = World(31200, kPy);
  fx::MeshContent a, b;
  b.roads = {fx::StraightRoad(6, 0, 400, kPy + 30)};
  Run({fx::ChinaMesh(kCol, kRow, a), fx::ChinaMesh(kCol + 1, kRow, b)});
  // Every slot is emptied so that the bind finds no mesh in memory and has to read for itself; the
  // slot index comes from the pointer difference. The check at the end shows that the slots are
  // still empty afterwards.
  for (MapLaySlot& s : g_stMapLay) Mapload_MapFree(static_cast<int16_t>(&s - g_stMapLay));
  ROADINFO* r = nullptr;
  ASSERT_EQ(MAP_GetBindRoad(&r, q.x, q.y, 2), 1);
  EXPECT_EQ(r[0].lRoadID, 6);
  EXPECT_EQ(r[0].lMeshNo, (kMeshNo + 1) * 2);
  for (const MapLaySlot& s : g_stMapLay) EXPECT_EQ(s.pRoadData, nullptr);
}

TEST_F(Bind, NearestRoadsUpToTheCount) {
  RunRoads({RoadAt(1, 90), RoadAt(2, 30), RoadAt(3, -60)});
  ROADINFO* r = nullptr;
  // A marker left in every entry, so that the 0 read below proves the array is cleared even when
  // the count is refused.
  for (ROADINFO& s : g_stRouInfo) s.lRoadID = 77;
  EXPECT_EQ(MAP_GetNearestRoad(1000, &r, P.x, P.y, 32), 0);
  EXPECT_EQ(g_stRouInfo[0].lRoadID, 0) << "cleared";
  EXPECT_EQ(MAP_GetNearestRoad(1000, &r, P.x, P.y, 0), 0);
  EXPECT_EQ(MAP_GetNearestRoad(1000, &r, P.x, P.y, -3), 0);
  // 31 is the largest count accepted; 32, 0 and -3 were refused above. Roads come back by
  // distance, 30, 60 and 90 units, whatever their order in the mesh.
  ASSERT_EQ(MAP_GetNearestRoad(1000, &r, P.x, P.y, 31), 3);
  EXPECT_EQ(r, g_stRouInfo);
  EXPECT_EQ(r[0].lRoadID, 2);
  EXPECT_EQ(r[1].lRoadID, 3);
  EXPECT_EQ(r[2].lRoadID, 1);
  EXPECT_EQ(r[0].lMeshNo, kMeshNo * 2);
  // Stays 0 here although the foot lies inside the road, where MAP_GetBindRoad reports 1.
  EXPECT_EQ(r[0].bVtct, 0);
  EXPECT_EQ(r[0].lLon, P.x);
  EXPECT_EQ(r[3].lRoadID, 0);
  ASSERT_EQ(MAP_GetNearestRoad(1000, &r, P.x, P.y, 1), 1);
  EXPECT_EQ(r[0].lRoadID, 2);
  const MAPPOINT foot = World(kPx, kPy + 30);
  EXPECT_EQ(MAP_GetNearestRoad(PUB_CalcDistanceEx(P.x, P.y, foot.x, foot.y), &r, P.x, P.y, 5), 0)
      << "the radius is exclusive";
}

}  // namespace
}  // namespace kqnav::testing
