// Route search against Dijkstra of the Boost Graph Library that stops when the destination is
// settled, on the same generated network (18,256 roads in 16 meshes), the same roads and the same
// costs (route style 4: length times the class factor, no turn terms).
//
// The network has no upper levels, so every leg is searched on level 0, where the search is a
// bidirectional Dijkstra over road traversals: it settles a road driven one way or the other, and
// moves from it onto the roads its end node leads to. The peer searches that same graph: a vertex
// per road traversal, an edge per move, weighted with the cost of the road entered; its query
// starts from the start road's traversals at the cost of the part driven and ends at the
// destination point, reached from the traversals before the destination road at the cost of the
// part of it driven. For this style the junction graph (junctions as vertices, an edge per road and
// direction) gives the same answers with fewer vertices, so the peer is timed on it as well, and
// beside it ALT (A* bounded over four corner landmarks, the national benchmark's, route_alt.h),
// its landmark tables made once before anything is timed, their time and memory printed. Before
// anything is timed, every leg's answers must be the same on all sides: the same cost, and the same
// roads in the same order driven the same way, or, where two routes cost the same and a side takes
// the other, roads that drive the leg on the graph at that cost.
//
// Warm: our search with the route blocks kept in memory from earlier searches, against the peer
// on its graph built beforehand. Cold: our search right after the kept blocks were dropped (it
// reads and inflates its blocks from the files), against the peer reading and inflating the same
// blocks from the same file and then running the same Dijkstra. Rounds interleave the sides in an
// order that turns; times are the thread's CPU time. Memory: the resident-set peak of one search
// over what was resident before it, measured in a child process (freed heap returned to the system
// first, the peak reset through /proc/self/clear_refs), and what each side keeps between searches.
//
// Which peer fits which map: on a network without turn bans or turn costs, as this one, the
// junction graph is the graph a developer would search (the same costs, far fewer vertices), so
// its lines come first; on a network with turn bans only the graph of road traversals can hold
// them, and it is the peer there.
//
// Usage: nav_route_search_bench [--quick]   (--quick: two rounds, answers checked)
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/two_bit_color_map.hpp>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kq/bench_memory.h"
#include "kq/testing.h"
#include "map_traffic.h"
#include "nav_modules.h"
#include "route_alt.h"
#include "route_bench_leg.h"
#include "route_fixture.h"
#include "route_search.h"
#include "version_check.h"

namespace {

namespace rfx = kqroute::fixture;
using namespace kqroute::fmt;

constexpr uint64_t kInf = ~0ull;
int kRounds = 21;
constexpr int kLegs = 6;
constexpr int32_t kBias = 12;

struct RoadRef {
  uint32_t guide;
  bool reverse;
  bool operator==(const RoadRef&) const = default;
};
struct EdgeProp {
  uint64_t w;
  RoadRef road;
};
// The network is fixed, so the peer keeps it in the library's compact static graph.
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, EdgeProp,
                                                 boost::no_property, uint32_t, uint32_t>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
using Edge = boost::graph_traits<Graph>::edge_descriptor;

double Factor(int cls) { return g_dRoadPara[4 * kRouteClasses + cls]; }
uint64_t Cost(const rfx::Road& r, uint64_t len) {
  return static_cast<uint64_t>(static_cast<double>(len) * Factor(r.cls));
}

struct Leg {
  size_t ma, mb;
  uint16_t ra, rb;
  int32_t da, db;
  std::vector<int64_t> blocks;  // file offsets of the blocks our cold search reads
};

struct Answer {
  std::vector<RoadRef> roads;
  uint64_t cost = kInf;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Found {};

// Records the edge that last lowered each vertex's distance. The destination point is a target
// vertex joined from the last vertices before it: when one of them is examined its edge to the
// target is relaxed, and the search stops when the target would be examined, that is, when the
// vertex examined is not closer than the target.
struct StopAtTarget : boost::default_dijkstra_visitor {
  std::vector<Edge>* via;
  const std::vector<uint64_t>* dist;
  const std::vector<int>* into;  // per vertex: 1 + index of its edge to the target, or 0
  const std::vector<std::pair<uint64_t, RoadRef>>* targetEdges;
  uint64_t* best;
  int* bestEdge;
  Vertex* bestFrom;
  void edge_relaxed(Edge e, const Graph& g) { (*via)[boost::target(e, g)] = e; }
  void examine_vertex(Vertex u, const Graph&) {
    const uint64_t d = (*dist)[u];
    if (d >= *best) throw Found{};
    if (const int k = (*into)[u]; k > 0 && d + (*targetEdges)[k - 1].first < *best) {
      *best = d + (*targetEdges)[k - 1].first;
      *bestEdge = k - 1;
      *bestFrom = u;
    }
  }
};

// A peer: Dijkstra of the Boost Graph Library on a static graph kept between queries, with its
// distance, colour and edge arrays. A query starts from the vertices of the start road at the cost
// of the part of it driven (several sources, each with its own starting distance) and stops when
// the destination point is settled.
class Peer {
 public:
  struct End {
    Vertex v;
    uint64_t w;
    RoadRef road;
  };
  Answer Search(const std::vector<End>& from, const std::vector<End>& to) {
    std::fill(dist_.begin(), dist_.end(), kInf);
    std::fill(color_.begin(), color_.end(), boost::two_bit_white);
    std::vector<Vertex> sources;
    for (const End& e : from) {
      dist_[e.v] = std::min(dist_[e.v], e.w);
      start_[e.v] = e.road;
      sources.push_back(e.v);
    }
    for (const auto& [v, k] : intoSet_) into_[v] = 0;
    intoSet_.clear();
    targetEdges_.clear();
    for (const End& e : to) {
      targetEdges_.push_back({e.w, e.road});
      into_[e.v] = static_cast<int>(targetEdges_.size());
      intoSet_.push_back({e.v, 0});
    }
    uint64_t best = kInf;
    int bestEdge = -1;
    Vertex bestFrom = 0;
    StopAtTarget vis;
    vis.via = &via_;
    vis.dist = &dist_;
    vis.into = &into_;
    vis.targetEdges = &targetEdges_;
    vis.best = &best;
    vis.bestEdge = &bestEdge;
    vis.bestFrom = &bestFrom;
    const auto index = boost::get(boost::vertex_index, g_);
    try {
      boost::dijkstra_shortest_paths_no_init(
          g_, sources.begin(), sources.end(), boost::dummy_property_map(),
          boost::make_iterator_property_map(dist_.begin(), index), boost::get(&EdgeProp::w, g_),
          index, std::less<uint64_t>(), std::plus<uint64_t>(), uint64_t{0}, vis,
          boost::make_iterator_property_map(color_.begin(), index));
    } catch (const Found&) {
    }
    Answer ans;
    if (bestEdge < 0) return ans;
    ans.cost = best;
    ans.roads.push_back(targetEdges_[bestEdge].second);
    Vertex v = bestFrom;
    for (; dist_[v] != startDist(v, from); v = boost::source(via_[v], g_))
      ans.roads.push_back(g_[via_[v]].road);
    ans.roads.push_back(start_[v]);
    std::reverse(ans.roads.begin(), ans.roads.end());
    return ans;
  }
  size_t vertices() const { return boost::num_vertices(g_); }
  size_t edges() const { return boost::num_edges(g_); }

 protected:
  // Builds the graph of n vertices from its edges.
  void Build(size_t n, const std::vector<std::pair<Vertex, Vertex>>& edges,
             const std::vector<EdgeProp>& props) {
    g_ = Graph(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(), props.begin(), n);
    dist_.assign(n, kInf);
    color_.assign(n, boost::two_bit_white);
    via_.resize(n);
    into_.assign(n, 0);
    start_.resize(n);
  }
  Graph g_;

 private:
  // The starting distance of a source vertex (kInf for the others), to know where a path began.
  static uint64_t startDist(Vertex v, const std::vector<End>& from) {
    for (const End& e : from)
      if (e.v == v) return e.w;
    return kInf;
  }
  std::vector<uint64_t> dist_;
  std::vector<boost::two_bit_color_type> color_;
  std::vector<Edge> via_;
  std::vector<int> into_;
  std::vector<std::pair<Vertex, int>> intoSet_;
  std::vector<std::pair<uint64_t, RoadRef>> targetEdges_;
  std::vector<RoadRef> start_;
};

// The graph our search searches: a vertex for each road traversal (a road driven from its start
// node to its end node, or back on a two-way road), an edge for each move the expansion makes
// from the node where a traversal ends (onto every road listed at a plain node, the road itself
// back included unless it is one-way; across a border onto the neighbour's border road), weighted
// with the cost of the road entered.
class RoadPeer : public Peer {
 public:
  explicit RoadPeer(const rfx::Network& net) : ms_(net.levels[0].meshes) {
    for (size_t i = 0; i < ms_.size(); ++i) {
      mesh_[ms_[i].number] = i;
      for (uint16_t k = 1; k < ms_[i].roads.size(); ++k) {
        const uint8_t t = ms_[i].roads[k].travel;
        if (t & (kOneWay | kTwoWay)) id_[{i, k, 0}] = n_++;
        if ((t & (kOneWay | kTwoWay)) == kTwoWay) id_[{i, k, 1}] = n_++;
        byGuide_[ms_[i].roads[k].guide] = {i, k};
      }
    }
    preds_.resize(n_);
    std::vector<std::pair<Vertex, Vertex>> edges;
    std::vector<EdgeProp> props;
    for (const auto& [key, v] : id_) {
      const auto [i, k, back] = key;
      const rfx::Road& r = ms_[i].roads[k];
      Moves(i, k, back ? r.start : r.end, [&](size_t j, uint16_t q, int qBack) {
        const Vertex w = id_.at({j, q, qBack});
        const rfx::Road& Q = ms_[j].roads[q];
        edges.push_back({v, w});
        props.push_back({Cost(Q, Q.length), {Q.guide, qBack != 0}});
        preds_[w].push_back(v);
      });
    }
    Build(n_, edges, props);
  }
  Answer Search(const Leg& l) {
    const rfx::Road& a = ms_[l.ma].roads[l.ra];
    const rfx::Road& b = ms_[l.mb].roads[l.rb];
    std::vector<End> from, to;
    from.push_back({id_.at({l.ma, l.ra, 0}), Cost(a, a.length - 10ull * l.da), {a.guide, false}});
    if (a.travel == kTwoWay)
      from.push_back({id_.at({l.ma, l.ra, 1}), Cost(a, 10ull * l.da), {a.guide, true}});
    for (Vertex u : preds_[id_.at({l.mb, l.rb, 0})])
      to.push_back({u, Cost(b, 10ull * l.db), {b.guide, false}});
    if (b.travel == kTwoWay)
      for (Vertex u : preds_[id_.at({l.mb, l.rb, 1})])
        to.push_back({u, Cost(b, b.length - 10ull * l.db), {b.guide, true}});
    return Peer::Search(from, to);
  }
  // The cost of roads driven as leg l: from the start road to the destination road, each road
  // entered by a move of this graph from the one before; kInf when they do not drive the leg.
  uint64_t CostOf(const Leg& l, const std::vector<RoadRef>& roads) const {
    const rfx::Road& a = ms_[l.ma].roads[l.ra];
    const rfx::Road& b = ms_[l.mb].roads[l.rb];
    if (roads.size() < 2 || roads.front().guide != a.guide || roads.back().guide != b.guide)
      return kInf;
    uint64_t cost =
        roads.front().reverse ? Cost(a, 10ull * l.da) : Cost(a, a.length - 10ull * l.da);
    cost += roads.back().reverse ? Cost(b, b.length - 10ull * l.db) : Cost(b, 10ull * l.db);
    Vertex before = 0;
    for (size_t k = 0; k < roads.size(); ++k) {
      const auto road = byGuide_.find(roads[k].guide);
      if (road == byGuide_.end()) return kInf;
      const auto [i, q] = road->second;
      const auto v = id_.find({i, q, roads[k].reverse ? 1 : 0});
      if (v == id_.end()) return kInf;
      if (k > 0 && std::find(preds_[v->second].begin(), preds_[v->second].end(), before) ==
                       preds_[v->second].end())
        return kInf;
      if (k > 0 && k + 1 < roads.size()) cost += Cost(ms_[i].roads[q], ms_[i].roads[q].length);
      before = v->second;
    }
    return cost;
  }

 private:
  // The traversals entered from node v of mesh i after driving road r.
  template <typename F>
  void Moves(size_t i, uint16_t r, uint16_t v, F&& enter) {
    const rfx::Mesh& m = ms_[i];
    auto entry = [&](size_t j, uint16_t q, uint16_t node) {
      const rfx::Road& Q = ms_[j].roads[q];
      if (!(Q.travel & (kOneWay | kTwoWay))) return;
      if (Q.start == node)
        enter(j, q, 0);
      else if (!(Q.travel & kOneWay) && Q.end == node)
        enter(j, q, 1);
    };
    if (m.nodes[v].flags & kNodeBorder) {
      const rfx::Border& bd = m.borders[m.nodes[v].record];
      const size_t j = mesh_.at(bd.mesh);
      const rfx::Node& nb = ms_[j].nodes[bd.node];
      if (nb.flags & kNodeBorder) entry(j, ms_[j].borders[nb.record].road, bd.node);
      return;
    }
    for (uint16_t q : m.nodes[v].j.roads) {
      if (q == r && (m.roads[q].travel & kOneWay)) continue;
      entry(i, q, v);
    }
  }
  const std::vector<rfx::Mesh>& ms_;
  std::map<uint32_t, size_t> mesh_;
  std::map<std::tuple<size_t, uint16_t, int>, Vertex> id_;
  std::map<uint32_t, std::pair<size_t, uint16_t>> byGuide_;
  size_t n_ = 0;
  std::vector<std::vector<Vertex>> preds_;
};

double CpuMicros();

// A smaller graph with the same answers for this network and style (no turn terms): junctions as
// vertices (a border node pair is one junction), one edge per road and direction.
class JunctionPeer : public Peer {
 public:
  explicit JunctionPeer(const rfx::Network& net) : ms_(net.levels[0].meshes) {
    for (size_t i = 0; i < ms_.size(); ++i)
      for (uint16_t n = 1; n < ms_[i].nodes.size(); ++n)
        if (ms_[i].nodes[n].flags & kNodeBorder) {
          const rfx::Border& b = ms_[i].borders[ms_[i].nodes[n].record];
          size_t other = 0;
          while (ms_[other].number != b.mesh) ++other;
          Union(Id(i, n), Id(other, b.node));
        }
    for (size_t i = 0; i < ms_.size(); ++i)
      for (const rfx::Road& r : ms_[i].roads) Id(i, r.start), Id(i, r.end);
    std::map<int, Vertex> dense;
    for (const auto& [key, id] : ids_) dense.try_emplace(Find(id), dense.size());
    for (const auto& [key, id] : ids_) vertex_[key] = dense.at(Find(id));
    std::vector<std::pair<Vertex, Vertex>> edges;
    std::vector<EdgeProp> props;
    for (size_t i = 0; i < ms_.size(); ++i)
      for (size_t k = 1; k < ms_[i].roads.size(); ++k) {
        const rfx::Road& r = ms_[i].roads[k];
        const Vertex s = V(i, r.start), e = V(i, r.end);
        if (r.travel & (kOneWay | kTwoWay)) {
          edges.push_back({s, e});
          props.push_back({Cost(r, r.length), {r.guide, false}});
        }
        if ((r.travel & (kOneWay | kTwoWay)) == kTwoWay) {
          edges.push_back({e, s});
          props.push_back({Cost(r, r.length), {r.guide, true}});
        }
      }
    Build(dense.size(), edges, props);
    for (auto& e : edges) std::swap(e.first, e.second);
    back_ = Graph(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(), props.begin(),
                  dense.size());
    lon_.assign(dense.size(), 0);
    lat_.assign(dense.size(), 0);
    for (const auto& [key, v] : vertex_) {
      const rfx::Node& n = ms_[key.first].nodes[key.second];
      if (n.lon != 0) lon_[v] = n.lon, lat_[v] = n.lat;
    }
    altDist_.assign(dense.size(), kInf);
    altPred_.assign(dense.size(), 0);
    toTarget_.assign(dense.size(), kInf);
  }
  Answer Search(const Leg& l) {
    std::vector<End> from, to;
    Ends(l, &from, &to);
    return Peer::Search(from, to);
  }
  // ALT's preparation: its landmark tables (the thread's CPU time it took, in microseconds).
  double MakeAlt() {
    const double t0 = CpuMicros();
    alt_.Make(g_, boost::get(&EdgeProp::w, g_), back_, boost::get(&EdgeProp::w, back_), lon_, lat_,
              [&](Vertex v) { return lon_[v] != 0; });
    return CpuMicros() - t0;
  }
  size_t AltEntries() const { return alt_.Entries(); }
  size_t AltBytes() const { return alt_.Bytes(); }
  // ALT on the junction graph (the tables made first when they are not yet): the route's roads,
  // the start road, each junction's cheapest edge to the next, the destination road.
  Answer Alt(const Leg& l) {
    if (!alt_.Made()) MakeAlt();
    std::vector<End> from, to;
    Ends(l, &from, &to);
    uint32_t last = 0;
    const uint64_t best = kqbench::AStarSearch(
        g_, boost::get(&EdgeProp::w, g_), from, to,
        [&](Vertex v) {
          uint64_t m = kInf;
          for (const End& e : to) m = std::min(m, alt_.Bound(v, e.v));
          return m;
        },
        &altDist_, &altPred_, &stamp_, &clock_, &toTarget_, &last);
    Answer ans;
    if (best == kInf) return ans;
    ans.cost = best;
    std::vector<uint32_t> path;
    for (uint32_t v = last;; v = altPred_[v]) {
      path.push_back(v);
      if (altPred_[v] == v || path.size() > altPred_.size()) break;
    }
    std::reverse(path.begin(), path.end());
    auto endRoad = [](const std::vector<End>& ends, uint32_t v) {
      const End* best = nullptr;
      for (const End& e : ends)
        if (e.v == v && (best == nullptr || e.w < best->w)) best = &e;
      return best != nullptr ? best->road : RoadRef{};
    };
    ans.roads.push_back(endRoad(from, path.front()));
    for (size_t i = 1; i < path.size(); ++i) {
      uint64_t w = kInf;
      RoadRef road{};
      for (auto [e, end] = boost::out_edges(path[i - 1], g_); e != end; ++e)
        if (boost::target(*e, g_) == path[i] && g_[*e].w < w) w = g_[*e].w, road = g_[*e].road;
      ans.roads.push_back(road);
    }
    ans.roads.push_back(endRoad(to, last));
    return ans;
  }

 private:
  int Id(size_t mesh, uint16_t node) {
    auto [it, fresh] = ids_.try_emplace({mesh, node}, static_cast<int>(parent_.size()));
    if (fresh) parent_.push_back(it->second);
    return it->second;
  }
  int Find(int v) { return parent_[v] == v ? v : parent_[v] = Find(parent_[v]); }
  void Union(int a, int b) { parent_[Find(a)] = Find(b); }
  Vertex V(size_t mesh, uint16_t node) const { return vertex_.at({mesh, node}); }
  // The leg's ends: the start road's own part is the source edge; the roads after it are graph
  // edges.
  void Ends(const Leg& l, std::vector<End>* from, std::vector<End>* to) const {
    const rfx::Road& a = ms_[l.ma].roads[l.ra];
    const rfx::Road& b = ms_[l.mb].roads[l.rb];
    from->push_back({V(l.ma, a.end), Cost(a, a.length - 10ull * l.da), {a.guide, false}});
    if (a.travel == kTwoWay)
      from->push_back({V(l.ma, a.start), Cost(a, 10ull * l.da), {a.guide, true}});
    to->push_back({V(l.mb, b.start), Cost(b, 10ull * l.db), {b.guide, false}});
    if (b.travel == kTwoWay)
      to->push_back({V(l.mb, b.end), Cost(b, b.length - 10ull * l.db), {b.guide, true}});
  }

  const std::vector<rfx::Mesh>& ms_;
  Graph back_;  // the junction graph with every arc turned round (ALT's costs to its landmarks)
  std::vector<int32_t> lon_, lat_;
  kqbench::AltLandmarks<Graph> alt_;
  std::vector<uint64_t> altDist_, toTarget_;
  std::vector<uint32_t> altPred_, stamp_;
  uint32_t clock_ = 0;
  std::map<std::pair<size_t, uint16_t>, int> ids_;
  std::vector<int> parent_;
  std::map<std::pair<size_t, uint16_t>, Vertex> vertex_;
};

// Our search of one leg as a plan runs it: plan set-up, the leg, the chain, plan release.
RouteLinkNode* g_chain;
int OursSearch(const Leg& l, const std::vector<rfx::Mesh>& ms, std::vector<RouteLinkNode>* out) {
  const int r =
      kqbench::StartLegSearch(l.ra, l.da, ms[l.ma].number, l.rb, l.db, ms[l.mb].number, &g_chain);
  if (out != nullptr)
    for (const RouteLinkNode* n = g_chain; n != nullptr; n = n->pNext) out->push_back(*n);
  Route_FreeRoute();
  return r;
}

// Our answer in the peer's terms, with its cost counted from the roads (partial end roads).
Answer OursAnswer(const Leg& l, const std::vector<RouteLinkNode>& chain,
                  const std::map<uint32_t, const rfx::Road*>& byGuide) {
  Answer ans;
  if (chain.empty()) return ans;
  ans.cost = 0;
  for (size_t i = 0; i < chain.size(); ++i) {
    const uint32_t code = chain[i].ulCode;
    const rfx::Road& r = *byGuide.at(code >> 4);
    const bool rev = code & 1;
    uint64_t len = r.length;
    if (i == 0) len = rev ? 10ull * l.da : r.length - 10ull * l.da;
    if (i + 1 == chain.size()) len = rev ? r.length - 10ull * l.db : 10ull * l.db;
    ans.cost += Cost(r, len);
    ans.roads.push_back({code >> 4, rev});
  }
  return ans;
}

// The peer's way to the bytes of a leg: the same blocks from the same file, read and inflated.
size_t ReadBlocks(FILE* f, const std::vector<int64_t>& offsets) {
  size_t total = 0;
  for (int64_t off : offsets) {
    uint8_t h[kBlockHeadSize];
    if (fseeko(f, off, SEEK_SET) != 0 || fread(h, 1, sizeof h, f) != sizeof h) return 0;
    const uint32_t c = Get32(h), u = Get32(h + 4);
    std::vector<uint8_t> packed(c), data(u);
    uLongf len = u;
    if (fread(packed.data(), 1, c, f) != c ||
        uncompress(data.data(), &len, packed.data(), c) != Z_OK || len != u)
      return 0;
    total += u;
  }
  return total;
}

// CPU time of this thread: the time the work ran, without the time other processes of a shared
// machine held the core.
double CpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

using kq::bench::ChildKiB;

void Print(const char* what, const std::vector<double>& ours, const std::vector<double>& peer) {
  std::vector<double> ratio;
  for (size_t i = 0; i < ours.size(); ++i) ratio.push_back(ours[i] / peer[i]);
  const auto [lo, hi] = std::minmax_element(ratio.begin(), ratio.end());
  printf(
      "%s: ratio %.2f (%.2f..%.2f) over %zu interleaved rounds (median per round: ours %.0f us, "
      "peer %.0f us)\n",
      what, Median(ratio), *lo, *hi, ratio.size(), Median(ours), Median(peer));
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  if (quick) kRounds = 2;
  const char* skew = getenv("KQ_BENCH_SKEW");
  const uint64_t skewCost = skew != nullptr && strcmp(skew, "1") == 0 ? 1 : 0;
  printf(
      "timed: six route legs on a generated network of 18,256 roads without turn bans (route "
      "style 4), warm (route blocks kept from earlier searches) and cold (kept blocks dropped "
      "first); thread CPU time\n"
      "peer: Boost Graph Library Dijkstra stopping when the destination is settled: on the "
      "junction graph (the peer for a network without turn bans, as this one) and on the graph of "
      "road traversals our search searches (the peer where a network has turn bans); ALT on the "
      "junction graph (A* over four corner landmarks, tables made beforehand); cold, the "
      "peer reads and inflates the same blocks first; the same costs and roads first\n"
      "machine: independent of the processor: ours and the header-only Boost Dijkstra are scalar "
      "code built here, both inflating blocks with the same zlib when cold; glibc cut to SSE2 or "
      "without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) and a second unswitched run left every "
      "ratio within its spread; thread CPU time\n");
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
  FILE* peerFile = fopen((root + "china/route.dat").c_str(), "rb");
  if (g_pRouteIdxFp == nullptr || g_pRouteDataFp == nullptr || peerFile == nullptr) {
    fprintf(stderr, "cannot open the network\n");
    return 1;
  }
  Route_SetDefaultParam();
  g_ucLeadStyle = 4;
  const auto& ms = net.levels[0].meshes;
  size_t roads = 0;
  std::map<uint32_t, const rfx::Road*> byGuide;
  for (const rfx::Mesh& m : ms) {
    roads += m.roads.size();
    for (size_t k = 1; k < m.roads.size(); ++k) byGuide[m.roads[k].guide] = &m.roads[k];
  }
  RoadPeer roadPeer(net);
  JunctionPeer junctionPeer(net);
  printf(
      "network: %zu meshes, %zu roads; the peer's graph of road traversals %zu vertices, %zu "
      "edges; the junction graph %zu vertices, %zu edges; %d legs\n",
      ms.size(), roads, roadPeer.vertices(), roadPeer.edges(), junctionPeer.vertices(),
      junctionPeer.edges(), kLegs);

  const double altPrep = junctionPeer.MakeAlt();
  std::mt19937 rng(7);
  std::vector<Leg> legs;
  while (legs.size() < kLegs) {
    Leg l{rng() % ms.size(), rng() % ms.size(), 0, 0, 0, 0, {}};
    if (l.ma == l.mb) continue;
    l.ra = static_cast<uint16_t>(1 + rng() % (ms[l.ma].roads.size() - 1));
    l.rb = static_cast<uint16_t>(1 + rng() % (ms[l.mb].roads.size() - 1));
    l.da = static_cast<int32_t>(1 + rng() % (ms[l.ma].roads[l.ra].length / 10 - 1));
    l.db = static_cast<int32_t>(1 + rng() % (ms[l.mb].roads[l.rb].length / 10 - 1));
    legs.push_back(l);
  }

  // Answers first: each leg cold and warm on our side, and on both peer graphs; all the same.
  for (size_t i = 0; i < legs.size(); ++i) {
    Leg& l = legs[i];
    Route_FreeKeptBlocks();
    std::vector<RouteLinkNode> cold, warm;
    const int rc = OursSearch(l, ms, &cold);
    int64_t offsets[256];
    const int n = Route_KeptBlockList(offsets, 256);
    l.blocks.assign(offsets, offsets + n);
    std::sort(l.blocks.begin(), l.blocks.end());
    const int rw = OursSearch(l, ms, &warm);
    const Answer ours = OursAnswer(l, cold, byGuide), oursWarm = OursAnswer(l, warm, byGuide);
    const Answer road = roadPeer.Search(l), junction = junctionPeer.Search(l);
    const Answer alt = junctionPeer.Alt(l);
    // Another route of the same cost is the same answer: its roads must drive the leg at that cost.
    auto same = [&](const Answer& a) {
      return a.cost + skewCost == ours.cost &&
             (a.roads == ours.roads || roadPeer.CostOf(l, a.roads) == a.cost);
    };
    if (rc != 1 || rw != 1 || ours.cost == kInf || roadPeer.CostOf(l, ours.roads) != ours.cost ||
        oursWarm.roads != ours.roads || oursWarm.cost != ours.cost || !same(road) ||
        !same(junction) || !same(alt)) {
      fprintf(stderr,
              "leg %zu: the answers differ (ours %d/%d, %zu roads, cost %llu; road traversals "
              "%zu roads, cost %llu; junctions %zu roads, cost %llu; ALT %zu roads, cost %llu)\n",
              i, rc, rw, ours.roads.size(), static_cast<unsigned long long>(ours.cost),
              road.roads.size(), static_cast<unsigned long long>(road.cost), junction.roads.size(),
              static_cast<unsigned long long>(junction.cost), alt.roads.size(),
              static_cast<unsigned long long>(alt.cost));
      return 1;
    }
    if (ReadBlocks(peerFile, l.blocks) == 0) {
      fprintf(stderr, "leg %zu: the peer cannot read the blocks\n", i);
      return 1;
    }
    const bool tie =
        road.roads != ours.roads || junction.roads != ours.roads || alt.roads != ours.roads;
    printf("leg %zu: %zu roads, cost %llu, %zu blocks read cold: the same on all sides%s\n", i,
           ours.roads.size(), static_cast<unsigned long long>(ours.cost), l.blocks.size(),
           tie ? " (the cost; a peer drives another route of the same cost)" : "");
  }

  // Three sides per leg in an order that turns with the round and the leg.
  enum Side { kOurs, kRoad, kJunction, kAlt, kSides };
  struct Times {
    std::vector<double> side[kSides];
    std::vector<double> read;  // the peers' reading and inflating, cold
  };
  auto rounds = [&](bool cold, Times* t, std::vector<std::vector<double>>* legRatio) {
    for (int round = cold ? 1 : 0; round <= kRounds; ++round) {
      double sum[kSides] = {}, read = 0;
      for (size_t i = 0; i < legs.size(); ++i) {
        double leg[kSides] = {};
        for (int k = 0; k < kSides; ++k) {
          const int side = (k + round + static_cast<int>(i)) % kSides;
          if (cold && side == kOurs) Route_FreeKeptBlocks();
          const double t0 = CpuMicros();
          if (cold && side != kOurs) ReadBlocks(peerFile, legs[i].blocks);
          const double t1 = CpuMicros();
          if (side == kOurs)
            OursSearch(legs[i], ms, nullptr);
          else if (side == kRoad)
            roadPeer.Search(legs[i]);
          else if (side == kJunction)
            junctionPeer.Search(legs[i]);
          else
            junctionPeer.Alt(legs[i]);
          leg[side] = CpuMicros() - t0;
          if (side == kRoad) read += t1 - t0;
        }
        for (int k = 0; k < kSides; ++k) sum[k] += leg[k];
        if (round > 0 && legRatio != nullptr) (*legRatio)[i].push_back(leg[kOurs] / leg[kRoad]);
      }
      if (round == 0) continue;  // a warm-up round: our kept blocks fill
      for (int k = 0; k < kSides; ++k) t->side[k].push_back(sum[k]);
      t->read.push_back(read);
    }
  };
  Times warm, cold;
  std::vector<std::vector<double>> legRatio(legs.size());
  rounds(false, &warm, &legRatio);
  rounds(true, &cold, nullptr);
  printf("against the junction graph (the peer for a network without turn bans):\n");
  Print("  warm route search, 6 legs, junction graph", warm.side[kOurs], warm.side[kJunction]);
  Print("  cold route search, 6 legs, junction graph", cold.side[kOurs], cold.side[kJunction]);
  Print("  warm route search, 6 legs, ALT on the junction graph", warm.side[kOurs],
        warm.side[kAlt]);
  Print("  cold route search, 6 legs, ALT on the junction graph", cold.side[kOurs],
        cold.side[kAlt]);
  printf(
      "  (ALT: A* bounded over four corner landmarks; its tables, %zu entries a junction, %.0f "
      "KiB, "
      "made once before the rounds in %.0f us, not timed in them)\n",
      junctionPeer.AltEntries(), static_cast<double>(junctionPeer.AltBytes()) / 1024, altPrep);
  printf(
      "against the graph of road traversals (the graph our search searches; the peer for a network "
      "with turn bans):\n");
  Print("  warm route search, 6 legs, road traversals", warm.side[kOurs], warm.side[kRoad]);
  Print("  cold route search, 6 legs, road traversals", cold.side[kOurs], cold.side[kRoad]);
  printf("  (the peer's cold time: reading and inflating the blocks %.0f us, Dijkstra the rest)\n",
         Median(cold.read));
  for (size_t i = 0; i < legs.size(); ++i) {
    const auto [lo, hi] = std::minmax_element(legRatio[i].begin(), legRatio[i].end());
    printf("  warm leg %zu against road traversals: %.2f (%.2f..%.2f) over %zu rounds\n", i,
           Median(legRatio[i]), *lo, *hi, legRatio[i].size());
  }

  // Memory of one search, the largest over the legs.
  long peak[2][kSides] = {};
  auto nothing = [] {};
  for (const Leg& l : legs) {
    OursSearch(l, ms, nullptr);  // its blocks are kept
    auto most = [](long* m, long v) { *m = std::max(*m, v); };
    most(&peak[0][kOurs], ChildKiB(nothing, [&] { OursSearch(l, ms, nullptr); }));
    most(&peak[0][kRoad], ChildKiB(nothing, [&] { roadPeer.Search(l); }));
    most(&peak[0][kJunction], ChildKiB(nothing, [&] { junctionPeer.Search(l); }));
    most(&peak[0][kAlt], ChildKiB(nothing, [&] { junctionPeer.Alt(l); }));
    most(&peak[1][kOurs], ChildKiB(Route_FreeKeptBlocks, [&] { OursSearch(l, ms, nullptr); }));
    most(&peak[1][kRoad], ChildKiB(nothing, [&] {
      ReadBlocks(peerFile, l.blocks);
      roadPeer.Search(l);
    }));
    most(&peak[1][kJunction], ChildKiB(nothing, [&] {
      ReadBlocks(peerFile, l.blocks);
      junctionPeer.Search(l);
    }));
    most(&peak[1][kAlt], ChildKiB(nothing, [&] {
      ReadBlocks(peerFile, l.blocks);
      junctionPeer.Alt(l);
    }));
  }
  // What stays between searches: our kept blocks after the six legs, each peer's graph.
  const long keptOurs = ChildKiB(
      Route_FreeKeptBlocks,
      [&] {
        for (const Leg& l : legs) OursSearch(l, ms, nullptr);
      },
      true);
  std::unique_ptr<Peer> built;
  const long keptRoad = ChildKiB(
      nothing, [&] { built = std::make_unique<RoadPeer>(net); }, true);
  const long keptJunction = ChildKiB(
      nothing, [&] { built = std::make_unique<JunctionPeer>(net); }, true);
  std::unique_ptr<JunctionPeer> withTables;
  const long keptTables = ChildKiB([&] { withTables = std::make_unique<JunctionPeer>(net); },
                                   [&] { withTables->MakeAlt(); }, true);
  for (const Leg& l : legs) OursSearch(l, ms, nullptr);
  const RouteKeptInfo kept = Route_KeptInfo();
  printf(
      "memory: resident peak of one search over what was resident before it (child process, "
      "largest leg): warm: ours %ld KiB, junction graph %ld KiB, ALT %ld KiB, road traversals %ld "
      "KiB; cold: ours %ld KiB, junction graph %ld KiB, ALT %ld KiB, road traversals %ld KiB\n",
      peak[0][kOurs], peak[0][kJunction], peak[0][kAlt], peak[0][kRoad], peak[1][kOurs],
      peak[1][kJunction], peak[1][kAlt], peak[1][kRoad]);
  printf(
      "memory: kept between searches (resident, child process): ours %ld KiB (engine count "
      "%llu bytes in %u blocks, budget %llu), junction graph %ld KiB (with the reversed graph "
      "and the arrays ALT searches on), ALT that and %ld KiB more (its landmark tables), road "
      "traversals %ld KiB\n",
      keptOurs, static_cast<unsigned long long>(kept.ullBytes), kept.ulBlocks,
      static_cast<unsigned long long>(kKeptBudget), keptJunction, keptTables, keptRoad);
  ROUTE_Release();
  fclose(peerFile);
  return 0;
}
