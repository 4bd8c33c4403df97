// Guide route building: recovery from search chains over the generated network, connectors,
// straight-line routes, shaping at the request points, statistics, distances, release and the
// traffic-state links.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "guide_env.h"

namespace guidetest {
namespace {

namespace fx = kqroute::fixture;

// Numbers of the roads of a chain in route order.
std::vector<int32_t> Expand(const RouteLinkNode* c) {
  // Bit 0 of a node's code gives the direction, the bits from 4 up the lowest road number, and
  // lFurther how many more roads follow. Number 4 with lFurther 2 gives 4, 5, 6 forwards, and 6,
  // 5, 4 when bit 0 is set. A null chain gives an empty list.
  std::vector<int32_t> v;
  for (; c != nullptr; c = c->pNext) {
    const uint32_t first = c->ulCode >> 4;
    for (int32_t k = 0; k <= c->lFurther; ++k)
      v.push_back(static_cast<int32_t>((c->ulCode & 1)
                                           ? first + static_cast<uint32_t>(c->lFurther - k)
                                           : first + static_cast<uint32_t>(k)));
  }
  return v;
}

// Lets a test drive a real search and feed its chain to the guide builder. SearchLeg leaves the
// search object in leg_, so the chain can still be read after it returns; EndsOf then turns the
// chain's two ends into request slots.
class GuideBuild : public GuideEnv {
 protected:
  // A search leg over the generated network with at least `minRoads` roads; its roads in order.
  std::vector<int32_t> SearchLeg(const fx::Network& net, size_t minRoads) {
    EXPECT_TRUE(files_.Open(net));
    // The fixed seed makes the picks repeat from run to run, so a test always gets the same leg
    // for the same network.
    std::mt19937 rng(5);
    const auto& ms = net.levels[0].meshes;
    for (int round = 0; round < 200; ++round) {
      const size_t a = rng() % ms.size(), b = rng() % ms.size();
      // Picks from 1 to size - 1, so entry 0 is never chosen. The mesh needs at least two entries,
      // or the remainder is taken by zero.
      const auto ra = static_cast<uint16_t>(1 + rng() % (ms[a].roads.size() - 1));
      const auto rb = static_cast<uint16_t>(1 + rng() % (ms[b].roads.size() - 1));
      leg_ = std::make_unique<routetest::Leg>();
      leg_->b.lDistFromSt = 1;
      leg_->e.lDistFromSt = 1;
      if (leg_->Run(routetest::Point(ms[a].number, ra, 0, true),
                    routetest::Point(ms[b].number, rb)) != 1)
        continue;
      // Length is counted in roads, not chain nodes, since one node can stand for a whole run of
      // roads.
      const auto roads = Expand(leg_->chain);
      if (roads.size() >= minRoads) return roads;
    }
    // ASSERT macros cannot be used in a function that returns a value, so the failure is recorded
    // here and the empty list makes the caller stop at its own check.
    ADD_FAILURE() << "no leg long enough";
    return {};
  }
  // Request slots at the first point of the first road and the last point of the last road.
  std::vector<ROADINFO> EndsOf(const gfx::GuideData& g, const std::vector<int32_t>& roads,
                               const RouteLinkNode* c) {
    // at() throws for a road number without a record, so the guide data must come from the same
    // network as the chain.
    const auto& f = g.records.at(static_cast<uint32_t>(roads.front())).points;
    const auto& l = g.records.at(static_cast<uint32_t>(roads.back())).points;
    // A road driven in reverse is entered at its last stored point and left at its first. Each end
    // needs its own flag, because the first and last node can differ in direction.
    const bool firstRev = c->ulCode & 1;
    const RouteLinkNode* lastNode = c;
    while (lastNode->pNext != nullptr) lastNode = lastNode->pNext;
    const bool lastRev = lastNode->ulCode & 1;
    const gfx::Pt s = firstRev ? f.back() : f.front();
    const gfx::Pt d = lastRev ? l.front() : l.back();
    return Points(MAPPOINT{s.x, s.y}, MAPPOINT{d.x, d.y});
  }
  // Owns the search whose chain the tests pass on; another SearchLeg call replaces it, and chain
  // pointers taken before must not be used after that.
  std::unique_ptr<routetest::Leg> leg_;
};

// Runs the whole path from search to guide route and compares each built road with the chain it
// came from, then checks that the geometry is continuous and that the statistics agree with it.
TEST_F(GuideBuild, ChainOfTheGeneratedNetwork) {
  const fx::Network net = fx::GridNetwork({.rows = 1, .cols = 2, .n = 4, .seed = 3});
  const auto roads = SearchLeg(net, 5);
  ASSERT_FALSE(roads.empty());
  const gfx::GuideData g = gfx::GuideDataForNetwork(net);
  ASSERT_TRUE(Write(g));
  auto pts = EndsOf(g, roads, leg_->chain);
  ASSERT_EQ(RoutePro_GetGuideRouteEx(pts.data(), 6, 0, leg_->chain), 1)
      << std::hex << g_ul32ErrorCode;
  const GuideRoute* r = g_pGuideData;
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
  ASSERT_EQ(r->lTotalRoad, static_cast<int>(roads.size()));
  for (size_t i = 0; i < roads.size(); ++i) {
    SCOPED_TRACE(i);
    const GuideRoad& gr = r->pGuideRoad[i];
    EXPECT_EQ(gr.lGuideNo, roads[i]);
    EXPECT_EQ(gr.cFlag & kGuideRoadNoData, 0);
    ASSERT_NE(gr.pDistance, nullptr);
    // The last road has no next road to turn into; its code is checked after the loop.
    if (i + 1 < roads.size()) {
      // Prompt of the turn into the next road, unless it turns back onto the same road.
      const uint8_t want = roads[i] == roads[i + 1]
                               ? 76
                               : gfx::NetworkSound(static_cast<uint32_t>(roads[i]),
                                                   static_cast<uint32_t>(roads[i + 1]));
      // The first road is left out because the start slot lies on it, and shaping can clear that
      // road's prompt when the start falls on its maneuver point.
      if (i > 0) {
        EXPECT_EQ(gr.cSoundType, want);
      }
    }
  }
  EXPECT_EQ(r->pGuideRoad[r->lTotalRoad - 1].cSoundType, 22);
  // Nothing has been driven yet right after a build, so the remaining distance must still equal
  // the total.
  EXPECT_EQ(r->stStat.lRemainDis, r->stStat.lTotalDis);
  EXPECT_GT(r->stStat.lTotalDis, 0);
  // Bit 0 of the start slot's lMeshNo takes the driving direction of the first road; the mesh key
  // sits above it, which is why other tests write keys as key << 1.
  EXPECT_EQ(r->RoadInfo[0].lMeshNo & 1, static_cast<int32_t>(leg_->chain->ulCode & 1));
  // This code is reported together with success when unreadable roads were bridged or dropped, so
  // its absence shows that every road was read.
  EXPECT_NE(g_ul32ErrorCode, 0x4000019u);
  // The generated data joins up: each junction path ends on the next road's first point, and the
  // road lengths the statistics add are the lengths of the points driven, give or take the metre
  // each measured segment drops.
  int64_t walked = 0, segments = 0;
  for (int i = 0; i < r->lTotalRoad; ++i) {
    const GuideRoad& gr = r->pGuideRoad[i];
    walked += RoutePro_GetRoadLength(&gr);
    segments += gr.lPointNum - 1;
    // Two equal numbers in a row mean a turn back onto the same road, which the joining check
    // leaves out.
    if (i + 1 < r->lTotalRoad &&
        roads[static_cast<size_t>(i)] != roads[static_cast<size_t>(i) + 1]) {
      SCOPED_TRACE(i);
      ASSERT_GT(gr.nJoinPoint, 0);
      EXPECT_EQ(gr.pPoint[gr.lPointNum - 1].x, r->pGuideRoad[i + 1].pPoint[0].x);
      EXPECT_EQ(gr.pPoint[gr.lPointNum - 1].y, r->pGuideRoad[i + 1].pPoint[0].y);
    }
  }
  // The allowance grows with the number of segments: three roads of three points have six
  // segments, so the sums may differ by 7.
  EXPECT_NEAR(r->stStat.lTotalDis, walked, segments + 1);
}

// Road n runs from (n - 1) * 1000 to n * 1000. Roads 3 and 4 form a gap with readable roads on
// both sides, while 7 and 8 leave nothing readable after them, so the two cases are treated
// differently.
TEST_F(GuideBuild, UnreadableRoadsBecomeConnectorsOrAreDropped) {
  gfx::GuideData g;
  for (uint32_t n = 1; n <= 8; ++n) {
    const int x = static_cast<int>(n) * 1000;
    g.records[n] = Road({{x - 1000, 0}, {x - 500, 10}, {x, 0}});
    g.records[n].name = {static_cast<uint8_t>(n), 0};
    g.records[n].conns = {Turn(n + 1, 40)};
  }
  g.unreadable = {3, 4, 7, 8};
  ASSERT_TRUE(Write(g));
  auto pts = Points(At(0, 0), At(6000, 0));
  ASSERT_EQ(RoutePro_GetGuideRouteEx(pts.data(), 6, 0, Chain({{1, 7, false}})), 1);
  // The return value alone does not tell that roads are missing; a caller has to look at the error
  // code even after a 1.
  EXPECT_EQ(g_ul32ErrorCode, 0x4000019u) << "reported with success";
  const GuideRoute* r = g_pGuideData;
  ASSERT_EQ(r->lTotalRoad, 5) << "1 2 connector 5 6; 7 and 8 dropped";
  const int32_t want[] = {1, 2, 0, 5, 6};  // the connector has no guide number
  for (int i = 0; i < 5; ++i) EXPECT_EQ(r->pGuideRoad[i].lGuideNo, want[i]);
  const GuideRoad& c = r->pGuideRoad[2];
  ASSERT_EQ(c.lPointNum, 2);
  // The connector spans both missing roads in one straight segment, from the end of road 2 at 2 *
  // 1000 to the start of road 5 at 4 * 1000.
  EXPECT_EQ(c.pPoint[0].x, kLon + 2000);
  EXPECT_EQ(c.pPoint[1].x, kLon + 4000);
  EXPECT_EQ(c.cRoadForm, 15);
  EXPECT_EQ(c.cRoadType, 17);
  EXPECT_EQ(c.lTurnPoint, 1);
  EXPECT_TRUE(c.cFlag & 0x08);
  EXPECT_EQ(c.pName, nullptr);
  EXPECT_EQ(c.cNameLen, 0);
  // Road 6 is now the last road, so the destination code replaces the 40 of its turn into the
  // dropped road 7.
  EXPECT_EQ(r->pGuideRoad[4].cSoundType, 22);
  EXPECT_EQ(r->pGuideRoad[4].cRoadForm, 0);
}

// A gap at the front is not bridged like one in the middle: the build fails. The first, successful
// build is needed so that there is a route whose survival can be checked.
TEST_F(GuideBuild, UnreadableFirstRoadFailsAndKeepsTheOldRoute) {
  gfx::GuideData g;
  for (uint32_t n = 1; n <= 3; ++n) g.records[n] = Road({{0, 0}, {static_cast<int>(n) * 100, 0}});
  ASSERT_TRUE(Write(g));
  auto pts = Points(At(0, 0), At(300, 0));
  ASSERT_EQ(RoutePro_GetGuideRouteEx(pts.data(), 6, 0, Chain({{1, 2, false}})), 1);
  // The pointer itself is compared later, so a route rebuilt with equal contents would not pass.
  GuideRoute* old = g_pGuideData;
  g.unreadable = {1};
  ASSERT_TRUE(Write(g));
  EXPECT_EQ(RoutePro_GetGuideRouteEx(pts.data(), 6, 0, Chain({{1, 2, false}})), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x4000017u);
  EXPECT_EQ(g_pGuideData, old) << "a failed build leaves the route being guided";
  EXPECT_TRUE(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING);
  // Without the index the build fails too.
  std::remove((files_.root() + "idx/guideidx0.dat").c_str());
  EXPECT_EQ(RoutePro_GetGuideRouteEx(pts.data(), 6, 0, Chain({{1, 2, false}})), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x4000017u);
  // The older layout has no index entries.
  const int32_t older[] = {2, -1};
  EXPECT_EQ(RoutePro_GetGuideRoute(pts.data(), 6, older), 0);
  EXPECT_EQ(g_pGuideData, old);
}

// Feeds the builder every truncated index and many with a single flipped bit. Failing is an
// accepted outcome; the demands are that a reported success comes with at least one road and that
// no input brings the run down.
TEST_F(GuideBuild, DamagedIndexFiles) {
  gfx::GuideData g;
  for (uint32_t n = 1; n <= 6; ++n) {
    const int x = static_cast<int>(n) * 1000;
    g.records[n] = Road({{x - 1000, 0}, {x, 0}});
    g.records[n].conns = {Turn(n + 1, 40)};
  }
  // The files are built in memory so that the index can be cut and altered, while the data file is
  // written once and stays intact.
  gfx::Bytes index, data;
  gfx::BuildGuideFiles(g, routetest::kBias, &index, &data);
  ASSERT_TRUE(gfx::WriteBytes(files_.root() + "china/guide0.dat", data));
  auto pts = Points(At(0, 0), At(6000, 0));
  auto build = [&](const gfx::Bytes& idx) {
    EXPECT_TRUE(gfx::WriteBytes(files_.root() + "idx/guideidx0.dat", idx));
    // The two nodes cover 1, 2, 3 forwards and then 6, 5, 4 in reverse, so the intact index must
    // give six roads.
    const int r = RoutePro_GetGuideRouteEx(pts.data(), 6, 0, Chain({{1, 2, false}, {4, 2, true}}));
    // A failed build can leave the route of an earlier round in place, so the global is looked at
    // only after a success.
    if (r == 1) {
      EXPECT_GT(g_pGuideData->lTotalRoad, 0);
    }
    return r;
  };
  ASSERT_EQ(build(index), 1);
  EXPECT_EQ(g_pGuideData->lTotalRoad, 6);
  int built = 0;
  for (size_t len = 0; len < index.size(); ++len)
    built += build(gfx::Bytes(index.begin(), index.begin() + static_cast<long>(len)));
  EXPECT_GT(built, 0) << "an index cut after road 1's words still gives a route";
  // Flips one bit at a time from byte 116 on. Bit 930, for example, is bit 2 of byte 116, and the
  // mask is 4.
  for (size_t bit = 116 * 8; bit < index.size() * 8; ++bit) {
    gfx::Bytes f = index;
    f[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    // The result is ignored on purpose, as a flipped bit may or may not spoil the route; the check
    // inside the lambda still applies.
    build(f);
  }
}

// With this route style the chain may be null, and the roads are drawn between the filled request
// slots. Start, slot 2 and destination give two roads.
TEST_F(GuideBuild, StraightLineRoute) {
  g_kqNEGlobal.cRouteStyle = 5;
  auto pts = Points(At(0, 0), At(2000, 1000));
  pts[2].lLon = kLon + 1000;
  pts[2].lLat = kLat + 500;
  ASSERT_EQ(RoutePro_GetGuideRouteEx(pts.data(), 6, 0, nullptr), 1);
  const GuideRoute* r = g_pGuideData;
  ASSERT_EQ(r->lTotalRoad, 2);
  // The way-point code follows the slot, not the order of travel: slot 2 gives 87 even though it
  // is the only way point, and slot 1 gives 86 below.
  EXPECT_EQ(r->pGuideRoad[0].cSoundType, 87);
  EXPECT_EQ(r->pGuideRoad[1].cSoundType, 22);
  EXPECT_EQ(r->pGuideRoad[0].pPoint[1].x, kLon + 1000);
  // lPointRoad holds the index of the road that ends at a slot's point. No road ends at the start,
  // hence -1.
  EXPECT_EQ(r->lPointRoad[0], -1);
  EXPECT_EQ(r->lPointRoad[2], 0);
  EXPECT_EQ(r->lPointRoad[5], 1);
  // The two prompts 87 and 22, plus one.
  EXPECT_EQ(r->lManeuverNum, 3);
  EXPECT_GT(r->stStat.lTotalLowDis, 0) << "class 0 counts as low";
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r->stVertLine[i][0].x, r->stVertLine[i][1].x);
  // Way point in slot 1: code 86.
  auto one = Points(At(0, 0), At(2000, 0));
  one[1].lLon = kLon + 1000;
  one[1].lLat = kLat + 10;
  ASSERT_EQ(RoutePro_GetGuideRouteEx(one.data(), 6, 0, nullptr), 1);
  ASSERT_EQ(g_pGuideData->lTotalRoad, 2);
  EXPECT_EQ(g_pGuideData->pGuideRoad[0].cSoundType, 86);
  EXPECT_EQ(g_pGuideData->pGuideRoad[1].cSoundType, 22);
}

// Routes of hand-made records for the shaping rules.
class Shaping : public GuideBuild {
 protected:
  // Lays three roads end to end heading east, 3000 units each with a point every 1000: road 1
  // covers 0 to 3000, road 2 3000 to 6000 and road 3 6000 to 9000. Each carries a name, lane, sign
  // and picture, so that splitting has texts to copy.
  void SetUp() override {
    GuideBuild::SetUp();
    for (uint32_t n = 1; n <= 3; ++n) {
      const int x = static_cast<int>(n - 1) * 3000;
      gfx::Record r = Road({{x, 0}, {x + 1000, 0}, {x + 2000, 0}, {x + 3000, 0}});
      // Way points are tied to a road by this key and the road id, so a test aiming at road 2 sets
      // mesh 502 and id 2.
      r.meshKey = 500 + n;
      r.roadId = static_cast<int16_t>(n);
      r.name = {static_cast<uint8_t>(n), 0};
      r.conns = {Turn(n + 1, 50)};
      r.lanes = true;
      r.laneList = {gfx::Lane{5, 1, 0, {1, 2}}};
      r.conns[0].hasMask = true;
      r.conns[0].mask = 1;
      r.conns[0].signNum = 1;
      r.conns[0].sign = {9, 0};
      g_.records[n] = r;
    }
    ASSERT_TRUE(Write(g_));
  }
  // Takes the slots by value, so a caller can change its own list and build again. The result is
  // the global route, so finish with one result before building the next.
  const GuideRoute* Build(std::vector<ROADINFO> pts) {
    if (RoutePro_GetGuideRouteEx(pts.data(), 6, 0, Chain({{1, 2, false}})) != 1) return nullptr;
    return g_pGuideData;
  }
  // Kept as a member so that a test can change a record and write the files again.
  gfx::GuideData g_;
};

// The start at 1500 has its foot between the points at 1000 and 2000, so road 1 becomes 1500,
// 2000, 3000. The destination at 7500 cuts road 3 to 6000, 7000, 7500.
TEST_F(Shaping, StartAndDestinationFeet) {
  const GuideRoute* r = Build(Points(At(1500, 40), At(7500, -30)));
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->lTotalRoad, 3);
  const GuideRoad& a = r->pGuideRoad[0];
  ASSERT_EQ(a.lPointNum, 3) << "points before the foot dropped";
  EXPECT_EQ(a.pPoint[0].x, kLon + 1500);
  EXPECT_EQ(a.pPoint[0].y, kLat);
  EXPECT_EQ(a.lTurnPoint, 2);
  EXPECT_EQ(a.cSoundType, 50);
  // Entry 0 of a vertical line is the request point and entry 1 its foot on the road.
  EXPECT_EQ(r->stVertLine[0][0].y, kLat + 40);
  EXPECT_EQ(r->stVertLine[0][1].y, kLat);
  EXPECT_GT(r->lVertDis[0], 0);
  const GuideRoad& c = r->pGuideRoad[2];
  ASSERT_EQ(c.lPointNum, 3);
  EXPECT_EQ(c.pPoint[2].x, kLon + 7500);
  EXPECT_EQ(c.lTurnPoint, 2);
  EXPECT_EQ(r->stVertLine[5][0].x, kLon + 7500);
  EXPECT_EQ(r->lPointRoad[5], 2);
  EXPECT_EQ(r->lDestSide, 1) << "south of an eastward road is its right";
  // The length must be taken again after the cut; the stored length of the full road would be too
  // long.
  EXPECT_EQ(c.lLength, RoutePro_GetRoadLength(&c));
}

TEST_F(Shaping, StartOnTheManeuverPointAndDestinationAtTheFirstVertex) {
  const GuideRoute* r = Build(Points(At(3100, 50), At(5900, 20)));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->pGuideRoad[0].cSoundType, 0) << "start at the first road's maneuver point";
  // The start lies past the end of road 1, so its foot is the last point, yet the road keeps two
  // points and still forms a segment.
  EXPECT_EQ(r->pGuideRoad[0].lPointNum, 2);
  const GuideRoute* s = Build(Points(At(100, 0), At(5000, 0)));
  ASSERT_NE(s, nullptr);
  // The destination lies just before road 3 begins at 6000, so the nearest place on that road is
  // its first vertex.
  const GuideRoute* t = Build(Points(At(100, 0), At(5990, 300)));
  ASSERT_NE(t, nullptr);
  const GuideRoad& last = t->pGuideRoad[2];
  EXPECT_EQ(last.lPointNum, 2);
  EXPECT_EQ(last.lTurnPoint, 1);
  EXPECT_EQ(last.pPoint[1].x, kLon + 6000) << "the foot on the first vertex overwrites point 1";
}

// Slot 1 at 4500 falls inside road 2, which becomes 3000, 4000, 4500 and 4500, 5000, 6000. That
// makes four roads from three.
TEST_F(Shaping, WayPointsSplitRoads) {
  auto pts = Points(At(100, 0), At(8500, 0));
  pts[1].lLon = kLon + 4500;
  pts[1].lLat = kLat + 30;
  pts[1].lMeshNo = 502 << 1;
  pts[1].lRoadID = 2;
  pts[2].lLon = kLon + 9500;  // on no road of the route
  pts[2].lLat = kLat + 30;
  pts[2].lMeshNo = 999 << 1;
  const GuideRoute* r = Build(pts);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->lTotalRoad, 4);
  const GuideRoad& a = r->pGuideRoad[1];
  const GuideRoad& b = r->pGuideRoad[2];
  EXPECT_EQ(a.lGuideNo, 2);
  EXPECT_EQ(b.lGuideNo, 2);
  ASSERT_EQ(a.lPointNum, 3);
  EXPECT_EQ(a.pPoint[2].x, kLon + 4500);
  // The first part ends at the way point, so it gets that prompt and loses picture and flags. The
  // real turn is at the end of the second part, which keeps code 50 and picture 5.
  EXPECT_EQ(a.cSoundType, 86);
  EXPECT_EQ(a.lPicNo, 0);
  EXPECT_EQ(a.cFlag, 0);
  ASSERT_EQ(b.lPointNum, 3);
  EXPECT_EQ(b.pPoint[0].x, kLon + 4500);
  EXPECT_EQ(b.cSoundType, 50);
  EXPECT_EQ(b.lPicNo, 5);
  EXPECT_NE(a.pName, b.pName) << "each part owns its texts";
  EXPECT_NE(a.pSign, b.pSign);
  EXPECT_NE(a.szLane, b.szLane);
  EXPECT_NE(a.pDistance, b.pDistance);
  // Equal contents behind different pointers: the texts are copied, so each part can be released
  // on its own.
  EXPECT_EQ(0, std::memcmp(a.pName, b.pName, 4));
  EXPECT_EQ(r->lPointRoad[1], 1);
  EXPECT_EQ(r->lPointRoad[2], 0) << "untouched";
  EXPECT_EQ(r->lVertDis[2], 0);

  // On the maneuver point: no split, the road takes the way-point code.
  pts[1].lLon = kLon + 6100;
  pts[1].lLat = kLat + 30;
  // The foot of 6100 on road 2 is its end at 6000, where a split would leave nothing for a second
  // part.
  const GuideRoute* s = Build(pts);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->lTotalRoad, 3);
  EXPECT_EQ(s->pGuideRoad[1].cSoundType, 86);
}

TEST_F(Shaping, WayPointPromptsLeaveJunctionLinks) {
  // Road 2 is a junction link carrying a way point; road 1 before it is not.
  g_.records[2].form = 4;
  // SetUp has already written the unchanged records, so the files must be written again for the
  // new form to take effect.
  ASSERT_TRUE(Write(g_));
  auto pts = Points(At(100, 0), At(8000, 0));
  pts[1].lLon = kLon + 4500;
  pts[1].lLat = kLat + 30;
  pts[1].lMeshNo = 502 << 1;
  pts[1].lRoadID = 2;
  // Only the guide mode differs between the rounds. In mode 4 the way-point prompt moves to the
  // road before the junction link; in mode 0 it stays on the link.
  for (int mode : {0, 4}) {
    SCOPED_TRACE(mode);
    g_kqNEGlobal.cGuideMode = static_cast<uint8_t>(mode);
    const GuideRoute* r = Build(pts);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->lTotalRoad, 4);
    ASSERT_EQ(r->lPointRoad[1], 1);
    if (mode == 4) {
      EXPECT_EQ(r->pGuideRoad[0].cSoundType, 86) << "moved back over the junction link";
      // The turn prompt that was overwritten is kept here, so the 50 is not lost.
      EXPECT_EQ(r->pGuideRoad[0].cSavedSound, 50);
      EXPECT_EQ(r->pGuideRoad[1].cSoundType, 0);
    } else {
      EXPECT_EQ(r->pGuideRoad[0].cSoundType, 50);
      EXPECT_EQ(r->pGuideRoad[1].cSoundType, 86);
    }
  }
}

TEST_F(Shaping, SplitRoadWithStoredLengths) {
  // A road that already holds segment lengths (up-level data) gives each part its own array.
  GuideRoute* r = static_cast<GuideRoute*>(std::calloc(1, sizeof(GuideRoute)));
  r->lRoadInfoNum = 6;
  // Seven entries for one road leave room for the roads that splitting inserts. Zeroed memory also
  // keeps the unset pointers null for the release.
  r->pGuideRoad = static_cast<GuideRoad*>(std::calloc(7, sizeof(GuideRoad)));
  r->lTotalRoad = 1;
  GuideRoad& g = r->pGuideRoad[0];
  g.ulMeshKey = 7;
  g.nRoadID = 3;
  g.lPointNum = 4;
  g.lTurnPoint = 3;
  g.pPoint = static_cast<MAPPOINT*>(std::malloc(4 * sizeof(MAPPOINT)));
  g.pDistance = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
  for (int i = 0; i < 4; ++i) {
    g.pPoint[i] = At(i * 1000, 0);
    g.pDistance[i] = i * 100;
  }
  r->RoadInfo[1].lLon = kLon + 1500;
  r->RoadInfo[1].lLat = kLat + 5;
  r->RoadInfo[1].lMeshNo = 7 << 1;
  r->RoadInfo[1].lRoadID = 3;
  ASSERT_EQ(RoutePro_GetWayPointVertLine(r), 1);
  ASSERT_EQ(r->lTotalRoad, 2);
  EXPECT_NE(r->pGuideRoad[0].pDistance, r->pGuideRoad[1].pDistance);
  // The foot at 1500 lies between points 1 and 2, so the second part is the foot, then old points
  // 2 and 3. Its entry 1 is therefore old entry 2, which is 2 * 100.
  EXPECT_EQ(r->pGuideRoad[1].pDistance[1], 200);
  EXPECT_EQ(RoutePro_ReleaseGuideData(r), 1);  // ASan: nothing freed twice
}

// Builds a route without any files: straight two-point roads running north, each starting where
// the one before ends. The caller must release it. The road array has no spare entries, so it is
// not fit for splitting at way points.
GuideRoute* HandRoute(const std::vector<std::pair<uint8_t, uint8_t>>& classAndCode,
                      int metresEach) {
  auto* r = static_cast<GuideRoute*>(std::calloc(1, sizeof(GuideRoute)));
  r->lRoadInfoNum = 2;
  r->lTotalRoad = static_cast<int32_t>(classAndCode.size());
  r->pGuideRoad = static_cast<GuideRoad*>(std::calloc(classAndCode.size(), sizeof(GuideRoad)));
  // 0.009 degree of latitude is about 1000 m.
  const int step = metresEach * 9;
  for (size_t i = 0; i < classAndCode.size(); ++i) {
    GuideRoad& g = r->pGuideRoad[i];
    g.cRoadType = classAndCode[i].first;
    g.cSoundType = classAndCode[i].second;
    g.lPointNum = 2;
    g.lTurnPoint = 1;
    g.pPoint = static_cast<MAPPOINT*>(std::malloc(2 * sizeof(MAPPOINT)));
    g.pPoint[0] = At(0, static_cast<int>(i) * step);
    g.pPoint[1] = At(0, static_cast<int>(i + 1) * step);
    // Measured from the points, so it has to come after they and the point count are set.
    g.lLength = RoutePro_GetRoadLength(&g);
  }
  return r;
}

// One road per case: class 10 counts as highway, 11 as circle, 12 and 13 as high, 14 and 15 as
// mid, and 3 and 17 as low. Codes 0, 93 and 5 add no maneuver.
TEST(GuideStatistics, TotalsByClass) {
  GuideRoute* r = HandRoute(
      {{10, 30}, {11, 85}, {12, 0}, {13, 21}, {14, 92}, {15, 93}, {3, 5}, {17, 22}}, 1000);
  ASSERT_EQ(RoutePro_GetStatInfo(r), 1);
  const PATHSTATISTICINFO& s = r->stStat;
  const int32_t one = r->pGuideRoad[0].lLength;
  EXPECT_NEAR(s.lTotalHighwayDis, one, 1);
  EXPECT_NEAR(s.lTotalCircleDis, one, 1);
  EXPECT_NEAR(s.lTotalHighDis, 2 * one, 2);
  EXPECT_NEAR(s.lTotalMidDis, 2 * one, 2);
  EXPECT_NEAR(s.lTotalLowDis, 2 * one, 2);
  EXPECT_EQ(s.lTotalDis, s.lTotalHighwayDis + s.lTotalCircleDis + s.lTotalHighDis + s.lTotalMidDis +
                             s.lTotalLowDis);
  EXPECT_EQ(s.lTotalTollGate, 1);
  EXPECT_EQ(r->lManeuverNum, 6) << "codes 30, 85, 21, 92, 22, plus one";
  // Relies on the layout of the structure: nine totals starting at lTotalDis, followed by the nine
  // remaining values in the same order. Adding or moving a field there breaks this walk.
  const int32_t* t = &s.lTotalDis;
  for (int i = 0; i < 9; ++i) EXPECT_EQ(t[i], t[9 + i]);
  // pDistance runs on from road to road, so the last entry of the last road is the whole distance.
  EXPECT_EQ(r->pGuideRoad[7].pDistance[1], s.lTotalDis);
  EXPECT_EQ(r->pGuideRoad[0].pDistance[0], 0);

  PATHSTATISTICINFO lengths{};
  // Takes the results out and leaves the statistics zeroed, so the values checked next must come
  // from the second function.
  std::swap(lengths, r->stStat);
  ASSERT_EQ(RoutePro_GetStatInfo2(r), 1);
  EXPECT_EQ(r->stStat.lTotalMidDis, lengths.lTotalMidDis);
  EXPECT_EQ(r->stStat.lRemainTollGate, 1);
  RoutePro_ReleaseGuideData(r);
}

// Distances are filled in by portions, and g_lCalcDisRoad holds the index of the first road not
// yet done. It is a global that outlives a test, so it is set to 0 both before and after.
TEST(GuideStatistics, DistancePortions) {
  std::vector<std::pair<uint8_t, uint8_t>> roads(12, {12, 30});
  GuideRoute* r = HandRoute(roads, 20000);
  g_lCalcDisRoad = 0;
  ASSERT_EQ(RoutePro_CalcRoadDis(r, 0, 1), 1);
  // Off an expressway the sign count is 13: five maneuvers and more than 50 km decide.
  EXPECT_EQ(g_lCalcDisRoad, 5);
  EXPECT_EQ(r->pGuideRoad[4].pDistance[0], r->pGuideRoad[3].pDistance[1]);
  EXPECT_EQ(r->pGuideRoad[4].pDistance[1],
            r->pGuideRoad[4].pDistance[0] + r->pGuideRoad[4].lLength);
  EXPECT_EQ(r->pGuideRoad[5].pDistance, nullptr);
  EXPECT_EQ(RoutePro_NeedCalcDis(r, 0), 0) << "four maneuvers, 13 signs and 80 km ahead";
  // From road 2 only roads 3 and 4 are still ahead with distances, which is two maneuvers and 40
  // km, so the next portion is due.
  EXPECT_EQ(RoutePro_NeedCalcDis(r, 2), 1);
  // With 0 as the last argument the call does not stop after five maneuvers: it covers the seven
  // roads left.
  ASSERT_EQ(RoutePro_CalcRoadDis(r, g_lCalcDisRoad, 0), 1);
  EXPECT_EQ(g_lCalcDisRoad, 12);
  // No road is left to calculate, so few maneuvers ahead no longer matter.
  EXPECT_EQ(RoutePro_NeedCalcDis(r, 3), 0);
  RoutePro_ReleaseGuideData(r);

  // On an expressway without announced signs the portion runs to the end.
  std::vector<std::pair<uint8_t, uint8_t>> fast(12, {10, 30});
  r = HandRoute(fast, 20000);
  ASSERT_EQ(RoutePro_CalcRoadDis(r, 0, 1), 1);
  EXPECT_EQ(g_lCalcDisRoad, 12);
  RoutePro_ReleaseGuideData(r);
  g_lCalcDisRoad = 0;
}

TEST_F(GuideBuild, ReleaseAndTrafficLinks) {
  EXPECT_EQ(RoutePro_ReleaseGuideData(nullptr), 1);
  GuideRoute* r = HandRoute({{12, 30}, {12, 30}, {12, 22}}, 1);
  r->pGuideRoad[0].lGuideNo = 700;
  r->pGuideRoad[1].lGuideNo = 701;
  r->pGuideRoad[2].lGuideNo = 702;
  // The doubles are shared between tests, so the event table is emptied and switched off again at
  // the end.
  auto& d = routetest::TheDoubles();
  d.haveEvents = false;
  r->pGuideRoad[0].lEventIdx = 9;
  EXPECT_EQ(RoutePro_CreateTrafficMapTable(r), 0);
  EXPECT_EQ(r->pGuideRoad[0].lEventIdx, 9u) << "kept when the table cannot be fetched";
  // Number 702 appears twice, at 1 and 3, to show which entry is taken, and the numbers are
  // unsorted, so a match cannot depend on order.
  d.events = {EventSDT{500, 3, 0, 0}, EventSDT{702, 4, 0, 0}, EventSDT{700, 5, 0, 0},
              EventSDT{702, 6, 0, 0}};
  d.haveEvents = true;
  EXPECT_EQ(RoutePro_CreateTrafficMapTable(r), 1);
  EXPECT_EQ(r->pGuideRoad[0].lEventIdx, 2u);
  // Index 0 also stands for no match, although entry 0 belongs to road 500. The lookup below
  // therefore compares the road number too: 701 with index 0 gives 0, while 500 gives 3.
  EXPECT_EQ(r->pGuideRoad[1].lEventIdx, 0u) << "not in the table";
  EXPECT_EQ(r->pGuideRoad[2].lEventIdx, 1u) << "the first matching entry";
  EXPECT_EQ(RoutePro_GetTrafficEvent(701, 0), 0);
  EXPECT_EQ(RoutePro_GetTrafficEvent(500, 0), 3);
  EXPECT_EQ(RoutePro_GetTrafficEvent(702, 3), 6);
  // Index 4 is one past the four entries and must give 0 rather than read beyond the table.
  EXPECT_EQ(RoutePro_GetTrafficEvent(702, 4), 0);
  d.haveEvents = false;
  d.events.clear();
  RoutePro_ReleaseGuideData(r);
}

}  // namespace
}  // namespace guidetest
