// Road expansion: what entering a road costs, or whether it may be entered at all.
#include <gtest/gtest.h>

#include "route_env.h"
#include "sys_param.h"

namespace {

using namespace routetest;
using namespace kqroute::fmt;

struct RoadSpec {
  uint8_t cls = 1, kind = 0;
  uint16_t inside = 0;
};

struct Case {
  const char* what;
  int style = 4;
  int dir = 0;
  uint32_t eCost = 0;
  RoadSpec from, to;
  std::vector<fx::Ban> bans;
  std::vector<fx::TimedBan> timed;
  int slot = 0;
  int avoidMask = 0;
  uint32_t endInside = 0;
  bool entered = true;
  uint32_t delta = 0;  // cost of road 7 over e's cost
};

// Junction node 1 joins road 5 (from node 2) and road 7 (to node 3), both 1000 dm heading east;
// roads 1 to 4 and 6 are closed fillers.
fx::Mesh Junction(const Case& c) {
  fx::Mesh m;
  m.number = 1;
  for (int i = 0; i < 3; ++i) m.AddNode();
  uint32_t guide = 100;
  auto road = [&](uint16_t s, uint16_t e, uint8_t travel, const RoadSpec& spec) {
    fx::Road r;
    r.start = s;
    r.end = e;
    r.travel = travel;
    r.guide = guide;
    guide += 10;
    r.cls = spec.cls;
    r.kind = spec.kind;
    r.inside = spec.inside;
    r.heading = 90;
    r.length = 1000;
    return m.AddRoad(r);
  };
  // Roads are numbered in the order they are added, so four fillers here and one between the two
  // open roads give those the numbers 5 and 7. Travel 0 closes the fillers.
  for (int i = 0; i < 4; ++i) road(2, 3, 0, {});
  road(2, 1, kTwoWay, c.from);
  road(2, 3, 0, {});
  road(1, 3, kTwoWay, c.to);
  // Bans belong to the node where the move takes place, and roads 5 and 7 meet at node 1.
  m.nodes[1].j.bans = c.bans;
  m.nodes[1].j.timed = c.timed;
  return m;
}

class Expand : public ::testing::TestWithParam<Case> {};

TEST_P(Expand, CostOfEnteringRoad7) {
  const Case& c = GetParam();
  fx::Network net;
  net.levels[0].meshCount = 2;
  net.levels[0].meshes = {Junction(c)};
  ROUTE_VarInit();
  RouteFiles files;
  ASSERT_TRUE(files.Open(net));
  Route_SetDefaultParam();
  Route_ResetVal();
  m_bRouteNoMem = false;
  ASSERT_EQ(Route_InitDJMem(), 1);
  ASSERT_EQ(Route_DjInit(), 1);
  // The case's settings go in after the module's set-up calls, so no default set there can replace
  // them.
  g_ucLeadStyle = static_cast<uint8_t>(c.style);
  g_ucTime = static_cast<uint8_t>(c.slot);
  g_kqNEGlobal.lAvoidPlanValue = c.avoidMask;
  m_ulBInsideId = 0;
  m_ulEInsideId = c.endInside;
  // No mesh is numbered 0 and no position is 0xFFFF, so mesh 1 is treated as neither end of a leg
  // and the cost comes from the move alone.
  m_ulBMeshNo = m_ulEMeshNo = 0;
  const uint16_t p = Route_LoadMeshData(0, 1, 0);
  ASSERT_EQ(p, 0);
  g_usBMeshsub = g_usEMeshsub = 0xFFFF;
  SearchLink e{static_cast<uint8_t>(c.dir), 2, 5, 1, p, c.eCost, 0};
  Route_GetNodeLinkInfo(&e, 0, 5, 90, 0, 60000);
  bool found = false;
  uint32_t cost = 0;
  // Takes links off this direction's heap until it is empty, so road 7 is found wherever its cost
  // ranks it. A road that may not be entered simply never appears.
  while (SearchLink* s = Route_DjDeleteMin(&m_stRoadHeap[c.dir])) {
    if (s->usRoad == 7) {
      found = true;
      cost = s->ulCost;
    }
  }
  EXPECT_EQ(found, c.entered) << c.what;
  if (found && c.entered) {
    // The starting cost is subtracted, so `delta` covers the move alone whatever eCost is. It has
    // no meaning for a refused road and is not compared then.
    EXPECT_EQ(cost - c.eCost, c.delta) << c.what;
  }
  // There is no fixture to clean up, so the mesh is freed here and the avoid mask and time slot go
  // back to 0 for the tests that follow.
  Route_FreeMeshInfo();
  g_kqNEGlobal.lAvoidPlanValue = 0;
  g_ucTime = 0;
}

// Packs a window of the ban from road 5 to road 7 into one word, first slot in the low byte and
// slot count in the high byte: Window(14, 4) is 0x040E and covers slots 14 to 17.
fx::TimedBan Window(int first, int count) {
  return fx::TimedBan{5, 7, {static_cast<uint16_t>(first | count << 8)}};
}

Case Make(const char* what, auto&& edit) {
  Case c;
  c.what = what;
  // At the default style 4 the plain move costs road 7's length, 1000. This is set before `edit`
  // runs so that a case can override it.
  c.delta = 1000;
  edit(c);
  return c;
}

constexpr uint32_t kBan = 80000000;

// Tests are named by position, case0 onward, because the descriptions contain spaces and commas
// that test names may not have. A row inserted in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, Expand,
    ::testing::Values(Make("plain move", [](Case&) {}),
                      Make("simple ban taken at the limit",
                           [](Case& c) {
                             // 50000 is the last cost at which a banned move is still allowed, at
                             // a price of kBan. One more, in the next case, and the road is
                             // refused outright.
                             c.eCost = 50000;
                             c.bans = {{5, 7}};
                             c.delta = 1000 + kBan;
                           }),
                      Make("simple ban above the limit",
                           [](Case& c) {
                             c.eCost = 50001;
                             c.bans = {{5, 7}};
                             c.entered = false;
                           }),
                      Make("ban of another pair",
                           [](Case& c) {
                             // The cost is above the limit on purpose: if the ban on 7 to 5 were
                             // wrongly applied to the move from 5 to 7, the road would be refused.
                             c.eCost = 60000;
                             c.bans = {{7, 5}};
                           }),
                      Make("destination search reads the ban in driving order",
                           [](Case& c) {
                             // In direction 1 the search runs against the traffic: expanding from
                             // road 5 to road 7 means driving from 7 to 5. The ban that the
                             // previous case ignored therefore applies.
                             c.dir = 1;
                             c.eCost = 60000;
                             c.bans = {{7, 5}};
                             c.entered = false;
                           }),
                      Make("timed ban, first slot",
                           [](Case& c) {
                             c.timed = {Window(14, 4)};
                             c.slot = 14;
                             c.delta = 1000 + kBan;
                           }),
                      Make("timed ban, last slot",
                           [](Case& c) {
                             c.timed = {Window(14, 4)};
                             // The window's last slot is 14 + 4 - 1 = 17; slot 18 in the next case
                             // is outside it and costs the plain 1000.
                             c.slot = 17;
                             c.delta = 1000 + kBan;
                           }),
                      Make("timed ban, after the window",
                           [](Case& c) {
                             c.timed = {Window(14, 4)};
                             c.slot = 18;
                           }),
                      Make("timed ban with a window count past five reads five",
                           [](Case& c) {
                             c.timed = {Window(14, 4)};
                             // The count claims 200 windows although one was given. Reading stops
                             // at five, and the real window still bans slot 15.
                             c.timed[0].windowCount = 200;
                             c.slot = 15;
                             c.delta = 1000 + kBan;
                           }),
                      Make("avoided kind 2 entered from kind 1",
                           [](Case& c) {
                             c.avoidMask = 2;
                             c.from.kind = 1;
                             c.to.kind = 2;
                             c.delta = 1000 + kBan;
                           }),
                      Make("avoided kind 2 entered from kind 2",
                           [](Case& c) {
                             // The avoided kind is charged on entry from another kind, so going on
                             // from kind 2 to kind 2 costs nothing extra.
                             c.avoidMask = 2;
                             c.from.kind = 2;
                             c.to.kind = 2;
                           }),
                      Make("class group, style 3",
                           [](Case& c) {
                             c.style = 3;
                             c.from.cls = 3;
                             c.to.cls = 6;
                             c.delta = 1000 + 1000;
                           }),
                      Make("class group, style 0",
                           [](Case& c) {
                             c.style = 0;
                             c.from.cls = 3;
                             c.to.cls = 6;
                             // Style 0 charges 900 for the same 1000 of length, and its surcharge
                             // for going from class 3 to class 6 is 10000 where style 3 adds 1000.
                             c.delta = 900 + 10000;
                           }),
                      Make("kind 5 open in style 4", [](Case& c) { c.to.kind = 5; }),
                      Make("kind 5 closed in style 0 from kind 0",
                           [](Case& c) {
                             c.style = 0;
                             c.to.kind = 5;
                             c.entered = false;
                           }),
                      Make("kind 5 open in style 0 from kind 5",
                           [](Case& c) {
                             c.style = 0;
                             c.from.kind = 5;
                             c.to.kind = 5;
                             c.from.cls = 0;
                             c.to.cls = 0;
                             c.delta = 900;
                           }),
                      Make("enclosed group entered from outside",
                           [](Case& c) {
                             c.to.inside = 9;
                             c.delta = 1000 + 1000000;
                           }),
                      Make("enclosed group of the destination road",
                           [](Case& c) {
                             // The surcharge of 1000000 for entering group 9 from outside is
                             // waived when the destination lies in that group, and in the next
                             // case when road 5 is already in it.
                             c.to.inside = 9;
                             c.endInside = 9;
                           }),
                      Make("enclosed group entered from inside",
                           [](Case& c) {
                             c.from.inside = 9;
                             c.to.inside = 9;
                           }),
                      Make("costs saturate instead of wrapping",
                           [](Case& c) {
                             // Adding 1000 to 0xFFFFFF00 would wrap to 0x2E8 and make a very dear
                             // road look cheap. The sum stops at 0xFFFFFFFF instead, which is 0xFF
                             // above the start.
                             c.eCost = 0xFFFFFF00u;
                             c.delta = 0xFF;
                           })),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
