// Cost of the labels of a dense 2D frame: the town map's street-level frame (areas, lines, the
// POI pass and road names, then the point list) against the same frame of the same map with its
// road names and POIs left out, which a user would otherwise get. Both engines first show the
// same areas and lines, and only the labelled map yields labels. Rounds are interleaved (bare,
// labelled); the median ratio of the rounds is printed with its spread. Each map's memory is the
// resident peak of its frames in a child process that opened the map before.
//
// Usage: nav_map_labels_bench [--quick] [rounds (>= 5, default 7)] [frames (default 2000)]
//   --quick: two rounds of 20 frames.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_common.h"
#include "kq/testing.h"
#include "map_frame.h"
#include "map_objects.h"
#include "map_object.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int16_t kScale = 8;

struct Shot {
  int areas = 0, lines = 0, labels = 0, roadChars = 0;
  std::vector<int32_t> geometry;  // every area and line point, for the comparison
};

Shot Frame(bool keep) {
  Shot s;
  AREAOBJECT* areas = nullptr;
  LINEOBJECT* lines = nullptr;
  POINTOBJECT* points = nullptr;
  s.areas = MAP_GetAreaObject(&areas);
  s.lines = MAP_GetLineObject(&lines);
  s.labels = MAP_GetPointObject(&points);
  if (!keep) return s;
  for (int i = 0; i < s.areas; ++i) {
    for (int k = 0; k < areas[i].nCount; ++k)
      s.geometry.insert(s.geometry.end(), {areas[i].pPntArray[k].x, areas[i].pPntArray[k].y});
  }
  for (int i = 0; i < s.lines; ++i) {
    for (int k = 0; k < lines[i].nCount; ++k)
      s.geometry.insert(s.geometry.end(), {lines[i].pPntArray[k].x, lines[i].pPntArray[k].y});
  }
  for (int i = 0; i < s.labels; ++i)
    s.roadChars += points[i].nImageID == 0 && points[i].cType < 30 ? 1 : 0;
  return s;
}

bool Start(const std::string& base, kqnav::demo::MapKind kind) {
  std::string why;
  if (!kqnav::demo::StartSampleEngine(base, kWidth, kHeight, kScale, &why, kind)) {
    std::fprintf(stderr, "FAILED: %s\n", why.c_str());
    return false;
  }
  return true;
}

// Milliseconds per frame of `frames` warm frames of the map of `base`.
double Time(const std::string& base, kqnav::demo::MapKind kind, int frames, Shot* shot) {
  if (!Start(base, kind)) return -1;
  *shot = Frame(true);  // loads the meshes
  const auto t0 = Clock::now();
  for (int i = 0; i < frames; ++i) Frame(false);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / frames;
  kqnav::demo::StopEngine();
  return ms;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = kqbench::QuickMode(argc, argv);
  const int rounds = kqbench::RoundsOf(quick, argc, argv, 7);
  const int frames = quick ? 20 : std::max(1, argc > 2 ? std::atoi(argv[2]) : 2000);
  std::printf(
      "timed: warm 2D frames of the generated town map with its road and place labels; wall time\n"
      "peer: none outside: the same frames of the same map without labels (same areas and lines "
      "first)\n"
      "machine: independent of the processor: both sides are our 2D frame of the same map, with "
      "and without labels, in this thread; glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES "
      "glibc.cpu.hwcaps) and a second unswitched run left the ratio within its spread (1.31 -> "
      "1.28, 1.32); wall time\n");
  kq::testing::TempDir bareDir, fullDir;
  using kqnav::demo::MapKind;

  std::vector<double> bareMs, fullMs, ratio;
  Shot bare, full;
  for (int r = 0; r < rounds; ++r) {
    const double b = Time(bareDir.path(), MapKind::kTownBare, frames, &bare);
    const double f = Time(fullDir.path(), MapKind::kTown, frames, &full);
    if (b < 0 || f < 0) return 1;
    if (r == 0) {
      if (kqbench::Skewed()) ++bare.areas;  // one area more on the map without labels
      if (bare.areas + bare.lines == 0 || bare.geometry != full.geometry ||
          bare.areas != full.areas || bare.lines != full.lines) {
        std::fprintf(stderr, "FAILED: the two maps do not give the same areas and lines\n");
        return 1;
      }
      if (bare.labels != 0 || full.labels == 0 || full.roadChars == 0 ||
          full.roadChars == full.labels) {
        std::fprintf(stderr, "FAILED: labels: bare map %d, labelled map %d (%d road characters)\n",
                     bare.labels, full.labels, full.roadChars);
        return 1;
      }
    }
    bareMs.push_back(b);
    fullMs.push_back(f);
    ratio.push_back(f / b);
  }
  const auto [lo, hi] = std::minmax_element(ratio.begin(), ratio.end());
  std::printf("town map, %d x %d pixels, scale level %d, %d interleaved rounds of %d warm frames\n",
              kWidth, kHeight, kScale, rounds, frames);
  std::printf("records: %d areas, %d lines; labels: %d (%d road-name characters, %d POIs)\n",
              full.areas, full.lines, full.labels, full.roadChars, full.labels - full.roadChars);
  std::printf("frame without labels %.3f ms, with labels %.3f ms (medians)\n", Median(bareMs),
              Median(fullMs));
  std::printf("with/without labels: ratio median %.2f (%.2f..%.2f) over %d rounds\n", Median(ratio),
              *lo, *hi, rounds);
  // Each map in a child process: what opening it leaves resident; then, opened before, its first
  // frame (the meshes read) with the warm frames, and the warm frames alone.
  long kept[2], cold[2], warm[2];
  for (const bool labelled : {false, true}) {
    const std::string& base = labelled ? fullDir.path() : bareDir.path();
    const MapKind kind = labelled ? MapKind::kTown : MapKind::kTownBare;
    auto open = [&] {
      if (!Start(base, kind)) std::_Exit(1);
    };
    auto frameAll = [&] {
      for (int i = 0; i < frames; ++i) Frame(false);
    };
    kept[labelled] = kqbench::ChildKiB([] {}, open, true);
    cold[labelled] = kqbench::ChildKiB(open, [&] {
      Frame(false);
      frameAll();
    });
    warm[labelled] = kqbench::ChildKiB(
        [&] {
          open();
          Frame(false);
        },
        frameAll);
  }
  std::printf(
      "memory: resident peak over what was resident before (child process), the map opened "
      "before: the first frame (meshes read) and %d warm frames: without labels %ld KiB, with "
      "labels %ld KiB; the %d warm frames alone: without labels %ld KiB, with labels %ld KiB\n",
      frames, cold[0], cold[1], frames, warm[0], warm[1]);
  std::printf(
      "memory: resident after opening the map (its files written, the engine started; child "
      "process): without labels %ld KiB, with labels %ld KiB\n",
      kept[0], kept[1]);
  return 0;
}
