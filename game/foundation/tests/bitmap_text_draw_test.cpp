// Bitmap-font text drawn through the 2D renderer on the headless context:
// `PaintText` of the font and `Draw` of a text model, read back and matched
// glyph by glyph against the atlas colours of our atlas writer.
#include <gtest/gtest.h>
#include <GLES/gl.h>

#include <vector>

#include "AppScope.h"
#include "Gles2dScene.h"
#include "BitmapFontAtlas.h"
#include "CApplet.h"
#include "CFont.h"
#include "CGraphics2d_Lite_OGLES.h"
#include "CGraphics_Android.h"
#include "CInputStream.h"
#include "CRenderSurfaceBuffer.h"
#include "CRenderSurface_OGLES.h"
#include "CRenderText2d.h"
#include "ICCore.h"
#include "JNILink.h"
#include "kq/testing.h"

namespace bitmap_text_draw_test {

constexpr int kScreenW = 160, kScreenH = 64;
constexpr int kSpacing = 2;

// A, B, C with their own sizes and offsets; tab and space advance only.
fontatlas::Atlas SmallAtlas() {
  fontmetrics::Font f;
  f.spacing = kSpacing;
  f.glyphs = {{'A', 0, 0, 6, 8, 1, 2, 8}, {'B', 0, 0, 5, 9, 0, 0, 7}, {'C', 0, 0, 7, 7, -1, 3, 9}};
  f.controls = {{' ', 5}, {'\t', 12}};
  return fontatlas::Layout(f, 2);
}

struct Box {
  int x, y, w, h;
  bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "{" << b.x << ", " << b.y << ", " << b.w << " x " << b.h << "}";
}

class BitmapTextDraw : public ::testing::Test, protected Gles2dScene {
 protected:
  BitmapTextDraw() : Gles2dScene(kScreenW, kScreenH) {}
  void SetUp() override {
    Start();
    if (HasFatalFailure()) return;

    png = atlas.Png();
    in.Open(png.data(), static_cast<uint32_t>(png.size()));
    using S = ICRenderSurface;
    const S::Param params[] = {{S::ColorBufferFormat, RSBFormat_A8B8G8R8},
                               {S::PointerToSourceImageStream, reinterpret_cast<uintptr_t>(&in)},
                               {S::MimeKeyOfSourceImageStream, CRenderSurfaceBuffer::kMimeKeyPNG},
                               {0, 0}};
    ASSERT_EQ(image.Initialize(params), 1);
    const fontmetrics::Bytes metrics = atlas.Metrics();
    ASSERT_EQ(font.ParseFontMetrics(metrics.data(), static_cast<uint32_t>(metrics.size())), 1);
    font.SetFontImage(&image);
    Begin();
  }
  void TearDown() override {
    image.Destroy();
    Stop();
  }
  // A frame on a black screen.
  void Begin() {
    const ICGraphics::RenderBeginSettings keep = {1};
    device->RenderBegin(&keep);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    g->RenderBegin();
    g->SetColor(0xFFFFFFFFu);
    g->LoadIdentity();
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
  static bool Near(uint32_t got, uint32_t want) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int d = static_cast<int>(got >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF);
      if (d < -1 || d > 1) return false;
    }
    return true;
  }
  // The bounding box of the pixels showing a glyph's colour ({0, 0, 0, 0}
  // when none), and whether every pixel in it shows that colour.
  static Box Where(const std::vector<uint32_t>& screen, uint32_t colour, bool* solid = nullptr) {
    int x0 = kScreenW, y0 = kScreenH, x1 = -1, y1 = -1;
    for (int y = 0; y < kScreenH; ++y)
      for (int x = 0; x < kScreenW; ++x)
        if (Near(screen[static_cast<size_t>(y) * kScreenW + x], colour)) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return {0, 0, 0, 0};
    if (solid != nullptr) {
      *solid = true;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
          *solid = *solid && Near(screen[static_cast<size_t>(y) * kScreenW + x], colour);
    }
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  }
  static int Lit(const std::vector<uint32_t>& screen) {
    int n = 0;
    for (uint32_t v : screen) n += (v & 0xFFFFFF) != 0;
    return n;
  }

  fontatlas::Atlas atlas = SmallAtlas();
  fontmetrics::Bytes png;
  CArrayInputStream in;
  CRenderSurface_OGLES_Texture image;
  CGraphicFont font;
};

TEST_F(BitmapTextDraw, PaintTextPlacesEachGlyphAndClipsToTheLimits) {
  const uint32_t a = atlas.ColourOf('A'), b = atlas.ColourOf('B'), c = atlas.ColourOf('C');
  // Pens: A 0, B 8 + 2, space 10 + 7 + 2, C 19 + 5 + 2; '?' is skipped.
  font.PaintText(L"AB? C", -1, 30, 5, -1, -1);
  std::vector<uint32_t> s = Screen();
  bool solid = false;
  EXPECT_EQ(Where(s, a, &solid), (Box{31, 7, 6, 8}));
  EXPECT_TRUE(solid);
  EXPECT_EQ(Where(s, b, &solid), (Box{40, 5, 5, 9}));
  EXPECT_TRUE(solid);
  EXPECT_EQ(Where(s, c, &solid), (Box{55, 8, 7, 7}));
  EXPECT_TRUE(solid);
  EXPECT_EQ(Lit(s), 6 * 8 + 5 * 9 + 7 * 7);  // nothing else drawn

  // Width 14 and height 5: A loses rows below y offset + 3, B is cut to
  // 4 columns; count 2 leaves the third character out.
  Begin();
  font.PaintText(L"ABC", 2, 30, 30, 14, 5);
  s = Screen();
  EXPECT_EQ(Where(s, a), (Box{31, 32, 6, 3}));
  EXPECT_EQ(Where(s, b), (Box{40, 30, 4, 5}));
  EXPECT_EQ(Where(s, c), (Box{0, 0, 0, 0}));

  // Past the width a glyph is drawn 0 wide but still moves the pen.
  Begin();
  font.PaintText(L"ABA", -1, 0, 0, 9, -1);
  s = Screen();
  EXPECT_EQ(Where(s, a), (Box{1, 2, 6, 8}));
  EXPECT_EQ(Lit(s), 6 * 8);

  // Nothing for an empty count or text, or without an atlas image.
  Begin();
  font.PaintText(L"A", 0, 0, 0, -1, -1);
  font.PaintText(L"", -1, 0, 0, -1, -1);
  CGraphicFont bare;
  const fontmetrics::Bytes metrics = atlas.Metrics();
  ASSERT_EQ(bare.ParseFontMetrics(metrics.data(), static_cast<uint32_t>(metrics.size())), 1);
  bare.PaintText(L"ABC", -1, 0, 0, -1, -1);
  EXPECT_EQ(Lit(Screen()), 0);
}

TEST_F(BitmapTextDraw, TextModelSkipsMissingCharactersAndAdvancesOnControls) {
  const uint32_t a = atlas.ColourOf('A'), b = atlas.ColourOf('B'), c = atlas.ColourOf('C');
  struct Case {
    const void* text;
    uint32_t mime;
    Box a, b, c;
  };
  // "A?B\tC" from (10, 20): A at pen 0, B at 10 ('?' neither draws nor
  // advances), C at 19 + 2 + 12 after the tab; the same as narrow text.
  static const wchar_t kWide[] = L"A?B\tC";
  static const char kNarrow[] = "A?B\tC";
  // Without the unknown character nothing moves; a leading tab shifts all.
  static const wchar_t kTabFirst[] = L"\tAB";
  const Case cases[] = {
      {kWide, ICRenderText2d::kMimeWide, {11, 22, 6, 8}, {20, 20, 5, 9}, {42, 23, 7, 7}},
      {kNarrow, ICRenderText2d::kMimeNarrow, {11, 22, 6, 8}, {20, 20, 5, 9}, {42, 23, 7, 7}},
      {kTabFirst, ICRenderText2d::kMimeWide, {25, 22, 6, 8}, {34, 20, 5, 9}, {0, 0, 0, 0}},
  };
  for (const Case& k : cases) {
    Begin();
    CRenderText2d model;
    const ICRenderText2d::Param params[] = {
        {ICRenderText2d::PointerToFont, reinterpret_cast<uintptr_t>(&font)},
        {ICRenderText2d::PointerToReferenceText, reinterpret_cast<uintptr_t>(k.text)},
        {ICRenderText2d::MimeKeyOfReferenceText, k.mime},
        {0, 0}};
    ASSERT_EQ(model.Initialize(params), 1);
    g->Translate(10 << 16, 20 << 16);
    g->Draw(model);
    const std::vector<uint32_t> s = Screen();
    bool solid = false;
    EXPECT_EQ(Where(s, a, &solid), k.a) << std::hex << k.mime;
    EXPECT_TRUE(solid);
    EXPECT_EQ(Where(s, b, &solid), k.b) << std::hex << k.mime;
    EXPECT_TRUE(solid);
    EXPECT_EQ(Where(s, c), k.c) << std::hex << k.mime;
    EXPECT_EQ(Lit(s), k.a.w * k.a.h + k.b.w * k.b.h + k.c.w * k.c.h);
  }

  // Only control characters: nothing drawn. A model without a bitmap font
  // draws nothing either.
  Begin();
  CRenderText2d controls;
  const ICRenderText2d::Param onlyControls[] = {
      {ICRenderText2d::PointerToFont, reinterpret_cast<uintptr_t>(&font)},
      {ICRenderText2d::PointerToReferenceText, reinterpret_cast<uintptr_t>(L"\t \t")},
      {ICRenderText2d::MimeKeyOfReferenceText, ICRenderText2d::kMimeWide},
      {0, 0}};
  ASSERT_EQ(controls.Initialize(onlyControls), 1);
  g->Draw(controls);
  CRenderText2d empty;
  g->Draw(empty);
  EXPECT_EQ(Lit(Screen()), 0);
}

}  // namespace bitmap_text_draw_test
