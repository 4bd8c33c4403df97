// Widget trees on the headless GLES context (480 x 320, the design screen):
// the GL device and 2D renderer started, an application executor whose
// registry collects the events widgets post, the application properties the
// soft-key bar reads, and a box font whose glyphs are solid boxes, so a
// painted text is a rectangle of known size on the screen.
#ifndef VAYLO_UI_TESTS_UITESTSCENE_H
#define VAYLO_UI_TESTS_UITESTSCENE_H

#include <gtest/gtest.h>
#include <GLES/gl.h>

#include <string>
#include <vector>

#include "CApp.h"
#include "CDrawUtil.h"
#include "CEvent.h"
#include "CFont.h"
#include "CInputStream.h"
#include "CProperties.h"
#include "CRegistry.h"
#include "CWidget.h"
#include "Gles2dScene.h"
#include "ImageWriters.h"
#include "CRenderSurfaceBuffer.h"
#include "CRenderSurface_OGLES.h"

namespace uitest {

constexpr int kScreenW = 480, kScreenH = 320;
constexpr uint32_t kBlack = 0xFF000000u;

// Every character is a box of one advance (6 pixels unless set per
// character) by the font height (16); painting fills the boxes of the drawn
// characters in the font's colour and records the call.
class BoxFont : public CFont {
 public:
  struct Call {
    std::wstring text;
    int x, y;
  };
  explicit BoxFont(uint32_t colour = 0xFF00FF00u, int advance = 6, int height = 16)
      : colour(colour), advance(advance), height(height) {}
  int GetFontHeight() const override { return height; }
  int GetMinLineSpacing() const override { return 0; }
  int GetWidth(wchar_t c) const override { return c == L'.' ? dotAdvance : advance; }
  int MeasureTextWidth(const wchar_t* text, int count, int maxWidth, int* fitCount) const override {
    int w = 0, n = 0;
    for (; text != nullptr && (count < 0 ? text[n] != 0 : n < count) && text[n] != 0; ++n) {
      const int next = w + GetWidth(text[n]);
      if (maxWidth >= 0 && next > maxWidth) break;
      w = next;
    }
    if (fitCount != nullptr) *fitCount = n;
    return w;
  }
  void PaintText(const wchar_t* text, int count, int x, int y, int, int) const override {
    std::wstring s =
        count < 0 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(count));
    calls.push_back({s, x, y});
    const int w = MeasureTextWidth(s.c_str(), -1, -1, nullptr);
    // Colour 0: measured and recorded, not drawn.
    if (w > 0 && colour != 0)
      CDrawUtil::Fill(x, y, x + w, y + height, colour, ICGraphics2d::Rectangles);
  }

  uint32_t colour;
  int advance, height;
  int dotAdvance = 4;
  mutable std::vector<Call> calls;
};

// An opaque GL texture surface from a generated PNG; px gives 0xAARRGGBB.
class TestImage {
 public:
  TestImage(int w, int h, const std::function<uint32_t(int, int)>& px) {
    png = imagewriters::TrueColorPng(static_cast<uint32_t>(w), static_cast<uint32_t>(h), true, px)
              .Build();
    in.Open(png.data(), static_cast<uint32_t>(png.size()));
    using S = ICRenderSurface;
    const S::Param params[] = {{S::ColorBufferFormat, RSBFormat_A8B8G8R8},
                               {S::PointerToSourceImageStream, reinterpret_cast<uintptr_t>(&in)},
                               {S::MimeKeyOfSourceImageStream, CRenderSurfaceBuffer::kMimeKeyPNG},
                               {0, 0}};
    ok = surface.Initialize(params) == 1;
  }
  TestImage(int w, int h, uint32_t colour)
      : TestImage(w, h, [colour](int, int) { return colour; }) {}
  ~TestImage() { surface.Destroy(); }
  TestImage(const TestImage&) = delete;
  TestImage& operator=(const TestImage&) = delete;
  ICRenderSurface* get() { return &surface; }

  std::vector<uint8_t> png;
  CArrayInputStream in;
  CRenderSurface_OGLES_Texture surface;
  bool ok = false;
};

struct Posted {
  uint32_t id;
  uintptr_t p1, p2;
  bool operator==(const Posted& o) const { return id == o.id && p1 == o.p1 && p2 == o.p2; }
};
inline std::ostream& operator<<(std::ostream& os, const Posted& p) {
  return os << "{0x" << std::hex << p.id << std::dec << ", " << p.p1 << ", 0x" << std::hex << p.p2
            << std::dec << "}";
}

struct Box {
  int x, y, w, h;
  bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << "}";
}

inline Box BoxOf(const CRectangle& r) { return {r.x, r.y, r.width, r.height}; }

class UiScene : public ::testing::Test, protected Gles2dScene {
 protected:
  UiScene() : Gles2dScene(kScreenW, kScreenH) {}

  void SetUp() override {
    Start();
    if (HasFatalFailure()) return;
    scope->app->m_executor = new CAppExecutor();
    scope->app->m_executor->m_registry = new CExecutableRegistry();
    SetUiPropertiesSource(&UiScene::Properties);
    Frame();
  }
  void TearDown() override {
    DropPosted();
    if (scope != nullptr && scope->app->m_executor != nullptr) {
      delete scope->app->m_executor->m_registry;
      scope->app->m_executor->m_registry = nullptr;
    }
    SetUiPropertiesSource(nullptr);
    properties().Destroy();
    Stop();
  }

  static CProperties& properties() {
    static CProperties* p = new CProperties();
    return *p;
  }
  static const CProperties* Properties() { return &properties(); }

  // A new frame on a black screen.
  void Frame() {
    const ICGraphics::RenderBeginSettings keep = {1};
    device->RenderBegin(&keep);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    g->RenderBegin();
    g->LoadIdentity();
  }

  // Events posted to the executor's registry, oldest first.
  std::vector<Posted> Posts() {
    std::vector<Posted> out;
    CExecutableRegistry* r = scope->app->m_executor->m_registry;
    for (CSystemElement* e = r->GetHighEnd(); !r->IsEnd(e); e = e->m_pPrev) {
      if (e->m_dataClassId != CMessage::kClassId) continue;
      const CMessage* m = static_cast<const CMessage*>(static_cast<CExecutable*>(e->m_pData));
      out.push_back({m->m_eventId, m->GetArgValue(0), m->GetArgValue(1)});
    }
    return out;
  }
  void DropPosted() {
    if (scope == nullptr || scope->app->m_executor == nullptr) return;
    CExecutableRegistry* r = scope->app->m_executor->m_registry;
    if (r == nullptr) return;
    while (!r->IsEmpty()) {
      CSystemElement* e = r->GetHighEnd();
      r->Remove(*e);
      if (e->m_dataClassId == CMessage::kClassId) delete static_cast<CExecutable*>(e->m_pData);
      delete e;
    }
  }

  // The screen as 0xAARRGGBB, top row first.
  std::vector<uint32_t> Screen() {
    std::vector<uint32_t> raw(static_cast<size_t>(kScreenW) * kScreenH);
    glReadPixels(0, 0, kScreenW, kScreenH, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    std::vector<uint32_t> out(raw.size());
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x) {
        const uint32_t v = raw[static_cast<size_t>(kScreenH - 1 - y) * kScreenW + x];
        out[static_cast<size_t>(y) * kScreenW + x] =
            (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF) | (v & 0xFF000000u);
      }
    return out;
  }
  static uint32_t At(const std::vector<uint32_t>& s, int x, int y) {
    return s[static_cast<size_t>(y) * kScreenW + x] | 0xFF000000u;
  }
  // The bounding box of the pixels of one colour ({0, 0, 0, 0} when none).
  static Box Where(const std::vector<uint32_t>& s, uint32_t colour) {
    int x0 = kScreenW, y0 = kScreenH, x1 = -1, y1 = -1;
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x)
        if (At(s, x, y) == (colour | 0xFF000000u)) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  static int Count(const std::vector<uint32_t>& s, uint32_t colour) {
    int n = 0;
    for (uint32_t v : s) n += (v | 0xFF000000u) == (colour | 0xFF000000u);
    return n;
  }
};

// Pointer position of an event: y in the high 16 bits.
inline uint32_t Pt(int x, int y) {
  return static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x);
}

}  // namespace uitest

#endif  // VAYLO_UI_TESTS_UITESTSCENE_H
