// The cheapest way between two leg ends on level 0 of a network in any route style, and the price
// of a given drive of level-0 roads, with the costs the route search gives each move: a road's
// length times its style and class factor with the kind, form and width adjustments, and the
// turn, turn-delay, kind-change, class-group and enclosed-group penalties of entering it from the
// road before. For tests and the benchmark, which compare the search's chains with it. Left out,
// as those searches run without them: avoided kinds and roads, traffic, the re-plan terms and the
// pruning of long legs; a banned turn is no way on (the search takes one only near the start, at a
// penalty no route pays).
#pragma once
#include <cstdint>
#include <vector>

#include "route_fixture.h"

namespace kqroute::fixture {

// The search's cost numbers, handed in by the caller (the fixture writer does not link the
// search): the factor table of every style and class and the penalty words.
struct StyleCosts {
  const double* factor = nullptr;  // [style * 16 + class]
  uint32_t turnBack = 2000;        // a turn of 160 to 310 degrees
  uint32_t turnPenalty = 1000;     // a turn of 50 to 130 degrees, a move through a delay node
  uint32_t crossExtra = 500;       // length added inside a complex crossing
  int timeSlot = 0;                // the half hour the timed bans are read at
};

// A level-0 road driven one way: mesh index (in level 0's mesh vector), road, and whether it is
// driven from its end node to its start node.
struct DrivenRoad {
  uint32_t mesh;
  uint16_t road;
  bool reverse;
  bool operator==(const DrivenRoad&) const = default;
};

// One run of a search's chain: the road's guide number, its level and its reverse bit.
struct ChainRun {
  uint32_t guide;
  int level;
  bool reverse;
};

// A leg end: road `road` of level-0 mesh index `mesh`, `dist` metres from the road's start.
struct LegEnd {
  uint32_t mesh;
  uint16_t road;
  int32_t dist;
};

class StyleReference {
 public:
  static constexpr uint64_t kNone = ~0ull;

  // The network must outlive the reference and not change.
  StyleReference(const Network& net, const StyleCosts& costs);

  // The cheapest cost in `style` (0 to 4) of driving from the start point (leaving either way
  // when its road is two-way, as a route's origin may) to the destination point; kNone when there
  // is no way. States are roads driven one way; the two ends cost their part of their road at the
  // road's plain factor, as the search seeds them. `path`, when given, receives the roads of the
  // cheapest way.
  uint64_t Best(int style, const LegEnd& from, const LegEnd& to,
                std::vector<DrivenRoad>* path = nullptr);

  // The cost in `style` of driving `roads` from the start point to the destination point: the
  // first must be the start road, the last the destination road, each the next one's way on from
  // where the one before it ends; kNone otherwise.
  uint64_t Price(int style, const LegEnd& from, const LegEnd& to,
                 const std::vector<DrivenRoad>& roads) const;

  // The level-0 roads a chain stands for: level-0 runs as they are, each upper-level run as the
  // level-0 roads leaving in its heading (across border pairs) from where the run before it
  // ended, as long as the upper road is. False when a run names no road or cannot be walked.
  bool Expand(const std::vector<ChainRun>& runs, std::vector<DrivenRoad>* out) const;

  // The walk of one upper road (driven from its end when `reverse`) from level-0 node `node` of
  // mesh index `mesh`: appends the level-0 roads it stands for; false when no road leads on in
  // its heading or their lengths do not add up to its length.
  bool Walk(const Road& upper, bool reverse, uint32_t mesh, uint16_t node,
            std::vector<DrivenRoad>* out) const;

 private:
  struct Move {
    DrivenRoad to;
    uint16_t extra;  // crossing extra length
    bool crossed;    // across a mesh border
    bool delay;      // through a turn-delay node
    bool banned;
    bool closed;  // a road closed to traffic
  };
  // The roads a driven road leads on to at the node where it ends, as the search expands it.
  void MovesFrom(const DrivenRoad& d, std::vector<Move>* out) const;
  // The cost of making move m after driving `from`; `endPart` when not ~0 is the part of the
  // destination road driven (its plain factor, no adjustment). kNone when the move is not open.
  uint64_t MoveCost(int style, const DrivenRoad& from, const Move& m, uint32_t endPart,
                    uint16_t bInside, uint16_t eInside) const;
  uint64_t StartCost(int style, const LegEnd& from, bool reverse) const;
  uint32_t EndPart(const LegEnd& to, bool reverse) const;
  const Road& RoadOf(const DrivenRoad& d) const;
  uint32_t State(const DrivenRoad& d) const {
    return 2 * (base_[0][d.mesh] + d.road) + (d.reverse ? 1 : 0);
  }
  DrivenRoad FromState(uint32_t s) const;
  // Mesh index of a level's global road number.
  uint32_t MeshOf(int level, uint32_t global) const;

  const Network& net_;
  StyleCosts costs_;
  std::vector<uint32_t> base_[3];    // per level and mesh: the global number of its road 0
  std::vector<uint32_t> meshIndex_;  // level-0 mesh index + 1 by mesh number, 0 for none
  std::vector<std::pair<uint32_t, uint32_t>> guides_[3];  // per level: (guide, global road)
  std::vector<uint64_t> dist_;
  std::vector<uint32_t> stamp_;
  std::vector<uint32_t> pred_;  // per state: the state before it on the cheapest way found
  uint32_t clock_ = 0;
};

}  // namespace kqroute::fixture
