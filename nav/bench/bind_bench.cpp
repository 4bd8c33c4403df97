// The nearest road to a point and binding a point to roads, on the roads of the level-0 meshes in
// the mesh cache (as a drawn view leaves them), against the peer a developer would pick: a packed
// Boost.Geometry R-tree (bulk-loaded) over the same road segments, in planar metres as the
// engine's fast distance (1e-6 degree of longitude 0.0852077 m, of latitude 0.1111536 m).
//
// Two maps: the generated town (its 2 x 2 level-0 meshes around the block centre cached, the
// points inside them), and one dense mesh of 4,100 short roads (the points among them).
//
// Nearest road: MAP_GetNearestRoad for the one nearest road within 2,000 m, against the R-tree's
// segments in order of distance from one incremental nearest query, each measured by the engine's
// rule (the foot of the perpendicular taken square in degrees, the distance in metres, so it can be
// longer than the true one) until no segment left can come nearer; the peer hands out its road's
// record (mesh, road id, kind, name, shape point, position) kept beside the tree. A second peer, a
// uniform grid of 50 m cells over the same segments, reads the cells around the point ring by ring
// by the same rule until no cell left can hold a nearer segment, measuring by that rule only the
// segments the R-tree's cut leaves (planar distance within the nearest so far). Binding:
// MAP_GetBindRoad with the car's heading (flag 1), against the same rule over an R-tree of the
// roads' boxes per mesh: the starting margin from the boxes close around the point, the roads whose
// box the margin reaches in table order (asked of the tree within the reach of the current radius,
// and again when a candidate widens the margin), each segment's candidate (the foot with the
// heading cost, or the nearer end with 10 or 25 m) offered to four slots, the radius and margin
// shrinking with every nearer candidate. Before anything is timed both sides must give the same
// answers for every point: the same road, distance, position, shape point and name; for binding
// every record handed out, direction bit included.
//
// Rounds interleave the sides (the order turns with the round); times are the thread's CPU time;
// the ratio is ours over the peer's. Memory: the resident peak of the queries in a child process,
// the bytes each side keeps between queries (our road indexes by the engine's count, the peer's
// tree resident in a child process).
//
// Usage: nav_bind_bench [--quick] [rounds (>= 5, default 9)] [points (default 4000)]
//   --quick: two rounds of 200 points, answers checked.
#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_common.h"
#include "car_info.h"
#include "geometry.h"
#include "kq/testing.h"
#include "map_bind.h"
#include "map_files.h"
#include "map_fixture.h"
#include "map_mesh_format.h"
#include "mesh_cache.h"
#include "mesh_index.h"
#include "nav_fixture.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"
#include "version_check.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
namespace fx = kqnav::fixture;
namespace mf = kqnav::mesh;

constexpr const char* kBench = "nav_bind_bench";
constexpr int32_t kBias = 12;
constexpr int32_t kNearestRadius = 2000;

using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Segment = bg::model::segment<Point>;
using Entry = std::pair<Segment, uint32_t>;  // segment number
using Tree = bgi::rtree<Entry, bgi::quadratic<16>>;

Point Metres(int32_t lon, int32_t lat) {
  return Point(lon * kMetresPerLonUnit, lat * kMetresPerLatUnit);
}

// One road of a cached mesh as the peer keeps it.
struct Road {
  int order;  // the mesh's place in the engine's listing of the meshes at a point (row by row)
  int32_t meshNo;
  uint16_t id;
  int kind, dir, linkType, roadAttr;
  std::vector<MAPPOINT> pts;
  std::vector<int32_t> along;  // metres along the road to each shape point
  int minX, minY, maxX, maxY;  // box in mesh-local units
  char name[100];
};
struct Seg {
  uint32_t road;
  int j;  // its first shape point
};

using IPoint = bg::model::point<int32_t, 2, bg::cs::cartesian>;
using IBox = bg::model::box<IPoint>;
using BoxTree = bgi::rtree<std::pair<IBox, uint32_t>, bgi::quadratic<16>>;

// A cached mesh as the peer keeps it: its roads (numbers of Peer::roads, in table order) under an
// R-tree of their boxes in mesh-local units.
struct PeerMesh {
  int32_t meshNo, west, north;
  uint32_t first, count;
  BoxTree boxes;
};

// The second peer of the nearest road: a uniform grid of square cells over the segments in planar
// metres, each segment listed in every cell its box touches (cells row by row, one list each).
constexpr double kCellMetres = 50;
constexpr unsigned kIncremental = 32;
long g_askedAgain = 0;  // nearest-road queries that asked the R-tree again for every segment
long g_nearestQueries = 0;
struct Grid {
  double x0 = 0, y0 = 0;
  int cols = 0, rows = 0;
  std::vector<uint32_t> start;  // cols * rows + 1 offsets into segs
  std::vector<uint32_t> segs;
  std::vector<Segment> geometry;       // per segment: its ends in planar metres, for the cut
  mutable std::vector<uint32_t> seen;  // per segment: the query that last measured it
  mutable uint32_t query = 0;
};

// The peer: the roads, their segments and the R-trees over them, and the grid.
struct Peer {
  std::vector<Road> roads;
  std::vector<Seg> segs;
  std::vector<PeerMesh> meshes;
  Tree tree;
  Grid grid;
};

Grid BuildGrid(const std::vector<Entry>& entries) {
  Grid g;
  double x1 = -1e300, y1 = -1e300;
  g.x0 = g.y0 = 1e300;
  for (const Entry& e : entries)
    for (const Point& p : {e.first.first, e.first.second}) {
      g.x0 = std::min(g.x0, bg::get<0>(p)), g.y0 = std::min(g.y0, bg::get<1>(p));
      x1 = std::max(x1, bg::get<0>(p)), y1 = std::max(y1, bg::get<1>(p));
    }
  g.cols = static_cast<int>((x1 - g.x0) / kCellMetres) + 1;
  g.rows = static_cast<int>((y1 - g.y0) / kCellMetres) + 1;
  auto cells = [&](const Entry& e, auto&& visit) {
    const double ax = bg::get<0>(e.first.first), ay = bg::get<1>(e.first.first),
                 bx = bg::get<0>(e.first.second), by = bg::get<1>(e.first.second);
    const int c0 = static_cast<int>((std::min(ax, bx) - g.x0) / kCellMetres),
              c1 = static_cast<int>((std::max(ax, bx) - g.x0) / kCellMetres),
              r0 = static_cast<int>((std::min(ay, by) - g.y0) / kCellMetres),
              r1 = static_cast<int>((std::max(ay, by) - g.y0) / kCellMetres);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) visit(static_cast<size_t>(r) * g.cols + c);
  };
  std::vector<uint32_t> count(static_cast<size_t>(g.cols) * g.rows + 1, 0);
  for (const Entry& e : entries) cells(e, [&](size_t cell) { ++count[cell + 1]; });
  for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
  g.start = count;
  g.segs.resize(count.back());
  for (const Entry& e : entries) cells(e, [&](size_t cell) { g.segs[count[cell]++] = e.second; });
  g.seen.assign(entries.size(), 0);
  g.geometry.resize(entries.size());
  for (const Entry& e : entries) g.geometry[e.second] = e.first;
  return g;
}

Peer BuildPeer() {
  Peer p;
  std::vector<Entry> entries;
  std::vector<int> slots;
  for (int s = 0; s < kMapLaySlots; ++s)
    if (g_stMapLay[s].pRoadTable != nullptr && g_stMapLay[s].cLevel == 0) slots.push_back(s);
  std::sort(slots.begin(), slots.end(),
            [](int a, int b) { return g_stMapLay[a].lMeshNo < g_stMapLay[b].lMeshNo; });
  for (int s : slots) {
    const MapLaySlot& slot = g_stMapLay[s];
    PeerMesh pm{slot.lMeshNo,           slot.stIndex.lWestLon,
                slot.stIndex.lNorthLat, static_cast<uint32_t>(p.roads.size()),
                slot.nRoadCount,        BoxTree()};
    std::vector<std::pair<IBox, uint32_t>> boxes;
    for (uint32_t i = 0; i < slot.nRoadCount; ++i) {
      const unsigned char* h = slot.pRoadData + slot.pRoadTable[i].ulOffset;
      Road r{};
      r.meshNo = slot.lMeshNo;
      r.order = slot.lMeshNo;
      r.kind = h[mf::kLineOffKind] & mf::kLineKindMask;
      r.dir = h[mf::kLineOffKind] >> mf::kHighBitsShift;
      r.linkType = h[mf::kLineOffLink] & mf::kLineKindMask;
      r.roadAttr = h[mf::kLineOffLink] >> mf::kHighBitsShift;
      r.id = static_cast<uint16_t>(h[4] | h[5] << 8);
      const uint32_t n = h[6] | h[7] << 8;
      const bool wide = h[mf::kLineOffCoding] == mf::kCodingWide;
      r.minX = r.minY = INT32_MAX;
      r.maxX = r.maxY = INT32_MIN;
      mf::ForEachMeshPoint(h + mf::kLineHeadSize, n, wide, [&](int16_t x, int16_t y) {
        r.pts.push_back(MAPPOINT{slot.stIndex.lWestLon + 4 * x, slot.stIndex.lNorthLat - 3 * y});
        r.minX = std::min<int>(r.minX, x);
        r.maxX = std::max<int>(r.maxX, x);
        r.minY = std::min<int>(r.minY, y);
        r.maxY = std::max<int>(r.maxY, y);
      });
      boxes.emplace_back(IBox(IPoint(r.minX, r.minY), IPoint(r.maxX, r.maxY)),
                         static_cast<uint32_t>(p.roads.size()));
      r.along.push_back(0);
      for (size_t j = 0; j + 1 < r.pts.size(); ++j)
        r.along.push_back(r.along.back() + PUB_CalcDistanceEx(r.pts[j].x, r.pts[j].y,
                                                              r.pts[j + 1].x, r.pts[j + 1].y));
      // The name as the engine decodes it (the sample map has no POI library: no name).
      std::snprintf(r.name, sizeof r.name, "%s", "\xce\xb4\xd6\xaa\xb5\xc0\xc2\xb7");
      const int attrLen = h[mf::kLineOffAttrLen];
      if (attrLen != 0 && attrLen <= 39) r.name[0] = '\0';
      for (size_t j = 0; j + 1 < r.pts.size(); ++j) {
        entries.emplace_back(
            Segment(Metres(r.pts[j].x, r.pts[j].y), Metres(r.pts[j + 1].x, r.pts[j + 1].y)),
            static_cast<uint32_t>(p.segs.size()));
        p.segs.push_back(Seg{static_cast<uint32_t>(p.roads.size()), static_cast<int>(j)});
      }
      p.roads.push_back(std::move(r));
    }
    pm.boxes = BoxTree(boxes.begin(), boxes.end());
    p.meshes.push_back(std::move(pm));
  }
  p.tree = Tree(entries.begin(), entries.end());
  p.grid = BuildGrid(entries);
  return p;
}

// A road's distance by the engine's rule: over its segments, the distance to the foot when it lies
// on the segment (the foot taken square in degrees, the distance in metres), else to the nearer
// end (the later of two equal ones); the first segment that reaches the smallest gives the shape
// point and the position.
struct RoadDist {
  int32_t dist = INT32_MAX;
  int32_t ptNo = 0;
  MAPPOINT at{};
};
int32_t SegmentDist(const Road& r, size_t j, int32_t lon, int32_t lat, int32_t* ptNo,
                    MAPPOINT* at) {
  const MAPPOINT a = r.pts[j], b = r.pts[j + 1];
  int32_t fx = lon, fy = lat;
  if (PUB_AddPointEx(a.x, a.y, b.x, b.y, &fx, &fy) != kNoFoot) {
    *ptNo = static_cast<int32_t>(j);
    *at = MAPPOINT{fx, fy};
    return PUB_CalcDistanceEx(lon, lat, fx, fy);
  }
  const int32_t d1 = PUB_CalcDistanceEx(a.x, a.y, lon, lat),
                d2 = PUB_CalcDistanceEx(b.x, b.y, lon, lat);
  const bool later = d2 <= d1;
  *ptNo = static_cast<int32_t>(later ? j + 1 : j);
  *at = later ? b : a;
  return later ? d2 : d1;
}
RoadDist DistOf(const Road& r, int32_t lon, int32_t lat) {
  RoadDist best;
  for (size_t j = 0; j + 1 < r.pts.size(); ++j) {
    RoadDist d;
    d.dist = SegmentDist(r, j, lon, lat, &d.ptNo, &d.at);
    if (d.dist < best.dist) best = d;
  }
  return best;
}

// The peer's nearest road: segments in order of their true distance, each measured by the engine's
// rule, until no segment left can come nearer (the engine's distance is never more than two metres
// short of the true one); equal distances go to the road met first in the engine's order.
struct Nearest {
  const Road* road = nullptr;
  RoadDist at;
};
// Offers segment `seg` to the nearest so far by the engine's rule.
void Offer(const Peer& p, uint32_t seg, int32_t lon, int32_t lat, int32_t* best, uint32_t* bestRoad,
           Nearest* out) {
  const Seg& s = p.segs[seg];
  int32_t ptNo;
  MAPPOINT at;
  const int32_t d = SegmentDist(p.roads[s.road], static_cast<size_t>(s.j), lon, lat, &ptNo, &at);
  if (d < *best || (d == *best && out->road != nullptr && s.road < *bestRoad)) {
    *best = d;
    *bestRoad = s.road;
    out->road = &p.roads[s.road];
  }
}

Nearest PeerNearest(const Peer& p, int32_t lon, int32_t lat) {
  Nearest out;
  uint32_t bestRoad = 0;
  int32_t best = kNearestRadius;
  const Point pt = Metres(lon, lat);
  // One incremental query: segments come nearest first until none left can come nearer. The
  // iterator is asked for at most kIncremental segments (Boost 1.74's iterator cannot prune its
  // depth-first walk before it holds that many, so asking for all of them walks most of the tree);
  // the rare point whose kIncremental nearest all lie within reach is asked again for every one.
  ++g_nearestQueries;
  unsigned k = kIncremental;
  for (bool done = false; !done; k = static_cast<unsigned>(p.segs.size())) {
    unsigned seen = 0;
    done = true;
    for (auto it = p.tree.qbegin(bgi::nearest(pt, k)); it != p.tree.qend(); ++it, ++seen) {
      if (bg::distance(pt, it->first) > best + 2.5) break;
      Offer(p, it->second, lon, lat, &best, &bestRoad, &out);
      if (seen + 1 == k && k < p.segs.size()) done = false;
    }
    if (!done) ++g_askedAgain;
  }
  if (out.road != nullptr) out.at = DistOf(*out.road, lon, lat);
  return out;
}

// The same answer from the grid: the point's cell, then each ring of cells around it, until the
// next ring lies farther than any nearer segment could (or than the search radius).
Nearest GridNearest(const Peer& p, int32_t lon, int32_t lat) {
  const Grid& g = p.grid;
  Nearest out;
  uint32_t bestRoad = 0;
  int32_t best = kNearestRadius;
  const Point pt = Metres(lon, lat);
  const int pc = static_cast<int>(std::floor((bg::get<0>(pt) - g.x0) / kCellMetres)),
            pr = static_cast<int>(std::floor((bg::get<1>(pt) - g.y0) / kCellMetres));
  const uint32_t q = ++g.query;
  auto cell = [&](int c, int r) {
    if (c < 0 || r < 0 || c >= g.cols || r >= g.rows) return;
    const size_t i = static_cast<size_t>(r) * g.cols + c;
    for (uint32_t k = g.start[i]; k < g.start[i + 1]; ++k) {
      const uint32_t seg = g.segs[k];
      if (g.seen[seg] == q) continue;
      g.seen[seg] = q;
      // The R-tree peer's cut: a segment farther in planar metres than the nearest so far (with
      // the same allowance) cannot come nearer by the engine's rule.
      if (bg::distance(pt, g.geometry[seg]) > best + 2.5) continue;
      Offer(p, seg, lon, lat, &best, &bestRoad, &out);
    }
  };
  for (int ring = 0;; ++ring) {
    // Every cell of this ring lies at least ring - 1 cells away from the point.
    if ((ring - 1) * kCellMetres > best + 2.5) break;
    if (ring == 0) {
      cell(pc, pr);
      continue;
    }
    for (int c = pc - ring; c <= pc + ring; ++c) cell(c, pr - ring), cell(c, pr + ring);
    for (int r = pr - ring + 1; r <= pr + ring - 1; ++r) cell(pc - ring, r), cell(pc + ring, r);
  }
  if (out.road != nullptr) out.at = DistOf(*out.road, lon, lat);
  return out;
}

// One bound position, as the engine fills a slot.
struct Cand {
  int32_t dist = 1000000;
  uint32_t road = 0;
  int bVtct = 0, ptNo = -1;
  MAPPOINT start{}, foot{};
  int32_t fromStart = 0;
  bool dirBit = false;
};

// The peer's bind with flag 1 (the car's heading, radius 5,000 m), by the engine's rules over the
// roads its box tree finds: per mesh, the starting margin from the boxes close around the point,
// then the roads whose box the margin reaches, in table order, each segment's candidate (the foot
// with the heading cost, or the nearer end with 10 or 25 m) offered to four slots sorted by
// distance, the radius and the margin shrinking with every nearer candidate.
int PeerBind(const Peer& p, int32_t lon, int32_t lat, int16_t heading, Cand out[4]) {
  Cand slot[4];
  auto offer = [&](const Cand& c) {
    for (int i = 0; i < 4; ++i) {
      if (slot[i].dist > c.dist) {
        for (int k = 3; k > i; --k) slot[k] = slot[k - 1];
        slot[i] = c;
        return;
      }
    }
  };
  // The meshes at the point, row by row (mesh numbers ascending), as the engine lists them.
  const int c1 = mf::ColumnOf(0, lon - 30000 - 10000), c2 = mf::ColumnOf(0, lon + 30000 + 10000);
  const int r1 = mf::RowOf(0, lat + 20000 + 10000), r2 = mf::RowOf(0, lat - 20000 - 10000);
  for (const PeerMesh& m : p.meshes) {
    const int col = m.meshNo % 576, row = m.meshNo / 576;
    if (col < c1 || col > std::min(c2, c1 + 1) || row < r1 || row > std::min(r2, r1 + 1)) continue;
    const int64_t px = (int64_t{lon} - m.west) / 4, py = (int64_t{m.north} - lat) / 3;
    auto inBox = [&](const Road& r, int64_t mx, int64_t my) {
      return px > r.minX - mx && px < r.maxX + mx && py > r.minY - my && py < r.maxY + my;
    };
    // The roads whose box the margin reaches (of this mesh, from `after` on), in table order,
    // asked of the tree only within `reach` metres of the point: a road beyond the radius and
    // beyond 120 m can neither be offered nor shrink the radius.
    static std::vector<uint32_t> found;
    auto query = [&](int64_t mx, int64_t my, double reach) {
      const int64_t rx = static_cast<int64_t>(reach / (4 * kMetresPerLonUnit)) + 4;
      const int64_t ry = static_cast<int64_t>(reach / (3 * kMetresPerLatUnit)) + 4;
      mx = std::min(mx, rx);
      my = std::min(my, ry);
      return IBox(IPoint(static_cast<int32_t>(px - mx), static_cast<int32_t>(py - my)),
                  IPoint(static_cast<int32_t>(px + mx), static_cast<int32_t>(py + my)));
    };
    auto reached = [&](int64_t mx, int64_t my, uint32_t after, double reach) {
      found.clear();
      for (auto it = m.boxes.qbegin(bgi::intersects(query(mx, my, reach))); it != m.boxes.qend();
           ++it)
        if (it->second >= after && inBox(p.roads[it->second], mx, my)) found.push_back(it->second);
      std::sort(found.begin(), found.end());
      return found;
    };
    auto any = [&](int64_t mx, int64_t my) {
      for (auto it = m.boxes.qbegin(bgi::intersects(query(mx, my, 1e9))); it != m.boxes.qend();
           ++it)
        if (inBox(p.roads[it->second], mx, my)) return true;
      return false;
    };
    int64_t margin = m.count > 4000 ? 2500 : 50000;
    if (any(750, 1000)) margin = any(250, 350) ? 600 : 1200;
    int32_t radius = 5000;
    // What the last question asked for: the margin and the reach (the larger of the radius and
    // 120 m), each of which only a nearer candidate changes.
    int64_t asked = margin;
    double askedReach = radius;
    static std::vector<uint32_t> roads;
    roads = reached(margin, margin, m.first, askedReach);
    static long stat[4];
    if (getenv("DBG")) {
      stat[0]++;
      stat[1] += roads.size();
      if (stat[0] % 1000 == 0)
        fprintf(stderr, "q %ld roads %ld requeries %ld examined %ld M0 %ld\n", stat[0], stat[1],
                stat[2], stat[3], (long)margin);
    }
    for (size_t k = 0; k < roads.size(); ++k) {
      const uint32_t ri = roads[k];
      const Road& r = p.roads[ri];
      if (!inBox(r, margin, margin)) continue;
      stat[3]++;
      const int last = static_cast<int>(r.pts.size()) - 1;
      for (int j = 0; j < last; ++j) {
        const MAPPOINT a = r.pts[static_cast<size_t>(j)], b = r.pts[static_cast<size_t>(j) + 1];
        Cand c;
        c.road = ri;
        bool have = false;
        int32_t fx = lon, fy = lat;
        if (PUB_AddPointEx(a.x, a.y, b.x, b.y, &fx, &fy) != kNoFoot) {
          int32_t d = PUB_CalcDistanceEx(lon, lat, fx, fy);
          if (d < radius || d < 120) {
            have = true;
            const int32_t side = PUB_PosSide(a.x, a.y, b.x, b.y, r.dir, heading);
            if (side > 49) {
              d += side - 50;
              c.dirBit = true;
            } else {
              d += side == -1 ? 120 : side;
            }
            c.dist = d;
            c.bVtct = 1;
            c.ptNo = j;
            c.start = a;
            c.foot = MAPPOINT{fx, fy};
            c.fromStart = r.along[static_cast<size_t>(j)] + PUB_CalcDistanceEx(a.x, a.y, fx, fy);
          }
        } else {
          const int32_t d1 = PUB_CalcDistanceEx(a.x, a.y, lon, lat) + (j == 0 ? 10 : 25);
          const int32_t d2 = PUB_CalcDistanceEx(b.x, b.y, lon, lat) + (j + 1 == last ? 10 : 25);
          if ((d1 < radius || d1 < 120) && d1 <= d2) {
            have = true;
            c.dist = d1;
            c.ptNo = j;
            c.start = c.foot = a;
            c.fromStart = r.along[static_cast<size_t>(j)];
          }
          if ((d2 < radius || d2 < 120) && d2 < d1) {
            have = true;
            c.dist = d2;
            c.ptNo = j + 1;
            c.start = c.foot = b;
            c.fromStart = r.along[static_cast<size_t>(j) + 1];
          }
        }
        if (!have) continue;
        if (c.dist < radius || c.dist < 120) offer(c);
        if (c.dist < radius) {
          radius = c.dist;
          margin = radius <= 100 ? 350 : 3 * int64_t{radius};
        }
      }
      const double reach = std::max<double>(radius, 120);
      if (std::min(margin, static_cast<int64_t>(reach / (4 * kMetresPerLonUnit)) + 4) >
          std::min(asked, static_cast<int64_t>(askedReach / (4 * kMetresPerLonUnit)) + 4)) {
        // A wider margin reaches roads not asked for: ask again.
        reached(margin, margin, ri + 1, reach);
        stat[2]++;
        stat[1] += found.size();
        roads.resize(k + 1);
        roads.insert(roads.end(), found.begin(), found.end());
        asked = margin;
        askedReach = reach;
      }
    }
  }
  int n = 0;
  for (int i = 0; i < 4; ++i)
    if (slot[i].dist < (i == 0 ? 500000 : 120)) out[n++] = slot[i];
  return n;
}

struct Map {
  const char* what;
  std::vector<fx::MeshEntry> meshes;
  MAPPOINT view;                     // the view's centre, whose meshes are cached
  int32_t west, north, east, south;  // where the points lie
};

void StartEngine(const std::string& root, const Map& m) {
  MAP_VarInit();
  g_lDataoff = kBias;
  g_chSlash = '/';
  g_kqNEGlobal.cMemMode = 0;
  g_kqNEGlobal.ulFlags = 0;
  g_kqNEGlobal.cLanguage = 0;
  g_kqNEGlobal.cRouteStyle = 0;
  g_MainMap.lCenterLon = m.view.x;
  g_MainMap.lCenterLat = m.view.y;
  MAP_FileOpen(root.c_str());
  if (MAP_MapInit(root.c_str()) != 1) kqbench::Fail(kBench, "the engine refuses the map");
}
void LoadView(const Map& m) {
  MeshRef refs[kMapLaySlots] = {};
  if (Mapload_MapParseNormal(0, 0, refs, m.west, m.north, m.east, m.south) < 1)
    kqbench::Fail(kBench, "%s: the meshes of the view do not load", m.what);
}

bool SameRoad(const ROADINFO& r, const Road& p) {
  return r.lMeshNo >> 1 == p.meshNo && r.lRoadID == p.id;
}

void RunMap(const Map& m, int rounds, int points) {
  kq::testing::TempDir dir;
  const std::string root = dir.path() + "/map/";
  if (!fx::WriteMeshes(root, m.meshes, kBias)) kqbench::Fail(kBench, "cannot write the map");
  StartEngine(root, m);
  LoadView(m);
  const Peer peer = BuildPeer();
  std::mt19937 rng(7);
  std::vector<MAPPOINT> pts;
  std::vector<int16_t> headings;
  for (int i = 0; i < points; ++i) {
    pts.push_back(
        MAPPOINT{m.west + static_cast<int32_t>(rng() % static_cast<uint32_t>(m.east - m.west)),
                 m.south + static_cast<int32_t>(rng() % static_cast<uint32_t>(m.north - m.south))});
    headings.push_back(static_cast<int16_t>(rng() % 360));
  }

  // Same answers first.
  for (size_t i = 0; i < pts.size(); ++i) {
    const MAPPOINT p = pts[i];
    ROADINFO* out = nullptr;
    const int got = MAP_GetNearestRoad(kNearestRadius, &out, p.x, p.y, 1);
    for (const bool grid : {false, true}) {
      Nearest n = grid ? GridNearest(peer, p.x, p.y) : PeerNearest(peer, p.x, p.y);
      if (n.road == nullptr || got != 1)
        kqbench::Fail(kBench, "%s: no road near %d,%d (ours %d)", m.what, p.x, p.y, got);
      if (kqbench::Skewed()) n.at.dist += 1;
      if (!SameRoad(out[0], *n.road) || out[0].lDistance != n.at.dist ||
          out[0].nPtNo != n.at.ptNo || out[0].pVtct.x != n.at.at.x || out[0].pVtct.y != n.at.at.y ||
          std::strcmp(out[0].szRoadName, n.road->name) != 0)
        kqbench::Fail(kBench, "%s: nearest road at %d,%d: ours %d (%d m), %s %d (%d m)", m.what,
                      p.x, p.y, out[0].lRoadID, out[0].lDistance, grid ? "grid" : "R-tree",
                      n.road->id, n.at.dist);
    }

    g_CarInfo.lAngle = headings[i];
    Cand want[4];
    const int wn = PeerBind(peer, p.x, p.y, headings[i], want);
    const int bn = MAP_GetBindRoad(&out, p.x, p.y, 1);
    bool same = wn == bn;
    for (int k = 0; same && k < bn; ++k) {
      const Cand& c = want[k];
      const Road& r = peer.roads[c.road];
      same = SameRoad(out[k], r) && out[k].lDistance == c.dist && out[k].bVtct == c.bVtct &&
             out[k].nPtNo == c.ptNo && out[k].pVtct.x == c.foot.x && out[k].pVtct.y == c.foot.y &&
             out[k].pStart.x == c.start.x && out[k].pStart.y == c.start.y &&
             out[k].lDistFromSt == c.fromStart && (out[k].lMeshNo & 1) == (c.dirBit ? 1 : 0) &&
             out[k].lRoadType == r.kind &&
             std::strncmp(out[k].szRoadName, r.name, std::strlen(r.name)) == 0;
    }
    if (!same)
      kqbench::Fail(kBench,
                    "%s: binds at %d,%d heading %d differ: ours %d records (first road %d, %d m), "
                    "peer %d (first road %d, %d m)",
                    m.what, p.x, p.y, headings[i], bn, bn > 0 ? out[0].lRoadID : -1,
                    bn > 0 ? out[0].lDistance : -1, wn, wn > 0 ? peer.roads[want[0].road].id : -1,
                    wn > 0 ? want[0].dist : -1);
  }

  enum Side { kOursNearest, kPeerNearest, kGridNearest, kOursBind, kPeerBind, kSides };
  std::vector<double> t[kSides];
  long sink = 0;
  for (int round = 0; round < rounds; ++round) {
    for (int k = 0; k < kSides; ++k) {
      const int side = (k + round) % kSides;
      const double t0 = kqbench::CpuMicros();
      for (size_t i = 0; i < pts.size(); ++i) {
        const MAPPOINT p = pts[i];
        ROADINFO* out = nullptr;
        Cand c[4];
        switch (side) {
          case kOursNearest:
            sink += MAP_GetNearestRoad(kNearestRadius, &out, p.x, p.y, 1);
            break;
          case kPeerNearest:
            sink += PeerNearest(peer, p.x, p.y).road->id;
            break;
          case kGridNearest:
            sink += GridNearest(peer, p.x, p.y).road->id;
            break;
          case kOursBind:
            g_CarInfo.lAngle = headings[i];
            sink += MAP_GetBindRoad(&out, p.x, p.y, 1);
            break;
          case kPeerBind:
            sink += PeerBind(peer, p.x, p.y, headings[i], c);
            break;
        }
      }
      t[side].push_back(kqbench::CpuMicros() - t0);
    }
  }
  size_t segs = peer.segs.size();
  std::printf(
      "%s: %zu roads (%zu segments) in the cache, %d points; the R-tree asked again for every "
      "segment in %ld of %ld nearest-road queries\n",
      m.what, peer.roads.size(), segs, points, g_askedAgain, g_nearestQueries);
  g_askedAgain = g_nearestQueries = 0;
  kqbench::PrintRatio("  nearest road, against the R-tree", t[kOursNearest], t[kPeerNearest]);
  kqbench::PrintRatio("  nearest road, against the 50 m grid", t[kOursNearest], t[kGridNearest]);
  kqbench::PrintRatio("  binding (flag 1)", t[kOursBind], t[kPeerBind]);

  // Memory: one pass of queries in a child, each side; what each side keeps.
  const long oursPeak = kqbench::ChildKiB([] {},
                                          [&] {
                                            ROADINFO* out = nullptr;
                                            for (const MAPPOINT& p : pts)
                                              sink += MAP_GetBindRoad(&out, p.x, p.y, 1);
                                          });
  const long peerPeak = kqbench::ChildKiB([] {},
                                          [&] {
                                            Cand c[4];
                                            for (const MAPPOINT& p : pts)
                                              sink += PeerBind(peer, p.x, p.y, 0, c);
                                          });
  // The nearest road's queries: ours, the R-tree and the grid.
  const long nearestPeak[3] = {kqbench::ChildKiB([] {},
                                                 [&] {
                                                   ROADINFO* out = nullptr;
                                                   for (const MAPPOINT& p : pts)
                                                     sink += MAP_GetNearestRoad(kNearestRadius,
                                                                                &out, p.x, p.y, 1);
                                                 }),
                               kqbench::ChildKiB([] {},
                                                 [&] {
                                                   for (const MAPPOINT& p : pts)
                                                     sink += PeerNearest(peer, p.x, p.y).at.dist;
                                                 }),
                               kqbench::ChildKiB([] {},
                                                 [&] {
                                                   for (const MAPPOINT& p : pts)
                                                     sink += GridNearest(peer, p.x, p.y).at.dist;
                                                 })};
  const uint64_t indexBytes = kqnav::mesh::IndexBytesHeld();
  std::unique_ptr<Peer> kept;
  const long peerKept =
      kqbench::ChildKiB([] {}, [&] { kept = std::make_unique<Peer>(BuildPeer()); }, true);
  const long oursKept = kqbench::ChildKiB([] { Mapload_Final(); }, [&] { LoadView(m); }, true);
  std::printf(
      "  memory: resident peak of the binds over what was resident before (child process): ours "
      "%ld KiB, peer %ld KiB; kept between queries: ours %ld KiB (the cached meshes, of which "
      "%llu bytes of road and line indexes by the engine's count), peer %ld KiB (its roads, "
      "trees and grid)\n",
      oursPeak, peerPeak, oursKept, static_cast<unsigned long long>(indexBytes), peerKept);
  std::printf(
      "  memory: resident peak of the nearest-road queries over what was resident before (child "
      "process): ours %ld KiB, R-tree %ld KiB, 50 m grid %ld KiB\n",
      nearestPeak[0], nearestPeak[1], nearestPeak[2]);
  MAP_MapallFinal();
  MAP_FileClose();
  if (sink == 42) std::printf(" ");
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = kqbench::QuickMode(argc, argv);
  const int rounds = kqbench::RoundsOf(quick, argc, argv, 9);
  const int points = quick ? 200 : argc > 2 ? std::max(100, std::atoi(argv[2])) : 4000;
  std::printf(
      "timed: the nearest road (within 2,000 m) and binding (flag 1) of %d generated points on "
      "the town map and on a dense mesh of 4,100 short roads; thread CPU time\n"
      "peer: a packed Boost.Geometry R-tree over the same segments applying the same rules (one "
      "incremental nearest query; boxes per mesh for binding), and for the nearest road a uniform "
      "grid of 50 m cells by the same rule with the R-tree's cut; the same records for every point "
      "first\n"
      "machine: independent of the vector units: ours and the header-only Boost R-tree and grid "
      "are scalar code built here, in one thread; glibc cut to SSE2 or without AVX-512 "
      "(GLIBC_TUNABLES glibc.cpu.hwcaps) and a second unswitched run left every ratio within its "
      "spread; thread CPU time\n",
      points);
  const int core = kqbench::PinToOneCore();
  std::printf("pinned to core %d; times are the thread's CPU time\n", core);
  const int c0 = mf::ColumnOf(0, fx::kCentreLon) + 1, r0 = mf::RowOf(0, fx::kCentreLat) + 1;
  // The town's 2 x 2 meshes around its block centre; points whose binding rectangle (widened as
  // the mesh listing widens it) stays inside them.
  RunMap(Map{"town", fx::TownMeshes(), MAPPOINT{mf::MeshWest(0, c0 + 1), mf::MeshNorth(0, r0 + 1)},
             mf::MeshWest(0, c0) + 40001, mf::MeshNorth(0, r0) - 30001,
             mf::MeshWest(0, c0 + 2) - 40001, mf::MeshNorth(0, r0 + 2) + 30001},
         rounds, points);
  const int32_t w = mf::MeshWest(0, fx::kDenseColumn), n = mf::MeshNorth(0, fx::kDenseRow);
  RunMap(Map{"dense mesh",
             {fx::DenseBindMesh(4100)},
             MAPPOINT{w + 4 * 4000, n - 3 * 4000},
             w + 4 * 900,
             n - 3 * 2900,
             w + 4 * 6700,
             n - 3 * 5100},
         rounds, points);
  return 0;
}
