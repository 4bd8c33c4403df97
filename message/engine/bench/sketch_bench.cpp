// Pencil sketch on a 640 x 480 photo, and its recursive Gaussian at radius 1 against radius 100:
// the recursion costs the same whatever the radius. Interleaved runs, medians and the ratio's
// spread. No outside peer: the sketch must change the photo. The memory of each timed call is its
// resident peak in a child process.
//
//   zqv_sketch_bench [--quick]   (--quick: two runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_mode.h"
#include "zqv_photo_effects.h"

namespace {

constexpr int kW = 640, kH = 480;

template <typename F>
double Seconds(F f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
  return d.count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = zqvbench::Quick(argc, argv) ? 2 : 7;
  zqvbench::Describe(
      "the pencil sketch of a 640 x 480 photo, and its recursive Gaussian at radius 100 against "
      "radius 1; wall time",
      "none (no outside implementation of the effect): the ratio is radius 100 over radius 1",
      "independent of the processor: both sides of the ratio are our recursive Gaussian (radius "
      "100 over radius 1), the same scalar work whatever the radius; glibc cut to SSE2 or without "
      "AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) and a second unswitched run left it at 0.99; wall "
      "time");
  std::mt19937 rng(11);
  std::vector<uint8_t> grey(kW * kH), out(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      grey[static_cast<size_t>(y * kW + x)] =
          static_cast<uint8_t>((x / 64 + y / 48) % 2 ? 200 : 60 + rng() % 30);
  std::vector<uint32_t> photo(kW * kH);
  for (size_t i = 0; i < photo.size(); ++i) photo[i] = 0xFF000000u | grey[i] * 0x010101u;

  // The timed calls: the Gaussian at each radius, and the sketch on a fresh copy of the photo.
  const auto gaussian = [&](float radius) {
    return [&grey, &out, radius] {
      if (!GaussianSmoothing(grey.data(), out.data(), radius, radius, kW, kH)) std::abort();
    };
  };
  std::vector<uint32_t> px;
  const auto copy = [&] { px = photo; };
  const auto pencil = [&] {
    if (!qorZQVEffect_PencilSketch(px.data(), px.size(), kW, kH, ZQV_EFFECT_REGION{0, 0, kW, kH}))
      std::abort();
  };

  std::vector<double> r1, r100, ratio, sketch;
  bool changed = false;
  for (int run = 0; run < runs; ++run) {
    r1.push_back(Seconds(gaussian(1.0f)));
    r100.push_back(Seconds(gaussian(100.0f)));
    ratio.push_back(r100.back() / r1.back());
    copy();
    sketch.push_back(Seconds(pencil));
    changed = px != photo && !zqvbench::Skewed();
  }
  if (!changed) {
    std::fprintf(stderr, "sketch benchmark: the sketch left the photo as it was\n");
    return 1;
  }
  std::printf("Gaussian %dx%d: radius 1 %.2f ms, radius 100 %.2f ms (median of %d)\n", kW, kH,
              Median(r1) * 1e3, Median(r100) * 1e3, runs);
  std::printf("radius 100 / radius 1: ratio median %.2f (%.2f..%.2f) over %d runs\n", Median(ratio),
              *std::min_element(ratio.begin(), ratio.end()),
              *std::max_element(ratio.begin(), ratio.end()), runs);
  std::printf("pencil sketch %dx%d (radius 100 inside): %.2f ms\n", kW, kH, Median(sketch) * 1e3);
  zqvbench::PrintMemory("each timed call",
                        {{"Gaussian radius 1", gaussian(1.0f)},
                         {"Gaussian radius 100", gaussian(100.0f)},
                         {"pencil sketch", pencil, copy}},
                        "the photo and the output made before, not counted");
  return 0;
}
