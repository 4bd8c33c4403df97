// The route module inside the engine: started on the sample roots, answering guide-road numbers
// and searching a leg across the sample network's border.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kq/text_convert.h"
#include "geometry.h"
#include "guide_facade.h"
#include "guide_fixture.h"
#include "jvq_api.h"
#include "jvq_route_api.h"
#include "kq/testing.h"
#include "map_bind.h"
#include "map_fixture.h"
#include "nav_fixture.h"
#include "spoken_names.h"
#include "sys_param.h"
#include "pub_error.h"
#include "route_api.h"
#include "route_fixture.h"
#include "route_search.h"

namespace {

namespace fx = kqnav::fixture;
namespace rfx = kqroute::fixture;
namespace gfx = kqroute::guidefixture;

class RouteStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fx::WriteSampleRoots(dir_.path(), &roots_));
    ASSERT_EQ(JVQ_Initialize(roots_.map.c_str(), roots_.poi.c_str(), roots_.user.c_str()), 1);
  }
  void TearDown() override { JVQ_Release(); }
  kq::testing::TempDir dir_;
  fx::Roots roots_;
};

TEST_F(RouteStartup, GuideRoadNumbersOfTheSampleNetwork) {
  const uint32_t a = rfx::GridMesh(100, 200), b = rfx::GridMesh(100, 201);
  EXPECT_EQ(ROUTE_GetLinkID(static_cast<int>(a), 1), 1000u);
  EXPECT_EQ(ROUTE_GetLinkID(static_cast<int>(a), 3), 1004u);
  EXPECT_EQ(ROUTE_GetLinkID(static_cast<int>(b), 1), 1012u);
  g_ul32ErrorCode = 0x55;
  const int above = static_cast<int>(rfx::GridMesh(101, 0)) + 1;
  EXPECT_EQ(ROUTE_GetLinkID(above, 1), 0u);
  EXPECT_EQ(g_ul32ErrorCode, 0x55u) << "a mesh above the level-0 count leaves the error word";
}

TEST_F(RouteStartup, LegAcrossTheSampleBorder) {
  const uint32_t a = rfx::GridMesh(100, 200), b = rfx::GridMesh(100, 201);
  g_ucLeadStyle = 4;
  Route_InitRoute();
  RoutePointInfo bi{}, ei{};
  bi.lDistFromSt = 10;
  ei.lDistFromSt = 40;
  m_pstBRoadinfo = &bi;
  m_pstERoadinfo = &ei;
  SearchPoint s{1, 1, 0xFFFF, 0, 1, 1, a * 2};
  SearchPoint d{0, 1, 0xFFFF, 0, 1, 1, b * 2};
  RouteLinkNode* chain = nullptr;
  ASSERT_EQ(Route_DJStart(s, d, &chain), 1) << std::hex << g_ul32ErrorCode;
  std::vector<uint32_t> codes;
  for (const RouteLinkNode* n = chain; n != nullptr; n = n->pNext) codes.push_back(n->ulCode >> 4);
  // Road 1 to the junction, through the complex crossing to the border, road 1 of mesh B.
  EXPECT_EQ(codes, (std::vector<uint32_t>{1000, 1004, 1006, 1008, 1012}));
  Route_FreeRoute();
}

// The sample map's roads with their route network and guide data: a point in each of two meshes
// binds to a road, and the plan between them follows roads that join end to end.
TEST(SampleMapRoutes, PlannedBetweenTwoMeshesAlongJoinedRoads) {
  kq::testing::TempDir dir;
  fx::Roots roots;
  ASSERT_TRUE(fx::WriteSampleRoots(dir.path(), &roots));
  ASSERT_TRUE(fx::WriteSampleMap(roots.map, 12));
  ASSERT_EQ(JVQ_Initialize(roots.map.c_str(), roots.poi.c_str(), roots.user.c_str()), 1);
  struct Case {
    int32_t lon, lat;  // start; the destination is the second point
    int32_t lon2, lat2;
  } cases[] = {
      {116410896, 39920891, 116304575, 39992922},  // the test view's two points
      {116304575, 39990000, 116410896, 39920891},  // back, from the expressway
      {116330000, 39930000, 116480000, 39860000},  // into the mesh south-east
      {116300000, 39950000, 116330000, 39930000}, {116300000, 39950000, 116300000, 39900000},
      {116300000, 39950000, 116400000, 39950000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lon);
    ROADINFO pts[2] = {};
    ROADINFO* bound = nullptr;
    ASSERT_GE(JVQ_GetBindRoad(&bound, c.lon, c.lat, 0), 1);
    pts[0] = bound[0];
    ASSERT_GE(JVQ_GetBindRoad(&bound, c.lon2, c.lat2, 0), 1);
    pts[1] = bound[0];
    g_kqNEGlobal.cRouteStyle = 0;
    const int planned = JVQ_GetRoutePlan(2, pts);
    EXPECT_EQ(planned, 1) << std::hex << g_ul32ErrorCode;
    if (planned != 1) continue;
    const GuideRoute* r = g_pGuideData;
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->lTotalRoad, 3);
    int64_t lengths = 0;
    for (int i = 0; i < r->lTotalRoad; ++i) {
      const GuideRoad& g = r->pGuideRoad[i];
      lengths += g.lLength;
      EXPECT_EQ(ROUTE_GetLinkID(static_cast<int32_t>(g.ulMeshKey), g.nRoadID),
                static_cast<uint32_t>(g.lGuideNo));
      if (i + 1 < r->lTotalRoad) {
        const MAPPOINT end = g.pPoint[g.lPointNum - 1], next = r->pGuideRoad[i + 1].pPoint[0];
        EXPECT_LE(PUB_CalcDistance(end.x, end.y, next.x, next.y), 1) << "road " << i;
      }
    }
    EXPECT_EQ(r->stStat.lTotalDis, lengths);
    const int32_t line = PUB_CalcDistance(c.lon, c.lat, c.lon2, c.lat2);
    EXPECT_GT(r->stStat.lTotalDis, line * 9 / 10);
    EXPECT_LT(r->stStat.lTotalDis, line * 3) << "roads of a coarse grid";
    JVQ_FreeGuideInfo();
  }
  JVQ_Release();
}

std::string Gbk(const char* utf8) { return kq::ConvertText(utf8, "UTF-8", "GBK"); }

// The sample map's route from the test view's two points, guided and driven: the road lists name
// every road and the road after it in GBK, and so does every prompt that names the road a
// maneuver leads into. Expected names: the UTF-8 text of the guide road's stored words, by iconv.
TEST(SampleMapGuidance, PromptsAndListsNameTheRoadsInGbk) {
  kq::testing::TempDir dir;
  fx::Roots roots;
  ASSERT_TRUE(fx::WriteSampleRoots(dir.path(), &roots));
  ASSERT_TRUE(fx::WriteSampleMap(roots.map, 12));
  ASSERT_EQ(JVQ_Initialize(roots.map.c_str(), roots.poi.c_str(), roots.user.c_str()), 1);
  ROADINFO pts[2] = {};
  ROADINFO* bound = nullptr;
  ASSERT_GE(JVQ_GetBindRoad(&bound, 116410896, 39920891, 0), 1);
  pts[0] = bound[0];
  ASSERT_GE(JVQ_GetBindRoad(&bound, 116304575, 39992922, 0), 1);
  pts[1] = bound[0];
  g_kqNEGlobal.cRouteStyle = 0;
  g_kqNEGlobal.cLanguage = 0;
  ASSERT_EQ(JVQ_GetRoutePlan(2, pts), 1) << std::hex << g_ul32ErrorCode;
  const GuideRoute* r = g_pGuideData;
  ASSERT_NE(r, nullptr);
  std::vector<std::string> want;  // per road; empty for a road without a name
  int named = 0;
  for (int i = 0; i < r->lTotalRoad; ++i) {
    const GuideRoad& g = r->pGuideRoad[i];
    std::string w;
    for (uint32_t k = 0; g.pName != nullptr && k < 16 && w.empty(); ++k) {
      const gfx::CodedName n = gfx::SampleRoadName(k);
      if (n.words.size() == g.cNameLen && std::equal(n.words.begin(), n.words.end(), g.pName))
        w = Gbk(n.utf8);
    }
    if (g.pName != nullptr) {
      ASSERT_FALSE(w.empty()) << "road " << i << " carries a sample name";
    }
    named += w.empty() ? 0 : 1;
    want.push_back(w);
  }
  ASSERT_GT(named, 3);
  guidetest::ExpectGuidanceSays(want, 3);
  JVQ_FreeGuideInfo();
  JVQ_Release();
}

}  // namespace
