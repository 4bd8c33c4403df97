// Layout and render time of a widget page of 100 text items on the headless
// GLES context (480 x 320, a bitmap font from our atlas writer): the first
// frame of a new tree (every item measured, broken into lines and painted),
// and an unchanged frame (the page repainted, no layout). The peer is the
// same page drawn without the toolkit: each text painted at its row through
// the font under the page's clip, as a screen would without widgets. Both
// must leave the same pixels; then the three run interleaved and the medians
// and the median ratios with their spread are printed.
//
//   game_ui_bench [--quick] [runs]   (at least 5; default 7; --quick: two runs)
#include <GLES/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../foundation/bench/BenchRounds.h"
#include "AppScope.h"
#include "BitmapFontAtlas.h"
#include "CApplet.h"
#include "CFont.h"
#include "CGraphics_Android.h"
#include "CInputStream.h"
#include "CPageWidget.h"
#include "CRenderSurfaceBuffer.h"
#include "CRenderSurface_OGLES.h"
#include "CTextWidgets.h"
#include "ICCore.h"
#include "JNILink.h"
#include "kq/testing.h"

namespace {

using Clock = std::chrono::steady_clock;

// The context, the page, the peer's clip and the read-back buffer all share this size; the pixel
// comparison depends on it.
constexpr int kW = 480, kH = 320;
constexpr int kItems = 100;
constexpr int kFramesPerRun = 10;

// Ends the process, so main can use a pointer straight after testing it without another branch.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "ui page bench: %s\n", what);
  std::exit(1);
}

// Holds only letters, digits and the colon as glyphs, with the space as a control entry. Words
// added to Texts must stay within these characters.
fontatlas::Atlas Glyphs() {
  fontmetrics::Font f;
  f.glyphHeight = 12;
  f.spacing = 1;
  auto add = [&f](wchar_t first, wchar_t last) {
    for (wchar_t c = first; c <= last; ++c)
      f.glyphs.push_back({static_cast<uint16_t>(c), 0, 0, 6, 10, 0, 1, 7});
  };
  add(L'a', L'z');
  add(L'A', L'Z');
  add(L'0', L'9');
  f.glyphs.push_back({L':', 0, 0, 2, 8, 0, 2, 3});
  f.controls = {{L' ', 4}};
  return fontatlas::Layout(f, 16);
}

// Item texts of one line each, of varied length.
std::vector<std::wstring> Texts() {
  static const wchar_t* kWords[] = {L"alpha",   L"Bravo", L"charlie", L"delta", L"Echo",
                                    L"foxtrot", L"golf",  L"Hotel",   L"india", L"juliet"};
  std::vector<std::wstring> out;
  for (int i = 0; i < kItems; ++i) {
    std::wstring s = L"Item " + std::to_wstring(i) + L":";
    // Items get two to six words, picked by index so that every run draws the same texts: item 0
    // is "Item 0: alpha delta", item 1 "Item 1: Hotel alpha delta".
    for (int w = 0; w < 2 + i % 5; ++w) s += std::wstring(L" ") + kWords[(i * 7 + w * 3) % 10];
    out.push_back(s);
  }
  return out;
}

// Each element is one whole RGBA pixel, so comparing two of these vectors compares the full
// screens.
std::vector<uint32_t> Screen() {
  std::vector<uint32_t> px(static_cast<size_t>(kW) * kH);
  glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

// Takes a copy because sorting reorders it. It must not be empty; an even count gives the upper of
// the two middle values, so --quick reports the larger of its two runs.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The page is given the addresses of these items, so the struct is built on the heap and stays in
// place while it is in use.
struct Page {
  CPageWidget page;
  CTextWidget items[kItems];
};

}  // namespace

int main(int argc, char** argv) {
  const bool quick = bench::QuickMode(argc, argv);
  // A count below 5, or one that atoi can't read, becomes 5; quick mode ignores the argument.
  const int runs = quick ? 2 : argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
  bench::Describe(
      "layout and render of a widget page of 100 text items on headless GLES (480 x 320, a bitmap "
      "font): the first frame of a new tree and an unchanged frame; wall time",
      "the same texts painted at their rows through the font under the page's clip, without the "
      "toolkit (the same pixels first)",
      "independent of the processor's vector units: the toolkit's page and the immediate drawing "
      "go through the same font onto llvmpipe in this process, so its speed cancels; "
      "LP_NATIVE_VECTOR_WIDTH=128 left the ratios at 1.14 and 1.17 (1.16, 1.17 unswitched); glibc "
      "cut to SSE2 or without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) moved neither; wall time; "
      "a GPU driver (Mesa loads one where a render node exists) would price the draws differently");
  kq::testing::GlesContext gl{kW, kH};
  if (!gl.ok()) Fail(gl.error().c_str());
  CApplet applet{kW, kH};
  JNILink_initGLAttributes(888, 1, 1, 32, 8);
  __zemrajni_scale2D_factor_x = __zemrajni_scale2D_factor_y = 1.0f;
  __zemrajni_upscale_factor_x = __zemrajni_upscale_factor_y = 0x10000;
  ICCore* core = ICCore::CreateInstance();
  // The core is set on CApplet before the graphics objects are requested and taken away only after
  // the scope is deleted.
  CApplet::m_pCore = core;
  AppScope* scope = new AppScope();
  ICGraphics* device = ICGraphics::GetInstance();
  static const ICGraphics::Param kNone[] = {{0, 0}};
  if (device == nullptr || !device->Initialize(kNone)) Fail("no graphics device");
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (g == nullptr || g->Initialize() != 1) Fail("no 2D renderer");

  fontatlas::Atlas atlas = Glyphs();
  fontmetrics::Bytes png = atlas.Png(), metrics = atlas.Metrics();
  CArrayInputStream in;
  // The stream is opened on png's own memory, so png must stay alive until the image has been
  // loaded from it.
  in.Open(png.data(), static_cast<uint32_t>(png.size()));
  CRenderSurface_OGLES_Texture image;
  using S = ICRenderSurface;
  const S::Param params[] = {{S::ColorBufferFormat, RSBFormat_A8B8G8R8},
                             {S::PointerToSourceImageStream, reinterpret_cast<uintptr_t>(&in)},
                             {S::MimeKeyOfSourceImageStream, CRenderSurfaceBuffer::kMimeKeyPNG},
                             {0, 0}};
  if (image.Initialize(params) != 1) Fail("font atlas not loaded");
  CGraphicFont font;
  if (font.ParseFontMetrics(metrics.data(), static_cast<uint32_t>(metrics.size())) != 1)
    Fail("font metrics not parsed");
  // The font draws from this image, so the image must outlast the last frame painted.
  font.SetFontImage(&image);
  const std::vector<std::wstring> texts = Texts();
  const int rowH = font.GetFontHeight();

  // Both sides start every frame here, so the clear costs them the same and no pixels of an
  // earlier frame can make a comparison pass.
  auto begin = [&] {
    const ICGraphics::RenderBeginSettings keep = {1};
    device->RenderBegin(&keep);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    g->RenderBegin();
    g->LoadIdentity();
  };
  // Returns a tree that has not been rendered yet, so its first HandleRender carries the work of a
  // first frame.
  auto build = [&] {
    auto p = std::make_unique<Page>();
    p->page.SetTransparent(1);
    for (int i = 0; i < kItems; ++i) {
      p->items[i].SetTransparent(1);
      p->items[i].SetFont(&font);
      p->items[i].SetText(texts[static_cast<size_t>(i)].c_str());
      p->items[i].SetMaxLines(2);
      p->page.Add(&p->items[i]);
    }
    p->page.SetRect(0, 0, kW, kH);
    return p;
  };
  // The peer: every text at its row under the page's clip.
  auto immediate = [&] {
    CRectangle clip;
    clip.width = kW;
    clip.height = kH;
    g->SetClip(clip);
    // All 100 texts are submitted, including rows that start below the 320-pixel screen and are
    // cut off by the clip.
    for (int i = 0; i < kItems; ++i)
      font.PaintText(texts[static_cast<size_t>(i)].c_str(), -1, 0, i * rowH, -1, -1);
  };

  // Same pixels first.
  begin();
  std::unique_ptr<Page> page = build();
  page->page.HandleRender();
  const std::vector<uint32_t> toolkit = Screen();
  // Keeps two blank screens from passing as equal. The mask drops alpha, which the clear sets to
  // one, so only pixels with colour count.
  if (std::count_if(toolkit.begin(), toolkit.end(),
                    [](uint32_t v) { return (v & 0xFFFFFF) != 0; }) < 1000)
    Fail("the page drew no text");
  begin();
  immediate();
  std::vector<uint32_t> peerScreen = Screen();
  // With the skew on, one flipped bit must make the comparison below fail, which shows that it can
  // detect a difference.
  if (bench::Skewed()) peerScreen[7] ^= 1;
  if (peerScreen != toolkit) Fail("the page and the immediate drawing differ");
  begin();
  // Marking the page dirty makes it repaint while its texts and rectangle stay the same, which is
  // the unchanged frame timed later.
  page->page.SetDirty();
  page->page.HandleRender();
  if (Screen() != toolkit) Fail("the unchanged frame differs from the first");

  auto seconds = [](const std::function<void()>& work) {
    // The first glFinish keeps earlier queued drawing out of the time; the second makes the
    // measured drawing complete before the clock is read.
    glFinish();
    const auto start = Clock::now();
    work();
    glFinish();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  std::vector<double> first, unchanged, peer, firstRatio, unchangedRatio;
  for (int r = 0; r < runs; ++r) {
    std::vector<std::unique_ptr<Page>> pages;
    // The trees are built ahead of the clock, one per frame, because a tree gives only one first
    // frame. Their construction and destruction are not timed.
    for (int f = 0; f < kFramesPerRun; ++f) pages.push_back(build());
    const double tf = seconds([&] {
      for (auto& p : pages) {
        begin();
        p->page.HandleRender();
      }
    });
    const double tu = seconds([&] {
      for (int f = 0; f < kFramesPerRun; ++f) {
        begin();
        page->page.SetDirty();
        page->page.HandleRender();
      }
    });
    const double tp = seconds([&] {
      for (int f = 0; f < kFramesPerRun; ++f) {
        begin();
        immediate();
      }
    });
    first.push_back(tf / kFramesPerRun);
    unchanged.push_back(tu / kFramesPerRun);
    peer.push_back(tp / kFramesPerRun);
    // Each ratio uses times from the same round, so a slow spell of the machine tends to affect
    // both sides. All three loops draw the same number of frames, so the totals can be divided
    // directly.
    firstRatio.push_back(tf / tp);
    unchangedRatio.push_back(tu / tp);
  }
  std::printf("page of %d text items, %d x %d, %d runs of %d frames\n", kItems, kW, kH, runs,
              kFramesPerRun);
  // The ratio shown is the median of the rounds' ratios, which can differ from the ratio of the
  // two median times.
  std::printf("first frame (layout + render)  %8.3f ms   /immediate %.2f (%.2f .. %.2f)\n",
              Median(first) * 1e3, Median(firstRatio),
              *std::min_element(firstRatio.begin(), firstRatio.end()),
              *std::max_element(firstRatio.begin(), firstRatio.end()));
  std::printf("unchanged frame (render)       %8.3f ms   /immediate %.2f (%.2f .. %.2f)\n",
              Median(unchanged) * 1e3, Median(unchangedRatio),
              *std::min_element(unchangedRatio.begin(), unchangedRatio.end()),
              *std::max_element(unchangedRatio.begin(), unchangedRatio.end()));
  std::printf("immediate drawing (peer)       %8.3f ms\n", Median(peer) * 1e3);
  bench::PrintMemory(
      "first frame (layout + render)",
      [&] {
        begin();
        // Unlike the timed loop, this includes building the tree; the temporary page is destroyed
        // at the end of this statement, before glFinish.
        build()->page.HandleRender();
        glFinish();
      },
      "immediate",
      [&] {
        begin();
        immediate();
        glFinish();
      });

  // The widgets go before the image their font draws from, and the image is destroyed while the
  // graphics objects and the context still exist.
  page.reset();
  image.Destroy();
  delete scope;
  CApplet::m_pCore = nullptr;
  delete core;
  return 0;
}
