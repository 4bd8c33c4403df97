// The wing and style chooser: the tab, the panel, paging over wing and style
// pages, choosing fitted, unlocked and locked items, details and a layout
// without images.
#include <gtest/gtest.h>

#include "Craft.h"
#include "CustomizePopup.h"
#include "DataStorage.h"
#include "GameConfig.h"
#include "PopupTestHost.h"
#include "UI.h"
#include "np_mem.h"

namespace customize_popup_test {

using popuptest::PopupFixture;
using S = CustomizePopup::State;

// Returns the id written through the fourth argument of getWingDetails, the only one asked for.
// The result starts at -1, which SetUp reads as a wing with no unlock record to set.
int WingUnlockId(int wing) {
  int id = -1;
  GameConfig::getWingDetails(wing, nullptr, nullptr, &id, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
  return id;
}

// Picks the wings the tests work on from the game's own data: the first wing above 0 with an
// unlock id is unlocked in the store, and the next such wing is left locked.
class Customize : public PopupFixture {
 protected:
  void SetUp() override {
    PopupFixture::SetUp();
    for (int w = 1; w < CustomizePopup::kWings; ++w)
      if (WingUnlockId(w) != -1) {
        if (unlockedWing < 0) {
          unlockedWing = w;
          host.store->addBoolean(WingUnlockId(w), true);
        } else if (lockedWing < 0) {
          lockedWing = w;
        }
      }
    // Both stay at -1 when no wing qualifies. A fatal failure in SetUp keeps the test body from
    // running with such an index.
    ASSERT_GT(unlockedWing, 0);
    ASSERT_GT(lockedWing, 0);
  }
  void Run(CustomizePopup& p, int ms, int frames) {
    for (int i = 0; i < frames; ++i) p.update(ms);
  }
  // Tab shown, panel opened onto the grid with the glider in customisation.
  void ToGrid(CustomizePopup& p) {
    // The order matters: the tab must have finished sliding in, and the glider must be on the pad
    // under the orbit camera, before the tap opens the panel. A failed ASSERT here returns from
    // ToGrid only, so the calling test still goes on.
    p.showTab();
    Run(p, 100, 4);
    ASSERT_EQ(p.state(), S::kTab);
    host.flightState = flight::kStateOnPad;
    host.camera = flight::kCameraOrbit;
    p.onPointerReleased(10, 315);
    ASSERT_EQ(p.state(), S::kPanelUp);
    Run(p, 100, 5);
    ASSERT_EQ(p.state(), S::kGrid);
    host.flightState = flight::kStateHeld;
    host.camera = flight::kCameraCustomize;
  }
  // Looks on the current page only, so the caller must page to the item first. The tap lands 3
  // pixels off the centre, and an item that isn't there records a failure without sending any tap.
  void TapCellOf(CustomizePopup& p, int item) {
    for (int i = 0; i < CustomizePopup::kMaxCells; ++i)
      if (p.cellItem(i) == item) {
        int x = 0, y = 0;
        p.cellCentre(i, &x, &y);
        p.onPointerReleased(x + 3, y - 3);
        return;
      }
    ADD_FAILURE() << "item " << item << " not on page " << p.page();
  }
  int unlockedWing = -1, lockedWing = -1;
};

TEST_F(Customize, TabOpensOnlyOnThePadAndPagingWrapsToTheLastStylePage) {
  CustomizePopup p(&host);
  EXPECT_EQ(p.columns(), 5);
  EXPECT_EQ(p.rows(), 2);
  // Ten cells to a page: 13 wings fill 10 + 3 and 16 styles fill 10 + 6, so each kind starts on a
  // page of its own and the pages run from 0 to 3.
  EXPECT_EQ(p.wingPages(), 2);
  EXPECT_EQ(p.stylePages(), 2);
  EXPECT_EQ(p.state(), S::kHidden);
  p.showTab();
  EXPECT_FLOAT_EQ(p.offset(), 26);
  Run(p, 100, 4);
  EXPECT_EQ(p.state(), S::kTab);
  // Not on the pad: nothing happens.
  host.flightState = flight::kStateFlying;
  p.onPointerReleased(10, 315);
  EXPECT_EQ(p.state(), S::kTab);
  EXPECT_TRUE(host.events.empty());
  host.flightState = flight::kStateOnPad;
  // Being on the pad isn't enough: while the camera is still moving into customisation the tap is
  // ignored too.
  host.camera = flight::kCameraEnteringCustomize;
  p.onPointerReleased(10, 315);
  EXPECT_EQ(p.state(), S::kTab);
  host.camera = flight::kCameraOrbit;
  p.onPointerReleased(10, 315);
  EXPECT_EQ(p.state(), S::kPanelUp);
  // The whole list is compared, so this also shows that the refused taps sent no event.
  EXPECT_EQ(host.events, (std::vector<int>{flight::kGliderEnterCustomize}));
  EXPECT_EQ(host.ads, (std::vector<int>{flight::kAdPause}));
  // The panel's top is at 320 - 240 + offset. It starts at 294, leaving just the 26 pixel tab in
  // view, and ends at 80, which is why a later tap at y 85 hits the strip.
  EXPECT_FLOAT_EQ(p.offset(), 240 - 26);
  Run(p, 100, 5);
  ASSERT_EQ(p.state(), S::kGrid);

  host.flightState = flight::kStateHeld;
  host.camera = flight::kCameraCustomize;
  int x = 0, y = 0;
  p.arrowCentre(false, &x, &y);
  p.onPointerReleased(x, y);
  EXPECT_EQ(p.page(), 3);
  EXPECT_EQ(p.cellItem(0), 110);  // styles 10-15
  EXPECT_EQ(p.cellItem(5), 115);
  EXPECT_EQ(p.cellItem(6), -1);
  p.arrowCentre(true, &x, &y);
  p.onPointerReleased(x, y);
  EXPECT_EQ(p.page(), 0);

  // The tab strip closes the panel back to the tab.
  p.onPointerReleased(10, 320 - 240 + 5);
  EXPECT_EQ(p.state(), S::kGridClosing);
  EXPECT_EQ(host.events,
            (std::vector<int>{flight::kGliderEnterCustomize, flight::kGliderLeaveCustomize}));
  Run(p, 100, 5);
  EXPECT_EQ(p.state(), S::kTab);
  p.hideTab();
  Run(p, 100, 3);
  EXPECT_EQ(p.state(), S::kHidden);
}

TEST_F(Customize, FittedWingAppliesAtOnceAnotherAfterTheLoadingText) {
  CustomizePopup p(&host);
  ToGrid(p);
  // Making the wing the fitted one is what lets the tap be ready at once, without waiting for a
  // render.
  host.wing = unlockedWing;
  while (p.cellItem(0) > unlockedWing || p.cellItem(p.columns() * p.rows() - 1) < unlockedWing) {
    int x = 0, y = 0;
    p.arrowCentre(true, &x, &y);
    p.onPointerReleased(x, y);
  }
  TapCellOf(p, unlockedWing);
  EXPECT_TRUE(p.ready());
  p.update(16);
  // Each pair is wing and style, with -1 for the one left alone.
  EXPECT_EQ(host.applied, (std::vector<std::pair<int, int>>{{unlockedWing, -1}}));
  EXPECT_FALSE(p.loadingTextShown());
  EXPECT_EQ(p.state(), S::kWingOpening);
  p.update(100);  // the first update after applying counts no time
  p.update(483);  // 500 less the 16 of the applying frame
  EXPECT_EQ(p.state(), S::kWingOpening);
  // 16 + 483 is 499, just short of the 500 the opening takes; these 2 bring it to 501.
  p.update(2);
  EXPECT_EQ(p.state(), S::kWingShown);
  EXPECT_TRUE(p.showsStatBars());
  p.render();
  int bx = 0, by = 0;
  p.backCentre(&bx, &by);
  p.onPointerReleased(bx + 20, by - 20);
  EXPECT_EQ(p.state(), S::kWingClosing);
  p.update(501);
  EXPECT_EQ(p.state(), S::kGrid);

  // Style 1 is not fitted: it waits for one render with the loading text.
  host.store->addBoolean(0x1344506A, true);
  CustomizePopup q(&host);
  ToGrid(q);
  // Wing pages come first, so the page numbered wingPages() is the first with styles.
  while (q.page() < q.wingPages()) {
    int x = 0, y = 0;
    q.arrowCentre(true, &x, &y);
    q.onPointerReleased(x, y);
  }
  // The list still holds the wing applied through the first popup.
  host.applied.clear();
  // Styles are numbered from 100 among the items, so 101 is style 1.
  TapCellOf(q, 101);
  EXPECT_TRUE(q.pending());
  EXPECT_FALSE(q.ready());
  // An update before any render must leave the choice pending; only once render has put up the
  // loading text does the next update apply it.
  q.update(16);
  EXPECT_TRUE(host.applied.empty());
  q.render();
  EXPECT_TRUE(q.loadingTextShown());
  q.update(16);
  EXPECT_EQ(host.applied, (std::vector<std::pair<int, int>>{{-1, 1}}));
  EXPECT_EQ(q.state(), S::kStyleOpening);
}

TEST_F(Customize, LockedWingShowsItsLockedTextWithoutStatBarsAndIsNotApplied) {
  CustomizePopup p(&host);
  ToGrid(p);
  while (p.cellItem(0) > lockedWing || p.cellItem(p.columns() * p.rows() - 1) < lockedWing) {
    int x = 0, y = 0;
    p.arrowCentre(true, &x, &y);
    p.onPointerReleased(x, y);
  }
  TapCellOf(p, lockedWing);
  EXPECT_FALSE(p.pending());
  EXPECT_EQ(p.state(), S::kWingOpening);
  // Uses up the update that counts no time, so that the 501 after it passes the whole opening.
  p.update(0);
  p.update(501);
  EXPECT_EQ(p.state(), S::kWingShown);
  int locked = 0;
  GameConfig::getWingDetails(lockedWing, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             &locked, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr);
  EXPECT_EQ(p.detailText(), locked);
  EXPECT_FALSE(p.showsStatBars());
  p.render();
  EXPECT_TRUE(host.applied.empty());
  // The strip closes straight from the detail.
  p.onPointerReleased(10, 320 - 240 + 5);
  EXPECT_EQ(p.state(), S::kWingPanelClosing);
}

// Every padlocked wing and style, opened from the grid, shows its text (how
// to unlock it) from the pack, and every wing has its text for when it is
// unlocked.
TEST_F(Customize, EveryItemsDetailHasItsTextInThePack) {
  // An empty text counts as missing, just as null does. The text is released here with np_free.
  auto hasText = [&](int id) {
    wchar_t* text = host.overlay->getText(id);
    const bool found = text != nullptr && text[0] != 0;
    np_free(text);
    return found;
  };
  for (int w = 0; w < CustomizePopup::kWings; ++w) {
    int text = -1;
    GameConfig::getWingDetails(w, nullptr, nullptr, nullptr, nullptr, nullptr, &text, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
    EXPECT_TRUE(hasText(text)) << "wing " << w;
  }
  // Only the first wing and style are open in a new game.
  host.store->clearBoolean(WingUnlockId(unlockedWing));
  CustomizePopup p(&host);
  ToGrid(p);
  int locked = 0;
  for (int page = 0; page < p.wingPages() + p.stylePages(); ++page) {
    for (int i = 0; i < CustomizePopup::kMaxCells; ++i) {
      const int item = p.cellItem(i);
      // Skips empty cells (-1) and the open wing 0 and style 0 (item 100), which would be applied
      // rather than show how to unlock them.
      if (item < 0 || item == 0 || item == 100) continue;
      int x = 0, y = 0;
      p.cellCentre(i, &x, &y);
      p.onPointerReleased(x, y);
      ASSERT_TRUE(p.state() == S::kWingOpening || p.state() == S::kStyleOpening) << item;
      ++locked;
      p.update(0);
      p.update(501);
      EXPECT_TRUE(hasText(p.detailText())) << "item " << item << " says nothing";
      p.backCentre(&x, &y);
      p.onPointerReleased(x, y);
      Run(p, 501, 2);
      ASSERT_EQ(p.state(), S::kGrid);
    }
    int x = 0, y = 0;
    p.arrowCentre(true, &x, &y);
    p.onPointerReleased(x, y);
  }
  // 13 + 16 - 2 = 27 details; the count fails if paging misses a page or shows one twice.
  EXPECT_EQ(locked, CustomizePopup::kWings + CustomizePopup::kStyles - 2);
}

// The overlay is taken away before the popup is built, since the grid is measured from its images.
// With one cell to a page, 13 wings need 13 pages and 16 styles need 16.
TEST_F(Customize, MissingImagesLeaveOneColumnAndOneRow) {
  UI* ui = host.overlay;
  host.overlay = nullptr;
  {
    CustomizePopup p(&host);
    EXPECT_EQ(p.columns(), 1);
    EXPECT_EQ(p.rows(), 1);
    EXPECT_EQ(p.wingPages(), 13);
    EXPECT_EQ(p.stylePages(), 16);
  }
  // Put back after the popup is gone. The checks above are EXPECTs, so a failing one still reaches
  // this line.
  host.overlay = ui;
}

}  // namespace customize_popup_test
