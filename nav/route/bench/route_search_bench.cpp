// Route search against Dijkstra of the Boost Graph Library that stops when the destination is
// settled, on the same generated network (18,256 roads in 16 meshes), the same roads and the same
// costs (route style 4: length times the class factor, no turn terms).
//
// The network has no upper levels, so every leg is searched on level 0, where the search is a
// bidirectional Dijkstra over road traversals; the peer runs on the graph of the same roads with
// junctions as vertices (a border node pair is one junction), a source vertex joined to the ends
// of the start road by the parts of it the vehicle drives, and a target vertex joined from the ends
// of the destination road the same way. Before anything is timed, both answers of every leg must
// be the same: the same roads in the same order driven the same way, and the same cost.
//
// Warm: our search with the route blocks kept in memory from earlier searches, against the peer
// on its graph built beforehand. Cold: our search right after the kept blocks were dropped (it
// reads and inflates its blocks from the files), against the peer reading and inflating the same
// blocks from the same file and then running the same Dijkstra. Rounds interleave both sides, in
// alternating order. Memory: the resident-set peak of one search over what was resident before it,
// measured in a child process (freed heap returned to the system first, the peak reset through
// /proc/self/clear_refs), and what each side keeps between searches.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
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

constexpr uint64_t kInf = ~0ull;
constexpr int kRounds = 15;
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
using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    EdgeProp>;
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

// Records the edge that last lowered each vertex's distance; stops at the target.
struct StopAtTarget : boost::default_dijkstra_visitor {
  Vertex target;
  std::vector<Edge>* via;
  void edge_relaxed(Edge e, const Graph& g) { (*via)[boost::target(e, g)] = e; }
  void examine_vertex(Vertex u, const Graph&) {
    if (u == target) throw Found{};
  }
};

// The peer: the junction graph of the network's roads, kept between queries with its distance
// and edge arrays.
class Peer {
 public:
  explicit Peer(const rfx::Network& net) : ms_(net.levels[0].meshes) {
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
    // Dense junction numbers.
    std::map<int, Vertex> dense;
    for (const auto& [key, id] : ids_) dense.try_emplace(Find(id), dense.size());
    for (const auto& [key, id] : ids_) vertex_[key] = dense.at(Find(id));
    junctions_ = dense.size();
    source_ = junctions_;
    target_ = junctions_ + 1;
    g_ = Graph(junctions_ + 2);
    for (size_t i = 0; i < ms_.size(); ++i)
      for (size_t k = 1; k < ms_[i].roads.size(); ++k) {
        const rfx::Road& r = ms_[i].roads[k];
        const Vertex s = V(i, r.start), e = V(i, r.end);
        if (r.travel & (kOneWay | kTwoWay)) boost::add_edge(s, e, {Cost(r, r.length), {r.guide, false}}, g_);
        if ((r.travel & (kOneWay | kTwoWay)) == kTwoWay)
          boost::add_edge(e, s, {Cost(r, r.length), {r.guide, true}}, g_);
      }
    dist_.resize(boost::num_vertices(g_));
    via_.resize(boost::num_vertices(g_));
  }
  size_t junctions() const { return junctions_; }

  Answer Search(const Leg& l) {
    const rfx::Road& a = ms_[l.ma].roads[l.ra];
    const rfx::Road& b = ms_[l.mb].roads[l.rb];
    boost::clear_out_edges(source_, g_);
    for (Vertex u : into_target_) boost::remove_edge(u, target_, g_);
    into_target_.clear();
    boost::add_edge(source_, V(l.ma, a.end), {Cost(a, a.length - 10ull * l.da), {a.guide, false}},
                    g_);
    if (a.travel == kTwoWay)
      boost::add_edge(source_, V(l.ma, a.start), {Cost(a, 10ull * l.da), {a.guide, true}}, g_);
    auto into = [&](Vertex u, uint64_t w, bool rev) {
      boost::add_edge(u, target_, {w, {b.guide, rev}}, g_);
      into_target_.push_back(u);
    };
    into(V(l.mb, b.start), Cost(b, 10ull * l.db), false);
    if (b.travel == kTwoWay) into(V(l.mb, b.end), Cost(b, b.length - 10ull * l.db), true);
    StopAtTarget vis;
    vis.target = target_;
    vis.via = &via_;
    try {
      boost::dijkstra_shortest_paths(
          g_, source_,
          boost::weight_map(boost::get(&EdgeProp::w, g_))
              .distance_map(dist_.data())
              .distance_inf(kInf)
              .visitor(vis));
    } catch (const Found&) {
    }
    Answer ans;
    if (dist_[target_] == kInf) return ans;
    ans.cost = dist_[target_];
    for (Vertex v = target_; v != source_; v = boost::source(via_[v], g_))
      ans.roads.push_back(g_[via_[v]].road);
    std::reverse(ans.roads.begin(), ans.roads.end());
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

  const std::vector<rfx::Mesh>& ms_;
  std::map<std::pair<size_t, uint16_t>, int> ids_;
  std::vector<int> parent_;
  std::map<std::pair<size_t, uint16_t>, Vertex> vertex_;
  size_t junctions_ = 0;
  Vertex source_ = 0, target_ = 0;
  Graph g_;
  std::vector<uint64_t> dist_;
  std::vector<Edge> via_;
  std::vector<Vertex> into_target_;
};

// Our search of one leg as a plan runs it: plan set-up, the leg, the chain, plan release.
RouteLinkNode* g_chain;
int OursSearch(const Leg& l, const std::vector<rfx::Mesh>& ms, std::vector<RouteLinkNode>* out) {
  RoutePointInfo bi{}, ei{};
  bi.lDistFromSt = l.da;
  ei.lDistFromSt = l.db;
  m_pstBRoadinfo = &bi;
  m_pstERoadinfo = &ei;
  Route_InitRoute();
  SearchPoint s{1, l.ra, 0xFFFF, 0, 1, 1, ms[l.ma].number * 2};
  SearchPoint d{0, l.rb, 0xFFFF, 0, 1, 1, ms[l.mb].number * 2};
  g_chain = nullptr;
  const int r = Route_DJStart(s, d, &g_chain);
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

long StatusKiB(const char* key) {
  FILE* f = fopen("/proc/self/status", "r");
  char line[256];
  long v = -1;
  while (f != nullptr && fgets(line, sizeof line, f) != nullptr)
    if (strncmp(line, key, strlen(key)) == 0) v = strtol(line + strlen(key), nullptr, 10);
  if (f != nullptr) fclose(f);
  return v;
}

// Runs `work` in a child process (after `prepare`, with the freed heap handed back to the system)
// and gives the resident-set peak during it over what was resident before it, or, with `kept`,
// what is still resident after it (freed heap handed back again).
long ChildKiB(const std::function<void()>& prepare, const std::function<void()>& work,
              bool kept = false) {
  int fd[2];
  if (pipe(fd) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    prepare();
    malloc_trim(0);
    FILE* f = fopen("/proc/self/clear_refs", "w");
    const bool reset = f != nullptr && fputs("5", f) >= 0;
    if (f != nullptr) fclose(f);
    const long before = StatusKiB("VmRSS:");
    work();
    if (kept) malloc_trim(0);
    const long after = StatusKiB(kept ? "VmRSS:" : "VmHWM:");
    const long d = reset && before >= 0 && after >= 0 ? after - before : -1;
    if (write(fd[1], &d, sizeof d) != sizeof d) _exit(1);
    _exit(0);
  }
  close(fd[1]);
  long d = -1;
  if (pid < 0 || read(fd[0], &d, sizeof d) != sizeof d) d = -1;
  close(fd[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return d;
}

void Print(const char* what, const std::vector<double>& ours, const std::vector<double>& peer) {
  std::vector<double> ratio;
  for (size_t i = 0; i < ours.size(); ++i) ratio.push_back(ours[i] / peer[i]);
  const auto [lo, hi] = std::minmax_element(ratio.begin(), ratio.end());
  printf("%s: ratio %.2f (%.2f..%.2f) over %zu interleaved rounds (median per round: ours %.0f us, "
         "peer %.0f us)\n",
         what, Median(ratio), *lo, *hi, ratio.size(), Median(ours), Median(peer));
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
  Peer peer(net);
  printf("network: %zu meshes, %zu roads, %zu junctions; %d legs\n", ms.size(), roads,
         peer.junctions(), kLegs);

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

  // Answers first: each leg cold and warm on our side, and the peer's; all must be the same.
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
    const Answer theirs = peer.Search(l);
    if (rc != 1 || rw != 1 || ours.roads != oursWarm.roads || ours.cost != oursWarm.cost ||
        ours.roads != theirs.roads || ours.cost != theirs.cost || theirs.cost == kInf) {
      fprintf(stderr,
              "leg %zu: the answers differ (ours %d/%d, %zu roads, cost %llu; peer %zu roads, "
              "cost %llu)\n",
              i, rc, rw, ours.roads.size(), static_cast<unsigned long long>(ours.cost),
              theirs.roads.size(), static_cast<unsigned long long>(theirs.cost));
      return 1;
    }
    printf("leg %zu: %zu roads, cost %llu, %zu blocks read cold: the same on both sides\n", i,
           ours.roads.size(), static_cast<unsigned long long>(ours.cost), l.blocks.size());
    if (ReadBlocks(peerFile, l.blocks) == 0) {
      fprintf(stderr, "leg %zu: the peer cannot read the blocks\n", i);
      return 1;
    }
  }

  using Clock = std::chrono::steady_clock;
  auto us = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
  };
  // Warm rounds: our kept blocks are those of the last leg searched, and each search keeps what it
  // reads, so after the first round every search is served from memory.
  std::vector<double> warmOurs, warmPeer, coldOurs, coldPeer, coldRead;
  std::vector<std::vector<double>> legRatio(legs.size());
  for (int round = 0; round <= kRounds; ++round) {
    double o = 0, p = 0;
    for (size_t i = 0; i < legs.size(); ++i) {
      double to = 0, tp = 0;
      for (int side = 0; side < 2; ++side) {
        const bool oursNow = (side == 0) == ((round + i) % 2 == 0);
        const auto t0 = Clock::now();
        if (oursNow)
          OursSearch(legs[i], ms, nullptr);
        else
          peer.Search(legs[i]);
        (oursNow ? to : tp) = us(t0, Clock::now());
      }
      o += to;
      p += tp;
      if (round > 0) legRatio[i].push_back(to / tp);
    }
    if (round == 0) continue;  // fills the kept blocks
    warmOurs.push_back(o);
    warmPeer.push_back(p);
  }
  for (int round = 0; round < kRounds; ++round) {
    double o = 0, p = 0, r = 0;
    for (size_t i = 0; i < legs.size(); ++i) {
      for (int side = 0; side < 2; ++side) {
        const bool oursNow = (side == 0) == ((round + i) % 2 == 0);
        if (oursNow) {
          Route_FreeKeptBlocks();
          const auto t0 = Clock::now();
          OursSearch(legs[i], ms, nullptr);
          o += us(t0, Clock::now());
        } else {
          const auto t0 = Clock::now();
          ReadBlocks(peerFile, legs[i].blocks);
          const auto t1 = Clock::now();
          peer.Search(legs[i]);
          const auto t2 = Clock::now();
          p += us(t0, t2);
          r += us(t0, t1);
        }
      }
    }
    coldOurs.push_back(o);
    coldPeer.push_back(p);
    coldRead.push_back(r);
  }
  Print("warm route search, 6 legs", warmOurs, warmPeer);
  Print("cold route search, 6 legs", coldOurs, coldPeer);
  printf("  (the peer's cold time: reading and inflating the blocks %.0f us, Dijkstra the rest)\n",
         Median(coldRead));
  for (size_t i = 0; i < legs.size(); ++i) {
    const auto [lo, hi] = std::minmax_element(legRatio[i].begin(), legRatio[i].end());
    printf("  warm leg %zu: ratio %.2f (%.2f..%.2f) over %zu interleaved rounds\n", i,
           Median(legRatio[i]), *lo, *hi, legRatio[i].size());
  }

  // Memory of one search, the largest over the legs.
  long warmO = 0, warmP = 0, coldO = 0, coldP = 0;
  auto nothing = [] {};
  for (const Leg& l : legs) {
    OursSearch(l, ms, nullptr);  // its blocks are kept
    warmO = std::max(warmO, ChildKiB(nothing, [&] { OursSearch(l, ms, nullptr); }));
    warmP = std::max(warmP, ChildKiB(nothing, [&] { peer.Search(l); }));
    coldO = std::max(coldO, ChildKiB(Route_FreeKeptBlocks, [&] { OursSearch(l, ms, nullptr); }));
    coldP = std::max(coldP, ChildKiB(nothing, [&] {
                       ReadBlocks(peerFile, l.blocks);
                       peer.Search(l);
                     }));
  }
  // What stays: our kept blocks after all six legs, the peer's graph with its arrays.
  const long keptO = ChildKiB(Route_FreeKeptBlocks, [&] {
    for (const Leg& l : legs) OursSearch(l, ms, nullptr);
  }, true);
  std::unique_ptr<Peer> other;
  const long keptP = ChildKiB(nothing, [&] { other = std::make_unique<Peer>(net); }, true);
  for (const Leg& l : legs) OursSearch(l, ms, nullptr);
  const RouteKeptInfo kept = Route_KeptInfo();
  printf("memory, resident peak of one search over what was resident before it (child process, "
         "largest leg): warm ours %ld KiB, peer %ld KiB; cold ours %ld KiB, peer %ld KiB\n",
         warmO, warmP, coldO, coldP);
  printf("memory kept between searches (resident, child process): ours %ld KiB (engine count "
         "%llu bytes in %u blocks, budget %llu), peer's graph with its arrays %ld KiB\n",
         keptO, static_cast<unsigned long long>(kept.ullBytes), kept.ulBlocks,
         static_cast<unsigned long long>(kKeptBudget), keptP);
  ROUTE_Release();
  fclose(peerFile);
  return 0;
}
