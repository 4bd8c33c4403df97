// Search around a point on the generated province of the POI benchmark (4 cities of 10 x 10 meshes,
// 500 places each, 200,000 places), against the peer a developer would pick for "places near a
// point": a packed Boost.Geometry R-tree (bulk-loaded) of the same places, beside a table of their
// records as the engine hands them out.
//
// Both sides give the same answer: the meshes around the point nearest first (the engine's order
// of mesh centres), and for each mesh the places of that mesh inside the box of the radius (the
// engine's box: 16.835742 and 8.983148 millionths of a degree a metre), nearest first by
// |dlon| + |dlat|, at most 512, a place dropped when it repeats the one before it (same name, same
// key less twice its name length, within 30 of it), each record with its rhumb-line distance in
// metres; one batch per mesh with places, ending after the mesh at which the places kept pass 512.
// The peer asks its tree for the places in the box and in the mesh. Before anything is timed both
// sides must hand out the same batches for every point, record by record (places of equal key may
// come in either order).
//
// Two radii: 1,500 m (a few meshes, about 60 places) and 6,000 m (the nearest mesh fills its 512).
// Rounds interleave the sides (the order turns with the round); times are the thread's CPU time;
// the ratio is ours over the peer's. Warm: the engine's searches as they run once the meshes around
// have been searched; cold: the engine's kept meshes dropped before every search. Memory: the
// resident peak of the searches in a child process, and what each side keeps between searches.
//
// Usage: nav_poi_around_bench [--quick] [rounds (>= 5, default 9)] [points (default 300)]
//   --quick: two rounds of 20 points, batches checked, no goal judged.
#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bench_common.h"
#include "geometry.h"
#include "kq/testing.h"
#include "poi_bench_data.h"
#include "poi_kept.h"
#include "poi_params.h"
#include "poi_search.h"
#include "pub_path.h"
#include "sys_param.h"

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
namespace pf = kqnav::poifixture;

constexpr const char* kBench = "nav_poi_around_bench";
constexpr int32_t kGridWest = 72000000, kGridNorth = 56000000, kMeshW = 125000, kMeshH = 83333;

using Point = bg::model::point<int32_t, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;
using Entry = std::pair<Point, uint32_t>;  // record number

// ---- the engine ----

std::vector<std::vector<POI>>& Batches() {
  static std::vector<std::vector<POI>> b;
  return b;
}
int Keep(POI* list, int n) {
  Batches().emplace_back(list, list + n);
  return 0;
}
int Drop(POI*, int) { return 0; }

int Engine(int32_t lon, int32_t lat, int32_t radius, PoiSearchCallbackFn cb) {
  SEARCHCONDITION c{};
  c.nSearchType = 4;
  c.lLon = lon;
  c.lLat = lat;
  c.lAroundRange = radius;
  return KQPF_SearchPOI(c, cb);
}

// ---- the peer ----

struct Peer {
  std::vector<POI> records;     // every place's record as the engine hands it out
  std::vector<int32_t> meshOf;  // its mesh number
  bgi::rtree<Entry, bgi::quadratic<16>> tree;
  std::vector<POI> batch;  // the batch being made
  std::vector<std::pair<int32_t, uint32_t>> found;
};

int32_t MeshOf(int32_t lon, int32_t lat) {
  const int32_t col = (lon - kGridWest) / kMeshW + 1, row = (kGridNorth - lat) / kMeshH;
  return row * 576 + col;
}

// Every place's record: the engine's batch of a search around each mesh's centre that reaches its
// whole mesh (500 places, one batch).
void Collect(Peer* p, const pf::AroundData& d) {
  std::map<int32_t, bool> meshes;
  for (const auto& [lon, lat] : d.places) meshes[MeshOf(lon, lat)] = true;
  for (const auto& [mesh, unused] : meshes) {
    const int32_t col = mesh % 576, row = mesh / 576;
    const int32_t lon = kGridWest + (col - 1) * kMeshW + 62501,
                  lat = kGridNorth - row * kMeshH - 41667;
    Batches().clear();
    Engine(lon, lat, 4700, Keep);
    for (const auto& b : Batches()) {
      for (const POI& r : b) {
        if (MeshOf(r.lLon, r.lLat) != mesh) continue;
        p->records.push_back(r);
        p->meshOf.push_back(mesh);
      }
    }
  }
  if (p->records.size() != d.places.size())
    kqbench::Fail(kBench, "the engine hands out %zu places of %zu", p->records.size(),
                  d.places.size());
  std::vector<Entry> entries;
  for (size_t i = 0; i < p->records.size(); ++i)
    entries.push_back({Point(p->records[i].lLon, p->records[i].lLat), static_cast<uint32_t>(i)});
  p->tree = decltype(p->tree)(entries.begin(), entries.end());
}

int NameChars(const POI& r) { return static_cast<int>(strnlen(r.szName, sizeof r.szName) / 2); }

// The peer's search: the same batches.
int PeerSearch(Peer& p, int32_t lon, int32_t lat, int32_t radius, PoiSearchCallbackFn cb) {
  const int level = radius <= 4999    ? 1
                    : radius <= 9999  ? 2
                    : radius <= 19999 ? 3
                    : radius <= 49999 ? 4
                                      : 5;
  // The meshes around, nearest centre first.
  const int64_t x = int64_t{lon} - kGridWest, y = kGridNorth - int64_t{lat};
  const int64_t c0 = std::max<int64_t>(1, (x - 62501) / kMeshW - level + 2);
  const int64_t c1 = std::min<int64_t>(576, (x + 62501) / kMeshW + level);
  const int64_t r0 = std::max<int64_t>(0, (y - 41667) / kMeshH - level + 1);
  const int64_t r1 = std::min<int64_t>(575, (y + 41667) / kMeshH + level - 1);
  std::vector<std::tuple<int64_t, int64_t, int64_t>> meshes;  // key, row, column
  for (int64_t r = r0; r <= r1; ++r)
    for (int64_t c = c0; c <= c1; ++c) {
      const int64_t cx = kGridWest + (c - 1) * kMeshW + 62501, cy = kGridNorth - r * kMeshH - 41667;
      meshes.emplace_back(std::llabs(cx - lon) + std::llabs(cy - lat), r, c);
    }
  std::sort(meshes.begin(), meshes.end());
  const int64_t bx = static_cast<int64_t>(radius * 16.835742) + 1;
  const int64_t by = static_cast<int64_t>(radius * 8.983148) + 1;
  int total = 0;
  for (const auto& [key, r, c] : meshes) {
    const int32_t mesh = static_cast<int32_t>(r * 576 + c);
    const int32_t w = kGridWest + static_cast<int32_t>((c - 1) * kMeshW);
    const int32_t n = kGridNorth - static_cast<int32_t>(r * kMeshH);
    // The box, within the mesh's places' reach (places lie inside their mesh).
    const Box q(
        Point(std::max<int64_t>(lon - bx + 1, w), std::max<int64_t>(lat - by + 1, n - kMeshH)),
        Point(std::min<int64_t>(lon + bx - 1, w + kMeshW - 1), std::min<int64_t>(lat + by - 1, n)));
    if (bg::get<0>(q.min_corner()) > bg::get<0>(q.max_corner()) ||
        bg::get<1>(q.min_corner()) > bg::get<1>(q.max_corner()))
      continue;
    p.found.clear();
    for (auto it = p.tree.qbegin(bgi::intersects(q)); it != p.tree.qend(); ++it) {
      if (p.meshOf[it->second] != mesh) continue;
      const POI& rec = p.records[it->second];
      const int32_t k = std::abs(rec.lLon - lon) + std::abs(rec.lLat - lat) + 1;
      p.found.emplace_back(k, it->second);
    }
    if (p.found.empty()) continue;
    const size_t cut = std::min<size_t>(512, p.found.size());
    std::partial_sort(p.found.begin(), p.found.begin() + static_cast<long>(cut), p.found.end());
    p.batch.clear();
    int32_t prevKey = 0;
    for (size_t i = 0; i < cut; ++i) {
      const POI& rec = p.records[p.found[i].second];
      const int32_t k = p.found[i].first - 2 * NameChars(rec);
      if (!p.batch.empty()) {
        const POI& last = p.batch.back();
        if (k == prevKey && std::abs(rec.lLon - last.lLon) <= 30 &&
            std::abs(rec.lLat - last.lLat) <= 30 && std::memcmp(rec.szName, last.szName, 120) == 0)
          continue;
      }
      p.batch.push_back(rec);
      p.batch.back().lDistance = PUB_CalcDistance(lon, lat, rec.lLon, rec.lLat);
      prevKey = k;
    }
    if (cb != nullptr) cb(p.batch.data(), static_cast<int>(p.batch.size()));
    total += static_cast<int>(cut);
    if (total > 512) break;
  }
  return total;
}

// Batches equal record by record, places of equal key in either order.
bool SameBatches(const std::vector<std::vector<POI>>& a, const std::vector<std::vector<POI>>& b,
                 int32_t lon, int32_t lat) {
  if (a.size() != b.size()) return false;
  auto key = [&](const POI& r) {
    return std::make_tuple(std::abs(r.lLon - lon) + std::abs(r.lLat - lat), r.lLon, r.lLat,
                           std::string(r.szName, sizeof r.szName));
  };
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    std::vector<POI> x = a[i], y = b[i];
    auto byKey = [&](const POI& u, const POI& v) { return key(u) < key(v); };
    std::stable_sort(x.begin(), x.end(), byKey);
    std::stable_sort(y.begin(), y.end(), byKey);
    for (size_t k = 0; k < x.size(); ++k) {
      if (std::memcmp(&x[k], &y[k], sizeof(POI)) != 0) return false;
      // The order: nearest first.
      if (k > 0 && std::get<0>(key(a[i][k])) < std::get<0>(key(a[i][k - 1]))) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = kqbench::QuickMode(argc, argv);
  const int rounds = kqbench::RoundsOf(quick, argc, argv, 9);
  const int points = quick ? 20 : argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
  std::printf(
      "timed: %d searches around a point in a generated province of 200,000 places, radius "
      "1,500 m and 6,000 m, warm (meshes kept from earlier searches) and cold (kept meshes "
      "dropped first); thread CPU time\n"
      "peer: a packed Boost.Geometry R-tree over the same places beside a table of their records, "
      "the same batches record by record first\n"
      "machine: independent of the vector units: ours and the header-only Boost R-tree are scalar "
      "code built here; cold adds our file reads from the page cache (the kernel's system-call "
      "cost); glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) moved no "
      "ratio outside two unswitched runs' spreads; 200,000 places exceed the second-level cache, "
      "so cache size weighs on both; thread CPU time\n",
      points);
  const int core = kqbench::PinToOneCore();
  g_chSlash = '/';
  g_kqNEGlobal.cMemMode = 0;
  g_kqNEGlobal.cLanguage = 0;

  const pf::AroundData d = pf::AroundProvince();
  kq::testing::TempDir dir;
  const std::string root = dir.path() + "/poi/";
  if (!pf::WriteLibrary(root, d.lib)) kqbench::Fail(kBench, "cannot write the library");
  if (KQPF_InitLibPOI(root.c_str()) <= 0)
    kqbench::Fail(kBench, "the engine does not open the library");
  auto peer = std::make_unique<Peer>();
  Collect(peer.get(), d);

  std::mt19937 rng(11);
  std::uniform_int_distribution<int32_t> px(d.west + 200000, d.west + 20 * kMeshW - 200000),
      py(d.north - 20 * kMeshH + 200000, d.north - 200000);
  std::vector<std::pair<int32_t, int32_t>> pts;
  for (int i = 0; i < points; ++i) pts.push_back({px(rng), py(rng)});
  constexpr int32_t kRadii[2] = {1500, 6000};

  // Same answers first.
  long hits[2] = {};
  for (int k = 0; k < 2; ++k) {
    for (const auto& [lon, lat] : pts) {
      Batches().clear();
      const int n = Engine(lon, lat, kRadii[k], Keep);
      const std::vector<std::vector<POI>> ours = Batches();
      Batches().clear();
      const int m = PeerSearch(*peer, lon, lat, kRadii[k], Keep) + (kqbench::Skewed() ? 1 : 0);
      if (n != m || !SameBatches(ours, Batches(), lon, lat))
        kqbench::Fail(kBench, "at %d,%d radius %d: ours %d places in %zu batches, peer %d in %zu",
                      lon, lat, kRadii[k], n, ours.size(), m, Batches().size());
      for (const auto& b : ours) hits[k] += static_cast<long>(b.size());
    }
  }

  std::printf(
      "POI search around a point: %zu places in %d cities of %d x %d meshes, %d points; pinned "
      "to core %d, thread CPU time\n",
      d.places.size(), pf::kAroundCities, pf::kAroundSide, pf::kAroundSide, points, core);
  double ratios[2] = {};
  for (int k = 0; k < 2; ++k) {
    enum Side { kOurs, kOursCold, kPeer, kSides };
    std::vector<double> t[kSides];
    for (int round = 0; round < rounds; ++round) {
      for (int s = 0; s < kSides; ++s) {
        const int side = (s + round) % kSides;
        // Warm: the meshes around every point searched once beforehand (not timed).
        if (side == kOurs)
          for (const auto& [lon, lat] : pts) Engine(lon, lat, kRadii[k], Drop);
        double spent = 0;
        for (const auto& [lon, lat] : pts) {
          if (side == kOursCold) kqnav::poi::ForgetKeptMeshes();
          const double t0 = kqbench::CpuMicros();
          if (side == kPeer)
            PeerSearch(*peer, lon, lat, kRadii[k], Drop);
          else
            Engine(lon, lat, kRadii[k], Drop);
          spent += kqbench::CpuMicros() - t0;
        }
        t[side].push_back(spent);
      }
    }
    char what[96];
    std::snprintf(what, sizeof what, "radius %d m (%.1f places a search), warm", kRadii[k],
                  static_cast<double>(hits[k]) / points);
    ratios[k] = kqbench::PrintRatio(what, t[kOurs], t[kPeer]).median;
    std::snprintf(what, sizeof what, "radius %d m, cold (our kept meshes dropped first)",
                  kRadii[k]);
    kqbench::PrintRatio(what, t[kOursCold], t[kPeer]);
  }
  for (const auto& [lon, lat] : pts) Engine(lon, lat, kRadii[1], Drop);
  const long long keptBytes = static_cast<long long>(kqnav::poi::KeptMeshBytes());
  const long oursPeak = kqbench::ChildKiB([] {},
                                          [&] {
                                            for (const auto& [lon, lat] : pts)
                                              Engine(lon, lat, kRadii[1], Drop);
                                          });
  const long peerPeak = kqbench::ChildKiB([] {},
                                          [&] {
                                            for (const auto& [lon, lat] : pts)
                                              PeerSearch(*peer, lon, lat, kRadii[1], Drop);
                                          });
  const long oursKept = kqbench::ChildKiB([] { kqnav::poi::ForgetKeptMeshes(); },
                                          [&] {
                                            for (const auto& [lon, lat] : pts)
                                              Engine(lon, lat, kRadii[1], Drop);
                                          },
                                          true);
  std::unique_ptr<Peer> other;
  const long peerKept = kqbench::ChildKiB([] {},
                                          [&] {
                                            other = std::make_unique<Peer>();
                                            Collect(other.get(), d);
                                          },
                                          true);
  std::printf(
      "memory: resident peak of the searches over what was resident before (child process): ours "
      "%ld KiB, peer %ld KiB (warm); kept between searches: ours %ld KiB (engine count %lld bytes "
      "of kept meshes after the searches of 6,000 m, at most %lld), peer %ld KiB (its records and "
      "tree)\n",
      oursPeak, peerPeak, oursKept, keptBytes, static_cast<long long>(kqnav::poi::kKeptMeshBudget),
      peerKept);
  if (!quick)
    std::printf("goal (warm at most 2x the R-tree): %s\n",
                ratios[0] <= 2 && ratios[1] <= 2 ? "met" : "NOT met");
  KQPF_RelLibPOI();
  return 0;
}
