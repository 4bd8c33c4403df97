// Search around a point on a dense generated province (4 cities of 10 x 10 meshes, 50,000 places
// each), through the engine's mesh grid and mesh index, against the peer a developer would pick
// for "places near a point": a Boost.Geometry R-tree of the same places queried for the 512
// nearest inside the same box.
//
// Before timing, every query point is checked with a radius whose box holds fewer than 512
// places: the engine's hits are exactly the R-tree's places inside the box. Rounds then interleave
// both at two radii; searches per second and the median engine / R-tree ratio with its spread are
// printed.
//
// Usage: nav_poi_around_bench [rounds (>= 5, default 5)] [points (default 300)]
#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kq/testing.h"
#include "poi_fixture.h"
#include "poi_params.h"
#include "poi_search.h"
#include "pub_path.h"
#include "sys_param.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
namespace pf = kqnav::poifixture;

using Point = bg::model::point<int64_t, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Entry = std::pair<Point, int>;

constexpr int kCities = 4, kSide = 10, kPerMesh = 500;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "nav_poi_around_bench: %s\n", what);
  std::exit(1);
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<std::pair<int32_t, int32_t>>& Hits() {
  static std::vector<std::pair<int32_t, int32_t>> h;
  return h;
}
int Keep(POI* list, int n) {
  for (int i = 0; i < n; ++i) Hits().push_back({list[i].lLon, list[i].lLat});
  return 0;
}
int Drop(POI*, int) { return 0; }

// The box the engine tests for a radius (KQPF_IsInDistance).
Box BoxOf(int32_t lon, int32_t lat, int32_t radius) {
  const int64_t x = static_cast<int64_t>(radius * 16.835742) + 1;
  const int64_t y = static_cast<int64_t>(radius * 8.983148) + 1;
  return Box(Point(lon - x + 1, lat - y + 1), Point(lon + x - 1, lat + y - 1));
}

int Engine(int32_t lon, int32_t lat, int32_t radius, PoiSearchCallbackFn cb) {
  SEARCHCONDITION c{};
  c.nSearchType = 4;
  c.lLon = lon;
  c.lLat = lat;
  c.lAroundRange = radius;
  return KQPF_SearchPOI(c, cb);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
  const int points = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
  g_chSlash = '/';
  g_kqNEGlobal.cMemMode = 0;

  pf::Library lib = pf::SearchLibrary();
  pf::Area prov = lib.provinces[0];
  prov.children.clear();
  std::mt19937 rng(5);
  std::uniform_int_distribution<int32_t> dx(0, 31249), dy(0, 27777), ch(1, 26);
  std::vector<Entry> entries;
  for (int c = 0; c < kCities; ++c) {
    pf::Area city = pf::SearchCity(lib);
    city.code = static_cast<uint8_t>(c + 1);
    city.children.clear();
    city.spell = "CITY";
    for (int m = 0; m < kSide * kSide; ++m) {
      const int col = (c % 2) * kSide + m % kSide, row = (c / 2) * kSide + m / kSide;
      for (int i = 0; i < kPerMesh; ++i) {
        pf::Place p = pf::PlaceAt(static_cast<uint16_t>(101 + 100 * (i % 3)), col, row, 4 * dx(rng),
                                  3 * dy(rng), {static_cast<uint16_t>(ch(rng))});
        entries.push_back({Point(p.lon, p.lat), static_cast<int>(entries.size())});
        city.places.push_back(std::move(p));
      }
    }
    prov.children.push_back(std::move(city));
  }
  lib.provinces = {prov};
  lib.classes = {{0, {1}, "One", {}}, {1, {2}, "Two", {}}, {2, {3}, "Three", {}}};
  kq::testing::TempDir dir;
  const std::string root = dir.path() + "/poi/";
  if (!pf::WriteLibrary(root, lib)) Fail("cannot write the library");
  if (KQPF_InitLibPOI(root.c_str()) <= 0) Fail("the engine does not open the library");
  const bgi::rtree<Entry, bgi::quadratic<16>> tree(entries.begin(), entries.end());

  // Query points inside the province.
  const pf::Place& corner = prov.children[0].places[0];
  const int32_t west = corner.lon - corner.lon % 125000, north = corner.lat;
  std::uniform_int_distribution<int32_t> px(west + 200000, west + 20 * 125000 - 200000),
      py(north - 20 * 83333 + 200000, north - 200000);
  std::vector<std::pair<int32_t, int32_t>> pts;
  for (int i = 0; i < points; ++i) pts.push_back({px(rng), py(rng)});

  // Same places first.
  constexpr int32_t kSmall = 1500, kLarge = 6000;
  long checked = 0;
  for (const auto& [lon, lat] : pts) {
    Hits().clear();
    const int n = Engine(lon, lat, kSmall, Keep);
    std::vector<Entry> in;
    tree.query(bgi::intersects(BoxOf(lon, lat, kSmall)), std::back_inserter(in));
    std::set<std::pair<int32_t, int32_t>> want, got(Hits().begin(), Hits().end());
    for (const Entry& e : in)
      want.insert(
          {static_cast<int32_t>(bg::get<0>(e.first)), static_cast<int32_t>(bg::get<1>(e.first))});
    if (in.size() >= 512) Fail("the small radius holds 512 places");
    if (got != want || n != static_cast<int>(in.size())) {
      std::fprintf(stderr, "at %d,%d: engine %d (%zu distinct), R-tree %zu\n", lon, lat, n,
                   got.size(), want.size());
      Fail("the engine and the R-tree disagree");
    }
    checked += n;
  }

  struct Times {
    std::vector<double> engine, peer, ratio;
    long engineHits = 0, peerHits = 0;
  };
  Times t[2];
  const int32_t radii[2] = {kSmall, kLarge};
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < 2; ++k) {
      long hits = 0;
      auto t0 = std::chrono::steady_clock::now();
      for (const auto& [lon, lat] : pts) hits += Engine(lon, lat, radii[k], Drop);
      t[k].engine.push_back(pts.size() / Seconds(std::chrono::steady_clock::now() - t0));
      t[k].engineHits = hits;
      hits = 0;
      t0 = std::chrono::steady_clock::now();
      for (const auto& [lon, lat] : pts) {
        std::vector<Entry> out;
        tree.query(bgi::intersects(BoxOf(lon, lat, radii[k])) && bgi::nearest(Point(lon, lat), 512),
                   std::back_inserter(out));
        hits += static_cast<long>(out.size());
      }
      t[k].peer.push_back(pts.size() / Seconds(std::chrono::steady_clock::now() - t0));
      t[k].peerHits = hits;
      t[k].ratio.push_back(t[k].engine.back() / t[k].peer.back());
    }
  }
  KQPF_RelLibPOI();
  std::printf(
      "POI search around a point: %zu places in %d cities, %d points, %d rounds "
      "(%ld places checked)\n",
      entries.size(), kCities, points, rounds, checked);
  std::printf("%-8s %14s %14s %12s %12s  %s\n", "radius", "engine /s", "R-tree /s", "engine hits",
              "R-tree hits", "engine/R-tree (min..max)");
  for (int k = 0; k < 2; ++k) {
    std::printf("%-8d %14.1f %14.1f %12ld %12ld  %.3f (%.3f..%.3f)\n", radii[k],
                Median(t[k].engine), Median(t[k].peer), t[k].engineHits, t[k].peerHits,
                Median(t[k].ratio), *std::min_element(t[k].ratio.begin(), t[k].ratio.end()),
                *std::max_element(t[k].ratio.begin(), t[k].ratio.end()));
  }
  std::printf(
      "the engine keeps the 512 nearest of each mesh and stops after the mesh at which its "
      "total passes 512; the R-tree gives the 512 nearest in the box\n");
  return 0;
}
