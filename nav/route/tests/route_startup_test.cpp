// The route module inside the engine: started on the sample roots, answering guide-road numbers
// and searching a leg across the sample network's border.
#include <gtest/gtest.h>

#include "jvq_api.h"
#include "kq/testing.h"
#include "nav_fixture.h"
#include "pub_error.h"
#include "route_api.h"
#include "route_fixture.h"
#include "route_search.h"

namespace {

namespace fx = kqnav::fixture;
namespace rfx = kqroute::fixture;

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

}  // namespace
