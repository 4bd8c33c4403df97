// The information banner: sliding in after its delay and the fade, the
// display time, a message that waits for the shown one, taps and layout.
#include <gtest/gtest.h>
#include <wchar.h>

#include "InfoPopup.h"
#include "PopupTestHost.h"
#include "np_mem.h"

namespace info_popup_test {

using popuptest::PopupFixture;

wchar_t* Wide(const wchar_t* s) {
  const size_t n = wcslen(s) + 1;
  auto* out = static_cast<wchar_t*>(np_malloc(static_cast<int>(n * sizeof(wchar_t))));
  wmemcpy(out, s, n);
  return out;
}

class Banner : public PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    popup = new InfoPopup(&host);
    popup->update(50);  // the first update counts no time
  }
  void TearDown() override {
    delete popup;
    PopupFixture::TearDown();
  }
  // Frames of ms until the state changes (at most limit frames).
  int FramesUntilStateLeaves(int state, int ms, int limit = 1000) {
    int n = 0;
    while (popup->state() == state && n < limit) {
      popup->update(ms);
      ++n;
    }
    return n;
  }
  InfoPopup* popup = nullptr;
};

TEST_F(Banner, DurationFollowsTheBackgroundHeight) {
  EXPECT_EQ(popup->state(), InfoPopup::kClosed);
  EXPECT_EQ(popup->getPopupDuration(), 8200);  // 60 pixels high
}

TEST_F(Banner, SlidesInStaysAndSlidesOutWithItsSounds) {
  popup->setContent(Wide(L"Title"), Wide(L"Some text"), 294, 1000, 21);
  EXPECT_EQ(popup->state(), InfoPopup::kSlidingIn);
  EXPECT_FLOAT_EQ(popup->y(), -60);
  // Layout from the 200 x 60 background and the 30 x 30 icon.
  EXPECT_EQ(popup->wrapWidth(), 200 - 20 - 30 - 35);
  EXPECT_EQ(popup->textX(), 10 + 15 + 35 + (30 - 200) / 2);

  // Held while the fade covers the screen.
  host.fade = false;
  popup->update(100);
  EXPECT_FLOAT_EQ(popup->y(), -60);
  EXPECT_TRUE(host.sounds.empty());
  host.fade = true;
  EXPECT_EQ(FramesUntilStateLeaves(InfoPopup::kSlidingIn, 100), 7);  // 0.1 px per ms
  EXPECT_FLOAT_EQ(popup->y(), 0);
  EXPECT_EQ(host.sounds, (std::vector<int>{6, 21}));
  EXPECT_EQ(FramesUntilStateLeaves(InfoPopup::kShown, 250), 4);
  EXPECT_EQ(FramesUntilStateLeaves(InfoPopup::kSlidingOut, 100), 7);
  EXPECT_EQ(popup->state(), InfoPopup::kClosed);
  EXPECT_EQ(host.sounds, (std::vector<int>{6, 21, 6}));
}

TEST_F(Banner, DelayCountsDownBeforeSlidingIn) {
  popup->setContent(-1, 0x21FF0005, -1, 0, -1);
  EXPECT_EQ(popup->title(), nullptr);
  ASSERT_NE(popup->text(), nullptr);
  popup->close();
  FramesUntilStateLeaves(InfoPopup::kSlidingOut, 100);
  popup->open(300);
  popup->update(200);
  EXPECT_FLOAT_EQ(popup->y(), -60);
  popup->update(100);
  EXPECT_FLOAT_EQ(popup->y(), -50);
  // No display time: it stays until closed.
  FramesUntilStateLeaves(InfoPopup::kSlidingIn, 100);
  for (int i = 0; i < 100; ++i) popup->update(1000);
  EXPECT_EQ(popup->state(), InfoPopup::kShown);
}

TEST_F(Banner, MessageArrivingWhileShownFollowsAfterTheFirstSlidesOut) {
  popup->setContent(Wide(L"First"), Wide(L"one"), -1, 500, -1);
  FramesUntilStateLeaves(InfoPopup::kSlidingIn, 100);
  popup->setContent(Wide(L"Old"), Wide(L"dropped"), -1, 500, -1);
  popup->setContent(Wide(L"Second"), Wide(L"two"), -1, 500, -1);  // replaces the waiting one
  EXPECT_TRUE(popup->hasPending());
  EXPECT_STREQ(reinterpret_cast<const char*>(popup->title()),
               reinterpret_cast<const char*>(L"First"));
  FramesUntilStateLeaves(InfoPopup::kShown, 100);
  FramesUntilStateLeaves(InfoPopup::kSlidingOut, 100);
  EXPECT_EQ(popup->state(), InfoPopup::kSlidingIn);
  EXPECT_FALSE(popup->hasPending());
  EXPECT_EQ(wcscmp(popup->title(), L"Second"), 0);
  EXPECT_FLOAT_EQ(popup->y(), -60);

  // closeAndClear drops a waiting message.
  popup->setContent(Wide(L"Third"), Wide(L"three"), -1, 500, -1);
  popup->closeAndClear();
  FramesUntilStateLeaves(InfoPopup::kSlidingOut, 100);
  EXPECT_EQ(popup->state(), InfoPopup::kClosed);
}

TEST_F(Banner, TapOnTheShownBannerClosesIt) {
  popup->setContent(Wide(L"T"), Wide(L"x"), -1, 0, -1);
  EXPECT_EQ(popup->onPointerReleased(240, 10), 0);  // still sliding
  FramesUntilStateLeaves(InfoPopup::kSlidingIn, 100);
  const struct {
    int x, y, consumed;
  } cases[] = {{240, 10, 1}, {139, 10, 0}, {341, 30, 0}, {240, 60, 0}, {140, 59, 1}};
  for (const auto& c : cases) {
    InfoPopup p(&host);
    p.setContent(Wide(L"T"), Wide(L"x"), -1, 0, -1);
    for (int i = 0; i < 10; ++i) p.update(100);
    ASSERT_EQ(p.state(), InfoPopup::kShown);
    EXPECT_EQ(p.onPointerReleased(c.x, c.y), c.consumed) << c.x << "," << c.y;
    EXPECT_EQ(p.state(), c.consumed ? InfoPopup::kSlidingOut : InfoPopup::kShown);
  }
  popup->render();
}

}  // namespace info_popup_test
