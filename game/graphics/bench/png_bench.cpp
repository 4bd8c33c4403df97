// PNG decoding into r5g6b5 buffers: the engine's decoder (rows through the
// stream operations) next to libpng's simplified API reading the same files
// into RGB and packing them to r5g6b5. Both outputs are compared first.
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../fuzz/image_harness.h"
#include "AppScope.h"
#include "ImageWriters.h"

namespace {

using imagewriters::Bytes;

// A photo-like picture: smooth gradients with a little noise.
Bytes MakePng(uint32_t w, uint32_t h, bool alpha, uint32_t seed) {
  return imagewriters::TrueColorPng(w, h, alpha,
                                    [&seed](int x, int y) {
                                      seed = seed * 1664525u + 1013904223u;
                                      const uint32_t n = (seed >> 24) & 7;
                                      const uint32_t r = (x * 255 / 511 + n) & 0xFF;
                                      const uint32_t g = (y * 255 / 383 + n) & 0xFF;
                                      const uint32_t b = ((x + y) / 4 + n) & 0xFF;
                                      return 0xFF000000u | r << 16 | g << 8 | b;
                                    })
      .Build();
}

bool Engine(const Bytes& file, std::vector<uint16_t>& out, uint32_t& w, uint32_t& h) {
  CArrayInputStream in;
  in.Open(file.data(), static_cast<uint32_t>(file.size()));
  CRenderSurfaceBuffer::SourceStreamDesc s = {};
  s.stream = &in;
  s.mimeKey = CRenderSurfaceBuffer::kMimeKeyPNG;
  s.formatMap[0][0] = RSBFormat_R8G8B8;
  s.formatMap[0][1] = RSBFormat_R5G6B5;
  CRenderSurfaceBuffer b;
  if (!b.Initialize(RSBFormat_Unknown, 0, 0, 0, nullptr, &s, CRenderSurfaceBuffer::PitchPositive, 0,
                    nullptr))
    return false;
  w = b.m_imageWidth;
  h = b.m_imageHeight;
  out.resize(static_cast<size_t>(w) * h);
  for (uint32_t y = 0; y < h; ++y) memcpy(&out[y * w], b.m_data + y * b.m_pitch, w * 2);
  return true;
}

bool Simplified(const Bytes& file, std::vector<uint16_t>& out) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return false;
  out.resize(static_cast<size_t>(image.width) * image.height);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint16_t>((rgb[3 * i] >> 3) << 11 | (rgb[3 * i + 1] >> 2) << 5 |
                                   rgb[3 * i + 2] >> 3);
  return true;
}

double Seconds(const std::chrono::steady_clock::time_point& a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

}  // namespace

int main() {
  AppScope scope;
  image_harness::RegisterOps();
  std::vector<Bytes> files;
  for (uint32_t i = 0; i < 8; ++i) files.push_back(MakePng(512, 384, false, i + 1));

  size_t pixels = 0;
  for (const Bytes& f : files) {
    std::vector<uint16_t> a, b;
    uint32_t w = 0, h = 0;
    if (!Engine(f, a, w, h) || !Simplified(f, b)) {
      fprintf(stderr, "png_bench: a decoder failed\n");
      return 1;
    }
    if (a != b) {
      fprintf(stderr, "png_bench: the decoders disagree\n");
      return 1;
    }
    pixels += a.size();
  }

  const int kRuns = 7;
  std::vector<double> ratios, engineTimes, peerTimes;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<uint16_t> out;
    uint32_t w, h;
    auto t0 = std::chrono::steady_clock::now();
    for (const Bytes& f : files) Engine(f, out, w, h);
    const double engine = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    for (const Bytes& f : files) Simplified(f, out);
    const double peer = Seconds(t0);
    engineTimes.push_back(engine);
    peerTimes.push_back(peer);
    ratios.push_back(engine / peer);
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(engineTimes.begin(), engineTimes.end());
  std::sort(peerTimes.begin(), peerTimes.end());
  printf("PNG 512x384 RGB -> r5g6b5, %zu files, %zu pixels a run, %d interleaved runs\n",
         files.size(), pixels, kRuns);
  printf("engine decoder: median %.2f ms   libpng simplified + pack: median %.2f ms\n",
         engineTimes[kRuns / 2] * 1e3, peerTimes[kRuns / 2] * 1e3);
  printf("time ratio engine/libpng: median %.3f (min %.3f, max %.3f)\n", ratios[kRuns / 2],
         ratios.front(), ratios.back());
  return 0;
}
