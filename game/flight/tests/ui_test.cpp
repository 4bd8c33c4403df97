// The overlay helper on the running application: the fade and its drawing,
// placeholders, text wrapping and the image cache.
#include <gtest/gtest.h>
#include <GLES/gl.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FlightScenes.h"
#include "ICGraphics2d.h"
#include "ShellApp.h"
#include "UI.h"
#include "np_mem.h"

namespace ui_test {

using namespace flightscenes;

constexpr int kWidth = 480, kHeight = 320;
constexpr uint32_t kFirstOverlay = 0x2000;

class Overlay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    Bytes face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(face.size(), 1000u) << "fonts-dejavu-core";
    packwriter::Pack pack = GamePack();
    AddFonts(pack, face);
    AddOverlayImages(pack, kFirstOverlay, 150);
    ASSERT_EQ(shell.Start(pack), 0);
    ui = new UI(kWidth, kHeight);
    ui->update(16);  // the first update counts no time
  }
  void TearDown() override { delete ui; }

  // The colour drawn at the screen's centre by paintFade over black.
  uint32_t FadeOver() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ICGraphics2d* g = ICGraphics2d::GetInstance();
    g->RenderBegin();
    ui->paintFade();
    g->RenderEnd();
    uint8_t p[4] = {};
    glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }

  shelltest::ShellApp shell{kWidth, kHeight};
  UI* ui = nullptr;
};

TEST_F(Overlay, FadesCoverAndClear) {
  ui->setFadeColor(255, 255, 255);
  EXPECT_EQ(ui->getFadeStatus(), UI::kClear);
  ui->fade(UI::kFadeOut, 0.35f, 250, 0);
  EXPECT_EQ(ui->getFadeStatus(), UI::kFadingOut);
  ui->update(100);
  ui->update(150);
  EXPECT_EQ(ui->getFadeStatus(), UI::kCovered);
  EXPECT_EQ(ui->getFadeAlpha(), 89);
  EXPECT_EQ(FadeOver(), 0x595959u);  // white at 89 of 255 over black

  ui->fade(UI::kFadeOut, 1.0f, 1000, 0);  // a stronger cover: only the remaining 650 ms
  EXPECT_EQ(ui->getFadeAlpha(), 89);
  ui->update(649);
  EXPECT_EQ(ui->getFadeStatus(), UI::kFadingOut);
  ui->update(1);
  EXPECT_EQ(ui->getFadeStatus(), UI::kCovered);
  EXPECT_EQ(ui->getFadeAlpha(), 255);

  ui->fade(UI::kFadeIn, 1.0f, 1000, 0);
  EXPECT_EQ(ui->getFadeAlpha(), 255);
  EXPECT_EQ(ui->getFadeStatus(), UI::kFadingIn);
  ui->update(910);
  EXPECT_EQ(ui->getFadeAlpha(), 22);
  EXPECT_EQ(FadeOver(), 0u);  // below 24: nothing drawn
  ui->update(90);
  EXPECT_EQ(ui->getFadeStatus(), UI::kClear);
  EXPECT_EQ(ui->getFadeAlpha(), 0);

  ui->fade(UI::kFadeIn, 1.0f, 1000, 0.35f);  // fades in, then stays covered at 0.35
  ui->update(1000);
  EXPECT_EQ(ui->getFadeStatus(), UI::kCovered);
  EXPECT_FLOAT_EQ(ui->getFadeOpacity(), 0.35f);
  EXPECT_EQ(ui->getFadeAlpha(), 89);

  ui->fade(UI::kFadeOut, 0.5f, 0, 0);  // no time: done at once, no division by zero
  EXPECT_EQ(ui->getFadeStatus(), UI::kCovered);
  EXPECT_EQ(ui->getFadeAlpha(), 127);
}

TEST_F(Overlay, PlaceholdersAreReplacedByTheirArguments) {
  wchar_t three[] = L"3", seven[] = L"7";
  wchar_t* args[] = {three, seven};
  struct Case {
    const wchar_t* text;
    int n;
    const wchar_t* expected;
  } cases[] = {
      {L"%0 of %1", 2, L"3 of 7"},
      {L"%0%0%0%0%0 %1", 2, L"33333 7"},  // used again and again
      {L"%5 and %0", 2, L"%5 and 3"},     // no argument: copied as it stands
      {L"100% sure %", 2, L"100% sure %"},
      {L"", 0, L""},
  };
  for (const Case& c : cases) {
    wchar_t* out = UI::substitute(c.text, args, c.n);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::wstring(out), c.expected) << std::wstring(c.text).size();
    np_free(out);
  }
  char a[] = "x", b[] = "yy";
  char* narrowArgs[] = {a, b};
  char* narrow = UI::substitute("%1-%0-%2", narrowArgs, 2);
  EXPECT_STREQ(narrow, "yy-x-%2");
  np_free(narrow);
  wchar_t* fromText = ui->substitute(static_cast<int>(packwriter::sample::kLocaleText), args, 2);
  EXPECT_EQ(std::wstring(fromText), L"Hello");
  np_free(fromText);
}

TEST_F(Overlay, TextWrapsOnlyAtSpacesAndAtMostAHundredLines) {
  int w = 0, h = 0;
  EXPECT_EQ(ui->getTextDimension(L"short", 0, &w, &h, -1, false), 0);
  const int lineHeight = ui->getFontHeight(0);
  ASSERT_GT(lineHeight, 0);
  EXPECT_EQ(h, lineHeight);
  const int shortWidth = w;

  EXPECT_EQ(ui->getTextDimension(L"short short short", 0, &w, &h, shortWidth + 4, false), 1);
  EXPECT_EQ(ui->lineCount(), 3);
  EXPECT_EQ(h, 3 * lineHeight);
  EXPECT_EQ((std::vector<int>{ui->lineStart(1), ui->lineLength(1)}), (std::vector<int>{6, 5}));

  // A word wider than the wrap width is not cut: it takes its line whole.
  ASSERT_EQ(ui->getTextDimension(L"wwwwwwwwwwwwwwwwwwww end", 0, &w, &h, 60, false), 1);
  EXPECT_EQ(ui->lineCount(), 2);
  EXPECT_EQ(ui->lineLength(0), 20);
  EXPECT_GT(ui->lineWidth(0), 60);
  EXPECT_EQ(w, ui->lineWidth(0));
  ASSERT_EQ(ui->getTextDimension(L"a wwwwwwwwwwwwwwwwwwww", 0, &w, &h, 60, false), 1);
  EXPECT_EQ((std::vector<int>{ui->lineCount(), ui->lineStart(1), ui->lineLength(1)}),
            (std::vector<int>{2, 2, 20}));
  ASSERT_EQ(ui->getTextDimension(L"WWW", 0, &w, &h, 1, false), 1);
  EXPECT_EQ(ui->lineCount(), 1);

  std::wstring many;
  for (int i = 0; i < 300; ++i) many += L"W ";
  ASSERT_EQ(ui->getTextDimension(many.c_str(), 0, &w, &h, 1, false), 1);
  EXPECT_EQ(ui->lineCount(), UI::kMaxLines);
  ASSERT_EQ(ui->getTextDimension(many.c_str(), 0, &w, &h, 40, true), 1);
  EXPECT_EQ(ui->lineCount(), 1);
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  g->RenderBegin();
  ui->paintText(many.c_str(), 0, 10, 10, 200, UI::kLeft | UI::kTop, false);
  ui->paintText(static_cast<int>(packwriter::sample::kLocaleText), 1, 240, 160, -1, 3, false);
  g->RenderEnd();
}

// Wrapped text is placed line by line as its anchor places one line: each
// line of "short short" (two lines of "short") lies across the anchor point
// as the single "short" does with the same anchor, and the block sits above,
// below or around the point as the anchor's vertical bits say.
TEST_F(Overlay, WrappedTextFollowsItsAnchorLikeASingleLine) {
  int shortW = 0, lineH = 0;
  ui->getTextDimension(L"short", 0, &shortW, &lineH, -1, false);
  ASSERT_GT(shortW, 10);
  const int wrap = shortW + 4, x = 240, y = 160;
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  // The light pixels' columns and rows: {left, right, top, bottom}, all -1 when none.
  auto ink = [&](const wchar_t* text, int anchor, int wrapWidth) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    g->RenderBegin();
    ui->paintText(text, 0, x, y, wrapWidth, anchor, false);
    g->RenderEnd();
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<int> box = {-1, -1, -1, -1};
    for (int row = 0; row < kHeight; ++row)
      for (int column = 0; column < kWidth; ++column) {
        if (rgba[(static_cast<size_t>(kHeight - 1 - row) * kWidth + column) * 4] < 120) continue;
        if (box[0] < 0 || column < box[0]) box[0] = column;
        if (column > box[1]) box[1] = column;
        if (box[2] < 0) box[2] = row;
        box[3] = row;
      }
    return box;
  };
  const int anchors[] = {UI::kLeft | UI::kTop,       UI::kHCenter | UI::kTop,
                         UI::kRight | UI::kTop,      UI::kHCenter | UI::kVCenter,
                         UI::kHCenter | UI::kBottom, UI::kRight | UI::kBottom,
                         UI::kLeft | UI::kVCenter,   UI::kHCenter};
  for (const int anchor : anchors) {
    SCOPED_TRACE("anchor " + std::to_string(anchor));
    ASSERT_EQ(ui->getTextDimension(L"short short", 0, nullptr, nullptr, wrap, false), 1);
    ASSERT_EQ(ui->lineCount(), 2);
    const std::vector<int> one = ink(L"short", anchor, -1);
    const std::vector<int> two = ink(L"short short", anchor, wrap);
    ASSERT_GE(one[0], 0);
    ASSERT_GE(two[0], 0);
    // Across: the same columns as the single line.
    EXPECT_NEAR(two[0], one[0], 1);
    EXPECT_NEAR(two[1], one[1], 1);
    // Down: two lines' height where the anchor puts a block of that height.
    const int top = (anchor & UI::kBottom)    ? y - 2 * lineH
                    : (anchor & UI::kVCenter) ? y - lineH
                                              : y;
    EXPECT_GE(two[2], top);
    EXPECT_LT(two[3], top + 2 * lineH);
    EXPECT_GE(two[3], top + lineH);
  }
}

TEST_F(Overlay, ImageCacheEmptiesWhenFull) {
  int w = 0, h = 0;
  ui->getImageSize(static_cast<int>(kFirstOverlay), &w, &h);
  EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{8, 6}));
  for (uint32_t i = 1; i < 149; ++i) ui->getImageSize(static_cast<int>(kFirstOverlay + i), &w, &h);
  EXPECT_EQ(ui->imageCacheUsed(), 149);
  ui->getImageSize(static_cast<int>(kFirstOverlay + 5), &w, &h);  // a hit changes nothing
  EXPECT_EQ(ui->imageCacheUsed(), 149);
  ui->getImageSize(static_cast<int>(kFirstOverlay + 149), &w, &h);  // the 150th
  EXPECT_EQ(ui->imageCacheUsed(), 1);
  EXPECT_EQ(ui->imageCacheId(0), static_cast<int>(kFirstOverlay + 149));
  EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{8, 6}));
  w = h = -5;
  ui->getImageSize(0x03000777, &w, &h);  // not in the pack
  EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{0, 0}));
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  g->RenderBegin();
  ui->paintImage(static_cast<int>(kFirstOverlay), 100, 100, 3);
  ui->paintFillRect(0, 0, 20, 20, 0xFF00FF00, false, UI::kLeft | UI::kTop);
  g->RenderEnd();
  uint8_t p[4] = {};
  glReadPixels(5, kHeight - 6, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{0, 255, 0}));
  ui->dimensionsChanged(kWidth, kHeight);
  EXPECT_EQ(ui->imageCacheUsed(), 0);
}

TEST(OverlayAlign, AnchorsMoveThePoint) {
  struct Case {
    int anchor, x, y;
  } cases[] = {{20, 100, 50}, {17, 90, 50}, {3, 90, 45}, {36, 100, 40}, {40, 80, 40}, {10, 80, 45}};
  for (const Case& c : cases) {
    int x = 100, y = 50;
    UI::align(&x, &y, c.anchor, 20, 10);
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{c.x, c.y})) << c.anchor;
  }
}

}  // namespace ui_test
