// Route search on a large generated network against Dijkstra of the Boost Graph Library on the
// same graph (junctions as vertices, style-4 road costs). Per leg: our time (mesh loading
// included), the peer's time, their median ratio with its spread over interleaved runs, the roads
// settled in each direction and the chain cost as a ratio to the optimum.
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "map_traffic.h"
#include "nav_modules.h"
#include "route_fixture.h"
#include "route_search.h"
#include "version_check.h"

namespace {

namespace rfx = kqroute::fixture;
using namespace kqroute::fmt;
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, uint64_t>>;
constexpr uint64_t kInf = ~0ull;
constexpr int kRuns = 7;
constexpr int32_t kBias = 12;

double Factor(int cls) { return g_dRoadPara[4 * kRouteClasses + cls]; }
uint64_t Cost(const rfx::Road& r, uint64_t len) {
  return static_cast<uint64_t>(static_cast<double>(len) * Factor(r.cls));
}

struct Junctions {
  std::map<std::pair<size_t, uint16_t>, int> ids;
  std::vector<int> parent;
  int Find(int v) { return parent[v] == v ? v : parent[v] = Find(parent[v]); }
  int Of(size_t mesh, uint16_t node) {
    auto [it, fresh] = ids.try_emplace({mesh, node}, static_cast<int>(parent.size()));
    if (fresh) parent.push_back(it->second);
    return Find(it->second);
  }
};

struct Leg {
  size_t ma, mb;
  uint16_t ra, rb;
  int32_t da, db;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int MAP_GetEventSDT(EventSDT** table, int32_t* count) {
  *table = nullptr;
  *count = 0;
  return 0;
}
int MIS_GetAllAvoidInfo(AVOIDINFO**, int) { return 0; }
int MIS_AddReplanAvoid(AVOIDINFO) { return 1; }

int main() {
  ROUTE_VarInit();
  const rfx::Network net =
      rfx::GridNetwork({.rows = 4, .cols = 4, .n = 24, .seed = 2026, .oneWayPercent = 15});
  kq::testing::TempDir dir;
  const std::string root = dir.path() + "/";
  kq::testing::WriteFile(root + "idx/.keep", std::string());
  kq::testing::WriteFile(root + "china/.keep", std::string());
  if (!rfx::WriteRouteFiles(root, net, kBias)) {
    fprintf(stderr, "cannot write the network\n");
    return 1;
  }
  g_lDataoff = kBias;
  g_pRouteIdxFp = fopen((root + "idx/rouidx.dat").c_str(), "rb");
  g_pRouteDataFp = fopen((root + "china/route.dat").c_str(), "rb");
  Route_SetDefaultParam();
  g_ucLeadStyle = 4;

  // The peer's graph: junctions (border pairs merged), one edge per road direction.
  const auto& ms = net.levels[0].meshes;
  Junctions j;
  for (size_t i = 0; i < ms.size(); ++i)
    for (uint16_t n = 1; n < ms[i].nodes.size(); ++n)
      if (ms[i].nodes[n].flags & kNodeBorder) {
        const rfx::Border& b = ms[i].borders[ms[i].nodes[n].record];
        size_t other = 0;
        while (ms[other].number != b.mesh) ++other;
        const int x = j.Of(i, n), y = j.Of(other, b.node);
        j.parent[j.Find(x)] = j.Find(y);
      }
  size_t roads = 0;
  for (size_t i = 0; i < ms.size(); ++i)
    for (const rfx::Road& r : ms[i].roads) j.Of(i, r.start), j.Of(i, r.end), ++roads;
  const int source = static_cast<int>(j.parent.size());
  Graph g(j.parent.size() + 1);
  for (size_t i = 0; i < ms.size(); ++i)
    for (size_t k = 1; k < ms[i].roads.size(); ++k) {
      const rfx::Road& r = ms[i].roads[k];
      const int s = j.Of(i, r.start), e = j.Of(i, r.end);
      if (r.travel & kOneWay)
        boost::add_edge(s, e, Cost(r, r.length), g);
      else if (r.travel & kTwoWay) {
        boost::add_edge(s, e, Cost(r, r.length), g);
        boost::add_edge(e, s, Cost(r, r.length), g);
      }
    }
  printf("network: %zu meshes, %zu roads, %zu junctions\n", ms.size(), roads, j.parent.size());

  std::mt19937 rng(7);
  std::vector<Leg> legs;
  while (legs.size() < 6) {
    Leg l{rng() % ms.size(), rng() % ms.size(), 0, 0, 0, 0};
    if (l.ma == l.mb) continue;
    l.ra = static_cast<uint16_t>(1 + rng() % (ms[l.ma].roads.size() - 1));
    l.rb = static_cast<uint16_t>(1 + rng() % (ms[l.mb].roads.size() - 1));
    l.da = static_cast<int32_t>(1 + rng() % (ms[l.ma].roads[l.ra].length / 10 - 1));
    l.db = static_cast<int32_t>(1 + rng() % (ms[l.mb].roads[l.rb].length / 10 - 1));
    legs.push_back(l);
  }

  std::vector<uint64_t> dist(boost::num_vertices(g));
  auto peer = [&](const Leg& l) {
    const rfx::Road& a = ms[l.ma].roads[l.ra];
    const rfx::Road& b = ms[l.mb].roads[l.rb];
    boost::clear_out_edges(source, g);
    boost::add_edge(source, j.Of(l.ma, a.end), Cost(a, a.length - 10ull * l.da), g);
    if (a.travel == kTwoWay) boost::add_edge(source, j.Of(l.ma, a.start), Cost(a, 10ull * l.da), g);
    boost::dijkstra_shortest_paths(g, source, boost::distance_map(dist.data()).distance_inf(kInf));
    uint64_t best = kInf;
    const uint64_t ds = dist[j.Of(l.mb, b.start)], de = dist[j.Of(l.mb, b.end)];
    if (ds != kInf) best = std::min(best, ds + Cost(b, 10ull * l.db));
    if (b.travel == kTwoWay && de != kInf)
      best = std::min(best, de + Cost(b, b.length - 10ull * l.db));
    return best;
  };
  auto ours = [&](const Leg& l, uint32_t settled[2]) {
    RoutePointInfo bi{}, ei{};
    bi.lDistFromSt = l.da;
    ei.lDistFromSt = l.db;
    m_pstBRoadinfo = &bi;
    m_pstERoadinfo = &ei;
    Route_InitRoute();
    SearchPoint s{1, l.ra, 0xFFFF, 0, 1, 1, ms[l.ma].number * 2};
    SearchPoint d{0, l.rb, 0xFFFF, 0, 1, 1, ms[l.mb].number * 2};
    RouteLinkNode* chain = nullptr;
    uint64_t cost = kInf;
    if (Route_DJStart(s, d, &chain) == 1) {
      // Chain cost: partial first and last roads.
      std::map<uint32_t, const rfx::Road*> byGuide;
      for (const rfx::Mesh& m : ms)
        for (const rfx::Road& r : m.roads) byGuide[r.guide] = &r;
      cost = 0;
      for (const RouteLinkNode* n = chain; n != nullptr; n = n->pNext) {
        const rfx::Road& r = *byGuide.at(n->ulCode >> 4);
        const bool rev = n->ulCode & 1;
        uint64_t len = r.length;
        if (n == chain) len = rev ? 10ull * l.da : r.length - 10ull * l.da;
        if (n->pNext == nullptr) len = rev ? r.length - 10ull * l.db : 10ull * l.db;
        cost += Cost(r, len);
      }
    }
    settled[0] = g_ulSettled[0];
    settled[1] = g_ulSettled[1];
    Route_FreeRoute();
    return cost;
  };

  using Clock = std::chrono::steady_clock;
  printf("%-4s %10s %10s %8s %16s %9s %9s %8s\n", "leg", "ours_us", "bgl_us", "ratio",
         "ratio_spread", "settled_f", "settled_b", "cost/opt");
  for (size_t li = 0; li < legs.size(); ++li) {
    const Leg& l = legs[li];
    uint32_t settled[2] = {0, 0};
    // Both must agree on whether the leg has a route before anything is timed.
    const uint64_t opt = peer(l), got = ours(l, settled);
    if ((opt == kInf) != (got == kInf)) {
      fprintf(stderr, "leg %zu: the search and the peer disagree on reachability\n", li);
      return 1;
    }
    std::vector<double> tOurs, tPeer, ratio;
    for (int run = 0; run < kRuns; ++run) {
      auto t0 = Clock::now();
      ours(l, settled);
      auto t1 = Clock::now();
      peer(l);
      auto t2 = Clock::now();
      tOurs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      tPeer.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
      ratio.push_back(tOurs.back() / tPeer.back());
    }
    const auto [lo, hi] = std::minmax_element(ratio.begin(), ratio.end());
    char spread[40];
    snprintf(spread, sizeof spread, "%.2f-%.2f", *lo, *hi);
    printf("%-4zu %10.0f %10.0f %8.2f %16s %9u %9u %8.4f\n", li, Median(tOurs), Median(tPeer),
           Median(ratio), spread, settled[0], settled[1],
           opt == kInf ? 0.0 : static_cast<double>(got) / static_cast<double>(opt));
  }
  fclose(g_pRouteIdxFp);
  fclose(g_pRouteDataFp);
  g_pRouteIdxFp = g_pRouteDataFp = nullptr;
  return 0;
}
