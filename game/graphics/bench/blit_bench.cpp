// Megapixels per second of three software blits against pixman on the same
// generated buffers (a 1024 x 768 picture of gradients and noise, the size
// of a large decoded texture):
//   - r5g6b5 to x8r8g8b8 conversion (ours: Buffer_R5G6B5_To_X8R8G8B8;
//     pixman: composite SRC);
//   - a8r8g8b8 blended onto x8r8g8b8 (ours: the source-alpha mix member;
//     pixman: composite OVER of the same colours premultiplied);
//   - 16-bit fills (ours: Rectangle_To_R5G6B5; pixman: pixman_fill).
// Every result is first checked against pixman's: the conversion exactly,
// except that the engine widens 6-bit green by repeating three top bits where
// pixman repeats two; the blend within 2 per channel (the engine divides by
// 256 and does not round); the fills exactly. A mismatch stops the benchmark.
// Then each pair runs interleaved and the medians, and the median ratio of
// pixman's time to ours with its spread, are printed.
//
//   game_graphics_bench [runs]   (at least 5; default 7)
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "CBlit.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kW = 1024, kH = 768;
constexpr int kPassesPerRun = 8;

[[noreturn]] void Fail(const char* what, int x, int y, uint32_t ours, uint32_t theirs) {
  std::fprintf(stderr, "%s: results differ at (%d, %d): ours %08x, pixman %08x\n", what, x, y, ours,
               theirs);
  std::exit(1);
}

pixman_image_t* Image(pixman_format_code_t format, void* bits, int strideBytes) {
  pixman_image_t* image =
      pixman_image_create_bits(format, kW, kH, static_cast<uint32_t*>(bits), strideBytes);
  if (image == nullptr) {
    std::fprintf(stderr, "pixman cannot make a %dx%d image\n", kW, kH);
    std::exit(1);
  }
  return image;
}

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  for (int i = 0; i < kPassesPerRun; ++i) work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Report(const char* what, const std::function<void()>& ours,
            const std::function<void()>& theirs, int runs) {
  std::vector<double> a, b, ratio;
  for (int r = 0; r < runs; ++r) {
    const double ta = Seconds(ours), tb = Seconds(theirs);
    a.push_back(ta);
    b.push_back(tb);
    ratio.push_back(tb / ta);
  }
  const double mp = static_cast<double>(kW) * kH * kPassesPerRun / 1e6;
  std::printf("%-34s ours %8.1f MP/s   pixman %8.1f MP/s   pixman/ours time %.2f (%.2f .. %.2f)\n",
              what, mp / Median(a), mp / Median(b), Median(ratio),
              *std::min_element(ratio.begin(), ratio.end()),
              *std::max_element(ratio.begin(), ratio.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
  std::mt19937 rng(0xB117);
  std::vector<uint16_t> src565(kW * kH);
  std::vector<uint32_t> srcArgb(kW * kH), srcPremul(kW * kH), background(kW * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t noise = static_cast<uint32_t>(rng());
      const int i = y * kW + x;
      src565[i] =
          static_cast<uint16_t>(((x * 31 / kW) << 11) | ((y * 63 / kH) << 5) | (noise & 31));
      const uint32_t a = (x + y) & 0xFF, r = x & 0xFF, g = y & 0xFF, b = noise >> 24;
      srcArgb[i] = a << 24 | r << 16 | g << 8 | b;
      srcPremul[i] = a << 24 | (r * a / 255) << 16 | (g * a / 255) << 8 | (b * a / 255);
      background[i] = 0xFF000000u | (noise & 0xFFFFFF);
    }
  std::vector<uint32_t> ours(kW * kH), theirs(kW * kH);
  pixman_image_t* p565 = Image(PIXMAN_r5g6b5, src565.data(), kW * 2);
  pixman_image_t* pArgb = Image(PIXMAN_a8r8g8b8, srcPremul.data(), kW * 4);
  pixman_image_t* pDst = Image(PIXMAN_x8r8g8b8, theirs.data(), kW * 4);

  // r5g6b5 -> x8r8g8b8.
  CBlit::BufferOpDesc convert{kW * 2,
                              reinterpret_cast<const uint8_t*>(src565.data()),
                              nullptr,
                              kW * 4,
                              reinterpret_cast<uint8_t*>(ours.data()),
                              kW,
                              kH,
                              0,
                              0,
                              0,
                              0x10000,
                              0x10000};
  auto oursConvert = [&] { CBlit::Buffer_R5G6B5_To_X8R8G8B8(convert); };
  auto pixmanConvert = [&] {
    pixman_image_composite32(PIXMAN_OP_SRC, p565, nullptr, pDst, 0, 0, 0, 0, 0, 0, kW, kH);
  };
  oursConvert();
  pixmanConvert();
  for (int i = 0; i < kW * kH; ++i) {
    const uint32_t t = theirs[i], g6 = (t >> 10) & 63;
    const uint32_t expect = 0xFF000000u | (t & 0xFF00FF) | ((g6 << 2 | g6 >> 3) << 8);
    if (ours[i] != expect) Fail("r5g6b5 to x8r8g8b8", i % kW, i / kW, ours[i], t);
  }

  // a8r8g8b8 over x8r8g8b8.
  CBlit::BufferOpDesc blend = convert;
  blend.src = reinterpret_cast<const uint8_t*>(srcArgb.data());
  blend.srcPitch = kW * 4;
  auto oursBlend = [&] {
    std::memcpy(ours.data(), background.data(), ours.size() * 4);
    CBlit::Buffer_A8R8G8B8_To_X8R8G8B8_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(blend);
  };
  auto pixmanBlend = [&] {
    std::memcpy(theirs.data(), background.data(), theirs.size() * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, pArgb, nullptr, pDst, 0, 0, 0, 0, 0, 0, kW, kH);
  };
  oursBlend();
  pixmanBlend();
  for (int i = 0; i < kW * kH; ++i)
    for (int shift = 0; shift < 24; shift += 8) {
      const int o = (ours[i] >> shift) & 0xFF, t = (theirs[i] >> shift) & 0xFF;
      if (std::abs(o - t) > 2) Fail("a8r8g8b8 over x8r8g8b8", i % kW, i / kW, ours[i], theirs[i]);
    }

  // 16-bit fills.
  std::vector<uint32_t> fillA(kW * kH / 2), fillB(kW * kH / 2);
  const uint32_t color = 0xFF3366CC;
  const uint32_t packed = ((0x33 >> 3) << 11) | ((0x66 >> 2) << 5) | (0xCC >> 3);
  CBlit::RectangleOpDesc fill{
      kW * 2, reinterpret_cast<uint8_t*>(fillA.data()), RSBFormat_A8R8G8B8, &color, kW, kH};
  auto oursFill = [&] { CBlit::Rectangle_To_R5G6B5(fill); };
  auto pixmanFill = [&] {
    if (!pixman_fill(fillB.data(), kW / 2, 16, 0, 0, kW, kH, packed)) {
      std::fprintf(stderr, "pixman_fill refused a 16-bit fill\n");
      std::exit(1);
    }
  };
  oursFill();
  pixmanFill();
  if (std::memcmp(fillA.data(), fillB.data(), fillA.size() * 4) != 0)
    Fail("16-bit fill", 0, 0, fillA[0], fillB[0]);

  std::printf("%d interleaved runs of %d passes over %dx%d pixels\n", runs, kPassesPerRun, kW, kH);
  Report("r5g6b5 -> x8r8g8b8", oursConvert, pixmanConvert, runs);
  Report("a8r8g8b8 over x8r8g8b8", oursBlend, pixmanBlend, runs);
  Report("r5g6b5 fill", oursFill, pixmanFill, runs);
  pixman_image_unref(p565);
  pixman_image_unref(pArgb);
  pixman_image_unref(pDst);
  return 0;
}
