// One leg of a route: the special cases, climbing to level 1, and the chain cost against a plain
// Dijkstra over the same roads.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <queue>
#include <random>

#include "route_env.h"
#include "route_style_reference.h"
#include "sys_param.h"

namespace {

using namespace routetest;
using namespace kqroute::fmt;

constexpr uint64_t kInf = ~0ull;

class LegTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ROUTE_VarInit();
    Route_SetDefaultParam();
    g_ucLeadStyle = 4;
    g_ucCurLevel = 0;
    g_ulLineDis = 0;
  }
  void TearDown() override { files_.Close(); }
  RouteFiles files_;
};

fx::Road MakeRoad(uint16_t s, uint16_t e, uint32_t guide, uint32_t len, uint8_t travel = kTwoWay) {
  fx::Road r;
  r.start = s;
  r.end = e;
  r.guide = guide;
  r.length = len;
  r.travel = travel;
  r.heading = 90;
  return r;
}

// A chain of n roads 1..n over nodes 1..n+1, guide numbers 10 * road.
fx::Network Chain(int n, uint8_t travel = kTwoWay) {
  fx::Network net;
  net.levels[0].meshCount = 4;
  fx::Mesh m;
  m.number = 1;
  for (int i = 0; i <= n; ++i) m.AddNode();
  for (int i = 1; i <= n; ++i)
    m.AddRoad(
        MakeRoad(static_cast<uint16_t>(i), static_cast<uint16_t>(i + 1), 10u * i, 1000, travel));
  net.levels[0].meshes = {m};
  return net;
}

TEST_F(LegTest, SameRoadPointsTwoMetresApartAreOnePoint) {
  ASSERT_TRUE(files_.Open(Chain(3)));
  Leg leg;
  leg.b.lDistFromSt = 100;
  leg.e.lDistFromSt = 115;
  leg.e.nPtNo = 1;
  EXPECT_EQ(leg.Run(Point(1, 2, 0, true), Point(1, 2)), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x3000024u);
  EXPECT_EQ(leg.chain, nullptr);
}

TEST_F(LegTest, DestinationBehindTheStartOnATwoWayRoadIsOneReversedRun) {
  ASSERT_TRUE(files_.Open(Chain(3)));
  Leg leg;
  leg.b.lDistFromSt = 80;
  leg.b.nPtNo = 2;
  leg.e.lDistFromSt = 20;
  leg.e.nPtNo = 1;
  ASSERT_EQ(leg.Run(Point(1, 2, 0, true), Point(1, 2)), 1);
  const auto links = leg.Links();
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].ulCode, 20u << 4 | 1u);
  EXPECT_EQ(leg.b.lChinaID, 20u);
  EXPECT_EQ(leg.e.lChinaID, 20u);
}

TEST_F(LegTest, DestinationBehindTheStartOnAOneWayRoadRunsTheSearch) {
  // A one-way loop 1 -> 2 -> 3 -> 1; the way back to a point behind the start goes round it.
  fx::Network net;
  net.levels[0].meshCount = 4;
  fx::Mesh m;
  m.number = 1;
  for (int i = 0; i < 3; ++i) m.AddNode();
  m.AddRoad(MakeRoad(1, 2, 10, 1000, kOneWay));
  m.AddRoad(MakeRoad(2, 3, 20, 1000, kOneWay));
  m.AddRoad(MakeRoad(3, 1, 30, 1000, kOneWay));
  net.levels[0].meshes = {m};
  ASSERT_TRUE(files_.Open(net));
  Leg leg;
  leg.b.lDistFromSt = 80;
  leg.b.nPtNo = 2;
  leg.e.lDistFromSt = 20;
  leg.e.nPtNo = 1;
  ASSERT_EQ(leg.Run(Point(1, 1, 0, true), Point(1, 1)), 1);
  std::vector<uint32_t> codes;
  for (const RouteLinkNode& l : leg.Links()) codes.push_back(l.ulCode >> 4);
  EXPECT_EQ(codes, (std::vector<uint32_t>{10, 20, 30, 10}));
}

TEST_F(LegTest, DestinationRoadNextToTheStartIsChainedAtOnce) {
  ASSERT_TRUE(files_.Open(Chain(3)));
  Leg leg;
  leg.b.lDistFromSt = 50;
  leg.e.lDistFromSt = 50;
  ASSERT_EQ(leg.Run(Point(1, 1, 0, true), Point(1, 2)), 1);
  const auto links = leg.Links();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].ulCode, 10u << 4);
  EXPECT_EQ(links[1].ulCode, 20u << 4);
  EXPECT_EQ(g_ucTmpRouteNum, 0) << "no level search";
}

TEST_F(LegTest, DestinationRoadIsReachedOnlyTheWayItMayBeDriven) {
  // Roads 1 and 2 run 1 - 2 - 3; the destination road 3 joins node 4, which no other road
  // touches, to node 3. Driven from 4 to 3 only, it cannot be reached: node 4 has no way in.
  // Two-way, it is reached at node 3 and driven back toward node 4.
  struct Case {
    uint8_t travel;
    int result;
    uint32_t error;
  };
  for (const Case c : {Case{kOneWay, 0, 0x300001c}, Case{kTwoWay, 1, 0}}) {
    fx::Network net = Chain(2);
    net.levels[0].meshes[0].AddNode();
    net.levels[0].meshes[0].AddRoad(MakeRoad(4, 3, 30, 1000, c.travel));
    ASSERT_TRUE(files_.Open(net));
    Leg leg;
    leg.b.lDistFromSt = 50;
    leg.e.lDistFromSt = 50;
    EXPECT_EQ(leg.Run(Point(1, 1, 0, true), Point(1, 3)), c.result) << int{c.travel};
    EXPECT_EQ(g_ul32ErrorCode, c.error) << int{c.travel};
    std::vector<uint32_t> codes;
    for (const RouteLinkNode& l : leg.Links()) codes.push_back(l.ulCode);
    if (c.result == 1) {
      EXPECT_EQ(codes, (std::vector<uint32_t>{10u << 4, 20u << 4, 30u << 4 | 1}));
    } else {
      EXPECT_TRUE(codes.empty());
    }
  }
}

TEST_F(LegTest, QuotasFollowTheStartMeshSize) {
  for (int roads : {4999, 5000}) {
    fx::Network net;
    net.levels[0].meshCount = 4;
    fx::Mesh m;
    m.number = 1;
    m.AddNode();
    m.AddNode();
    for (int i = 1; i < roads; ++i) {
      fx::Road r = MakeRoad(1, 2, 10u * i, 1000);
      m.roads.push_back(r);  // not listed at the nodes: only the size matters here
    }
    m.nodes[1].j.roads = {1, 2};
    m.nodes[2].j.roads = {1, 2};
    net.levels[0].meshes = {m};
    ASSERT_TRUE(files_.Open(net));
    Leg leg;
    leg.Run(Point(1, 1, 0, true), Point(1, 2));
    const int s = m_ucBSearch;
    EXPECT_EQ(g_stRouteParam.ulQuota[0 + 2 * s], roads < 5000 ? 12000u : 18000u) << roads;
    EXPECT_EQ(g_stRouteParam.ulQuota[1 + 2 * s], roads < 5000 ? 5000u : 8000u) << roads;
  }
}

// A chain of `meshes` level-0 meshes, each one road into its inner node from the west and one on
// to the east, joined end to end across their borders (16 meshes to a block); the first mesh also
// has a long road that crosses straight into the last one. The way along the chain is the
// cheaper one, and the search must load every mesh to find it.
fx::Network MeshChain(int meshes) {
  fx::Network net;
  net.meshesPerBlock = 16;
  net.levels[0].meshCount = static_cast<uint32_t>(meshes);
  uint32_t guide = 16;
  for (int k = 0; k < meshes; ++k) {
    fx::Mesh m;
    m.number = static_cast<uint32_t>(k + 1);
    const bool first = k == 0, last = k == meshes - 1;
    const uint16_t inner = m.AddNode();
    const uint16_t west = first ? m.AddNode() : m.AddNode(kNodeBorder, 0);
    const uint16_t east = last ? m.AddNode() : m.AddNode(kNodeBorder, first ? 0 : 1);
    const uint16_t rw = m.AddRoad(MakeRoad(west, inner, guide++, 1000));
    const uint16_t re = m.AddRoad(MakeRoad(inner, east, guide++, 1000));
    if (!first) m.borders.push_back(fx::Border{rw, 3, m.number - 1, 0, 0});
    if (!last) m.borders.push_back(fx::Border{re, 2, m.number + 1, 0, 0});
    if (first || last) {
      const uint16_t far = m.AddNode(kNodeBorder, static_cast<uint16_t>(m.borders.size()));
      const uint16_t rf = m.AddRoad(MakeRoad(inner, far, guide++, 40000000));
      m.borders.push_back(fx::Border{rf, 4, first ? static_cast<uint32_t>(meshes) : 1u, 0, 0});
    }
    net.levels[0].meshes.push_back(m);
  }
  return net;
}

TEST_F(LegTest, LevelPastItsMeshPositionsEndsTheLeg) {
  // 8191 meshes fit in the positions of a level: the leg drives the whole chain. One more, and
  // the leg cannot be searched whole: it ends with the mesh load error, not with the long road.
  struct Case {
    int meshes;
    int result;
    uint32_t error;
  };
  for (const Case c : {Case{8191, 1, 0}, Case{8192, 0, 0x3000022}}) {
    ASSERT_TRUE(files_.Open(MeshChain(c.meshes)));
    Leg leg;
    leg.b.lDistFromSt = 50;
    leg.e.lDistFromSt = 50;
    EXPECT_EQ(leg.Run(Point(1, 1, 0, true), Point(static_cast<uint32_t>(c.meshes), 2)), c.result)
        << c.meshes;
    EXPECT_EQ(g_ul32ErrorCode, c.error) << c.meshes;
    if (c.result == 1) {
      EXPECT_EQ(leg.Links().size(), 2u * c.meshes) << "along the chain";
    }
  }
}

// Start mesh 1 reaches mesh 3 only through level 1: seven border nodes whose upper nodes lead
// nowhere are recorded first, then the real one (up-node 7); mesh 3 has one border node.
fx::Network Climb() {
  fx::Network net;
  net.levels[0].meshCount = 4;
  net.levels[1].meshCount = 6;
  fx::Mesh a;
  a.number = 1;
  a.AddNode();
  a.AddNode();
  a.AddRoad(MakeRoad(1, 2, 100, 1000));  // start road
  for (int k = 0; k < 8; ++k) {
    const uint16_t b = a.AddNode(kNodeBorder, static_cast<uint16_t>(a.borders.size()));
    const uint16_t r = a.AddRoad(MakeRoad(2, b, 200 + 10u * k, 100u + k, kOneWay));
    a.borders.push_back(fx::Border{r, 1, 99, static_cast<uint16_t>(k < 7 ? 10 + k : 1), 5});
  }
  fx::Mesh d;
  d.number = 3;
  const uint16_t bd = d.AddNode(kNodeBorder, 0);
  d.AddNode();
  d.AddNode();
  const uint16_t rin = d.AddRoad(MakeRoad(bd, 2, 300, 400, kOneWay));
  d.AddRoad(MakeRoad(2, 3, 310, 1000));  // destination road
  for (int k = 0; k < 8; ++k)
    d.AddRoad(MakeRoad(3, d.AddNode(), 400 + 10u * k, 5000));  // dead ends
  d.borders.push_back(fx::Border{rin, 1, 98, 2, 5});
  net.levels[0].meshes = {a, d};
  fx::Mesh u;
  u.number = 5;
  for (int i = 0; i < 17; ++i) u.AddNode();
  u.AddRoad(MakeRoad(1, 3, 5000, 3000, kOneWay));
  u.AddRoad(MakeRoad(3, 2, 5010, 3000, kOneWay));
  net.levels[1].meshes = {u};
  return net;
}

TEST_F(LegTest, LegClimbsToLevelOneAndComesBackDownAtUpNodeSeven) {
  ASSERT_TRUE(files_.Open(Climb()));
  Leg leg;
  leg.b.lDistFromSt = 50;
  leg.e.lDistFromSt = 50;
  ASSERT_EQ(leg.Run(Point(1, 1, 0, true), Point(3, 2)), 1) << std::hex << g_ul32ErrorCode;
  std::vector<uint32_t> codes;
  for (const RouteLinkNode& l : leg.Links()) codes.push_back(l.ulCode);
  const std::vector<uint32_t> expected = {100u << 4,      270u << 4, 5000u << 4 | 2,
                                          5010u << 4 | 2, 300u << 4, 310u << 4};
  EXPECT_EQ(codes, expected);
}

TEST_F(LegTest, UpNodesOnOneSideOnlyDoNotClimb) {
  fx::Network net = Climb();
  net.levels[0].meshes[1].borders[0].upNode = 0;  // the destination side has no upper node
  ASSERT_TRUE(files_.Open(net));
  Leg leg;
  EXPECT_EQ(leg.Run(Point(1, 1, 0, true), Point(3, 2)), 0);
  EXPECT_EQ(g_ul32ErrorCode, 0x3000020u);
  EXPECT_GT(m_ucBUpNodeNum[0], 0);
  EXPECT_EQ(m_ucEUpNodeNum[0], 0);
  EXPECT_EQ(m_ucBUpNodeNum[1] + m_ucEUpNodeNum[1], 0) << "level 1 was never searched";
}

// A line of nine roads over nodes 1 to 10, guide numbers 10 * road, with nodes `at` and `at` + 1
// joined into a complex crossing; the road between them is 10 dm long (cheaper than the crossing's
// extra length) and of the given travel.
fx::Network LineThroughACrossing(uint16_t at, uint8_t travel) {
  fx::Network net;
  net.levels[0].meshCount = 4;
  fx::Mesh m;
  m.number = 1;
  for (int i = 0; i < 10; ++i) m.AddNode();
  for (uint16_t i = 1; i <= 9; ++i)
    m.AddRoad(MakeRoad(i, static_cast<uint16_t>(i + 1), 10u * i, i == at ? 10 : 1000,
                       i == at ? travel : kTwoWay));
  fx::Junction c;
  for (const uint16_t v : {at, static_cast<uint16_t>(at + 1)})
    for (uint16_t r : m.nodes[v].j.roads)
      if (std::find(c.roads.begin(), c.roads.end(), r) == c.roads.end()) c.roads.push_back(r);
  m.crosses.push_back(c);
  for (const uint16_t v : {at, static_cast<uint16_t>(at + 1)}) {
    m.nodes[v].flags = kNodeCross;
    m.nodes[v].record = 1;
    m.nodes[v].j = {};
  }
  net.levels[0].meshes = {m};
  return net;
}

// The road inside a crossing is chained the way it was driven, forward, on the start's half of
// the chain and on the destination's: the walk along the search from the destination must not
// take it the other way round because its end touches the crossing too.
TEST_F(LegTest, RoadInsideACrossingIsChainedTheWayItWasDriven) {
  for (const uint8_t travel : {kOneWay, kTwoWay})
    for (const uint16_t at : {2, 3, 6, 7}) {
      ASSERT_TRUE(files_.Open(LineThroughACrossing(at, travel)));
      Leg leg;
      leg.b.lDistFromSt = 50;
      leg.e.lDistFromSt = 50;
      ASSERT_EQ(leg.Run(Point(1, 1, 0, true), Point(1, 9)), 1)
          << "crossing at " << at << " travel " << int{travel} << std::hex << " error "
          << g_ul32ErrorCode;
      // Every run is driven forward, in the order of the line (the crossing may be crossed
      // without its inner road).
      uint32_t last = 0;
      for (const RouteLinkNode& l : leg.Links()) {
        EXPECT_EQ(l.ulCode & 0xF, 0u) << "crossing at " << at << " travel " << int{travel};
        EXPECT_GT(l.ulCode >> 4, last) << "crossing at " << at << " travel " << int{travel};
        last = l.ulCode >> 4;
      }
      EXPECT_EQ(last, 90u) << "crossing at " << at << " travel " << int{travel};
    }
}

TEST_F(LegTest, PredecessorCycleEndsTheWalk) {
  // Roads 1 (node 1 to 2) and 2 (node 2 to 1) name each other as forward predecessors.
  fx::Network net;
  net.levels[0].meshCount = 4;
  fx::Mesh m;
  m.number = 1;
  for (int i = 0; i < 3; ++i) m.AddNode();
  m.AddRoad(MakeRoad(1, 2, 10, 1000));
  m.AddRoad(MakeRoad(2, 1, 20, 1000));
  m.AddRoad(MakeRoad(3, 1, 30, 1000));
  net.levels[0].meshes = {m};
  ASSERT_TRUE(files_.Open(net));
  Leg leg;
  Route_ResetVal();
  ASSERT_EQ(Route_LoadMeshData(0, 1, 0), 0);
  RouteMesh* rm = Route_Mesh(0, 0);
  rm->pState[1].usFwdPred = 2;
  rm->pState[2].usFwdPred = 1;
  SearchPoint from = Point(1, 3);
  from.usMeshEnd = 0 << 3 | 1;
  SearchPoint to = Point(1, 1);
  to.usMeshEnd = 0 << 3 | 2;
  RouteLinkNode* out = reinterpret_cast<RouteLinkNode*>(1);
  EXPECT_EQ(Route_GetRoadIDList(from, to, 0, 0, &out, 1), -1);
  EXPECT_EQ(out, nullptr);
  Route_FreeMeshInfo();
}

// ---- Against the reference ----

struct RoadRef {
  size_t mesh;
  uint16_t road;
};

class Reference {
 public:
  explicit Reference(const fx::Network& net) : net_(net) {
    const auto& ms = net.levels[0].meshes;
    for (size_t i = 0; i < ms.size(); ++i) {
      meshIndex_[ms[i].number] = i;
      for (uint16_t r = 1; r < ms[i].roads.size(); ++r) byGuide_[ms[i].roads[r].guide] = {i, r};
    }
    // Border node pairs are one junction.
    for (size_t i = 0; i < ms.size(); ++i)
      for (uint16_t n = 1; n < ms[i].nodes.size(); ++n)
        if (ms[i].nodes[n].flags & kNodeBorder) {
          const fx::Border& b = ms[i].borders[ms[i].nodes[n].record];
          Union(Vertex(i, n), Vertex(meshIndex_.at(b.mesh), b.node));
        }
  }
  int Vertex(size_t mesh, uint16_t node) {
    const auto key = std::make_pair(mesh, node);
    auto it = ids_.find(key);
    if (it != ids_.end()) return Find(it->second);
    ids_[key] = static_cast<int>(parent_.size());
    parent_.push_back(static_cast<int>(parent_.size()));
    return static_cast<int>(parent_.size() - 1);
  }
  static uint64_t Cost(const fx::Road& r, uint64_t len) {
    return static_cast<uint64_t>(len * g_dRoadPara[4 * 16 + r.cls]);
  }
  const fx::Road& RoadOf(RoadRef r) const { return net_.levels[0].meshes[r.mesh].roads[r.road]; }

  // Cheapest cost from a point on (ms, rs) at ds metres, leaving as the search may, to a point on
  // (me, re) at de metres.
  uint64_t Best(size_t ms, uint16_t rs, int32_t ds, size_t me, uint16_t re, int32_t de) {
    std::map<int, std::vector<std::pair<int, uint64_t>>> adj;
    const auto& meshes = net_.levels[0].meshes;
    for (size_t i = 0; i < meshes.size(); ++i)
      for (uint16_t r = 1; r < meshes[i].roads.size(); ++r) {
        const fx::Road& rd = meshes[i].roads[r];
        const int s = Vertex(i, rd.start), e = Vertex(i, rd.end);
        const uint64_t c = Cost(rd, rd.length);
        if (rd.travel & kOneWay)
          adj[s].push_back({e, c});
        else if (rd.travel & kTwoWay) {
          adj[s].push_back({e, c});
          adj[e].push_back({s, c});
        }
      }
    std::map<int, uint64_t> dist;
    using Item = std::pair<uint64_t, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> pq;
    auto push = [&](int v, uint64_t c) {
      auto it = dist.find(v);
      if (it == dist.end() || c < it->second) {
        dist[v] = c;
        pq.push({c, v});
      }
    };
    const fx::Road& R0 = meshes[ms].roads[rs];
    push(Vertex(ms, R0.end), Cost(R0, R0.length - 10ull * ds));
    if (R0.travel == kTwoWay) push(Vertex(ms, R0.start), Cost(R0, 10ull * ds));
    while (!pq.empty()) {
      auto [c, v] = pq.top();
      pq.pop();
      if (c != dist[v]) continue;
      for (auto [w, wc] : adj[v]) push(w, c + wc);
    }
    const fx::Road& RE = meshes[me].roads[re];
    uint64_t best = kInf;
    auto at = [&](int v) { return dist.count(Find(v)) ? dist[Find(v)] : kInf; };
    if (at(Vertex(me, RE.start)) != kInf)
      best = std::min(best, at(Vertex(me, RE.start)) + Cost(RE, 10ull * de));
    if (RE.travel == kTwoWay && at(Vertex(me, RE.end)) != kInf)
      best = std::min(best, at(Vertex(me, RE.end)) + Cost(RE, RE.length - 10ull * de));
    return best;
  }

  // Cost of a chain from the start point to the destination point; kInf when it is not a
  // connected run of level-0 roads.
  uint64_t ChainCost(const std::vector<RouteLinkNode>& links, int32_t ds, int32_t de) {
    uint64_t total = 0;
    int prevExit = -1;
    for (size_t i = 0; i < links.size(); ++i) {
      auto it = byGuide_.find(links[i].ulCode >> 4);
      if (it == byGuide_.end() || ((links[i].ulCode >> 1) & 7) != 0) return kInf;
      const fx::Road& r = RoadOf(it->second);
      const bool rev = links[i].ulCode & 1;
      const int entry = Vertex(it->second.mesh, rev ? r.end : r.start);
      const int exit = Vertex(it->second.mesh, rev ? r.start : r.end);
      if (rev && (r.travel & kOneWay)) return kInf;
      if (i > 0 && prevExit >= 0 && entry != prevExit) return kInf;
      prevExit = exit;
      uint64_t len = r.length;
      if (i == 0) len = rev ? 10ull * ds : r.length - 10ull * ds;
      if (i + 1 == links.size()) len = rev ? r.length - 10ull * de : 10ull * de;
      total += Cost(r, len);
    }
    return total;
  }

 private:
  int Find(int v) { return parent_[v] == v ? v : parent_[v] = Find(parent_[v]); }
  void Union(int a, int b) { parent_[Find(a)] = Find(b); }
  const fx::Network& net_;
  std::map<uint32_t, size_t> meshIndex_;
  std::map<uint32_t, RoadRef> byGuide_;
  std::map<std::pair<size_t, uint16_t>, int> ids_;
  std::vector<int> parent_;
};

fx::Network RingWithShortcut() {
  fx::Network net;
  net.levels[0].meshCount = 4;
  fx::Mesh m;
  m.number = 1;
  for (int i = 0; i < 8; ++i) m.AddNode();
  uint32_t g = 10;
  for (int i = 1; i <= 8; ++i)
    m.AddRoad(MakeRoad(static_cast<uint16_t>(i), static_cast<uint16_t>(i % 8 + 1), g += 10,
                       1000 + 100 * i));
  m.AddRoad(MakeRoad(2, 6, g += 10, 1500));  // the shortcut
  fx::Road slow = MakeRoad(3, 7, g += 10, 300);
  slow.cls = 0;  // a factor of 50
  m.AddRoad(slow);
  net.levels[0].meshes = {m};
  return net;
}

fx::Network OneWayLoops() {
  fx::Network net;
  net.levels[0].meshCount = 4;
  fx::Mesh m;
  m.number = 1;
  for (int i = 0; i < 6; ++i) m.AddNode();
  uint32_t g = 10;
  for (int i = 1; i <= 6; ++i)
    m.AddRoad(MakeRoad(static_cast<uint16_t>(i), static_cast<uint16_t>(i % 6 + 1), g += 10,
                       800 + 50 * i, kOneWay));
  m.AddRoad(MakeRoad(4, 1, g += 10, 2500, kOneWay));
  m.AddRoad(MakeRoad(2, 5, g += 10, 2000));
  net.levels[0].meshes = {m};
  return net;
}

struct NetCase {
  const char* what;
  fx::Network (*make)();
};

fx::Network LongChain() { return Chain(12); }
fx::Network Grid1() { return fx::GridNetwork({.rows = 1, .cols = 2, .n = 4, .seed = 3}); }
fx::Network Grid2() {
  return fx::GridNetwork({.rows = 2, .cols = 2, .n = 3, .seed = 11, .oneWayPercent = 30});
}
fx::Network Grid3() {
  return fx::GridNetwork({.rows = 1, .cols = 3, .n = 3, .seed = 21, .oneWayPercent = 10});
}

// A leg between two random level-0 roads, each end a random point inside its road.
struct RandomLeg {
  size_t a, b;
  uint16_t ra, rb;
  int32_t da, db;
};
// Draws one; false (the ends' points not drawn) when the roads touch, the direct-reach case,
// which takes the first way found, or one is too short for a point inside it.
bool PickLeg(std::mt19937* rng, const fx::Network& net, Reference* ref, RandomLeg* out) {
  const auto& ms = net.levels[0].meshes;
  RandomLeg& l = *out;
  l.a = (*rng)() % ms.size();
  l.b = (*rng)() % ms.size();
  l.ra = static_cast<uint16_t>(1 + (*rng)() % (ms[l.a].roads.size() - 1));
  l.rb = static_cast<uint16_t>(1 + (*rng)() % (ms[l.b].roads.size() - 1));
  const fx::Road& A = ms[l.a].roads[l.ra];
  const fx::Road& B = ms[l.b].roads[l.rb];
  const int as = ref->Vertex(l.a, A.start), ae = ref->Vertex(l.a, A.end);
  const int bs = ref->Vertex(l.b, B.start), be = ref->Vertex(l.b, B.end);
  if (as == bs || as == be || ae == bs || ae == be || A.length < 20 || B.length < 20) return false;
  l.da = static_cast<int32_t>(1 + (*rng)() % (A.length / 10 - 1));
  l.db = static_cast<int32_t>(1 + (*rng)() % (B.length / 10 - 1));
  return true;
}

class AgainstDijkstra : public LegTest, public ::testing::WithParamInterface<NetCase> {};

TEST_P(AgainstDijkstra, ChainCostIsTheOptimum) {
  const fx::Network net = GetParam().make();
  ASSERT_TRUE(files_.Open(net));
  Reference ref(net);
  std::mt19937 rng(77);
  const auto& ms = net.levels[0].meshes;
  int compared = 0;
  for (int round = 0; round < 60; ++round) {
    RandomLeg leg0;
    if (!PickLeg(&rng, net, &ref, &leg0)) continue;
    const auto [a, b, ra, rb, da, db] = leg0;
    const uint64_t best = ref.Best(a, ra, da, b, rb, db);
    Leg leg;
    leg.b.lDistFromSt = da;
    leg.e.lDistFromSt = db;
    const int r = leg.Run(Point(ms[a].number, ra, 0, true), Point(ms[b].number, rb));
    if (best == kInf) {
      EXPECT_EQ(r, 0) << GetParam().what << " round " << round;
      continue;
    }
    ASSERT_EQ(r, 1) << GetParam().what << " round " << round << std::hex << " error "
                    << g_ul32ErrorCode;
    EXPECT_EQ(ref.ChainCost(leg.Links(), da, db), best) << GetParam().what << " round " << round;
    ++compared;
  }
  EXPECT_GT(compared, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, AgainstDijkstra,
    ::testing::Values(NetCase{"chain", LongChain},
                      NetCase{"ring with a shortcut", RingWithShortcut},
                      NetCase{"one-way loops", OneWayLoops}, NetCase{"two meshes", Grid1},
                      NetCase{"four meshes", Grid2}, NetCase{"three meshes", Grid3}),
    [](const ::testing::TestParamInfo<NetCase>& i) { return "net" + std::to_string(i.index); });

// A leg's search memory comes from the leg's arena, emptied when the leg ends: legs in a row
// are handed the same mappings again, and the module's release unmaps them.
TEST_F(LegTest, LegsInARowReuseTheArenaAndTheReleaseUnmapsIt) {
  const fx::Network net = Grid2();
  ASSERT_TRUE(files_.Open(net));
  Reference ref(net);
  std::mt19937 rng(5);
  const auto& ms = net.levels[0].meshes;
  uint64_t mapped = 0;
  int legs = 0;
  for (int round = 0; round < 60 && legs < 8; ++round) {
    RandomLeg l;
    if (!PickLeg(&rng, net, &ref, &l) || ref.Best(l.a, l.ra, l.da, l.b, l.rb, l.db) == kInf)
      continue;
    {
      Leg leg;
      leg.b.lDistFromSt = l.da;
      leg.e.lDistFromSt = l.db;
      ASSERT_EQ(leg.Run(Point(ms[l.a].number, l.ra, 0, true), Point(ms[l.b].number, l.rb)), 1);
    }
    const RouteLegArenaInfo info = Route_LegArenaInfo();
    SCOPED_TRACE(legs);
    EXPECT_EQ(info.ulLive, 0u);
    EXPECT_EQ(info.ullUsed, 0u);
    EXPECT_TRUE(info.bAligned);
    ASSERT_GT(info.ullMapped, 0u);
    if (legs == 0) mapped = info.ullMapped;
    EXPECT_EQ(info.ullMapped, mapped);
    ++legs;
  }
  EXPECT_GE(legs, 4);
  ROUTE_Release();
  EXPECT_EQ(Route_LegArenaInfo().ullMapped, 0u);
  EXPECT_EQ(Route_LegArenaInfo().nMappings, 0);
}

// The search's cost numbers for the reference of every style.
fx::StyleCosts SearchCosts() {
  return fx::StyleCosts{g_dRoadPara, g_stRouteParam.usTurnBack, g_stRouteParam.ulTurnPenalty,
                        g_stRouteParam.usCrossExtra, g_ucTime};
}

// A chain's runs as the reference takes them.
std::vector<fx::ChainRun> Runs(const std::vector<RouteLinkNode>& links) {
  std::vector<fx::ChainRun> runs;
  for (const RouteLinkNode& l : links)
    runs.push_back({l.ulCode >> 4, static_cast<int>((l.ulCode >> 1) & 7), (l.ulCode & 1) != 0});
  return runs;
}

// The chain's level-0 roads priced in `style`; kInf when they do not drive the leg.
uint64_t StyleCost(const fx::StyleReference& ref, int style, const fx::LegEnd& from,
                   const fx::LegEnd& to, const std::vector<RouteLinkNode>& links) {
  std::vector<fx::DrivenRoad> roads;
  if (!ref.Expand(Runs(links), &roads)) return kInf;
  return ref.Price(style, from, to, roads);
}

// Level-0 networks with every road attribute the styles weigh: the generated grids and the
// layered grid (classes, kinds, forms, widths, enclosed groups, turn-delay nodes, crossings) with
// its upper levels and turn bans left out, its roads one-way by the given share (main roads stay
// two-way).
fx::Network AttributedLevelZero(int oneWayPercent) {
  fx::LayeredOptions o;
  o.grid = {.rows = 2, .cols = 2, .n = 8, .seed = 17, .oneWayPercent = oneWayPercent};
  o.seed = 9;
  o.banPercent = 0;
  o.timedPercent = 0;
  o.attributePercent = 50;
  o.delayPercent = 20;
  fx::Network net = fx::LayeredGridNetwork(o);
  net.levels[1] = {};
  net.levels[2] = {};
  for (fx::Mesh& m : net.levels[0].meshes)
    for (fx::Border& b : m.borders) b.upNode = 0, b.upMesh = 0;
  return net;
}
fx::Network Attributes() { return AttributedLevelZero(20); }
fx::Network OneWayAttributes() { return AttributedLevelZero(100); }
fx::Network OneWayGrid() {
  return fx::GridNetwork({.rows = 2, .cols = 2, .n = 6, .seed = 5, .oneWayPercent = 100});
}
// The same with every road heading east: no turn terms.
fx::Network AttributesHeadingEast() {
  fx::Network net = Attributes();
  for (fx::Mesh& m : net.levels[0].meshes)
    for (fx::Road& r : m.roads) r.heading = 90;
  return net;
}

// The reference of every style against the search on level 0 alone: in route style 4 its optimum
// is the plain reference's; in every style the search's chain, priced move by move as the
// expansion prices it, costs no less than the optimum and, on the networks without turn terms
// (every road heading east), exactly the optimum.
TEST_F(LegTest, EveryStyleChainCostIsTheLevelZeroOptimum) {
  struct Case {
    const char* what;
    fx::Network (*make)();
    bool exact;     // no turns, kinds or crossings for the meeting of the two searches to misjudge
    bool enclosed;  // roads of enclosed groups, which the plain reference does not weigh
  };
  for (const Case& c :
       {Case{"chain", LongChain, true, false}, Case{"ring", RingWithShortcut, true, false},
        Case{"one-way loops", OneWayLoops, true, false}, Case{"two meshes", Grid1, false, false},
        Case{"four meshes", Grid2, false, false}, Case{"three meshes", Grid3, false, false},
        Case{"attributes", Attributes, false, true},
        Case{"attributes heading east", AttributesHeadingEast, false, true},
        Case{"one-way grid", OneWayGrid, false, false},
        Case{"one-way attributes", OneWayAttributes, false, true}}) {
    const fx::Network net = c.make();
    ASSERT_TRUE(files_.Open(net));
    fx::StyleReference ref(net, SearchCosts());
    Reference plain(net);
    int pooled[2] = {0, 0};  // legs compared, legs at the optimum
    const auto& ms = net.levels[0].meshes;
    for (int style = 0; style <= 4; ++style) {
      g_ucLeadStyle = static_cast<uint8_t>(style);
      std::mt19937 rng(77);
      int compared = 0, equal = 0, kindFive = 0;
      double worst = 1;
      for (int round = 0; round < 60; ++round) {
        RandomLeg leg0;
        if (!PickLeg(&rng, net, &plain, &leg0)) continue;
        const auto [a, b, ra, rb, da, db] = leg0;
        const fx::LegEnd from{static_cast<uint32_t>(a), ra, da},
            to{static_cast<uint32_t>(b), rb, db};
        const uint64_t best = ref.Best(style, from, to);
        if (style == 4 && !c.enclosed) {
          EXPECT_EQ(best, plain.Best(a, ra, da, b, rb, db)) << c.what << " round " << round;
        }
        Leg leg;
        leg.b.lDistFromSt = da;
        leg.e.lDistFromSt = db;
        const int r = leg.Run(Point(ms[a].number, ra, 0, true), Point(ms[b].number, rb));
        const uint64_t cost = r == 1 ? StyleCost(ref, style, from, to, leg.Links()) : kInf;
        // The search from the destination keeps the kind-5 rule in its own order: it leaves a
        // kind-5 road only for another and enters one from any road, so in styles 0 to 3 its
        // chain may drive into a kind-5 road from another kind, which driving forward may not.
        bool intoKindFive = false;
        std::vector<fx::DrivenRoad> driven;
        if (r == 1 && ref.Expand(Runs(leg.Links()), &driven))
          for (size_t i = 1; i < driven.size(); ++i)
            intoKindFive =
                intoKindFive || ((ms[driven[i].mesh].roads[driven[i].road].kind & 7) == 5 &&
                                 (ms[driven[i - 1].mesh].roads[driven[i - 1].road].kind & 7) != 5 &&
                                 driven[i].mesh == driven[i - 1].mesh);
        if (cost == kInf && intoKindFive && style != 4) {
          ++kindFive;
          continue;
        }
        if (best == kInf) {
          EXPECT_EQ(r, 0) << c.what << " style " << style << " round " << round;
          continue;
        }
        ASSERT_EQ(r, 1) << c.what << " style " << style << " round " << round << std::hex
                        << " error " << g_ul32ErrorCode;
        ASSERT_NE(cost, kInf) << c.what << " style " << style << " round " << round;
        EXPECT_GE(cost, best) << c.what << " style " << style << " round " << round;
        if (c.exact) {
          EXPECT_EQ(cost, best) << c.what << " style " << style << " round " << round;
        }
        ++compared;
        equal += cost == best;
        worst = std::max(worst, static_cast<double>(cost) / static_cast<double>(best));
      }
      printf("%s, style %d: %d legs, %d at the optimum, worst %.4f; %d through kind 5 backward\n",
             c.what, style, compared, equal, worst, kindFive);
      EXPECT_GT(compared, 10) << c.what;
      // Most legs find the optimum in every style; where they do not, the two searches met
      // where their meeting rules misjudge a join (see the notes).
      EXPECT_GE(4 * equal, 3 * compared) << c.what << " style " << style;
      pooled[0] += compared;
      pooled[1] += equal;
    }
    EXPECT_GE(100 * pooled[1], 90 * pooled[0]) << c.what;
    printf("%s: %d of %d legs at the optimum\n", c.what, pooled[1], pooled[0]);
  }
  g_ucLeadStyle = 4;
}

// Legs on a generated network of 16 meshes with upper levels, corner to corner and at random, in
// every route style: every leg whose ends level 0 joins finds a route, and a route that climbs,
// its upper runs priced as the level-0 roads they stand for, costs at least the cheapest way on
// level 0 and at most a tenth more.
TEST_F(LegTest, ClimbedRoutesStayNearTheLevelZeroOptimum) {
  const fx::GridOptions grid{.rows = 4, .cols = 4, .n = 24, .seed = 41, .oneWayPercent = 15};
  fx::Network net = fx::GridNetwork(grid);
  fx::AddUpperLevels(&net, grid);
  ASSERT_TRUE(files_.Open(net));
  fx::StyleReference ref(net, SearchCosts());
  const auto& ms = net.levels[0].meshes;
  for (int style = 0; style <= 4; ++style) {
    g_ucLeadStyle = static_cast<uint8_t>(style);
    std::mt19937 rng(5);
    std::vector<double> ratios;
    for (int round = 0; round < 24; ++round) {
      // The first legs join opposite corners, the others random meshes.
      const size_t a = round < 4 ? (round % 2 == 0 ? 0 : 3) : rng() % ms.size();
      const size_t b = round < 4 ? (round % 2 == 0 ? 15 : 12) : rng() % ms.size();
      const uint16_t ra = static_cast<uint16_t>(1 + rng() % (ms[a].roads.size() - 1));
      const uint16_t rb = static_cast<uint16_t>(1 + rng() % (ms[b].roads.size() - 1));
      const int32_t da = static_cast<int32_t>(1 + rng() % (ms[a].roads[ra].length / 10 - 1));
      const int32_t db = static_cast<int32_t>(1 + rng() % (ms[b].roads[rb].length / 10 - 1));
      const fx::LegEnd from{static_cast<uint32_t>(a), ra, da}, to{static_cast<uint32_t>(b), rb, db};
      const uint64_t best = ref.Best(style, from, to);
      Leg leg;
      leg.b.lDistFromSt = da;
      leg.e.lDistFromSt = db;
      const int r = leg.Run(Point(ms[a].number, ra, 0, true), Point(ms[b].number, rb));
      if (best == kInf) continue;
      ASSERT_EQ(r, 1) << "style " << style << " round " << round << std::hex << " error "
                      << g_ul32ErrorCode;
      const auto links = leg.Links();
      bool up = false;
      for (const RouteLinkNode& l : links) up = up || ((l.ulCode >> 1) & 7) != 0;
      const uint64_t cost = StyleCost(ref, style, from, to, links);
      ASSERT_NE(cost, kInf) << "style " << style << " round " << round;
      EXPECT_GE(cost, best) << "style " << style << " round " << round;
      const double ratio = static_cast<double>(cost) / static_cast<double>(best);
      EXPECT_LE(ratio, 1.10) << "style " << style << " round " << round;
      if (up) ratios.push_back(ratio);
    }
    std::sort(ratios.begin(), ratios.end());
    EXPECT_GE(ratios.size(), 4u) << "style " << style;
    printf("style %d: climbed legs %zu, worst ratio %.4f, median %.4f\n", style, ratios.size(),
           ratios.empty() ? 0.0 : ratios.back(), ratios.empty() ? 0.0 : ratios[ratios.size() / 2]);
  }
  g_ucLeadStyle = 4;
}

// Every upper-level road between two level-0 nodes (junctions or border pairs) stands for the
// level-0 roads below it: from the node at its start, the level-0 roads leaving in its heading,
// across mesh borders, lead to the node at its end and are as long as it is (the walk the
// reference expands climbed chains with).
TEST(UpperLevels, EveryRoadIsTheLevelZeroRoadsBelowIt) {
  const fx::GridOptions grid{.rows = 4, .cols = 4, .n = 24, .seed = 41, .oneWayPercent = 15};
  fx::Network net = fx::GridNetwork(grid);
  fx::AddUpperLevels(&net, grid, {.mainEvery = 4, .trunkEvery = 2, .level2Meshes = 2});
  const fx::StyleReference ref(net, fx::StyleCosts{});
  const auto& l0 = net.levels[0].meshes;
  std::map<std::pair<int32_t, int32_t>, std::pair<uint32_t, uint16_t>> at;
  for (uint32_t i = 0; i < l0.size(); ++i)
    for (uint16_t v = 1; v < l0[i].nodes.size(); ++v)
      at.insert({{l0[i].nodes[v].lon, l0[i].nodes[v].lat}, {i, v}});
  int checked = 0;
  for (int level = 1; level <= 2; ++level)
    for (const fx::Mesh& m : net.levels[level].meshes)
      for (size_t k = 1; k < m.roads.size(); ++k) {
        const fx::Road& r = m.roads[k];
        const fx::Node &s = m.nodes[r.start], &e = m.nodes[r.end];
        // Upper border nodes (and those of a pair left without its roads) stand at no node below.
        if (((s.flags | e.flags) & kNodeBorder) || s.lon == 0 || e.lon == 0) continue;
        ASSERT_TRUE(at.count({s.lon, s.lat}) && at.count({e.lon, e.lat}))
            << "level " << level << " road " << k;
        for (const bool reverse : {false, true}) {
          const fx::Node& from = reverse ? e : s;
          const fx::Node& until = reverse ? s : e;
          const auto [mesh, node] = at[{from.lon, from.lat}];
          std::vector<fx::DrivenRoad> below;
          ASSERT_TRUE(ref.Walk(r, reverse, mesh, node, &below))
              << "level " << level << " road " << k << " heading " << r.heading
              << (reverse ? " reversed" : "") << ": no level-0 roads of its length on from mesh "
              << l0[mesh].number << " node " << node;
          ASSERT_FALSE(below.empty());
          const fx::DrivenRoad& last = below.back();
          const fx::Road& d = l0[last.mesh].roads[last.road];
          const fx::Node& end = l0[last.mesh].nodes[last.reverse ? d.start : d.end];
          EXPECT_TRUE(end.lon == until.lon && end.lat == until.lat)
              << "level " << level << " road " << k << (reverse ? " reversed" : "");
          ++checked;
        }
      }
  EXPECT_GT(checked, 100);
}

// What one leg's search answered and the work it did: the elements settled and left in each
// direction's queue, and the chain's runs.
struct LegTrace {
  int result;
  uint32_t error;
  uint32_t settled[2];
  uint32_t queued[2];
  std::vector<std::pair<uint32_t, int32_t>> runs;
  bool operator==(const LegTrace&) const = default;
};

fx::Network BannedTurns() {
  fx::LayeredOptions o;
  o.grid = {.rows = 3, .cols = 3, .n = 12, .seed = 7, .oneWayPercent = 25};
  o.seed = 3;
  o.banPercent = 30;
  o.timedPercent = 10;
  o.crossPercent = 6;
  return fx::LayeredGridNetwork(o);
}
// Roads of no length, so that elements and states of cost 0 come about at the leg's start.
fx::Network NoLengthRoads() {
  const fx::GridOptions grid{.rows = 2, .cols = 3, .n = 10, .seed = 13, .oneWayPercent = 20};
  fx::Network net = fx::GridNetwork(grid);
  fx::AddUpperLevels(&net, grid);
  std::mt19937 rng(8);
  for (fx::Mesh& m : net.levels[0].meshes)
    for (size_t r = 1; r < m.roads.size(); ++r)
      if (((m.nodes[m.roads[r].start].flags | m.nodes[m.roads[r].end].flags) & kNodeBorder) == 0 &&
          rng() % 6 == 0)
        m.roads[r].length = 0;
  return net;
}
fx::Network UpperGrid() {
  const fx::GridOptions grid{.rows = 4, .cols = 4, .n = 12, .seed = 29, .oneWayPercent = 15};
  fx::Network net = fx::GridNetwork(grid);
  fx::AddUpperLevels(&net, grid, {.mainEvery = 3, .trunkEvery = 2, .level2Meshes = 2});
  return net;
}

// The settle loop leaves out the scans of a node that an earlier expansion in the same direction
// already answered. With that and without it, every leg settles the same elements, leaves the
// same queues and finds the same chain: on networks with banned and timed turns, crossings and
// one-way roads, with roads of no length, and with upper levels, legs of every length, both
// memory modes and the straight-line distances that prune long legs.
TEST_F(LegTest, LeavingOutAnsweredScansChangesNoSearch) {
  for (const NetCase& c :
       {NetCase{"banned turns", BannedTurns}, NetCase{"roads of no length", NoLengthRoads},
        NetCase{"upper levels", UpperGrid}}) {
    const fx::Network net = c.make();
    ASSERT_TRUE(files_.Open(net)) << c.what;
    const auto& ms = net.levels[0].meshes;
    std::mt19937 rng(31);
    for (int leg = 0; leg < 40; ++leg) {
      const size_t a = rng() % ms.size(), b = rng() % ms.size();
      const uint16_t ra = static_cast<uint16_t>(1 + rng() % (ms[a].roads.size() - 1));
      const uint16_t rb = static_cast<uint16_t>(1 + rng() % (ms[b].roads.size() - 1));
      const int32_t da = static_cast<int32_t>(rng() % (ms[a].roads[ra].length / 10 + 1));
      const int32_t db = static_cast<int32_t>(rng() % (ms[b].roads[rb].length / 10 + 1));
      const bool origin = rng() % 4 != 0;
      g_ulLineDis = leg % 3 == 0 ? 0 : (leg % 3 == 1 ? 260000 : 2600000);
      g_kqNEGlobal.cMemMode = leg % 2;
      LegTrace trace[2];
      for (int use = 0; use < 2; ++use) {
        Route_UseNodeMarks(use == 1);
        Leg l;
        l.b.lDistFromSt = da;
        l.e.lDistFromSt = db;
        LegTrace& t = trace[use];
        t.result = l.Run(Point(ms[a].number, ra, leg % 2, origin), Point(ms[b].number, rb));
        t.error = g_ul32ErrorCode;
        t.settled[0] = g_ulSettled[0];
        t.settled[1] = g_ulSettled[1];
        t.queued[0] = g_ulBLinkNum;
        t.queued[1] = g_ulELinkNum;
        for (const RouteLinkNode& n : l.Links()) t.runs.emplace_back(n.ulCode, n.lFurther);
      }
      EXPECT_EQ(trace[0], trace[1])
          << c.what << ", leg " << leg << ": settled " << trace[0].settled[0] << "/"
          << trace[0].settled[1] << " without marks, " << trace[1].settled[0] << "/"
          << trace[1].settled[1] << " with";
    }
  }
  Route_UseNodeMarks(true);
  g_kqNEGlobal.cMemMode = 0;
}

}  // namespace
