// Route planning entry points over the generated network: the request table, time slots, the
// guided result and its slot, alternative routes, a simulated drive with its prompts, and
// re-planning after the vehicle leaves the route.
#include <gtest/gtest.h>

#include <random>
#include <cstdio>
#include <set>

#include "geometry.h"
#include "guidance_env.h"
#include "route_search.h"

namespace guidetest {
namespace {

namespace fx = kqroute::fixture;

class Plan : public GuidanceEnv {
 protected:
  void SetUp() override {
    GuidanceEnv::SetUp();
    ROUTE_VarInit();
    Route_SetDefaultParam();
    net_ = fx::GridNetwork({.rows = 1, .cols = 2, .n = 4, .seed = 3});
    ASSERT_TRUE(files_.Open(net_));
    ASSERT_TRUE(Write(gfx::GuideDataForNetwork(net_)));
    g_kqNEGlobal.cRouteStyle = 0;
  }
  // The middle of road `id` of level-0 mesh `m`, left toward its end node.
  ROADINFO OnRoad(size_t m, uint16_t id) const {
    const fx::Mesh& mesh = net_.levels[0].meshes[m];
    const fx::Road& r = mesh.roads[id];
    const gfx::Pt a = gfx::NodePosition(mesh, r.start), b = gfx::NodePosition(mesh, r.end);
    ROADINFO p{};
    p.lMeshNo = static_cast<int32_t>(mesh.number * 2);
    p.lRoadID = id;
    p.lLon = (a.x + b.x) / 2;
    p.lLat = (a.y + b.y) / 2;
    p.bVtct = 1;
    p.pStart = MAPPOINT{a.x, a.y};
    p.pVtct = MAPPOINT{p.lLon, p.lLat};
    p.lDistFromSt = static_cast<int32_t>(r.length / 20);
    return p;
  }
  // A start and a destination in different meshes that plan, and the plan made.
  bool PlanSomething(std::vector<ROADINFO>* pts) {
    std::mt19937 rng(7);
    const auto& ms = net_.levels[0].meshes;
    for (int round = 0; round < 100; ++round) {
      const auto a = static_cast<uint16_t>(1 + rng() % (ms[0].roads.size() - 1));
      const auto b = static_cast<uint16_t>(1 + rng() % (ms[1].roads.size() - 1));
      *pts = {OnRoad(0, a), OnRoad(1, b)};
      const int got = ROUTE_GetRoutePlan(2, pts->data(), 0, 0);
      if (got == 1 && g_pGuideData->lTotalRoad >= 4) return true;
    }
    return false;
  }
  fx::Network net_;
};

ROADINFO Pt(int32_t lon, int32_t lat) {
  ROADINFO p{};
  p.lLon = lon;
  p.lLat = lat;
  p.lMeshNo = 2;
  p.lRoadID = 1;
  return p;
}

TEST_F(Plan, RequestTable) {
  const ROADINFO a = Pt(kLon, kLat), b = Pt(kLon + 3000, kLat + 1000), none{};
  struct Case {
    const char* what;
    std::vector<ROADINFO> pts;
    int style;
    int result;
    uint32_t error;
  } cases[] = {
      {"equal neighbours", {a, a}, 0, 0, 0x3000024},
      {"equal around an absent point", {a, none, a, b}, 0, 0, 0x3000024},
      {"one present point", {none, a, none}, 0, 0, 0x1234},
      {"second point west of the map", {a, Pt(69999999, kLat)}, 0, 0, 0x3000026},
      {"style 6", {a, b}, 6, 0, 0x300001d},
      {"more than six points", {a, b, a, b, a, b, a}, 5, 0, 0x1234},
      {"style 5", {a, b}, 5, 1, 0x1234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_ul32ErrorCode = 0x1234;
    g_kqNEGlobal.cRouteStyle = static_cast<uint8_t>(c.style);
    EXPECT_EQ(ROUTE_GetRoutePlan(static_cast<int>(c.pts.size()), c.pts.data(), 0, 0), c.result);
    EXPECT_EQ(g_ul32ErrorCode, c.error);
  }
  // (absent, A, B): A goes to slot 0, B to slot 5; style 5 guides the straight line.
  g_kqNEGlobal.cRouteStyle = 5;
  const ROADINFO req[] = {none, a, b};
  ASSERT_EQ(ROUTE_GetRoutePlan(3, req, 0, 0), 1);
  ASSERT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
  const GuideRoute* r = g_pGuideData;
  EXPECT_EQ(r->RoadInfo[0].lLon, a.lLon);
  EXPECT_EQ(r->RoadInfo[5].lLon, b.lLon);
  EXPECT_EQ(r->RoadInfo[1].lLon, 0);
  EXPECT_EQ(r->RoadInfo[2].lLon, 0);
  EXPECT_EQ(r->lTotalRoad, 1);
}

TEST_F(Plan, StraightLineLengthLimit) {
  // Points whose distance is exactly 4,500,000 m and 4,500,001 m.
  ROADINFO at{}, over{};
  bool haveAt = false, haveOver = false;
  const ROADINFO a = Pt(80000000, 20000000);
  for (int32_t dy = 0; dy < 2000 && !(haveAt && haveOver); ++dy) {
    int32_t lo = 0, hi = 60000000;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (PUB_CalcDistance(a.lLon, a.lLat, a.lLon + mid, a.lLat + dy) < 4500000)
        lo = mid + 1;
      else
        hi = mid;
    }
    for (int32_t x = lo - 3; x <= lo + 40; ++x) {
      const int32_t d = PUB_CalcDistance(a.lLon, a.lLat, a.lLon + x, a.lLat + dy);
      if (d == 4500000 && !haveAt) at = Pt(a.lLon + x, a.lLat + dy), haveAt = true;
      if (d == 4500001 && !haveOver) over = Pt(a.lLon + x, a.lLat + dy), haveOver = true;
    }
  }
  ASSERT_TRUE(haveAt && haveOver);
  g_kqNEGlobal.cRouteStyle = 6;  // a searched request stops at the style check
  const ROADINFO exact[] = {a, at}, longer[] = {a, over};
  g_ul32ErrorCode = 0;
  EXPECT_EQ(ROUTE_GetRoutePlan(2, exact, 0, 0), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x300001du);
  EXPECT_EQ(ROUTE_GetRoutePlan(2, longer, 0, 0), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x3000023u);
  EXPECT_EQ(ROUTE_GetMultiRoutePlan(2, longer, 0), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x3000023u);
}

TEST_F(Plan, NetworkPlanIsGuidedWithItsTimeSlot) {
  struct {
    uint8_t h, m;
    int slot;
  } times[] = {{23, 59, 47}, {0, 29, 0}, {12, 30, 25}};
  for (auto t : times) {
    GPSINFO fix{};
    fix.cHour = t.h;
    fix.cMinute = t.m;
    GUIDE_SetGpsTime(fix);
    std::vector<ROADINFO> pts;
    ASSERT_TRUE(PlanSomething(&pts)) << std::hex << g_ul32ErrorCode;
    EXPECT_EQ(g_ucTime, t.slot);
    EXPECT_EQ(g_ucCurLevel, 0);
    EXPECT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
    EXPECT_EQ(g_lCurRoute, 0);
    EXPECT_EQ(g_pMultGuideData[0], g_pGuideData);
    EXPECT_EQ(m_cHour, t.h);
  }
  // A plan whose guide route cannot be built keeps the guided one.
  GuideRoute* guided = g_pGuideData;
  const int32_t roads = guided->lTotalRoad;
  ASSERT_EQ(std::remove((files_.root() + "idx/guideidx0.dat").c_str()), 0);
  std::vector<ROADINFO> again;
  EXPECT_FALSE(PlanSomething(&again));
  EXPECT_EQ(g_ul32ErrorCode, 0x3030004u);
  EXPECT_EQ(g_pGuideData, guided);
  EXPECT_EQ(g_pGuideData->lTotalRoad, roads);
  EXPECT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
  ASSERT_TRUE(Write(gfx::GuideDataForNetwork(net_)));
  // Style 4 keeps its route in slot 0, marked.
  g_kqNEGlobal.cRouteStyle = 4;
  std::vector<ROADINFO> pts;
  ASSERT_TRUE(PlanSomething(&pts));
  EXPECT_EQ(g_cIsReverting, 1);
  EXPECT_EQ(g_pMultGuideData[0], g_pGuideData);
}

TEST_F(Plan, LegsMeetingOnARoadHoldItOnce) {
  // A way point in the middle of road R, reached driving R forward and left forward: the joined
  // chain holds R once, so the guide route holds it as the two halves split at the way point.
  const auto& ms = net_.levels[0].meshes;
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    const auto a = static_cast<uint16_t>(1 + rng() % (ms[0].roads.size() - 1));
    const auto rr = static_cast<uint16_t>(1 + rng() % (ms[1].roads.size() - 1));
    const auto c = static_cast<uint16_t>(1 + rng() % (ms[1].roads.size() - 1));
    if (rr == c || ms[1].roads[rr].further != 0) continue;
    const ROADINFO A = OnRoad(0, a), B = OnRoad(1, rr), C = OnRoad(1, c);
    // The first leg alone must end on R forward.
    const ROADINFO ab[] = {A, B};
    if (ROUTE_GetRoutePlan(2, ab, 0, 0) != 1) continue;
    const GuideRoute* legRoute = g_pGuideData;
    const GuideRoad& last = legRoute->pGuideRoad[legRoute->lTotalRoad - 1];
    const uint32_t guideR = ms[1].roads[rr].guide;
    if (static_cast<uint32_t>(last.lGuideNo) != guideR || last.cReverse != 0) continue;
    const ROADINFO abc[] = {A, B, C};
    if (ROUTE_GetRoutePlan(3, abc, 0, 0) != 1) continue;
    const GuideRoute* r = g_pGuideData;
    std::vector<int> pieces;
    for (int i = 0; i < r->lTotalRoad; ++i)
      if (static_cast<uint32_t>(r->pGuideRoad[i].lGuideNo) == guideR) pieces.push_back(i);
    ASSERT_FALSE(pieces.empty());
    if (r->pGuideRoad[pieces.front() + 0].cReverse != 0) continue;
    EXPECT_LE(pieces.size(), 2u) << "R once in the chain";
    if (pieces.size() == 2) {
      EXPECT_EQ(pieces[1], pieces[0] + 1);
    }
    return;
  }
  ADD_FAILURE() << "no request meeting on a road forward";
}

TEST_F(Plan, AlternativesLeaveTheGuidedRouteAlone) {
  g_kqNEGlobal.cRouteStyle = 2;
  std::vector<ROADINFO> pts;
  ASSERT_TRUE(PlanSomething(&pts));
  GuideRoute* guided = g_pGuideData;
  ASSERT_EQ(g_pMultGuideData[2], guided);
  const int32_t roads = guided->lTotalRoad;
  ASSERT_EQ(ROUTE_GetMultiRoutePlan(2, pts.data(), 0), 1) << std::hex << g_ul32ErrorCode;
  EXPECT_EQ(g_pGuideData, guided);
  EXPECT_EQ(g_pMultGuideData[2], guided);
  EXPECT_EQ(guided->lTotalRoad, roads);
  for (int s : {0, 1, 3}) {
    ASSERT_NE(g_pMultGuideData[s], nullptr) << s;
    EXPECT_NE(g_pMultGuideData[s], guided);
  }
  EXPECT_EQ(GUIDE_GetAvailableRoute(), 4);
  PATHSTATISTICINFO st[4];
  EXPECT_EQ(GUIDE_GetMultPathStatisticInfo(st, 4), 4);
  EXPECT_GT(st[1].lTotalDis, 0);
  // Choosing and confirming another slot makes it the guided route.
  ASSERT_EQ(GUIDE_ChangeSelRoute(1), 1);
  EXPECT_EQ(GUIDE_ChangeSelRoute(7), 0);
  GuideRoute* chosen = g_pMultGuideData[1];
  ASSERT_EQ(GUIDE_ConfirmCurRoute(), 1);
  EXPECT_EQ(g_pGuideData, chosen);
  EXPECT_EQ(g_lCurRoute, 1);
  EXPECT_EQ(GUIDE_GetAvailableRoute(), 1);
}

TEST_F(Plan, SimulatedDrivePromptsEachManeuverOnceInOrder) {
  std::vector<ROADINFO> pts;
  ASSERT_TRUE(PlanSomething(&pts));
  const GuideRoute* r = g_pGuideData;
  // The prompt of the current maneuver again, bounded by the caller's buffer.
  char whole[400] = {}, cut[8];
  const int n = GUIDE_GetNaviSound(whole, sizeof whole);
  ASSERT_GT(n, 8);
  EXPECT_EQ(static_cast<size_t>(n), std::strlen(whole));
  EXPECT_NE(std::string(whole).find("[n1]"), std::string::npos);
  std::memset(cut, 'x', sizeof cut);
  EXPECT_EQ(GUIDE_GetNaviSound(cut, sizeof cut), 7);
  EXPECT_EQ(cut[7], '\0');
  ASSERT_EQ(DEMO_StartSimulate(), 1);
  EXPECT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_DEMO);
  std::vector<std::pair<int32_t, std::string>> prompts;
  ROADNODE info{};
  int steps = 0;
  for (int more = 1; more != 0 && steps < 100000; ++steps) {
    more = DEMO_Simulating();
    char text[400] = {};
    ASSERT_EQ(GUIDE_GetNavigateInfo(&info, text, sizeof text), 1);
    if (text[0] != '\0') prompts.emplace_back(info.lNodeNo, text);
  }
  DEMO_EndSimulate();
  EXPECT_FALSE(g_kqNEGlobal.ulFlags & KQFLAG_DEMO);
  EXPECT_EQ(info.lNextDis, 0);
  EXPECT_EQ(info.lRemainDis, 0);
  ASSERT_FALSE(prompts.empty());
  // Each maneuver speaks in route order: distance stages first, then its own phrase once.
  const std::string about = "\xB4\xF3\xD4\xBC*";
  std::set<int32_t> nearSeen;
  for (size_t i = 0; i < prompts.size(); ++i) {
    SCOPED_TRACE(prompts[i].second);
    const int32_t m = prompts[i].first;
    if (i > 0) {
      EXPECT_GE(m, prompts[i - 1].first) << "in route order";
    }
    const uint8_t code = r->pGuideRoad[m].cSoundType;
    if (code != 22) {
      EXPECT_NE(prompts[i].second.find("[n1]"), std::string::npos);
      EXPECT_NE(prompts[i].second.find("[n2]"), std::string::npos);
    }
    const bool staged = prompts[i].second.rfind(about, 0) == 0;
    EXPECT_FALSE(nearSeen.count(m)) << "nothing after the maneuver's last prompt";
    if (code == 22) {
      if (!staged) nearSeen.insert(m);
      continue;
    }
    const size_t at = prompts[i].second.find(g_strSound[code]);
    EXPECT_NE(at, std::string::npos) << "the phrase of the road's prompt code";
    if (!staged) {
      EXPECT_EQ(at, 0u);
      nearSeen.insert(m);
    }
  }
  EXPECT_EQ(prompts.back().first, r->lTotalRoad - 1);
  EXPECT_EQ(prompts.back().second.rfind(g_strCommon[24], 0), 0u) << "arrival";
  // Every maneuver on a road long enough to take fixes gets its last prompt.
  for (int32_t i = 0; i < r->lTotalRoad; ++i) {
    const GuideRoad& g = r->pGuideRoad[i];
    if (g.cSoundType < 22 || g.cSoundType > 92 || g_strSound[g.cSoundType][0] == '\0') continue;
    if (g.lPointNum >= 2 &&
        PUB_CalcDistance(g.pPoint[0].x, g.pPoint[0].y, g.pPoint[g.lPointNum - 1].x,
                         g.pPoint[g.lPointNum - 1].y) > 2 * kDemoStepMetres) {
      EXPECT_TRUE(nearSeen.count(i)) << i << " of " << r->lTotalRoad << " guide road " << g.lGuideNo
                                     << " code " << int{g.cSoundType};
    }
  }
}

TEST_F(Plan, OffRouteFixesReplan) {
  std::vector<ROADINFO> pts;
  ASSERT_TRUE(PlanSomething(&pts));
  const GuideRoute* first = g_pGuideData;
  int32_t maxLat = 0;
  for (const auto& m : net_.levels[0].meshes)
    for (uint16_t n = 1; n < m.nodes.size(); ++n)
      maxLat = std::max(maxLat, gfx::NodePosition(m, n).y);
  // Language changes re-run the last fix; before any fix they count nothing as off the route.
  for (int k = 0; k < 6; ++k) GUIDE_ParamChanged(36);
  EXPECT_EQ(g_pGuideData, first);
  GPSDRINFO fix{};
  // On the route first.
  fix.Gps.lLon = first->pGuideRoad[0].pPoint[0].x;
  fix.Gps.lLat = first->pGuideRoad[0].pPoint[0].y;
  GUIDE_SetGpsInfo(fix);
  EXPECT_EQ(GUIDE_IsYawed(), 0);
  // 400 m north of every road.
  fix.Gps.lLat = maxLat + 3600;
  for (int k = 0; k < 3; ++k) GUIDE_SetGpsInfo(fix);
  EXPECT_EQ(g_pGuideData, first) << "three fixes off the route do not re-plan";
  EXPECT_EQ(GUIDE_IsYawed(), 0);
  GUIDE_SetGpsInfo(fix);
  EXPECT_EQ(g_ucCurLevel, 1) << "re-planned with plan flags 1";
  ASSERT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
  EXPECT_EQ(GUIDE_IsYawed(), 1);
  EXPECT_EQ(GUIDE_IsYawed(), 0);
  EXPECT_EQ(g_pGuideData->RoadInfo[5].lLon, pts[1].lLon) << "to the same destination";
}

}  // namespace
}  // namespace guidetest
