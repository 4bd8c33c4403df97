// Page-turn frames at 480 x 480, 24 and 16 bits: frames per second of the slide, cross-fade and
// curl. The slide and the 24-bit cross-fade run beside pixman compositing the same frames (the
// slide must match byte for byte, the cross-fade within rounding); the curl has no peer.
// Interleaved runs, medians and the ratio's spread.
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zqv_animation.h"

namespace {

constexpr int kSide = 480, kRuns = 7, kFrames = 15;

using Frame = int (*)(const uint8_t*, const uint8_t*, int, int, int, uint8_t*, int);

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

struct Peer {
  pixman_image_t *a, *b, *o;
  Peer(std::vector<uint8_t>& pa, std::vector<uint8_t>& pb, std::vector<uint8_t>& po, int bpp) {
    const pixman_format_code_t f = bpp == 24 ? PIXMAN_b8g8r8 : PIXMAN_r5g6b5;
    const int stride = kSide * bpp / 8;
    a = pixman_image_create_bits(f, kSide, kSide, reinterpret_cast<uint32_t*>(pa.data()), stride);
    b = pixman_image_create_bits(f, kSide, kSide, reinterpret_cast<uint32_t*>(pb.data()), stride);
    o = pixman_image_create_bits(f, kSide, kSide, reinterpret_cast<uint32_t*>(po.data()), stride);
    if (a == nullptr || b == nullptr || o == nullptr) {
      std::fprintf(stderr, "pixman cannot make the images\n");
      std::exit(1);
    }
  }
  ~Peer() {
    pixman_image_unref(a);
    pixman_image_unref(b);
    pixman_image_unref(o);
  }
  void Slide(int s) {
    const int off = (s + 1) * kSide / kFrames, x0 = kSide - off;
    pixman_image_composite32(PIXMAN_OP_SRC, b, nullptr, o, off, 0, 0, 0, 0, 0, x0, kSide);
    pixman_image_composite32(PIXMAN_OP_SRC, a, nullptr, o, 0, 0, 0, 0, x0, 0, off, kSide);
  }
  void Fade(int s) {
    const int alpha = (s + 1) * 1024 / kFrames;
    const pixman_color_t c{0, 0, 0, static_cast<uint16_t>(std::min(65535, alpha * 64))};
    pixman_image_t* mask = pixman_image_create_solid_fill(&c);
    pixman_image_composite32(PIXMAN_OP_SRC, b, nullptr, o, 0, 0, 0, 0, 0, 0, kSide, kSide);
    pixman_image_composite32(PIXMAN_OP_OVER, a, mask, o, 0, 0, 0, 0, 0, 0, kSide, kSide);
    pixman_image_unref(mask);
  }
};

}  // namespace

int main() {
  struct Effect {
    const char* name;
    Frame ours;
    int peer;  // 0 none, 1 slide, 2 cross-fade
  };
  const Effect effects[] = {{"slide", qorZQV_GetTurnPageFrame_SlideMovement, 1},
                            {"cross-fade", qorZQV_GetTurnPageFrame_BrightVariation, 2},
                            {"curl", qorZQV_GetTurnPageFrame_SideCurl, 0}};
  for (int bpp : {24, 16}) {
    const size_t bytes = static_cast<size_t>(kSide) * kSide * (bpp / 8);
    std::vector<uint8_t> a(bytes), b(bytes), o(bytes), p(bytes);
    uint32_t seed = 7;
    for (size_t i = 0; i < bytes; ++i) {
      seed = seed * 1103515245u + 12345u;
      a[i] = static_cast<uint8_t>(seed >> 16);
      b[i] = static_cast<uint8_t>((i / 3) % 251);
    }
    Peer peer(a, b, p, bpp);
    for (const Effect& e : effects) {
      const bool hasPeer = e.peer == 1 || (e.peer == 2 && bpp == 24);
      if (hasPeer) {
        for (int s = 0; s < kFrames; ++s) {
          o = b;
          if (!e.ours(a.data(), b.data(), kSide, kSide, s, o.data(), bpp)) std::abort();
          e.peer == 1 ? peer.Slide(s) : peer.Fade(s);
          for (size_t i = 0; i < bytes; ++i)
            if (std::abs(o[i] - p[i]) > (e.peer == 1 ? 0 : 3)) {
              std::fprintf(stderr, "%s %d bits frame %d differs from pixman at byte %zu: %d / %d\n",
                           e.name, bpp, s, i, o[i], p[i]);
              return 1;
            }
        }
      }
      std::vector<double> ours, theirs, ratio;
      for (int run = 0; run < kRuns; ++run) {
        ours.push_back(Seconds([&] {
          for (int s = 0; s < kFrames; ++s) {
            if (e.peer == 0) std::memcpy(o.data(), b.data(), bytes);
            if (!e.ours(a.data(), b.data(), kSide, kSide, s, o.data(), bpp)) std::abort();
          }
        }));
        if (!hasPeer) continue;
        theirs.push_back(Seconds([&] {
          for (int s = 0; s < kFrames; ++s) e.peer == 1 ? peer.Slide(s) : peer.Fade(s);
        }));
        ratio.push_back(ours.back() / theirs.back());
      }
      std::printf("%-10s %d bits: %.0f frames/s", e.name, bpp, kFrames / Median(ours));
      if (hasPeer)
        std::printf(", pixman %.0f frames/s, time ours/pixman median %.2f (spread %.2f-%.2f)",
                    kFrames / Median(theirs), Median(ratio),
                    *std::min_element(ratio.begin(), ratio.end()),
                    *std::max_element(ratio.begin(), ratio.end()));
      std::printf("\n");
    }
  }
  return 0;
}
