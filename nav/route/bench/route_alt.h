// ALT for the route benchmarks' junction graphs: A* with a binary heap, bounded by the triangle
// inequality over landmarks (the four junctions farthest toward the network's corners, each with
// its costs from and to every junction, made once and kept beside the graph).
#pragma once
#include <algorithm>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

namespace kqbench {

constexpr uint64_t kAltInf = ~0ull;

// A* with a binary heap over g (weights w) from the start ends to the destination ends (each with
// members v, the junction, and w, the cost to it or on from it), h(v) a lower bound of the way on
// from v. Per junction: dist and pred, the cost and the junction the way came from (itself at a
// start), valid where stamp holds the search's clock; toTarget is kAltInf everywhere between
// searches. Returns the best cost (kAltInf without a way), and the destination end it reached in
// *last.
template <class Graph, class W, class Ends, class H>
uint64_t AStarSearch(const Graph& g, W w, const Ends& from, const Ends& to, H h,
                     std::vector<uint64_t>* dist, std::vector<uint32_t>* pred,
                     std::vector<uint32_t>* stamp, uint32_t* clock, std::vector<uint64_t>* toTarget,
                     uint32_t* last) {
  const uint32_t n = static_cast<uint32_t>(boost::num_vertices(g));
  ++*clock;
  if (stamp->size() != n) stamp->assign(n, 0);
  using Item = std::pair<uint64_t, uint32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
  auto push = [&](uint32_t v, uint64_t d, uint32_t before) {
    if ((*stamp)[v] != *clock || d < (*dist)[v]) {
      (*stamp)[v] = *clock;
      (*dist)[v] = d;
      (*pred)[v] = before;
      q.push({d + h(v), v});
    }
  };
  for (const auto& e : from) push(e.v, e.w, e.v);
  for (const auto& e : to) (*toTarget)[e.v] = std::min((*toTarget)[e.v], e.w);
  uint64_t best = kAltInf;
  *last = 0;
  while (!q.empty()) {
    const auto [f, v] = q.top();
    q.pop();
    if (f >= best) break;
    const uint64_t d = (*dist)[v];
    if (f != d + h(v)) continue;
    if ((*toTarget)[v] != kAltInf && d + (*toTarget)[v] < best)
      best = d + (*toTarget)[v], *last = v;
    for (auto [e, end] = boost::out_edges(v, g); e != end; ++e)
      push(static_cast<uint32_t>(boost::target(*e, g)), d + boost::get(w, *e), v);
  }
  for (const auto& e : to) (*toTarget)[e.v] = kAltInf;
  return best;
}

// The landmark tables of ALT over a graph and its copy with every arc turned round.
template <class Graph>
class AltLandmarks {
 public:
  // The landmarks are the junctions farthest toward the four corners (by lon and lat) among those
  // use(v) accepts; w and bw are the weight maps of g and back.
  template <class W, class BW, class Use>
  void Make(const Graph& g, W w, const Graph& back, BW bw, const std::vector<int32_t>& lon,
            const std::vector<int32_t>& lat, Use use) {
    const uint32_t n = static_cast<uint32_t>(boost::num_vertices(g));
    const auto index = boost::get(boost::vertex_index, g);
    for (const auto& [sx, sy] : {std::pair{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}) {
      uint32_t mark = 0;
      int64_t most = INT64_MIN;
      for (uint32_t v = 0; v < n; ++v) {
        const int64_t at = int64_t{sx} * lon[v] + int64_t{sy} * lat[v];
        if (use(v) && at > most) most = at, mark = v;
      }
      auto costs = [&](const Graph& on, auto weights, std::vector<std::vector<uint64_t>>* out) {
        out->emplace_back(n, kAltInf);
        boost::dijkstra_shortest_paths(
            on, mark,
            boost::distance_map(boost::make_iterator_property_map(out->back().begin(), index))
                .weight_map(weights)
                .distance_inf(kAltInf));
      };
      costs(g, w, &from_);
      costs(back, bw, &to_);
    }
  }
  bool Made() const { return !from_.empty(); }
  // A lower bound of the cost from v to t.
  uint64_t Bound(uint32_t v, uint32_t t) const {
    uint64_t b = 0;
    for (size_t k = 0; k < from_.size(); ++k) {
      const uint64_t fv = from_[k][v], ft = from_[k][t];
      const uint64_t tv = to_[k][v], tt = to_[k][t];
      if (fv != kAltInf && ft != kAltInf && ft > fv) b = std::max(b, ft - fv);
      if (tv != kAltInf && tt != kAltInf && tv > tt) b = std::max(b, tv - tt);
    }
    return b;
  }
  // Entries a junction, and the tables' bytes.
  size_t Entries() const { return from_.size() + to_.size(); }
  size_t Bytes() const {
    size_t n = 0;
    for (const auto* marks : {&from_, &to_})
      for (const auto& v : *marks) n += v.capacity() * sizeof(uint64_t);
    return n;
  }

 private:
  std::vector<std::vector<uint64_t>> from_, to_;  // per landmark: costs from it, to it
};

}  // namespace kqbench
