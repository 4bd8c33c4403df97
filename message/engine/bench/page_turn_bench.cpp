// Page-turn frames at 480 x 480, 24 and 16 bits: the slide, cross-fade and curl. The slide and the
// cross-fade run beside pixman compositing the same frames in the same pixel format (b8g8r8 and
// r5g6b5): the slide must match byte for byte; the cross-fade may differ only by pixman's own
// rounding (it weighs with an 8-bit alpha and narrows to 5-6-5 by truncation, where we weigh with
// 1/1024 steps and narrow with rounding), and the largest difference per channel is printed. The
// curl has no peer. Thread CPU time, so that other work on the machine does not count; ours and
// pixman's turns alternate round by round. Each side's memory is the resident peak of one effect's
// frames, in a child process.
//
//   zqv_page_turn_bench [--quick]   (--quick: two rounds)
#include <pixman.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_mode.h"
#include "zqv_animation.h"

namespace {

constexpr int kSide = 480, kFrames = kZqvTurnFrames;
int kRounds = 9;

using Frame = int (*)(const uint8_t*, const uint8_t*, int, int, int, uint8_t*, int);

using zqvbench::CpuSeconds;
using zqvbench::Median;

template <typename F>
double Seconds(F f) {
  const double t0 = CpuSeconds();
  f();
  return CpuSeconds() - t0;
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
  // B copied, then A laid over it with a constant alpha of the frame's weight.
  void Fade(int s) {
    const int alpha = (s + 1) * 1024 / kFrames;
    const pixman_color_t c{0, 0, 0, static_cast<uint16_t>(std::min(65535, alpha * 64))};
    pixman_image_t* mask = pixman_image_create_solid_fill(&c);
    pixman_image_composite32(PIXMAN_OP_SRC, b, nullptr, o, 0, 0, 0, 0, 0, 0, kSide, kSide);
    pixman_image_composite32(PIXMAN_OP_OVER, a, mask, o, 0, 0, 0, 0, 0, 0, kSide, kSide);
    pixman_image_unref(mask);
  }
};

// Largest difference of one channel between two frames (bytes at 24 bits, 5-6-5 fields at 16),
// and the share of pixels that differ at all.
struct Difference {
  int largest = 0;
  double share = 0;
};
Difference Compare(const std::vector<uint8_t>& x, const std::vector<uint8_t>& y, int bpp) {
  Difference d;
  size_t differing = 0;
  const size_t px = static_cast<size_t>(bpp / 8), n = x.size() / px;
  for (size_t i = 0; i < n; ++i) {
    int worst = 0;
    if (bpp == 24) {
      for (size_t k = 0; k < 3; ++k) worst = std::max(worst, std::abs(x[3 * i + k] - y[3 * i + k]));
    } else {
      const int u = x[2 * i] | x[2 * i + 1] << 8, v = y[2 * i] | y[2 * i + 1] << 8;
      worst = std::max({std::abs((u >> 11) - (v >> 11)), std::abs((u >> 5 & 63) - (v >> 5 & 63)),
                        std::abs((u & 31) - (v & 31))});
    }
    d.largest = std::max(d.largest, worst);
    if (worst != 0) ++differing;
  }
  d.share = static_cast<double>(differing) / static_cast<double>(n);
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  if (zqvbench::Quick(argc, argv)) kRounds = 2;
  zqvbench::Describe(
      "the message page turn's 15 frames at 480 x 480, 24 and 16 bits (slide, cross-fade, curl); "
      "thread CPU time",
      "pixman compositing the same frames in the same pixel format (b8g8r8, r5g6b5): the slide as "
      "two copies (equal byte for byte), the cross-fade as the old page over the new one with a "
      "constant alpha (within pixman's rounding); the curl has no peer",
      "dependent for the cross-fades and the 16-bit slide: pixman picks SSE2 code for them at run "
      "time and ours is plain C++; with PIXMAN_DISABLE=\"sse2 ssse3\" the cross-fades fell 0.63 -> "
      "0.27 (24 bits) and 0.73 -> 0.29 (16 bits) and the 16-bit slide 0.95 -> 0.65; the 24-bit "
      "slide (memcpy on both sides) stayed; glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES "
      "glibc.cpu.hwcaps) moved none; thread CPU time on frames that fit the third-level cache "
      "here");
  struct Effect {
    const char* name;
    Frame ours;
    int peer;  // 0 none, 1 slide, 2 cross-fade
  };
  const Effect effects[] = {{"slide", qorZQV_GetTurnPageFrame_SlideMovement, 1},
                            {"cross-fade", qorZQV_GetTurnPageFrame_BrightVariation, 2},
                            {"curl", qorZQV_GetTurnPageFrame_SideCurl, 0}};
  const char* const peerNames[] = {"pixman slide", "pixman cross-fade"};
  for (int bpp : {24, 16}) {
    const size_t bytes = static_cast<size_t>(kSide) * kSide * static_cast<size_t>(bpp / 8);
    std::vector<uint8_t> a(bytes), b(bytes), o(bytes), p(bytes);
    uint32_t seed = 7;
    for (size_t i = 0; i < bytes; ++i) {
      seed = seed * 1103515245u + 12345u;
      a[i] = static_cast<uint8_t>(seed >> 16);
      b[i] = static_cast<uint8_t>((i / 3) % 251);
    }
    Peer peer(a, b, p, bpp);
    std::vector<zqvbench::MemorySide> sides;
    for (const Effect& e : effects) {
      Difference worst;
      if (e.peer != 0) {
        for (int s = 0; s < kFrames; ++s) {
          o = b;
          if (!e.ours(a.data(), b.data(), kSide, kSide, s, o.data(), bpp)) std::abort();
          e.peer == 1 ? peer.Slide(s) : peer.Fade(s);
          if (zqvbench::Skewed()) p[7] ^= 0x80;
          const Difference d = Compare(o, p, bpp);
          // The slide copies pixels; the cross-fade may be off by pixman's rounding only.
          if (d.largest > (e.peer == 1 ? 0 : bpp == 24 ? 3 : 1)) {
            std::fprintf(stderr, "%s %d bits frame %d differs from pixman by %d\n", e.name, bpp, s,
                         d.largest);
            return 1;
          }
          worst.largest = std::max(worst.largest, d.largest);
          worst.share = std::max(worst.share, d.share);
        }
      }
      // The timed work of each side: the effect's frames (kept for the memory line past this turn
      // of the loop, so the effect is copied).
      const auto ourFrames = [&, e] {
        for (int s = 0; s < kFrames; ++s) {
          if (e.peer == 0) std::memcpy(o.data(), b.data(), bytes);
          if (!e.ours(a.data(), b.data(), kSide, kSide, s, o.data(), bpp)) std::abort();
        }
      };
      const auto peerFrames = [&, e] {
        for (int s = 0; s < kFrames; ++s) e.peer == 1 ? peer.Slide(s) : peer.Fade(s);
      };
      sides.push_back({e.name, ourFrames});
      if (e.peer != 0) sides.push_back({peerNames[e.peer - 1], peerFrames});
      std::vector<double> ours, theirs, ratio;
      for (int round = 0; round < kRounds; ++round) {
        ours.push_back(Seconds(ourFrames));
        if (e.peer == 0) continue;
        theirs.push_back(Seconds(peerFrames));
        ratio.push_back(ours.back() / theirs.back());
      }
      std::printf("%-10s %d bits: %.0f frames/s", e.name, bpp, kFrames / Median(ours));
      if (e.peer != 0) {
        std::printf(
            ", pixman %.0f frames/s; ours/pixman ratio median %.2f (%.2f..%.2f) over %d "
            "interleaved rounds",
            kFrames / Median(theirs), Median(ratio), *std::min_element(ratio.begin(), ratio.end()),
            *std::max_element(ratio.begin(), ratio.end()), kRounds);
        if (e.peer == 2)
          std::printf("; largest channel difference %d (%s), in %.1f %% of the pixels",
                      worst.largest, bpp == 24 ? "of 255" : "of 31 or 63", 100 * worst.share);
      }
      std::printf("\n");
    }
    char what[64];
    std::snprintf(what, sizeof what, "each effect's %d frames at %d bits", kFrames, bpp);
    zqvbench::PrintMemory(what, sides, "the pages and the frame made before, not counted");
  }
  return 0;
}
