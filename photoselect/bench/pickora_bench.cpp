// Time of one smart-brush stroke (grow, then shrink) on a 640 x 480 photo at radius 10 and 30.
// There is no outside implementation of this brush to race; the figures are interleaved runs of
// the two radii and their median ratio with its spread.
//
// Then the strokes with clean-up on a speckled 640 x 480 mask with 30 % selected: a shrinking
// stroke that keeps the largest piece and a growing stroke that fills the holes, each on a fresh
// copy of the mask, against the same strokes with the clean-up that scans every piece over all
// the pieces before it (the mask, the object's rectangle and the changed rectangle must be equal
// first). Thread CPU time; the two sides alternate round by round.
//
//   pickora_bench [--quick]   (--quick: two rounds, a tenth of the strokes of the first part and of
//   the speckles)
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "kq/bench_memory.h"
#include "../tests/region_clean_reference.h"
#include "photoselect/pickora_api.h"

namespace {

constexpr int kW = 640, kH = 480;
bool g_quick = false;

// A photo of soft blobs with noise: the ring costs vary as in a real picture.
std::vector<int> Photo() {
  std::vector<int> px(kW * kH);
  std::mt19937 rng(5);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const int r = (x * 255 / kW + static_cast<int>(rng() % 24)) & 0xFF;
      const int g = ((x / 40 + y / 40) % 2 ? 180 : 60) + static_cast<int>(rng() % 16);
      const int b = (y * 255 / kH) & 0xFF;
      px[static_cast<size_t>(y * kW + x)] = static_cast<int>(0xFF000000u | r << 16 | g << 8 | b);
    }
  }
  return px;
}

// Seconds per stroke over a path of positions.
double Strokes(const std::vector<int>& px, int radius, int reps) {
  if (qm_set_brush_size(radius, 1) != 1) {
    std::fprintf(stderr, "brush radius %d could not be made\n", radius);
    std::exit(1);
  }
  std::vector<unsigned char> mask(kW * kH, 0);
  qm_init_pickora(kW, kH);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < reps; ++i) {
    qm_rect changed{};
    const int x = 100 + (i * 7) % 440;
    const int y = 100 + (i * 5) % 280;
    qm_modify_pickora(px.data(), mask.data(), kW, kH, x, y, kSmartAdd, &changed, 0);
    qm_modify_pickora(px.data(), mask.data(), kW, kH, x + 3, y + 2, kSmartRemove, &changed, 0);
  }
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  return d.count() / (2.0 * reps);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A selected object (an ellipse with a few holes) and speckles scattered over the rest of the
// mask, 30 % of the pixels selected in all (in quick mode a tenth of the speckles, so the earlier
// clean-up, quadratic in the pieces, takes a fraction of a second).
std::vector<unsigned char> SpeckledMask() {
  std::vector<unsigned char> m(kW * kH, 0);
  std::mt19937 rng(30);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const double dx = (x - 320) / 170.0, dy = (y - 240) / 120.0;
      const bool object = dx * dx + dy * dy <= 1.0 && (x / 23 + y / 19) % 7 != 3;
      if (object || rng() % 1000 < (g_quick ? 15u : 150u)) m[static_cast<size_t>(y * kW + x)] = 1;
    }
  }
  return m;
}

struct Stroke {
  const char* name;
  int mode;
  int x, y;
};

// One stroke with clean-up: ours inside qm_modify_pickora, or the stroke without clean-up followed
// by the earlier clean-up, as qm_modify_pickora applies it. Returns the thread CPU seconds.
double CleanStroke(const std::vector<int>& px, std::vector<unsigned char>* mask, const Stroke& s,
                   bool earlier, qm_rect* object, qm_rect* changed) {
  qm_set_objectROI(0, kW - 1, 0, kH - 1);
  const double t0 = CpuSeconds();
  if (!earlier) {
    qm_modify_pickora(px.data(), mask->data(), kW, kH, s.x, s.y, s.mode, changed, 1);
    qm_get_objectROI(object);
  } else {
    qm_modify_pickora(px.data(), mask->data(), kW, kH, s.x, s.y, s.mode, changed, 0);
    qm_get_objectROI(object);
    if (s.mode == kSmartRemove) {
      region_clean_reference::Erase(mask->data(), kW, kH, object, changed);
    } else {
      region_clean_reference::Fill(mask->data(), kW, kH, object->left, object->right, object->top,
                                   object->bottom, changed);
    }
  }
  return CpuSeconds() - t0;
}

void CleanUpFigures(const std::vector<int>& px) {
  const int kRounds = g_quick ? 2 : 5;
  const std::vector<unsigned char> speckled = SpeckledMask();
  const long selected = std::count(speckled.begin(), speckled.end(), 1);
  std::printf("clean-up on a speckled %dx%d mask, %.1f %% selected, brush radius 10:\n", kW, kH,
              100.0 * static_cast<double>(selected) / (kW * kH));
  if (qm_set_brush_size(10, 1) != 1) std::exit(1);
  const Stroke strokes[] = {{"shrink, keep the largest piece", kSmartRemove, 200, 150},
                            {"grow, fill the holes", kSmartAdd, 450, 300}};
  for (const Stroke& s : strokes) {
    std::vector<double> ours, theirs, ratio;
    for (int round = 0; round < kRounds; ++round) {
      std::vector<unsigned char> a = speckled, b = speckled;
      qm_rect objectA{}, objectB{}, changedA{}, changedB{};
      ours.push_back(CleanStroke(px, &a, s, false, &objectA, &changedA));
      theirs.push_back(CleanStroke(px, &b, s, true, &objectB, &changedB));
      const auto same = [](const qm_rect& p, const qm_rect& q) {
        return p.left == q.left && p.right == q.right && p.top == q.top && p.bottom == q.bottom;
      };
      const char* skew = std::getenv("KQ_BENCH_SKEW");
      if (skew != nullptr && std::strcmp(skew, "1") == 0) b[7] ^= 1;
      if (a != b || !same(objectA, objectB) || !same(changedA, changedB)) {
        std::fprintf(stderr, "%s: the mask or the rectangles differ from the earlier clean-up\n",
                     s.name);
        std::exit(1);
      }
      ratio.push_back(ours.back() / theirs.back());
    }
    std::printf(
        "  %s: %.2f ms per stroke, earlier clean-up %.1f ms; ours/earlier ratio median "
        "%.4f (%.4f..%.4f) over %d interleaved rounds\n",
        s.name, Median(ours) * 1e3, Median(theirs) * 1e3, Median(ratio),
        *std::min_element(ratio.begin(), ratio.end()),
        *std::max_element(ratio.begin(), ratio.end()), kRounds);
    // Each side's memory: the resident peak of one stroke in a child process.
    const auto stroke = [&](bool earlier) {
      return kq::bench::ChildKiB([] {},
                                 [&] {
                                   std::vector<unsigned char> m = speckled;
                                   qm_rect object{}, changed{};
                                   CleanStroke(px, &m, s, earlier, &object, &changed);
                                 });
    };
    std::printf(
        "  memory: %s, resident peak of a stroke over what was resident before (child process): "
        "ours %ld KiB, earlier clean-up %ld KiB\n",
        s.name, stroke(false), stroke(true));
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  std::printf(
      "timed: smart-brush strokes (grow, then shrink) on a generated 640 x 480 photo at radius 10 "
      "and 30; the clean-up strokes on a speckled mask with 30 %% selected (shrinking keeping the "
      "largest piece, growing filling the holes); thread CPU time for the clean-up\n"
      "peer: none outside (no outside implementation of the brush): the clean-up against the "
      "earlier clean-up that scanned every piece over the rectangle of all pieces before it, mask "
      "and rectangles equal first\n"
      "machine: independent of the vector units: both sides of each ratio are ours (two radii; the "
      "clean-up against the earlier one), scalar code in one thread; glibc cut to SSE2 or without "
      "AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) and a second unswitched run moved the ratios by "
      "about as much (radius 10.06, 9.87 -> 9.93, 10.27; clean-up 0.0017, 0.0015 -> 0.0015); "
      "thread CPU time for the clean-up, wall time for the strokes\n");
  const std::vector<int> px = Photo();
  std::vector<double> t10, t30, ratio;
  const int runs = g_quick ? 2 : 7, scale = g_quick ? 10 : 1;
  for (int run = 0; run < runs; ++run) {
    t10.push_back(Strokes(px, 10, 400 / scale));
    t30.push_back(Strokes(px, 30, 60 / scale));
    ratio.push_back(t30.back() / t10.back());
  }
  std::printf(
      "modify_pickora stroke on %dx%d: radius 10 %.1f us, radius 30 %.1f us (median of %d)\n", kW,
      kH, Median(t10) * 1e6, Median(t30) * 1e6, runs);
  std::printf("radius 30 / radius 10: median %.2f, spread %.2f-%.2f\n", Median(ratio),
              *std::min_element(ratio.begin(), ratio.end()),
              *std::max_element(ratio.begin(), ratio.end()));
  CleanUpFigures(px);
  qm_destroy_pickora();
  return 0;
}
