// Avoided-road picks: the single road near a point, the roads of a screen rectangle, and the
// avoid-list check.
#include <cstring>

#include "bind_env.h"

namespace kqnav::testing {
namespace {

namespace nd = kqnav::doubles;

// Screen size in pixels; the centre, 240 by 400, is where the point P appears after Show().
constexpr int kWidth = 480, kHeight = 800;

class Avoid : public BindEnv {
 protected:
  // Brings up the main view centred on P. Sizes and positions are packed with x in the low 16 bits
  // and y above them, so 480 by 800 becomes 800 * 65536 + 480. The maps must be running before
  // this is called.
  void Show() {
    PUB_SetParam(0, kWidth | kHeight << 16);
    PUB_SetParam(10, kWidth / 2 | (kHeight / 2) << 16);
    PUB_SetParam(8, 11);
    MAP_MoveMap(1, P.x, P.y);
  }
  // Mesh-local x of the main view's east edge.
  int EastEdgeX() const { return (g_MainMap.rcWorld.right - mf::MeshWest(0, kCol)) / 4; }
};

// The limit is exclusive: a road at 199 metres is found and one at 200 is not. The third case is
// well within reach at 30 metres and is rejected for its link type alone.
TEST_F(Avoid, PicksTheRoadWithin200MetresButNoJunctionLink) {
  struct Case {
    int metres;
    uint8_t link;
    int found;
  } cases[] = {{199, 1, 1}, {200, 1, 0}, {30, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metres);
    fx::MeshLine road = RoadAt(8, -UnitsAt(c.metres));
    road.linkType = c.link;
    road.kind = 3;
    road.name = nd::NameOf("Pine");
    RunRoads({road});
    Show();
    // Registers an id for road 8 of the mesh, which the pick must hand back as lChinaRoadID.
    nd::Get().linkIds[{kMeshNo, 8}] = 4711;
    AVOIDINFO a{};
    // Preset to show that the pick fills the record without clearing the fields it does not own.
    a.lStime.year = 24;
    LINEOBJECT* lines = nullptr;
    int32_t n = -1;
    ASSERT_EQ(MAP_GetAvoidRoadInfo(&a, &lines, &n, P.x, P.y), c.found);
    if (c.found == 1) {
      const MAPPOINT foot = World(kPx, kPy - UnitsAt(c.metres));
      EXPECT_EQ(a.lMeshNo, kMeshNo);
      EXPECT_EQ(a.lRoadID, 8);
      EXPECT_EQ(a.lChinaRoadID, 4711);
      EXPECT_EQ(a.lRoadType, 3);
      EXPECT_EQ(a.lLon, foot.x);
      EXPECT_EQ(a.lLat, foot.y);
      EXPECT_EQ(a.lAvdType, -1);
      EXPECT_EQ(a.lStime.year, 24) << "left as passed";
      EXPECT_STREQ(a.szRoadName, "Pine");
      EXPECT_EQ(g_sAvoidRoad[2], 2);
      ASSERT_EQ(n, 1);
      EXPECT_EQ(lines, g_stAvoidLine.pObj);
      EXPECT_EQ(lines[0].cType, 3);
      EXPECT_EQ(lines[0].nCount, 2);
    } else {
      // Even without a road the name is filled in, so the caller does not see an empty string.
      EXPECT_STREQ(a.szRoadName, kUnnamed);
    }
    // Each case needs a map of its own, so the running one is stopped before the next RunRoads.
    Stop();
    started_ = false;
  }
}

TEST_F(Avoid, ARoadLeavingAndReenteringTheViewGivesSeveralPieces) {
  // An empty map is shown first because the view's east edge, needed to lay out the road, is known
  // only once a view exists.
  RunRoads({});
  Show();
  const int16_t out = static_cast<int16_t>(EastEdgeX() + 300);
  fx::MeshLine road = RoadAt(2, 30);
  // A U shape: east past the edge, down outside the view, and back. The middle stretch lies 300
  // mesh units beyond the edge, so clipping must leave two pieces of two points each.
  road.pts = {{kPx, static_cast<int16_t>(kPy + 30)},
              {out, static_cast<int16_t>(kPy + 30)},
              {out, static_cast<int16_t>(kPy + 300)},
              {kPx, static_cast<int16_t>(kPy + 300)}};
  Stop();
  RunRoads({road});
  Show();
  AVOIDINFO a{};
  LINEOBJECT* lines = nullptr;
  int32_t n = 0;
  ASSERT_EQ(MAP_GetAvoidRoadInfo(&a, &lines, &n, P.x, P.y), 1);
  ASSERT_EQ(n, 2);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(lines[i].nCount, 2);
    for (int k = 0; k < 2; ++k) {
      EXPECT_GE(lines[i].pPntArray[k].x, 0);
      EXPECT_LE(lines[i].pPntArray[k].x, kWidth);
      EXPECT_GE(lines[i].pPntArray[k].y, 0);
      EXPECT_LE(lines[i].pPntArray[k].y, kHeight);
    }
  }
  EXPECT_EQ(lines[0].pPntArray[0].x, kWidth / 2) << "screen points of the main view";
}

// The rectangle spans 40 pixels left and right of the centre and 50 above and below. The roads 10
// units either side of P cross it, while the third lies elsewhere in the mesh.
TEST_F(Avoid, RectanglePickRecordsAndDrawsTheRoadsInside) {
  fx::MeshLine tunnel = RoadAt(1, 10), street = RoadAt(2, -10),
               away = fx::StraightRoad(3, 100, 200, 100);
  tunnel.roadAttr = 2;
  tunnel.kind = 3;
  tunnel.name = nd::NameOf("Tube");
  RunRoads({tunnel, street, away});
  Show();
  AVOIDINFO* avoids = nullptr;
  LINEOBJECT* lines = nullptr;
  int32_t na = 0, nl = 0;
  ASSERT_EQ(MAP_GetAvoidBlockInfo(&avoids, &lines, &na, &nl, MAPRECT{200, 350, 280, 450}), 1);
  ASSERT_EQ(na, 2);
  EXPECT_EQ(avoids, g_stAvoidBlock.pInfo);
  EXPECT_EQ(avoids[0].lRoadID, 1);
  EXPECT_EQ(avoids[0].lChinaRoadID, 0);
  // A rectangle pick marks its records with 0, where the single pick gives -1.
  EXPECT_EQ(avoids[0].lAvdType, 0);
  EXPECT_EQ(avoids[0].lLon, World(kPx + 1000, kPy + 10).x) << "the middle shape point";
  EXPECT_STREQ(avoids[0].szRoadName, "Tube");
  EXPECT_EQ(avoids[1].lRoadID, 2);
  ASSERT_EQ(nl, 2);
  EXPECT_EQ(lines[0].cType, 23) << "tunnel";
  EXPECT_EQ(lines[1].cType, 16);
  // A rectangle without roads.
  ASSERT_EQ(MAP_GetAvoidBlockInfo(&avoids, &lines, &na, &nl, MAPRECT{0, 0, 20, 20}), 0);
  EXPECT_EQ(na, 0);
  EXPECT_EQ(nl, 0);
  EXPECT_EQ(avoids, nullptr);
  EXPECT_EQ(lines, nullptr);
  // The empty pick must also reset the shared result blocks, which still held two roads from the
  // pick before.
  EXPECT_EQ(g_stAvoidBlock.lCount, 0);
  EXPECT_EQ(g_stAvoidLine.lCount, 0);
}

// Entries are matched by lChinaRoadID. Finding 9, the second entry, shows that the search goes
// past the first, and 6 shows that a value between two entries is no match.
TEST_F(Avoid, CheckAgainstTheAvoidList) {
  RunRoads({});
  EXPECT_EQ(MAP_CheckAvoidRoad(5), 0) << "empty list";
  AVOIDINFO a{}, b{};
  a.lChinaRoadID = 5;
  b.lChinaRoadID = 9;
  nd::Get().avoidList = {a, b};
  EXPECT_EQ(MAP_CheckAvoidRoad(9), 1);
  EXPECT_EQ(MAP_CheckAvoidRoad(6), 0);
}

}  // namespace
}  // namespace kqnav::testing
