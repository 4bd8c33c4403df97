// Route search at national scale: generated grid networks of 16 to 4,096 meshes (1,100 roads a
// mesh) with upper levels 1 and 2 over their main roads, route style 4 (length times the class
// factor, no turn terms, so the junction graph has the search's costs). Per size: a corner leg
// and random legs, each searched by us on level 0 alone (the same network without its upper
// levels) and with the levels, warm (blocks kept from the search before) and cold (kept blocks
// dropped first); against Dijkstra of the Boost Graph Library stopping at the destination and a
// binary-heap A* (straight-line bound) on the junction graph, each giving its route (the junctions
// from a start end to a destination end, as ours gives its chain of roads), and for reference
// the limit: ALT (A* bounded over four corner landmarks) on the same graph. Answers first: each
// peer's route must be a path of the graph costing what the peer says, level 0 alone must cost
// what the peers cost; a climbed leg's cost is printed over theirs. Then the times
// (interleaved rounds, thread CPU time; with levels warm also the slowest leg's, its median over
// the rounds; the lines with levels say that ours is then an approximate route, with its cost
// over the optimum, against exact peers), the memory of every side on level 0 (one warm corner
// search's resident peak, and what each keeps between searches: our kept blocks and search
// memory, the peers' graphs and arrays, ALT's landmark tables), the resident peak of one cold
// search with levels, and a table of every size with growth exponents over the number of roads.
// Quick mode (`--quick`): 1,024 meshes only (about 4 s to generate), two legs, two rounds.
// `<bench> SIDE`: the network of SIDE x SIDE meshes only; `<bench> SIDE level0`: of it only the
// level-0 searches, ours against the peers (answers and times), as a profile of them wants.
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/two_bit_color_map.hpp>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>

#include "bench_common.h"
#include "kq/testing.h"
#include "map_traffic.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "route_alt.h"
#include "route_bench_leg.h"
#include "route_fixture.h"
#include "route_search.h"
#include "route_style_reference.h"
#include "version_check.h"

namespace {

namespace rfx = kqroute::fixture;
using namespace kqroute::fmt;
constexpr uint64_t kInf = ~0ull;
constexpr int32_t kBias = 12;
constexpr const char* kName = "route_national_bench";

double Factor(int cls) { return g_dRoadPara[4 * kRouteClasses + cls]; }
uint64_t Cost(const rfx::Road& r, uint64_t len) {
  return static_cast<uint64_t>(static_cast<double>(len) * Factor(r.cls));
}

using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, uint64_t,
                                                 boost::no_property, uint32_t, uint32_t>;
using Vertex = uint32_t;

struct Found {};
// Stops the peer's Dijkstra when the vertex examined is not closer than the best way found to
// the destination point.
struct StopAtTarget : boost::default_dijkstra_visitor {
  const std::vector<uint64_t>* dist;
  const std::vector<uint64_t>* toTarget;  // per vertex: cost on to the destination point, or kInf
  uint64_t* best;
  Vertex* last;  // the destination end of the best way
  void examine_vertex(Vertex u, const Graph&) const {
    const uint64_t d = (*dist)[u];
    if (d >= *best) throw Found{};
    if ((*toTarget)[u] != kInf && d + (*toTarget)[u] < *best) {
      *best = d + (*toTarget)[u];
      *last = u;
    }
  }
};

struct End {
  Vertex v;
  uint64_t w;
};

// A peer's answer: the cost, and the route's junctions from a start end to a destination end.
struct PeerRoute {
  uint64_t cost = kInf;
  std::vector<Vertex> path;
};

// The level-0 junction graph (a border pair is one junction), with both peers.
class Peers {
 public:
  explicit Peers(const rfx::Network& net) : ms_(net.levels[0].meshes) {
    for (size_t i = 0; i < ms_.size(); ++i) {
      index_[ms_[i].number] = i;
      base_.push_back(n_);
      n_ += static_cast<uint32_t>(ms_[i].nodes.size());
    }
    parent_.resize(n_);
    pred_.resize(n_);
    for (uint32_t v = 0; v < n_; ++v) parent_[v] = v;
    for (size_t i = 0; i < ms_.size(); ++i)
      for (uint16_t v = 1; v < ms_[i].nodes.size(); ++v)
        if (ms_[i].nodes[v].flags & kNodeBorder) {
          const rfx::Border& b = ms_[i].borders[ms_[i].nodes[v].record];
          parent_[Find(base_[i] + v)] = Find(base_[index_.at(b.mesh)] + b.node);
        }
    std::vector<std::pair<Vertex, Vertex>> edges;
    std::vector<uint64_t> w;
    for (size_t i = 0; i < ms_.size(); ++i)
      for (size_t k = 1; k < ms_[i].roads.size(); ++k) {
        const rfx::Road& r = ms_[i].roads[k];
        if (!(r.travel & (kOneWay | kTwoWay))) continue;
        edges.push_back({V(i, r.start), V(i, r.end)});
        w.push_back(Cost(r, r.length));
        if (!(r.travel & kOneWay)) {
          edges.push_back({V(i, r.end), V(i, r.start)});
          w.push_back(Cost(r, r.length));
        }
      }
    g_ = Graph(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(), w.begin(), n_);
    for (auto& e : edges) std::swap(e.first, e.second);
    back_ = Graph(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(), w.begin(), n_);
    lon_.resize(n_);
    lat_.resize(n_);
    for (size_t i = 0; i < ms_.size(); ++i)
      for (uint16_t v = 1; v < ms_[i].nodes.size(); ++v) {
        lon_[V(i, v)] = ms_[i].nodes[v].lon;
        lat_[V(i, v)] = ms_[i].nodes[v].lat;
      }
    dist_.assign(n_, kInf);
    color_.assign(n_, boost::two_bit_white);
    toTarget_.assign(n_, kInf);
  }
  Vertex V(size_t mesh, uint16_t node) { return Find(base_[mesh] + node); }
  void Ends(size_t ma, uint16_t ra, int32_t da, size_t mb, uint16_t rb, int32_t db,
            std::vector<End>* from, std::vector<End>* to) {
    const rfx::Road& a = ms_[ma].roads[ra];
    const rfx::Road& b = ms_[mb].roads[rb];
    from->push_back({V(ma, a.end), Cost(a, a.length - 10ull * da)});
    if (a.travel == kTwoWay) from->push_back({V(ma, a.start), Cost(a, 10ull * da)});
    to->push_back({V(mb, b.start), Cost(b, 10ull * db)});
    if (b.travel == kTwoWay) to->push_back({V(mb, b.end), Cost(b, b.length - 10ull * db)});
  }
  PeerRoute Dijkstra(const std::vector<End>& from, const std::vector<End>& to) {
    std::fill(dist_.begin(), dist_.end(), kInf);
    std::fill(color_.begin(), color_.end(), boost::two_bit_white);
    for (Vertex v = 0; v < n_; ++v) pred_[v] = v;
    std::vector<Vertex> src;
    for (const End& e : from) {
      dist_[e.v] = std::min(dist_[e.v], e.w);
      src.push_back(e.v);
    }
    for (const End& e : to) toTarget_[e.v] = std::min(toTarget_[e.v], e.w);
    uint64_t best = kInf;
    Vertex last = 0;
    StopAtTarget vis;
    vis.dist = &dist_;
    vis.toTarget = &toTarget_;
    vis.best = &best;
    vis.last = &last;
    const auto index = boost::get(boost::vertex_index, g_);
    try {
      boost::dijkstra_shortest_paths_no_init(
          g_, src.begin(), src.end(), boost::make_iterator_property_map(pred_.begin(), index),
          boost::make_iterator_property_map(dist_.begin(), index),
          boost::get(boost::edge_bundle, g_), index, std::less<uint64_t>(), std::plus<uint64_t>(),
          uint64_t{0}, vis, boost::make_iterator_property_map(color_.begin(), index));
    } catch (const Found&) {
    }
    for (const End& e : to) toTarget_[e.v] = kInf;
    return Route(best, last);
  }
  // A* with a binary heap: the straight line to the nearest destination end, a lower bound of
  // every road's cost (lengths are the lines between their nodes, factors at least 1).
  PeerRoute AStar(const std::vector<End>& from, const std::vector<End>& to) {
    return Informed(from, to, [&](Vertex v) {
      double m = 1e300;
      for (const End& e : to) m = std::min(m, rfx::Metres(lon_[v], lat_[v], lon_[e.v], lat_[e.v]));
      return static_cast<uint64_t>(std::max(0.0, m * 10.0 * 0.995 - 1));
    });
  }
  // ALT: A* bounded by the triangle inequality over landmarks, the four junctions farthest
  // toward the network's corners, each with its costs from and to every junction (made once).
  PeerRoute Alt(const std::vector<End>& from, const std::vector<End>& to) {
    if (!alt_.Made())
      alt_.Make(g_, boost::get(boost::edge_bundle, g_), back_,
                boost::get(boost::edge_bundle, back_), lon_, lat_,
                [&](Vertex v) { return v == Find(v) && lon_[v] != 0; });
    return Informed(from, to, [&](Vertex v) {
      uint64_t m = kInf;
      for (const End& e : to) m = std::min(m, alt_.Bound(v, e.v));
      return m;
    });
  }
  // A* with a binary heap and the lower bound h of the way on to the destination.
  template <class H>
  PeerRoute Informed(const std::vector<End>& from, const std::vector<End>& to, H h) {
    Vertex last = 0;
    const uint64_t best = kqbench::AStarSearch(g_, boost::get(boost::edge_bundle, g_), from, to, h,
                                               &dist_, &pred_, &stamp_, &clock_, &toTarget_, &last);
    return Route(best, last);
  }
  // The landmark tables: entries a junction, and their bytes (none before the first ALT search).
  size_t TableEntries() const { return alt_.Entries(); }
  size_t TableBytes() const { return alt_.Bytes(); }
  // Whether r is a path of the graph from a start end to a destination end costing r.cost.
  bool Checks(const PeerRoute& r, const std::vector<End>& from, const std::vector<End>& to) const {
    if (r.path.empty()) return false;
    uint64_t cost = kInf;
    for (const End& e : from)
      if (e.v == r.path.front()) cost = std::min(cost, e.w);
    for (size_t i = 1; i < r.path.size() && cost != kInf; ++i) {
      uint64_t w = kInf;
      for (auto [e, end] = boost::out_edges(r.path[i - 1], g_); e != end; ++e)
        if (boost::target(*e, g_) == r.path[i]) w = std::min(w, g_[*e]);
      cost = w == kInf ? kInf : cost + w;
    }
    uint64_t onward = kInf;
    for (const End& e : to)
      if (e.v == r.path.back()) onward = std::min(onward, e.w);
    return cost != kInf && onward != kInf && cost + onward == r.cost;
  }

 private:
  uint32_t Find(uint32_t v) { return parent_[v] == v ? v : parent_[v] = Find(parent_[v]); }
  // The route to `last` along the predecessors, the cost `best` (none without a way).
  PeerRoute Route(uint64_t best, Vertex last) const {
    PeerRoute r;
    r.cost = best;
    if (best == kInf) return r;
    for (Vertex v = last;; v = pred_[v]) {
      r.path.push_back(v);
      if (pred_[v] == v || r.path.size() > n_) break;
    }
    std::reverse(r.path.begin(), r.path.end());
    return r;
  }
  const std::vector<rfx::Mesh>& ms_;
  std::map<uint32_t, size_t> index_;
  std::vector<uint32_t> base_, parent_;
  std::vector<Vertex> pred_;  // per vertex: where the way to it came from, itself at a start
  uint32_t n_ = 0;
  Graph g_, back_;  // the junction graph and the same with every arc turned round
  kqbench::AltLandmarks<Graph> alt_;
  std::vector<int32_t> lon_, lat_;
  std::vector<uint64_t> dist_, toTarget_;
  std::vector<boost::two_bit_color_type> color_;
  std::vector<uint32_t> stamp_;
  uint32_t clock_ = 0;
};

struct Leg {
  size_t ma, mb;
  uint16_t ra, rb;
  int32_t da, db;
};

// The leg's start or destination point as the reference takes it.
rfx::LegEnd LegEndOf(const Leg& l, bool start) {
  return start ? rfx::LegEnd{static_cast<uint32_t>(l.ma), l.ra, l.da}
               : rfx::LegEnd{static_cast<uint32_t>(l.mb), l.rb, l.db};
}

struct Files {
  kq::testing::TempDir dir;
  std::string root = dir.path() + "/";
  bool Write(const rfx::Network& net) {
    kq::testing::WriteFile(root + "idx/.keep", std::string());
    kq::testing::WriteFile(root + "china/.keep", std::string());
    return rfx::WriteRouteFiles(root, net, kBias);
  }
  void Open() {
    if (g_pRouteIdxFp != nullptr) fclose(g_pRouteIdxFp);
    if (g_pRouteDataFp != nullptr) fclose(g_pRouteDataFp);
    Route_FreeKeptBlocks();
    g_pRouteIdxFp = fopen((root + "idx/rouidx.dat").c_str(), "rb");
    g_pRouteDataFp = fopen((root + "china/route.dat").c_str(), "rb");
    if (g_pRouteIdxFp == nullptr || g_pRouteDataFp == nullptr)
      kqbench::Fail(kName, "cannot open the network in %s", root.c_str());
  }
};

// Our search of a leg as a plan runs it: set-up, search, chain and release; what the timed runs
// run.
void Search(const Leg& l, const rfx::Network& net) {
  const auto& ms = net.levels[0].meshes;
  RouteLinkNode* chain = nullptr;
  kqbench::StartLegSearch(l.ra, l.da, ms[l.ma].number, l.rb, l.db, ms[l.mb].number, &chain);
  Route_FreeRoute();
}

// The same search with its answer: the chain's cost in the current route style as the reference
// prices it (upper runs as the level-0 roads they stand for), kInf without a route or when the
// chain does not drive the leg.
uint64_t Ours(const Leg& l, const rfx::Network& net, const rfx::StyleReference& ref,
              bool* climbed) {
  const auto& ms = net.levels[0].meshes;
  RouteLinkNode* chain = nullptr;
  uint64_t cost = kInf;
  if (kqbench::StartLegSearch(l.ra, l.da, ms[l.ma].number, l.rb, l.db, ms[l.mb].number, &chain) ==
      1) {
    std::vector<rfx::ChainRun> runs;
    for (const RouteLinkNode* c = chain; c != nullptr; c = c->pNext) {
      const int level = static_cast<int>((c->ulCode >> 1) & 7);
      if (level != 0 && climbed != nullptr) *climbed = true;
      runs.push_back({c->ulCode >> 4, level, (c->ulCode & 1) != 0});
    }
    std::vector<rfx::DrivenRoad> roads;
    if (ref.Expand(runs, &roads))
      cost = ref.Price(g_ucLeadStyle, LegEndOf(l, true), LegEndOf(l, false), roads);
  }
  Route_FreeRoute();
  return cost;
}

struct Row {
  size_t meshes, roads;
  double gen;
  double km;
  double l0, dij, ast, up, upCold;
  double upSlowest;  // the slowest leg with levels warm (its median over the rounds)
  double worstRatio, medianRatio;
  // Per route style, the climbed legs' cost over the level-0 optimum of the style.
  int climbed[5];
  double styleWorst[5], styleMedian[5];
  long peakCold;
  int failed;
};

// level0Only: the level-0 searches alone, ours against the peers (answers and times), for a
// profile of them; nothing with levels.
Row RunSize(int side, bool quick, bool level0Only) {
  Row row{};
  const double t0 = kqbench::WallMicros();
  const rfx::GridOptions grid{
      .rows = side, .cols = side, .n = 24, .seed = 2026, .oneWayPercent = 15};
  rfx::Network up = rfx::GridNetwork(grid);
  rfx::AddUpperLevels(&up, grid);
  row.gen = (kqbench::WallMicros() - t0) / 1e6;
  rfx::Network flat;  // the same level 0 without the levels above it
  flat.meshesPerBlock = up.meshesPerBlock;
  flat.levels[0] = up.levels[0];
  for (rfx::Mesh& m : flat.levels[0].meshes)
    for (rfx::Border& b : m.borders) b.upNode = 0, b.upMesh = 0;
  Files fu, ff;
  if (!fu.Write(up) || !ff.Write(flat)) kqbench::Fail(kName, "cannot write the networks");
  const auto& ms = up.levels[0].meshes;
  rfx::StyleReference ref(
      up, rfx::StyleCosts{g_dRoadPara, g_stRouteParam.usTurnBack, g_stRouteParam.ulTurnPenalty,
                          g_stRouteParam.usCrossExtra, g_ucTime});
  for (const rfx::Mesh& m : ms) row.roads += m.roads.size() - 1;
  row.meshes = ms.size();
  Peers peers(up);
  std::mt19937 rng(11);
  std::vector<Leg> legs;
  const int nLegs = quick ? 2 : 6;
  for (int i = 0; i < nLegs; ++i) {
    Leg l{};
    l.ma = i == 0 ? 0 : rng() % ms.size();
    l.mb = i == 0 ? ms.size() - 1 : rng() % ms.size();
    l.ra = static_cast<uint16_t>(1 + rng() % (ms[l.ma].roads.size() - 1));
    l.rb = static_cast<uint16_t>(1 + rng() % (ms[l.mb].roads.size() - 1));
    l.da = static_cast<int32_t>(1 + rng() % (ms[l.ma].roads[l.ra].length / 10 - 1));
    l.db = static_cast<int32_t>(1 + rng() % (ms[l.mb].roads[l.rb].length / 10 - 1));
    legs.push_back(l);
  }
  {
    const rfx::Road& a = ms[0].roads[legs[0].ra];
    const rfx::Road& b = ms.back().roads[legs[0].rb];
    (void)a;
    (void)b;
    row.km = rfx::Metres(ms[0].nodes[1].lon, ms[0].nodes[1].lat, ms.back().nodes[1].lon,
                         ms.back().nodes[1].lat) /
             1000.0;
  }
  // Answers.
  std::vector<double> ratios;
  std::vector<uint64_t> optimum(legs.size(), kInf);  // per leg: the peers' cost
  for (size_t i = 0; i < legs.size(); ++i) {
    const Leg& l = legs[i];
    std::vector<End> from, to;
    peers.Ends(l.ma, l.ra, l.da, l.mb, l.rb, l.db, &from, &to);
    const PeerRoute dr = peers.Dijkstra(from, to), ar = peers.AStar(from, to);
    const PeerRoute lr = peers.Alt(from, to);
    const uint64_t dij = dr.cost, ast = ar.cost;
    for (const PeerRoute* r : {&dr, &ar, &lr})
      if (r->cost != kInf && !peers.Checks(*r, from, to))
        kqbench::Fail(kName, "%zu meshes, leg %zu: the %s route is no path costing %llu", ms.size(),
                      i,
                      r == &dr   ? "Dijkstra"
                      : r == &ar ? "A*"
                                 : "ALT",
                      static_cast<unsigned long long>(r->cost));
    if (lr.cost != dij)
      kqbench::Fail(kName, "%zu meshes, leg %zu: Dijkstra %llu, ALT %llu", ms.size(), i,
                    static_cast<unsigned long long>(dij), static_cast<unsigned long long>(lr.cost));
    ff.Open();
    const uint64_t flatCost = Ours(l, flat, ref, nullptr);
    bool climbed = false;
    uint64_t upCost = flatCost;
    if (!level0Only) fu.Open(), upCost = Ours(l, up, ref, &climbed);
    if (kqbench::Skewed() && i == 0) upCost = kInf;
    if (dij != ast || flatCost != dij)
      kqbench::Fail(kName, "%zu meshes, leg %zu: level 0 %llu, Dijkstra %llu, A* %llu", ms.size(),
                    i, static_cast<unsigned long long>(flatCost),
                    static_cast<unsigned long long>(dij), static_cast<unsigned long long>(ast));
    if (dij != kInf && upCost == kInf) {
      ++row.failed;
      kqbench::Fail(kName, "%zu meshes, leg %zu: no route with levels (error 0x%x)", ms.size(), i,
                    g_ul32ErrorCode);
    }
    optimum[i] = dij;
    if (dij == kInf) continue;
    if (level0Only) {
      printf("%zu meshes, leg %zu: level 0 cost %llu = Dijkstra = A* = ALT\n", ms.size(), i,
             static_cast<unsigned long long>(dij));
      continue;
    }
    const double ratio = static_cast<double>(upCost) / static_cast<double>(dij);
    ratios.push_back(ratio);
    printf(
        "%zu meshes, leg %zu: level 0 cost %llu = Dijkstra = A* = ALT (exact); with levels "
        "(approximate) %llu (%s), %.4f x\n",
        ms.size(), i, static_cast<unsigned long long>(dij), static_cast<unsigned long long>(upCost),
        climbed ? "climbed" : "level 0", ratio);
  }
  row.worstRatio = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
  row.medianRatio = kqbench::Median(ratios);
  // Every route style: the chain with levels against the style's level-0 optimum (in style 4
  // the optimum is the peers' cost).
  for (int style = 0; style < (level0Only ? 0 : 5); ++style) {
    g_ucLeadStyle = static_cast<uint8_t>(style);
    std::vector<double> climbedRatios;
    for (size_t i = 0; i < legs.size(); ++i) {
      const uint64_t best = ref.Best(style, LegEndOf(legs[i], true), LegEndOf(legs[i], false));
      fu.Open();
      bool climbed = false;
      const uint64_t cost = Ours(legs[i], up, ref, &climbed);
      if (style == 4 && best != optimum[i])
        kqbench::Fail(kName, "%zu meshes, leg %zu: style-4 optimum %llu, Dijkstra %llu", ms.size(),
                      i, static_cast<unsigned long long>(best),
                      static_cast<unsigned long long>(optimum[i]));
      if (best == kInf) continue;
      if (cost == kInf || cost < best)
        kqbench::Fail(kName,
                      "%zu meshes, leg %zu, style %d: the chain costs %llu, the optimum %llu",
                      ms.size(), i, style, static_cast<unsigned long long>(cost),
                      static_cast<unsigned long long>(best));
      const double ratio = static_cast<double>(cost) / static_cast<double>(best);
      printf("%zu meshes, leg %zu, style %d: optimum %llu, with levels %llu (%s), %.4f x\n",
             ms.size(), i, style, static_cast<unsigned long long>(best),
             static_cast<unsigned long long>(cost), climbed ? "climbed" : "level 0", ratio);
      if (climbed) climbedRatios.push_back(ratio);
    }
    const auto& v = climbedRatios;
    row.climbed[style] = static_cast<int>(v.size());
    row.styleWorst[style] = v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    row.styleMedian[style] = v.empty() ? 0 : kqbench::Median(v);
  }
  g_ucLeadStyle = 4;
  // Times: per round every leg on each side, sides in an order that turns.
  const int rounds = quick ? 2 : 5;
  std::vector<double> t[6];
  std::vector<std::vector<double>> upLeg(legs.size());  // with levels warm, per leg and round
  for (int round = 0; round <= rounds; ++round) {
    double sum[6] = {};
    for (size_t i = 0; i < legs.size(); ++i) {
      std::vector<End> from, to;
      peers.Ends(legs[i].ma, legs[i].ra, legs[i].da, legs[i].mb, legs[i].rb, legs[i].db, &from,
                 &to);
      for (int k = 0; k < 6; ++k) {
        const int sideNo = (k + round + static_cast<int>(i)) % 6;
        if (level0Only && (sideNo == 3 || sideNo == 4)) continue;
        if (sideNo == 0) ff.Open(), Search(legs[i], flat);  // warm up its blocks
        if (sideNo == 3) fu.Open(), Search(legs[i], up);
        if (sideNo == 4) fu.Open();
        const double c0 = kqbench::CpuMicros();
        if (sideNo == 0) Search(legs[i], flat);
        if (sideNo == 1) peers.Dijkstra(from, to);
        if (sideNo == 2) peers.AStar(from, to);
        if (sideNo == 5) peers.Alt(from, to);
        if (sideNo == 3 || sideNo == 4) Search(legs[i], up);
        const double dt = kqbench::CpuMicros() - c0;
        sum[sideNo] += dt;
        if (sideNo == 3 && round > 0) upLeg[i].push_back(dt);
      }
    }
    if (round == 0) continue;
    for (int k = 0; k < 6; ++k) t[k].push_back(sum[k] / legs.size());
  }
  char what[320];
  snprintf(what, sizeof what, "%zu meshes, level 0 alone warm against Dijkstra", ms.size());
  kqbench::PrintRatio(what, t[0], t[1]);
  snprintf(what, sizeof what, "%zu meshes, level 0 alone warm against A*", ms.size());
  kqbench::PrintRatio(what, t[0], t[2]);
  if (level0Only) {
    snprintf(what, sizeof what, "%zu meshes, level 0 alone warm against ALT", ms.size());
    kqbench::PrintRatio(what, t[0], t[5]);
    return row;
  }
  // With levels ours climbs to the coarser levels and gives an approximate route; the peers give
  // the optimum. The lines say so, with what the climbed routes cost over it.
  char climbedNote[160];
  snprintf(climbedNote, sizeof climbedNote,
           "ours approximate (climbed routes costing %.4f median, %.4f worst over the optimum)",
           row.medianRatio, row.worstRatio);
  snprintf(what, sizeof what, "%zu meshes, with levels warm, %s, against Dijkstra (exact)",
           ms.size(), climbedNote);
  kqbench::PrintRatio(what, t[3], t[1]);
  // The limit for reference: landmark A* on level 0 (its landmarks made before the rounds).
  snprintf(what, sizeof what, "%zu meshes, with levels warm, %s, against ALT (exact)", ms.size(),
           climbedNote);
  kqbench::PrintRatio(what, t[3], t[5]);
  snprintf(what, sizeof what, "%zu meshes, level 0 alone warm against ALT", ms.size());
  kqbench::PrintRatio(what, t[0], t[5]);
  row.l0 = kqbench::Median(t[0]) / 1000;
  row.dij = kqbench::Median(t[1]) / 1000;
  row.ast = kqbench::Median(t[2]) / 1000;
  row.up = kqbench::Median(t[3]) / 1000;
  row.upCold = kqbench::Median(t[4]) / 1000;
  size_t slowest = 0;
  for (size_t i = 0; i < legs.size(); ++i) {
    const double ms = kqbench::Median(upLeg[i]) / 1000;
    if (ms > row.upSlowest) row.upSlowest = ms, slowest = i;
  }
  printf("%zu meshes, with levels warm: mean per leg %.2f ms, slowest leg %zu %.2f ms (%s)\n",
         ms.size(), row.up, slowest, row.upSlowest, slowest == 0 ? "corner" : "random");
  row.peakCold = kqbench::ChildKiB([&] { fu.Open(); }, [&] { Search(legs[0], up); });
  printf("memory: %zu meshes, one cold corner search with levels: resident peak %ld KiB\n",
         ms.size(), row.peakCold);
  const RouteKeptInfo kept = Route_KeptInfo();
  // Every side on level 0: one warm corner search's resident peak, and what each side keeps
  // between searches (ours its kept blocks and its last search's memory, which the next search is
  // handed; the peers their graphs, per-junction arrays and, for ALT, its landmark tables).
  {
    const Leg& l = legs[0];
    std::vector<End> from, to;
    peers.Ends(l.ma, l.ra, l.da, l.mb, l.rb, l.db, &from, &to);
    auto nothing = [] {};
    const long oursPeak =
        kqbench::ChildKiB([&] { ff.Open(), Search(l, flat); }, [&] { Search(l, flat); });
    const long dijPeak = kqbench::ChildKiB(nothing, [&] { peers.Dijkstra(from, to); });
    const long astPeak = kqbench::ChildKiB(nothing, [&] { peers.AStar(from, to); });
    const long altPeak = kqbench::ChildKiB(nothing, [&] { peers.Alt(from, to); });
    printf(
        "memory: %zu meshes, level 0 alone, one warm corner search: resident peak over what was "
        "resident before it (child process): ours %ld KiB, Dijkstra %ld KiB, A* %ld KiB, ALT %ld "
        "KiB\n",
        ms.size(), oursPeak, dijPeak, astPeak, altPeak);
    // From nothing kept: no blocks and no search memory (which the searches before left mapped).
    const long oursKept =
        kqbench::ChildKiB([&] { ff.Open(), Route_LegRelease(); }, [&] { Search(l, flat); }, true);
    // What ours holds after that search by its own counts, the kept blocks and a slot for every
    // road loaded, is resident in it: a figure below that missed some of it.
    ff.Open(), Search(l, flat);
    const uint64_t holds = Route_KeptInfo().ullBytes + uint64_t{sizeof(RoadSlot)} * g_ulRoadsLoaded;
    if (oursKept < 0 || static_cast<uint64_t>(oursKept) * 1024 < holds)
      kqbench::Fail(kName, "%zu meshes: ours kept %ld KiB measured, below the %llu KiB it holds",
                    ms.size(), oursKept, static_cast<unsigned long long>(holds >> 10));
    std::unique_ptr<Peers> built;
    const long graphKept = kqbench::ChildKiB(
        nothing, [&] { built = std::make_unique<Peers>(up); }, true);
    const long tablesKept = kqbench::ChildKiB([&] { built = std::make_unique<Peers>(up); },
                                              [&] { built->Alt(from, to); }, true);
    printf(
        "memory: %zu meshes, level 0 alone, kept between searches (resident, child process): "
        "ours %ld KiB (the blocks and the search's memory kept after a cold corner search), "
        "Dijkstra and A* %ld KiB (the junction graph, its reversed copy and the per-junction "
        "arrays), ALT those and %ld KiB more (its landmark tables, %zu entries a junction, %.1f "
        "MiB)\n",
        ms.size(), oursKept, graphKept, tablesKept, peers.TableEntries(),
        static_cast<double>(peers.TableBytes()) / (1 << 20));
  }
  printf("memory: %zu meshes, kept blocks after the runs: %u blocks, %.1f MiB (cap %llu MiB)\n",
         ms.size(), kept.ulBlocks, static_cast<double>(kept.ullBytes) / (1 << 20),
         static_cast<unsigned long long>(kKeptBudget >> 20));
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = kqbench::QuickMode(argc, argv);
  kqbench::PinToOneCore();
  ROUTE_VarInit();
  Route_SetDefaultParam();
  g_lDataoff = kBias;
  g_ucLeadStyle = 4;
  printf(
      "timed: one leg's search (plan set-up, leg, chain, release), thread CPU time, route style "
      "4\n");
  printf(
      "peer: Boost Graph Library Dijkstra stopping at the destination; binary-heap A*; both on "
      "the level-0 junction graph with the same costs, each giving its route\n"
      "machine: dependent on the core's state: both searches are scalar code built here (ours and "
      "the header-only Boost graph and heap) in one thread; a second unswitched run moved 11 of 20 "
      "ratios outside the first run's spreads, by 5 to 9 %%, and glibc cut to SSE2 (GLIBC_TUNABLES "
      "glibc.cpu.hwcaps) moved 7 the other way by as much, without AVX-512 none: no processor "
      "feature shows beyond that drift; thread CPU time\n");
  printf(
      "kept blocks: inflated route blocks stay in memory between searches within a cap of %llu "
      "MiB, dropped when the route files are closed (ROUTE_Release); a search's memory (road "
      "slots, node marks, elements) is handed to the next one, unmapped by ROUTE_Release\n",
      static_cast<unsigned long long>(kKeptBudget >> 20));
  std::vector<int> sides = quick ? std::vector<int>{32} : std::vector<int>{4, 16, 32, 64};
  if (argc > 1 && !quick) sides = {std::atoi(argv[1])};
  const bool level0Only = argc > 2 && !quick && std::string(argv[2]) == "level0";
  std::vector<Row> rows;
  for (int s : sides) rows.push_back(RunSize(s, quick, level0Only));
  if (level0Only) {
    ROUTE_Release();
    return 0;
  }
  printf(
      "\n| meshes / roads | corner km | gen s | level 0 warm ms | Dijkstra ms | A* ms | levels "
      "warm / cold ms | levels warm slowest leg ms | cold peak KiB | with levels/optimum worst, "
      "median (style 4, every leg) |\n");
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    printf(
        "| %zu / %zu | %.0f | %.1f | %.2f | %.2f | %.2f | %.2f / %.2f | %.2f | %ld | %.4f, %.4f "
        "|\n",
        r.meshes, r.roads, r.km, r.gen, r.l0, r.dij, r.ast, r.up, r.upCold, r.upSlowest, r.peakCold,
        r.worstRatio, r.medianRatio);
  }
  printf("\n| meshes | route style | climbed legs | climbed/optimum worst, median |\n");
  for (const Row& r : rows)
    for (int style = 0; style < 5; ++style)
      printf("| %zu | %d | %d | %.4f, %.4f |\n", r.meshes, style, r.climbed[style],
             r.styleWorst[style], r.styleMedian[style]);
  for (size_t i = 1; i < rows.size(); ++i) {
    const double x = std::log(static_cast<double>(rows[i].roads) / rows[i - 1].roads);
    auto e = [&](double a, double b) { return a > 0 && b > 0 ? std::log(b / a) / x : 0.0; };
    printf(
        "growth exponents over roads, %zu -> %zu meshes: level 0 %.2f, Dijkstra %.2f, A* %.2f, "
        "levels warm %.2f, cold %.2f\n",
        rows[i - 1].meshes, rows[i].meshes, e(rows[i - 1].l0, rows[i].l0),
        e(rows[i - 1].dij, rows[i].dij), e(rows[i - 1].ast, rows[i].ast),
        e(rows[i - 1].up, rows[i].up), e(rows[i - 1].upCold, rows[i].upCold));
  }
  ROUTE_Release();
  return 0;
}
