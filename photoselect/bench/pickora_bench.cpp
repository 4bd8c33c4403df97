// Time of one smart-brush stroke (grow, then shrink) on a 640 x 480 photo at radius 10 and 30.
// There is no outside implementation of this brush to race; the figures are interleaved runs of
// the two radii and their median ratio with its spread.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "photoselect/pickora_api.h"

namespace {

constexpr int kW = 640, kH = 480;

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

}  // namespace

int main() {
  const std::vector<int> px = Photo();
  std::vector<double> t10, t30, ratio;
  for (int run = 0; run < 7; ++run) {
    t10.push_back(Strokes(px, 10, 400));
    t30.push_back(Strokes(px, 30, 60));
    ratio.push_back(t30.back() / t10.back());
  }
  std::printf(
      "modify_pickora stroke on %dx%d: radius 10 %.1f us, radius 30 %.1f us (median of 7)\n", kW,
      kH, Median(t10) * 1e6, Median(t30) * 1e6);
  std::printf("radius 30 / radius 10: median %.2f, spread %.2f-%.2f\n", Median(ratio),
              *std::min_element(ratio.begin(), ratio.end()),
              *std::max_element(ratio.begin(), ratio.end()));
  qm_destroy_pickora();
  return 0;
}
