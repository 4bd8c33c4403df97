// Progress bar, slider and soft-key bar: geometry read back from the screen,
// dirty tracking and the key presses a tap posts.
#include <gtest/gtest.h>

#include "CBarWidgets.h"
#include "CSoftkeyWidget.h"
#include "UiTestScene.h"

namespace bars_test {

using namespace uitest;

constexpr uint32_t kFrame = 0xFFFFFF00u, kShade = 0xFF0000FFu, kFill = 0xFF00FF00u;
constexpr uint32_t kBack = 0xFF202020u;

using Bars = UiScene;

TEST_F(Bars, ProgressFillsItsShareOfTheInnerLength) {
  // A bar 100 long has an inner length of 98.
  struct Row {
    int percent, filled;
  } rows[] = {{37, 36}, {150, 98}, {-5, 0}, {0, 0}, {100, 98}, {50, 49}};
  for (const Row& r : rows) {
    Frame();
    CProgressWidget bar;
    bar.SetColor(kBack, kFill, kFrame);
    bar.SetShadeColor(kShade);
    bar.SetWidth(6);
    bar.SetLength(100);
    bar.SetRect(10, 10, 110, 20);
    bar.SetPercent(r.percent);
    bar.HandleRender();
    const Box fill = Where(Screen(), kFill);
    EXPECT_EQ(fill.w, r.filled) << r.percent << " %";
  }
}

TEST_F(Bars, ProgressWithoutLengthSpansTheWidget) {
  CProgressWidget bar;
  bar.SetColor(kBack, kFill, kFrame);
  bar.SetShadeColor(kShade);
  bar.SetWidth(6);
  bar.SetRect(0, 0, 100, 10);
  EXPECT_EQ(bar.GetContentWidth(), CWidget::ContentFill);
  EXPECT_EQ(bar.GetContentHeight(), 8);
  bar.SetPercent(100);
  bar.HandleRender();
  const std::vector<uint32_t> s = Screen();
  EXPECT_EQ(Where(s, kFrame), (Box{2, 3, 98, 6}));
  EXPECT_EQ(Where(s, kFill), (Box{3, 4, 96, 4}));
  EXPECT_EQ(At(s, 1, 5), kBack);
  // Vertical: the same rules along y.
  Frame();
  bar.SetOrientation(0);
  bar.SetRect(0, 0, 10, 100);
  bar.SetPercent(50);
  bar.HandleRender();
  EXPECT_EQ(Where(Screen(), kFrame), (Box{3, 2, 6, 98}));
  EXPECT_EQ(Where(Screen(), kFill), (Box{4, 3, 4, 48}));
}

TEST_F(Bars, SettingTheSamePercentLeavesTheBarClean) {
  CProgressWidget bar;
  bar.SetRect(0, 0, 50, 10);
  bar.SetPercent(40);
  bar.HandleRender();
  ASSERT_FALSE(bar.GetDirty());
  bar.SetPercent(40);
  EXPECT_FALSE(bar.GetDirty());
  bar.SetPercent(41);
  EXPECT_TRUE(bar.GetDirty());
}

TEST_F(Bars, SliderThumbFollowsPageRangeAndPosition) {
  CSliderWidget slider;
  slider.SetColor(kBack, kFill, kFrame);
  slider.SetShadeColor(kShade);
  slider.SetWidth(8);
  slider.SetRect(100, 10, 8, 202);  // a track of 200
  EXPECT_EQ(slider.GetContentWidth(), 8);
  EXPECT_EQ(slider.GetContentHeight(), CWidget::ContentFill);
  // Thumb max(200 x 100 / 400, 320 / 8) = 50, from (200 - 50) x 150 / 300 + 1 = 76.
  slider.SetSlider(150, 300, 100);
  slider.HandleRender();
  std::vector<uint32_t> s = Screen();
  EXPECT_EQ(Where(s, kFill), (Box{101, 10 + 76, 6, 50}));
  EXPECT_EQ(Where(s, kShade), (Box{101, 11, 6, 200}));
  // A short page is held at an eighth of the screen height.
  Frame();
  slider.SetSlider(0, 1000, 10);
  slider.HandleRender();
  EXPECT_EQ(Where(Screen(), kFill), (Box{101, 11, 6, 40}));
  // Range 0, or a position out of range: the background only.
  for (int pos : {0, -1}) {
    Frame();
    slider.SetSlider(pos, pos == 0 ? 0 : 10, 100);
    slider.HandleRender();
    s = Screen();
    EXPECT_EQ(Count(s, kFill) + Count(s, kShade), 0);
    EXPECT_EQ(Where(s, kBack), (Box{100, 10, 8, 202}));
  }
}

class Softkeys : public UiScene {
 protected:
  BoxFont font{0xFF00FF00u, 6, 16};
  const wchar_t* ten = L"0123456789";          // 60 x 16
  const wchar_t* thirteen = L"0123456789abc";  // 78 x 16
};

TEST_F(Softkeys, LabelsSitAtTheEndsMovedInByTheOffset) {
  properties().Add(JADKEY__SOFTKEY_OFFSET, "5");
  CSoftkeyWidget bar;
  EXPECT_EQ(bar.m_offset, 5);
  EXPECT_FALSE(bar.IsReversed());
  bar.SetRect(0, 280, 480, 40);
  bar.SetLeftFont(&font);
  bar.SetLeftText(ten);
  BoxFont wide{0xFF0000FFu, 8, 16};  // 10 characters: 80 x 16
  bar.SetRightFont(&wide);
  bar.SetRightText(ten);
  EXPECT_EQ(bar.GetContentWidth(), CWidget::ContentFill);
  EXPECT_EQ(bar.GetContentHeight(), 16);
  EXPECT_EQ(BoxOf(bar.m_slotA.rect), (Box{5, 12, 60, 16}));
  EXPECT_EQ(BoxOf(bar.m_slotB.rect), (Box{395, 12, 80, 16}));
  bar.HandleRender();
  std::vector<uint32_t> s = Screen();
  EXPECT_EQ(Where(s, 0xFF00FF00u), (Box{5, 292, 60, 16}));
  EXPECT_EQ(Where(s, 0xFF0000FFu), (Box{395, 292, 80, 16}));
  // A vertical bar: top and bottom ends, content as wide as the widest label.
  bar.SetRect(440, 0, 40, 320);
  bar.SetLeftPosition(kSoftkeyTopLeft);
  bar.SetRightPosition(kSoftkeyBottomLeft);
  EXPECT_EQ(bar.GetContentWidth(), 80);
  EXPECT_EQ(bar.GetContentHeight(), CWidget::ContentFill);
  EXPECT_EQ(BoxOf(bar.m_slotA.rect), (Box{-10, 5, 60, 16}));
  EXPECT_EQ(BoxOf(bar.m_slotB.rect), (Box{-20, 299, 80, 16}));
}

TEST_F(Softkeys, ReversedBarKeepsTheLeftLabelInSlotBAndItsTapPostsKey16) {
  properties().Add(JADKEY__SOFTKEY_REVERSE, "TRUE");
  CSoftkeyWidget bar;
  ASSERT_TRUE(bar.IsReversed());
  bar.SetRect(0, 280, 480, 40);
  bar.SetLeftFont(&font);
  bar.SetLeftText(ten);
  EXPECT_EQ(bar.m_slotB.text, ten);
  EXPECT_EQ(bar.m_slotA.text, nullptr);
  EXPECT_TRUE(bar.HasLeft());
  EXPECT_FALSE(bar.HasRight());
  bar.GetRect();
  // Slot B stays at the right end: x = 480 - 60.
  EXPECT_EQ(bar.HandleEvent(kEventPointerDown, 0, Pt(450, 300)), 1);
  EXPECT_TRUE(bar.m_pressedB);
  EXPECT_EQ(bar.HandleEvent(kEventPointerUp, 0, Pt(451, 301)), 1);
  const std::vector<Posted> want = {{0xC7424BE6u, 16, 0}};
  EXPECT_EQ(Posts(), want);
  EXPECT_FALSE(bar.m_pressedB);
}

TEST_F(Softkeys, PressReleasedElsewherePostsNothingAndClearsTheHighlight) {
  CSoftkeyWidget bar;
  bar.SetColor(kBack, 0xFFFFFFFFu, 0xFFFF0000u);
  bar.SetRect(0, 280, 480, 40);
  bar.SetLeftFont(&font);
  bar.SetLeftText(ten);
  bar.SetRightFont(&font);
  bar.SetRightText(thirteen);
  bar.GetRect();
  // Down on A paints A's highlight; up outside the bar clears it.
  bar.HandleEvent(kEventPointerDown, 0, Pt(10, 295));
  ASSERT_TRUE(bar.m_pressedA);
  bar.HandleRender();
  EXPECT_EQ(Where(Screen(), 0xFFFF0000u).w, 0);  // covered by the label box
  EXPECT_EQ(bar.HandleEvent(kEventPointerUp, 0, Pt(10, 100)), 0);
  EXPECT_FALSE(bar.m_pressedA);
  // Down on A, up over B.
  bar.HandleEvent(kEventPointerDown, 0, Pt(10, 295));
  EXPECT_EQ(bar.HandleEvent(kEventPointerUp, 0, Pt(470, 295)), 1);
  // Down on A, up on A: key 15.
  bar.HandleEvent(kEventPointerDown, 0, Pt(10, 295));
  bar.HandleEvent(kEventPointerUp, 0, Pt(59, 300));
  const std::vector<Posted> want = {{0xC7424BE6u, 15, 0}};
  EXPECT_EQ(Posts(), want);
  // The highlight fills the pressed label's area under its text.
  bar.SetLeftText(nullptr);
  bar.SetLeftImage(nullptr);
  bar.HandleEvent(kEventPointerDown, 0, Pt(470, 295));
  ASSERT_TRUE(bar.m_pressedB);
  BoxFont clear{0x00000000u, 6, 16};
  bar.SetRightFont(&clear);
  Frame();
  bar.HandleRender();
  EXPECT_EQ(Where(Screen(), 0xFFFF0000u), (Box{480 - 78, 292, 78, 16}));
}

}  // namespace bars_test
