// A frame of 2,000 textured quads (one 16 x 16 image at scattered places)
// drawn directly through the 2D interface, next to the same frame recorded
// into a draw program in the fast-and-compact mode and replayed. Both frames
// are read back and compared first.
//
//   game_g2d_bench [--quick]   (--quick: two runs, frames compared, no goal)
#include <GLES/gl.h>
#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "../../foundation/bench/BenchRounds.h"
#include "AppScope.h"
#include "CApplet.h"
#include "CDisplayProgram.h"
#include "CGraphics2d_Lite_OGLES.h"
#include "CGraphics_Android.h"
#include "CInputStream.h"
#include "ICCore.h"
#include "ImageWriters.h"
#include "JNILink.h"
#include "kq/testing.h"

namespace {

constexpr int kW = 480, kH = 320, kQuads = 2000;

// The steady clock does not jump when the system time is adjusted.
double Seconds(const std::chrono::steady_clock::time_point& a) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count();
}

struct Place {
  int x, y;
};

// A fixed seed and wrapping unsigned arithmetic give the same places on each run. The shift leaves
// at most 24 bits, so the cast cannot turn negative, and x stays in 0..463 and y in 0..303. A 16 x
// 16 quad therefore lies wholly inside the frame.
std::vector<Place> Places() {
  std::vector<Place> p;
  uint32_t s = 12345;
  for (int i = 0; i < kQuads; ++i) {
    s = s * 1103515245u + 12345u;
    const int x = static_cast<int>(s >> 8) % (kW - 16);
    s = s * 1103515245u + 12345u;
    p.push_back({x, static_cast<int>(s >> 8) % (kH - 16)});
  }
  return p;
}

// Used for drawing directly and for recording, so both frames come from the same calls. Positions
// are passed in 16.16 fixed point, 3 becoming 0x30000, and the push and pop around each quad keep
// the translations from adding up.
void DrawQuads(ICGraphics2d& g, ICRenderSurface& image, const std::vector<Place>& places) {
  for (const Place& p : places) {
    g.PushTransform();
    g.Translate(p.x << 16, p.y << 16);
    g.Draw(image, ICGraphics2d::FlipNone, nullptr);
    g.PopTransform();
  }
}

// Reads the frame at four bytes a pixel, so GL's default row alignment adds no padding and the
// vector is filled without gaps.
std::vector<uint32_t> ReadFrame() {
  std::vector<uint32_t> out(static_cast<size_t>(kW) * kH);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

// Takes a copy because it sorts. An even count gives the upper of the two middle values, so two
// runs yield the larger; an empty vector is not allowed.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int kRuns = bench::QuickMode(argc, argv) ? 2 : 7;
  bench::Describe(
      "a frame of 2,000 textured 16x16 quads through the game's 2D interface, recorded into a "
      "draw program (fast-and-compact mode) and replayed; wall time",
      "the same frame drawn directly through the same interface (no outside peer: the ratio is the "
      "replay's time over the direct frame's)",
      "independent of the processor: replay and direct frame draw the same quads through the same "
      "interface on llvmpipe in this process, so its speed cancels; LP_NATIVE_VECTOR_WIDTH=128 and "
      "glibc cut to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) left replay / direct at 0.81..0.82 "
      "(0.83 unswitched); wall time; a GPU driver (Mesa loads one where a render node exists) "
      "prices the draw calls differently and would move it");
  kq::testing::GlesContext gl(kW, kH);
  if (!gl.ok()) {
    fprintf(stderr, "g2d_bench: no GL context: %s\n", gl.error().c_str());
    return 1;
  }
  JNILink_initGLAttributes(888, 1, 1, 32, 8);
  __zemrajni_scale2D_factor_x = __zemrajni_scale2D_factor_y = 1.0f;
  __zemrajni_upscale_factor_x = __zemrajni_upscale_factor_y = 0x10000;
  CApplet applet(kW, kH);
  ICCore* core = ICCore::CreateInstance();
  CApplet::m_pCore = core;
  int status = 0;
  {
    // The block ends before the core is deleted below, so the scope object, the image and the
    // stream are destroyed while the core still exists.
    AppScope scope;
    static const ICGraphics::Param kNone[] = {{0, 0}};
    ICGraphics* device = ICGraphics::GetInstance();
    ICGraphics2d* g = ICGraphics2d::GetInstance();
    // The tests run from left to right, so the device is initialized before the 2D interface.
    if (device == nullptr || !device->Initialize(kNone) || g == nullptr || !g->Initialize()) {
      fprintf(stderr, "g2d_bench: the 2D interface cannot start\n");
      return 1;
    }
    // Red grows with x and green with y in steps of 16, so no two texels are alike and a shifted
    // or flipped image would show in the comparison.
    const std::vector<uint8_t> png = imagewriters::TrueColorPng(16, 16, false, [](int x, int y) {
                                       return 0xFF000000u | static_cast<uint32_t>(x * 16) << 16 |
                                              static_cast<uint32_t>(y * 16) << 8 | 0x80u;
                                     }).Build();
    CArrayInputStream in;
    in.Open(png.data(), static_cast<uint32_t>(png.size()));
    const ICRenderSurface::Param params[] = {
        {ICRenderSurface::ColorBufferFormat, RSBFormat_A8B8G8R8},
        {ICRenderSurface::PointerToSourceImageStream, reinterpret_cast<uintptr_t>(&in)},
        {ICRenderSurface::MimeKeyOfSourceImageStream, CRenderSurfaceBuffer::kMimeKeyPNG},
        {0, 0}};
    CRenderSurface_OGLES_Texture image;
    if (image.Initialize(params) != 1) {
      fprintf(stderr, "g2d_bench: the image cannot be loaded\n");
      return 1;
    }
    ICGraphics2d::IDisplayProgram* program =
        ICGraphics2d::IDisplayProgram::CreateInstance(ICGraphics::Hardware);
    const ICGraphics2d::IDisplayProgram::CreationInfo info = {256, 256, 0, 1 << 20, 0, 0, 0, 0};
    if (program == nullptr || !program->Initialize(info)) {
      fprintf(stderr, "g2d_bench: no draw program\n");
      return 1;
    }
    const std::vector<Place> places = Places();
    // Shared by both kinds of frame. Without the clear, a replay that drew nothing could leave the
    // direct frame in place and pass the comparison.
    auto begin = [&] {
      device->RenderBegin(nullptr);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      g->RenderBegin();
    };
    auto direct = [&] {
      begin();
      DrawQuads(*g, image, places);
      // Waits until the drawing is done, so the time covers the rendering and not just the issuing
      // of commands.
      glFinish();
    };
    double recordSeconds = 0;
    // Times itself and leaves the result in recordSeconds. It neither clears nor waits, so the
    // figure is the cost of recording alone.
    auto record = [&] {
      const auto t = std::chrono::steady_clock::now();
      g->DisplayListBegin(*program, ICGraphics2d::IDisplayProgram::FastAndCompact);
      DrawQuads(*g, image, places);
      g->DisplayListEnd();
      recordSeconds = Seconds(t);
    };
    auto replay = [&] {
      begin();
      g->Run(*program);
      glFinish();
    };

    // The order matters: the direct frame must be read before the replay clears it, and the
    // program must be recorded before it can be run.
    direct();
    const std::vector<uint32_t> a = ReadFrame();
    record();
    replay();
    std::vector<uint32_t> b = ReadFrame();
    // One flipped bit in the middle pixel makes equal frames compare as different.
    if (bench::Skewed()) b[b.size() / 2] ^= 1;
    if (a != b) {
      fprintf(stderr, "g2d_bench: the replayed frame differs from the direct one\n");
      // Sets the status instead of returning, so the timing is skipped but the clean-up below
      // still runs.
      status = 1;
    }
    std::vector<double> td, tr, trec, ratio;
    for (int run = 0; run < kRuns && status == 0; ++run) {
      auto t = std::chrono::steady_clock::now();
      direct();
      td.push_back(Seconds(t));
      record();
      trec.push_back(recordSeconds);
      t = std::chrono::steady_clock::now();
      replay();
      tr.push_back(Seconds(t));
      // The ratio is formed within each run, from two frames drawn close together, and the median
      // is taken over these ratios. A slowdown lasting a whole run then largely cancels out.
      ratio.push_back(tr.back() / td.back());
    }
    if (status == 0) {
      printf("frame of %d textured 16x16 quads, %d interleaved runs (medians)\n", kQuads, kRuns);
      printf("  direct:           %8.3f ms\n", Median(td) * 1e3);
      printf("  record (mode 3):  %8.3f ms\n", Median(trec) * 1e3);
      printf("  replay:           %8.3f ms\n", Median(tr) * 1e3);
      printf("replay / direct: ratio median %.2f (%.2f..%.2f) over %d interleaved runs\n",
             Median(ratio), *std::min_element(ratio.begin(), ratio.end()),
             *std::max_element(ratio.begin(), ratio.end()), kRuns);
      bench::PrintMemory("a frame", replay, "direct", direct);
    }
    delete program;
    device->RenderEnd();
  }
  // Cleared first, so the static pointer does not refer to a deleted core.
  CApplet::m_pCore = nullptr;
  delete core;
  return status;
}
