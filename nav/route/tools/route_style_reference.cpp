/*
 * Finds the cheapest way between two positions on level 0 roads for a given style, prices a given
 * list of roads by the same rules, and turns runs of upper-level roads into level 0 roads. The
 * search state is a road plus its driving direction. Best and Price share MovesFrom, MoveCost,
 * StartCost and EndPart, so their totals can be compared directly. The constructor builds the
 * numbering and lookup tables that the other methods read. Best also writes the scratch arrays
 * dist_, stamp_ and pred_, so calls to it on one object must not overlap.
 */
#include "route_style_reference.h"

#include <algorithm>
#include <functional>
#include <queue>

namespace kqroute::fixture {

using namespace kqroute::fmt;

namespace {

// Row stride of the factor table: style s, class c sits at s * 16 + c.
constexpr int kClasses = 16;
// Passed as endPart when a road is driven in full instead of only up to the destination.
constexpr uint32_t kWhole = ~0u;
// Marks a start state's predecessor, which ends the path walk in Best.
constexpr uint32_t kNoState = ~0u;
constexpr uint64_t kEnclosed = 1000000;   // entering an enclosed group from outside it
constexpr uint64_t kKindOne = 150000;     // entering a road of kind 1
constexpr uint64_t kKindChange = 5000;    // entering a road of kind 2 or 3 from another kind
constexpr uint64_t kGroupChange = 10000;  // entering class group one from the other (style 3: 1000)

int Kind(const Road& r) { return r.kind & 7; }
int Class(const Road& r) { return r.cls & 0xF; }
bool GroupOne(int cls) { return cls == 0 || cls == 6 || cls >= 12; }
// Stays within 0..359 for input in that range: 90 gives 270, 270 gives 90.
int Reverse(int h) { return h < 180 ? h + 180 : h - 180; }
// The heading a road is driven in.
int Driven(const Road& r, bool reverse) { return reverse ? Reverse(r.heading) : r.heading; }

// length * factor truncated toward zero, kept within u32, as the search scales.
uint64_t Scaled(uint64_t length, double f) {
  const double v = static_cast<double>(length) * f;
  // Written as a negated test so that NaN gives 0 too, along with zero and negative products.
  if (!(v > 0)) return 0;
  // The clamp comes before the cast because converting a double beyond the u32 range is undefined.
  return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint64_t>(static_cast<uint32_t>(v));
}

// The class whose factor a road is priced at: in style 4 an enclosed road of class 6 counts as
// class 1.
int PricedClass(int style, const Road& r) {
  const int cls = Class(r);
  return style == 4 && cls == 6 && r.inside != 0 ? 1 : cls;
}

// A window packs its first slot in the low byte and its slot count in the high byte: 0x0308 covers
// slots 8, 9 and 10.
bool TimedBanned(const TimedBan& t, int slot) {
  // A negative windowCount means the list's own size counts. Either way only the low byte is used,
  // capped at kMaxWindows.
  const int stored = t.windowCount >= 0 ? t.windowCount : static_cast<int>(t.windows.size());
  const int windows = std::min<int>(stored & 0xFF, kMaxWindows);
  for (int w = 0; w < windows; ++w) {
    // A window counted but not stored reads as 0; its length of zero matches no slot.
    const uint16_t win = static_cast<size_t>(w) < t.windows.size() ? t.windows[w] : 0;
    const int first = win & 0xFF, num = win >> 8;
    if (first <= slot && slot < first + num) return true;
  }
  return false;
}

// A plain ban holds at every slot; a timed one only while the slot lies in one of its windows.
bool Banned(const Junction& j, uint16_t from, uint16_t to, int slot) {
  for (const Ban& b : j.bans)
    if (b.from == from && b.to == to) return true;
  for (const TimedBan& t : j.timed)
    if (t.from == from && t.to == to && TimedBanned(t, slot)) return true;
  return false;
}

}  // namespace

StyleReference::StyleReference(const Network& net, const StyleCosts& costs)
    : net_(net), costs_(costs) {
  // base_ holds running road totals: meshes of 3 and 5 roads give 0, 3, 8, so road 2 of mesh 1 has
  // global number 5. Road 0 keeps its number but gets no guide entry, since index 0 stands for "no
  // road".
  for (int l = 0; l < kLevels && l < 3; ++l) {
    uint32_t n = 0;
    for (const Mesh& m : net.levels[l].meshes) {
      base_[l].push_back(n);
      for (uint16_t r = 1; r < m.roads.size(); ++r) guides_[l].push_back({m.roads[r].guide, n + r});
      n += static_cast<uint32_t>(m.roads.size());
    }
    // The closing total bounds the last mesh for MeshOf and gives Best its state count.
    base_[l].push_back(n);
    // Expand binary-searches this list, so it must be sorted; equal guides end up ordered by
    // global number.
    std::sort(guides_[l].begin(), guides_[l].end());
  }
  uint32_t most = 0;
  for (const Mesh& m : net.levels[0].meshes) most = std::max(most, m.number);
  // Maps a mesh number to its index plus one, leaving 0 to mean that the network has no such mesh.
  meshIndex_.assign(static_cast<size_t>(most) + 1, 0);
  for (size_t i = 0; i < net.levels[0].meshes.size(); ++i)
    meshIndex_[net.levels[0].meshes[i].number] = static_cast<uint32_t>(i + 1);
}

const Road& StyleReference::RoadOf(const DrivenRoad& d) const {
  return net_.levels[0].meshes[d.mesh].roads[d.road];
}

// Takes the last mesh whose base is not above the number. With bases 0, 3, 8, number 5 gives mesh
// 1; a mesh without roads is passed over because the next one has the same base.
uint32_t StyleReference::MeshOf(int level, uint32_t global) const {
  const auto& b = base_[level];
  return static_cast<uint32_t>(std::upper_bound(b.begin(), b.end(), global) - b.begin() - 1);
}

// The low bit is the direction, the rest the global road number: state 11 is road 5 driven in
// reverse.
DrivenRoad StyleReference::FromState(uint32_t s) const {
  const uint32_t global = s / 2, mesh = MeshOf(0, global);
  return DrivenRoad{mesh, static_cast<uint16_t>(global - base_[0][mesh]), (s & 1) != 0};
}

// Lists the ways on from the node where the driven road ends. Banned and closed roads are listed
// with a flag, not dropped, because MoveCost decides on them, and a closed road may still be the
// destination.
void StyleReference::MovesFrom(const DrivenRoad& d, std::vector<Move>* out) const {
  out->clear();
  const auto& meshes = net_.levels[0].meshes;
  const Mesh& m = meshes[d.mesh];
  const Road& e = m.roads[d.road];
  const uint16_t x = d.reverse ? e.start : e.end;
  if (x == 0 || x >= m.nodes.size()) return;
  const Node& node = m.nodes[x];
  // The way a road of mesh rm is entered at a node whose identity `same` tells.
  auto enter = [&](uint32_t rm, uint16_t q, const std::function<bool(uint16_t)>& same, Move mv) {
    const auto& roads = meshes[rm].roads;
    if (q == 0 || q >= roads.size()) return;
    const Road& r = roads[q];
    mv.closed = (r.travel & (kOneWay | kTwoWay)) == 0;
    bool reverse;
    uint16_t entry;
    // The start node is tried first, so a road with both ends at this junction is entered forward
    // only. Entry at the end needs kTwoWay set and kOneWay clear.
    if (same(r.start)) {
      reverse = false;
      entry = r.start;
    } else if ((r.travel & (kOneWay | kTwoWay)) == kTwoWay && same(r.end)) {
      reverse = true;
      entry = r.end;
    } else {
      return;
    }
    mv.to = DrivenRoad{rm, q, reverse};
    // The extra length counts only when the road is entered at a different node of the crossing
    // than the one arrived at.
    if (mv.extra != 0 && entry == x) mv.extra = 0;
    out->push_back(mv);
  };
  // A border node leads to at most one road, in the neighbouring mesh. The move is marked crossed,
  // which exempts it from the bans and the enclosed charge in MoveCost.
  if (node.flags & kNodeBorder) {
    // Across the border: the one road of the other node of the pair.
    if (node.record >= m.borders.size()) return;
    const Border& b = m.borders[node.record];
    if (b.mesh >= meshIndex_.size() || meshIndex_[b.mesh] == 0) return;
    const uint32_t nm = meshIndex_[b.mesh] - 1;
    const Mesh& other = meshes[nm];
    if (b.node >= other.nodes.size() || !(other.nodes[b.node].flags & kNodeBorder)) return;
    const Node& partner = other.nodes[b.node];
    if (partner.record >= other.borders.size()) return;
    auto same = [&](uint16_t v) {
      return v == b.node && v < other.nodes.size() && !(other.nodes[v].flags & kNodeCross);
    };
    enter(nm, other.borders[partner.record].road, same, Move{{}, 0, true, false, false, false});
    return;
  }
  const bool cross = (node.flags & kNodeCross) != 0;
  if (cross && node.record >= m.crosses.size()) return;
  const Junction& j = cross ? m.crosses[node.record] : node.j;
  // Nodes sharing one crossing record act as a single junction; a plain node matches only itself.
  auto same = [&](uint16_t v) {
    if (v == 0 || v >= m.nodes.size()) return false;
    const Node& n = m.nodes[v];
    return cross ? (n.flags & kNodeCross) && n.record == node.record
                 : v == x && !(n.flags & kNodeCross);
  };
  for (uint16_t q : j.roads)
    enter(d.mesh, q, same,
          Move{{},
               static_cast<uint16_t>(cross ? costs_.crossExtra : 0),
               false,
               (node.flags & kNodeDelay) != 0,
               Banned(j, d.road, q, costs_.timeSlot),
               false});
}

// Returns kNone for a move that is not allowed, otherwise the scaled length of the road entered
// plus its penalties. The penalties are fixed amounts, while adj changes the factor and so grows
// with length.
uint64_t StyleReference::MoveCost(int style, const DrivenRoad& from, const Move& mv,
                                  uint32_t endPart, uint16_t bInside, uint16_t eInside) const {
  const Road& E = RoadOf(from);
  const Road& R = RoadOf(mv.to);
  // A closed road is no way on; as the destination road the search reaches it at its start.
  if (mv.closed && endPart == kWhole) return kNone;
  uint64_t pen = 0;
  if (!mv.crossed) {
    // A one-way road cannot follow itself, even if both its ends meet at this junction.
    if (mv.to.road == from.road && mv.to.mesh == from.mesh && (R.travel & kOneWay)) return kNone;
    // Only style 4 may enter a road of kind 5 from another kind.
    if (style != 4 && Kind(R) == 5 && Kind(E) != 5) return kNone;
    if (mv.banned) return kNone;
    // No charge when the group entered is the one holding the start or destination road, as the
    // leg cannot avoid it.
    if (R.inside != 0 && E.inside == 0 && R.inside != bInside && R.inside != eInside)
      pen += kEnclosed;
  }
  // Old heading minus new, brought into 0..359: 0 is straight on, and from 10 to 190 gives -180,
  // hence 180, which is charged turnBack below.
  int turn = Driven(E, from.reverse) - Driven(R, mv.to.reverse);
  if (turn < 0) turn += 360;
  const int cls = PricedClass(style, R), kind = Kind(R), eKind = Kind(E);
  double adj = 0.0;
  if (style != 4) {
    if (kind == 1) {
      if (style <= 2) {
        adj = 1.5;
        if (eKind != 1) pen += kKindOne;
      }
    } else if ((R.form & 0xF) == 1) {
      // The float constants are widened on purpose of value: 0.05f is not exactly 0.05, and a
      // double literal could shift a truncated cost.
      adj = static_cast<double>(0.05f);
      if (cls == 8 && R.length < 20000) {
        if (R.width >= 4)
          adj = static_cast<double>(0.2f);
        else
          adj = (R.travel & kOneWay) ? static_cast<double>(0.1f) : 1.5;
      }
    }
    if (style <= 2) {
      // Width covers both directions unless the road is one-way, so a two-way width of 18 counts
      // as 9. The first matching rule below wins.
      const int lanes = (R.travel & kOneWay) ? R.width : R.width / 2;
      if (cls == 2 && lanes >= 12)
        adj += static_cast<double>(-0.3f);
      else if (cls == 2 && lanes >= 9)
        adj += static_cast<double>(-0.2f);
      else if ((cls == 3 || cls == 8) && lanes >= 9)
        adj += -0.5;
      else if (cls == 7 && lanes >= 12)
        adj += static_cast<double>(-0.2f);
      else if (cls == 7 && lanes >= 9)
        adj += static_cast<double>(-0.1f);
      if (cls != 0) {
        if (turn >= 160 && turn <= 310) {
          pen += costs_.turnBack;
          // Turning back onto the same road pays turnBack twice.
          if (mv.to.road == from.road && mv.to.mesh == from.mesh) pen += costs_.turnBack;
        } else if (turn >= 50 && turn <= 130) {
          pen += costs_.turnPenalty;
        }
      }
      if ((kind == 2 || kind == 3) && eKind != kind) pen += kKindChange;
    }
    if (GroupOne(cls) && !GroupOne(Class(E))) pen += style == 3 ? kGroupChange / 10 : kGroupChange;
  }
  // Unlike the turn charges above, this one also applies to class 0; turns of 51 to 129 are left
  // out.
  if (mv.delay && style <= 2 && (turn < 51 || turn > 129)) pen += costs_.turnPenalty;
  const double* row = costs_.factor + style * kClasses;
  // The last stretch is priced at the plain class factor, without adj or the crossing's extra
  // length, though penalties still count. A full road of length 5000 at factor 1.0 with adj 1.5
  // costs 12500.
  const uint64_t part = endPart != kWhole
                            ? Scaled(endPart, row[cls])
                            : Scaled(static_cast<uint64_t>(R.length) + mv.extra, row[cls] + adj);
  // Both terms fit in 32 bits, so the sum cannot wrap.
  return part + std::min<uint64_t>(pen, 0xFFFFFFFFu);
}

// Prices the stretch from the start position to the node where the road is left. Distances are
// scaled by ten and measured from the start node: with length 5000 and dist 120, forward leaves
// 3800 and reverse 1200. A position beyond the road's length counts as the full length forward.
uint64_t StyleReference::StartCost(int style, const LegEnd& from, bool reverse) const {
  const Road& r = net_.levels[0].meshes[from.mesh].roads[from.road];
  const int64_t part = 10ll * from.dist;
  const int64_t len = reverse ? part : (r.length < part ? r.length : r.length - part);
  return Scaled(static_cast<uint64_t>(len),
                costs_.factor[style * kClasses + PricedClass(style, r)]);
}

// Mirror of StartCost, measured from the entry node: the same numbers give 1200 forward and 3800
// in reverse.
uint32_t StyleReference::EndPart(const LegEnd& to, bool reverse) const {
  const Road& r = net_.levels[0].meshes[to.mesh].roads[to.road];
  const int64_t part = 10ll * to.dist;
  return static_cast<uint32_t>(!reverse ? part : (r.length < part ? r.length : r.length - part));
}

// Dijkstra search over road and direction. Returns kNone, with an empty path, when there is no
// way. A result has at least one move, even if both positions are on one road.
uint64_t StyleReference::Best(int style, const LegEnd& from, const LegEnd& to,
                              std::vector<DrivenRoad>* path) {
  const uint32_t states = 2 * base_[0].back();
  if (dist_.size() != states) {
    dist_.assign(states, kNone);
    stamp_.assign(states, 0);
    pred_.assign(states, 0);
  }
  // An entry counts only if its stamp equals the current clock, which saves clearing the arrays
  // for each search. When the clock wraps to 0 the stamps are wiped, or old ones could match
  // again.
  if (++clock_ == 0) {
    std::fill(stamp_.begin(), stamp_.end(), 0);
    clock_ = 1;
  }
  const auto& meshes = net_.levels[0].meshes;
  const Road& r0 = meshes[from.mesh].roads[from.road];
  const Road& re = meshes[to.mesh].roads[to.road];
  const uint16_t bInside = r0.inside, eInside = re.inside;
  using Item = std::pair<uint64_t, uint32_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> q;
  // A cheaper cost is pushed as a new queue entry; the outdated one stays behind and is skipped
  // when popped.
  auto relax = [&](uint32_t s, uint64_t c, uint32_t before) {
    if (stamp_[s] != clock_ || c < dist_[s]) {
      stamp_[s] = clock_;
      dist_[s] = c;
      pred_[s] = before;
      q.push({c, s});
    }
  };
  const bool twoWay = (r0.travel & kOneWay) == 0 && (r0.travel & kTwoWay) != 0;
  for (const bool reverse : {false, true})
    if (!reverse || twoWay)
      relax(State({from.mesh, from.road, reverse}), StartCost(style, from, reverse), kNoState);
  uint64_t best = kNone;
  uint32_t last = kNoState, lastEnd = kNoState;
  std::vector<Move> moves;
  while (!q.empty()) {
    const auto [c, s] = q.top();
    q.pop();
    // Move costs are never negative, so nothing still queued can beat best.
    if (c >= best) break;
    if (c != dist_[s]) continue;
    const DrivenRoad d = FromState(s);
    MovesFrom(d, &moves);
    for (const Move& mv : moves) {
      // Arriving is priced apart from driving through: the destination road may also be relaxed
      // below as a whole road on the way elsewhere. That is why last and lastEnd are kept outside
      // pred_.
      if (mv.to.mesh == to.mesh && mv.to.road == to.road) {
        const uint64_t w = MoveCost(style, d, mv, EndPart(to, mv.to.reverse), bInside, eInside);
        if (w != kNone && c + w < best) best = c + w, last = s, lastEnd = State(mv.to);
      }
      const uint64_t w = MoveCost(style, d, mv, kWhole, bInside, eInside);
      if (w != kNone) relax(State(mv.to), c + w, s);
    }
  }
  if (path != nullptr) {
    path->clear();
    if (best != kNone) {
      path->push_back(FromState(lastEnd));
      // Runs backwards from the state before the destination; the size test bounds the loop.
      for (uint32_t s = last; s != kNoState && path->size() <= states; s = pred_[s])
        path->push_back(FromState(s));
      std::reverse(path->begin(), path->end());
    }
  }
  return best;
}

// Adds up a given list as Best would. Returns kNone if it has fewer than two roads, does not begin
// and end on the given roads, or holds a step that MovesFrom does not offer or MoveCost refuses.
uint64_t StyleReference::Price(int style, const LegEnd& from, const LegEnd& to,
                               const std::vector<DrivenRoad>& roads) const {
  if (roads.size() < 2) return kNone;
  const auto& meshes = net_.levels[0].meshes;
  const Road& r0 = meshes[from.mesh].roads[from.road];
  const Road& re = meshes[to.mesh].roads[to.road];
  const DrivenRoad &first = roads.front(), &last = roads.back();
  if (first.mesh != from.mesh || first.road != from.road || last.mesh != to.mesh ||
      last.road != to.road)
    return kNone;
  if ((first.reverse && (r0.travel & kOneWay)) || (last.reverse && (re.travel & kOneWay)))
    return kNone;
  uint64_t total = StartCost(style, from, first.reverse);
  std::vector<Move> moves;
  for (size_t i = 1; i < roads.size(); ++i) {
    MovesFrom(roads[i - 1], &moves);
    const auto mv =
        std::find_if(moves.begin(), moves.end(), [&](const Move& m) { return m.to == roads[i]; });
    if (mv == moves.end()) return kNone;
    // Only the final entry is priced in part; an earlier pass over the destination road costs its
    // full length.
    const bool end = i + 1 == roads.size();
    const uint64_t w = MoveCost(style, roads[i - 1], *mv, end ? EndPart(to, last.reverse) : kWhole,
                                r0.inside, re.inside);
    if (w == kNone) return kNone;
    total += w;
  }
  return total;
}

// Follows level 0 roads with exactly the upper road's heading until their lengths reach its
// length. Roads already appended stay in out on failure.
bool StyleReference::Walk(const Road& upper, bool reverse, uint32_t mesh, uint16_t node,
                          std::vector<DrivenRoad>* out) const {
  const auto& meshes = net_.levels[0].meshes;
  const int h = reverse ? (upper.heading + 180) % 360 : upper.heading;
  // A road drawn the other way carries the opposite heading and is matched at its end node.
  const int back = (h + 180) % 360;
  uint64_t length = 0;
  bool crossed = false;
  while (length < upper.length) {
    if (mesh >= meshes.size() || node == 0 || node >= meshes[mesh].nodes.size()) return false;
    const Mesh& m = meshes[mesh];
    const Node& n = m.nodes[node];
    const std::vector<uint16_t>* list = &n.j.roads;
    std::vector<uint16_t> one;
    if (n.flags & kNodeBorder) {
      if (n.record >= m.borders.size()) return false;
      one.push_back(m.borders[n.record].road);
      list = &one;
    } else if (n.flags & kNodeCross) {
      if (n.record >= m.crosses.size()) return false;
      list = &m.crosses[n.record].roads;
    }
    uint16_t next = 0;
    for (uint16_t q : *list) {
      if (q == 0 || q >= m.roads.size()) continue;
      const Road& d = m.roads[q];
      if ((d.start == node && d.heading == h) || (d.end == node && d.heading == back)) {
        next = q;
        break;
      }
    }
    if (next == 0) {
      // The way on is the other node of the border pair (once: a pair leads to a road).
      if (!(n.flags & kNodeBorder) || crossed) return false;
      const Border& b = m.borders[n.record];
      if (b.mesh >= meshIndex_.size() || meshIndex_[b.mesh] == 0) return false;
      mesh = meshIndex_[b.mesh] - 1;
      node = b.node;
      // Without this flag two border nodes without a matching road could send the walk back and
      // forth forever, as length would not grow.
      crossed = true;
      continue;
    }
    const Road& d = m.roads[next];
    out->push_back(DrivenRoad{mesh, next, d.start != node});
    length += d.length;
    node = d.start == node ? d.end : d.start;
    crossed = false;
  }
  // The sum must match exactly: for an upper length of 900, roads of 400 and 500 pass, 400 and 600
  // do not.
  return length == upper.length;
}

// Runs are taken in driving order and the first must be of level 0, since an upper run needs a
// road to go on from. On failure out may hold a partial result.
bool StyleReference::Expand(const std::vector<ChainRun>& runs, std::vector<DrivenRoad>* out) const {
  out->clear();
  for (const ChainRun& run : runs) {
    if (run.level < 0 || run.level > 2) return false;
    const auto& g = guides_[run.level];
    // The pair with 0 sorts ahead of that guide's entries, so this finds the lowest-numbered road
    // carrying it.
    const auto it = std::lower_bound(g.begin(), g.end(), std::make_pair(run.guide, 0u));
    if (it == g.end() || it->first != run.guide) return false;
    const uint32_t mesh = MeshOf(run.level, it->second);
    const auto road = static_cast<uint16_t>(it->second - base_[run.level][mesh]);
    if (run.level == 0) {
      out->push_back(DrivenRoad{mesh, road, run.reverse});
      continue;
    }
    // An upper run goes on from where the run before it ended.
    if (out->empty()) return false;
    // This reference points into out, which Walk appends to; it must not be used after that call.
    const DrivenRoad& at = out->back();
    const Road& r = RoadOf(at);
    const Road& upper = net_.levels[run.level].meshes[mesh].roads[road];
    if (!Walk(upper, run.reverse, at.mesh, at.reverse ? r.start : r.end, out)) return false;
  }
  return true;
}

}  // namespace kqroute::fixture
