// Binding random points to the roads of a dense generated level-0 mesh (4,000 roads of two segments
// each, the mesh cached as a drawn view leaves it), against the peer a developer would pick for
// "nearest road to a point": a Boost.Geometry R-tree of the same segments (planar metres, as the
// engine's fast distance), queried for the nearest segment.
//
// Both are first checked to name the same nearest road for every point (the engine's nearest-road
// search, which has no preference costs; ties of equal distance may name either). Then rounds
// interleave the R-tree queries, the nearest-road searches and the full binds (four candidates,
// names, the second pass over uncached meshes); the median ratio of the rounds is printed with its
// spread.
//
// Usage: nav_bind_bench [rounds (>= 5, default 7)] [points (default 4000)]
#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry.h"
#include "kq/testing.h"
#include "map_bind.h"
#include "map_files.h"
#include "map_fixture.h"
#include "map_mesh_format.h"
#include "mesh_cache.h"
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

using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Segment = bg::model::segment<Point>;
using Entry = std::pair<Segment, int>;

constexpr int kCol = 355, kRow = 192, kRoads = 4000;
constexpr int32_t kBias = 12;

Point Metres(int32_t lon, int32_t lat) {
  return Point(lon * kMetresPerLonUnit, lat * kMetresPerLatUnit);
}

MAPPOINT World(int x, int y) {
  return MAPPOINT{mf::MeshWest(0, kCol) + 4 * x, mf::MeshNorth(0, kRow) - 3 * y};
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
  const int points = argc > 2 ? std::max(100, std::atoi(argv[2])) : 4000;

  // Roads: the grid of the sample writer, each bent into two segments.
  std::vector<fx::MeshLine> roads = fx::GridRoads(kRoads, 1);
  for (fx::MeshLine& r : roads) {
    const auto a = r.pts[0], b = r.pts[1];
    r.pts = {
        a, {static_cast<int16_t>((a.first + b.first) / 2), static_cast<int16_t>(a.second + 15)}, b};
  }
  fx::MeshContent content;
  content.roads = roads;
  kq::testing::TempDir dir;
  const std::string root = dir.path() + "/map/";
  if (!fx::WriteMeshes(root, {fx::ChinaMesh(kCol, kRow, content)}, kBias)) {
    std::fprintf(stderr, "cannot write the map\n");
    return 1;
  }
  MAP_VarInit();
  g_lDataoff = kBias;
  g_chSlash = '/';
  g_kqNEGlobal.cMemMode = 0;
  g_kqNEGlobal.ulFlags = 0;
  MAP_FileOpen(root.c_str());
  if (MAP_MapInit(root.c_str()) != 1) {
    std::fprintf(stderr, "the engine refuses the map\n");
    return 1;
  }
  const MAPPOINT centre = World(3800, 4000);
  MeshRef refs[kMapLaySlots] = {};
  if (Mapload_MapParseNormal(0, 0, refs, centre.x, centre.y, centre.x, centre.y) < 1 ||
      refs[0].nSlot < 0) {
    std::fprintf(stderr, "the mesh does not load\n");
    return 1;
  }

  std::vector<Entry> entries;
  for (const fx::MeshLine& r : roads) {
    for (size_t j = 0; j + 1 < r.pts.size(); ++j) {
      const MAPPOINT a = World(r.pts[j].first, r.pts[j].second),
                     b = World(r.pts[j + 1].first, r.pts[j + 1].second);
      entries.emplace_back(Segment(Metres(a.x, a.y), Metres(b.x, b.y)), r.roadId);
    }
  }
  const bgi::rtree<Entry, bgi::quadratic<16>> tree(entries.begin(), entries.end());

  std::mt19937 rng(7);
  std::uniform_int_distribution<int> xs(900, 6700), ys(2900, 5100);
  std::vector<MAPPOINT> pts;
  for (int i = 0; i < points; ++i) pts.push_back(World(xs(rng), ys(rng)));

  // Same answers first.
  int ties = 0;
  for (const MAPPOINT& p : pts) {
    std::vector<Entry> hit;
    tree.query(bgi::nearest(Metres(p.x, p.y), 1), std::back_inserter(hit));
    ROADINFO* out = nullptr;
    if (hit.empty() || MAP_GetNearestRoad(2000, &out, p.x, p.y, 1) != 1) {
      std::fprintf(stderr, "no road near %d,%d\n", p.x, p.y);
      return 1;
    }
    const double peer = bg::distance(Metres(p.x, p.y), hit[0].first);
    if (out[0].lRoadID != hit[0].second) {
      if (std::abs(out[0].lDistance - peer) > 1.0) {
        std::fprintf(stderr, "different nearest road at %d,%d: %d (%d m) against %d (%.1f m)\n",
                     p.x, p.y, out[0].lRoadID, out[0].lDistance, hit[0].second, peer);
        return 1;
      }
      ++ties;
    }
  }

  std::vector<double> nearestRatio, bindRatio;
  double lastPeer = 0, lastNearest = 0, lastBind = 0;
  long sink = 0;
  for (int round = 0; round < rounds; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    for (const MAPPOINT& p : pts) {
      std::vector<Entry> hit;
      tree.query(bgi::nearest(Metres(p.x, p.y), 1), std::back_inserter(hit));
      sink += hit[0].second;
    }
    auto t1 = std::chrono::steady_clock::now();
    for (const MAPPOINT& p : pts) {
      ROADINFO* out = nullptr;
      sink += MAP_GetNearestRoad(2000, &out, p.x, p.y, 1);
    }
    auto t2 = std::chrono::steady_clock::now();
    for (const MAPPOINT& p : pts) {
      ROADINFO* out = nullptr;
      sink += MAP_GetBindRoad(&out, p.x, p.y, 2);
    }
    auto t3 = std::chrono::steady_clock::now();
    lastPeer = Seconds(t1 - t0);
    lastNearest = Seconds(t2 - t1);
    lastBind = Seconds(t3 - t2);
    nearestRatio.push_back(lastNearest / lastPeer);
    bindRatio.push_back(lastBind / lastPeer);
  }
  auto spread = [](const std::vector<double>& v) {
    return std::make_pair(*std::min_element(v.begin(), v.end()),
                          *std::max_element(v.begin(), v.end()));
  };
  const auto [nLo, nHi] = spread(nearestRatio);
  const auto [bLo, bHi] = spread(bindRatio);
  std::printf("%d random points, %d roads in one cached mesh, %d rounds (%d equal-distance ties)\n",
              points, kRoads, rounds, ties);
  std::printf("R-tree nearest segment : %10.0f queries/s\n", points / lastPeer);
  std::printf(
      "nearest-road search    : %10.0f queries/s  median %.2fx the R-tree time (%.2f..%.2f)\n",
      points / lastNearest, Median(nearestRatio), nLo, nHi);
  std::printf(
      "bind (four candidates) : %10.0f binds/s    median %.2fx the R-tree time (%.2f..%.2f)\n",
      points / lastBind, Median(bindRatio), bLo, bHi);
  MAP_MapallFinal();
  MAP_FileClose();
  return sink == 42 ? 2 : 0;
}
