// The achievements screen: entries from the tables and the progress store,
// paging with wrap-around, the stored page, details, statistics, sliding and
// a layout without images.
#include <gtest/gtest.h>
#include <wchar.h>

#include "AchievementsPopup.h"
#include "DataStorage.h"
#include "FernixGame.h"
#include "FlightUtil.h"
#include "GameConfig.h"
#include "PopupTestHost.h"

namespace achievements_popup_test {

using popuptest::PopupFixture;
using Entry = AchievementsPopup::Entry;

// Drives the achievements popup through its public calls, over a recording host and a real
// progress store. Stored values are written before the popup is constructed, and the tests then
// read its entries, pages and statistics back. Those that need touches first call Browse to reach
// the browsing state. Times are fed by hand through update, which lets the tests probe the exact
// millisecond at which a lock or a slide ends.
class Achievements : public PopupFixture {
 protected:
  // The index serves as the base for offsets into the table; -1 means the group has no entry.
  int FirstOfGroup(const AchievementsPopup& p, int group) {
    for (int i = 0; i < p.entryCount(); ++i)
      if (p.entry(i).group == group) return i;
    return -1;
  }
  void Browse(AchievementsPopup& p) {
    p.open();
    p.update(0);
    // At most 20 steps of 100 ms, so a popup that never finishes opening fails the check below
    // instead of hanging. That check leaves only this helper, not the calling test.
    for (int i = 0; i < 20 && p.state() != AchievementsPopup::kBrowsing; ++i) p.update(100);
    ASSERT_EQ(p.state(), AchievementsPopup::kBrowsing);
  }
  void Tap(AchievementsPopup& p, int x, int y) {
    p.onPointerReleased(x, y);
    p.update(300);  // past the input lock
  }
};

TEST_F(Achievements, EntriesAreEarnedFromTheStoredValues) {
  int target = 0;
  // The target is read from the game's own table, so the first trip below lies exactly on the
  // limit.
  GameConfig::getTripDetails(0, 0, nullptr, nullptr, nullptr, nullptr, &target, nullptr);
  ASSERT_GT(target, 0);
  DataStorage& s = *host.store;
  s.addInt(FlightUtil::getHashKey("level1_trip1"), target);     // equal: earned
  s.addInt(FlightUtil::getHashKey("level1_trip2"), 999999999);  // slower than any target
  s.addInt(FlightUtil::getHashKey("level1_flock_time"), 240000);
  s.addInt(FlightUtil::getHashKey("level2_flock_time"), 80001);
  s.addInt(FlightUtil::getHashKey("level1_timed_challenge"), 5);
  s.addFloat(FlightUtil::getHashKey("level7_trip_speed"), 0.5f);
  s.addInt(FlightUtil::getHashKey("level7_trip_laps"), 3);

  AchievementsPopup p(&host);
  const int trips = FirstOfGroup(p, AchievementsPopup::kTrip);
  ASSERT_GE(trips, 0);
  // Level 0: three trips, the flock, the timed challenge.
  const struct {
    // Offsets count five entries a level: 0 to 2 are trips, 3 the flock, 4 the challenge. Offset 8
    // is thus 5 + 3, the flock of the second level, whose 80001 is not earned.
    int offset, group, type, earned;
  } cases[] = {{0, 1, 2, 1}, {1, 1, 2, 0}, {2, 1, 2, 0}, {3, 2, 2, 1},
               {4, 3, 3, 1}, {5, 1, 2, 0}, {8, 2, 2, 0}, {9, 3, 3, 0}};
  for (const auto& c : cases) {
    const Entry& e = p.entry(trips + c.offset);
    EXPECT_EQ(e.group, c.group) << c.offset;
    EXPECT_EQ(e.type, c.type) << c.offset;
    EXPECT_EQ(e.earned, c.earned) << c.offset;
  }
  // Level 6 has only the speed trip, after level 5's challenge.
  const Entry& speed = p.entry(trips + 6 * 5 - 2 + 0);
  // The levels before this one fill 6 * 5 - 2 = 28 entries, so this is offset 28 and the next
  // group starts at 29.
  EXPECT_EQ(speed.type, AchievementsPopup::kSpeedTrip);
  EXPECT_EQ(speed.value, 14400);
  EXPECT_EQ(speed.value2, 3);
  EXPECT_EQ(speed.earned, 1);
  EXPECT_EQ(p.entry(trips + 29).group, AchievementsPopup::kKind4);
  // Reduces to the first entry of the group being at trips + 29, so none of that group comes
  // earlier.
  EXPECT_EQ(p.entryCount() - FirstOfGroup(p, AchievementsPopup::kKind4) + trips + 29,
            p.entryCount());
}

TEST_F(Achievements, LeftFromTheFirstPageShowsStatisticsAndReopeningShowsTheStoredPage) {
  {
    AchievementsPopup p(&host);
    EXPECT_EQ(p.page(), 0);
    Browse(p);
    int x = 0, y = 0;
    p.arrowCentre(false, &x, &y);
    p.onPointerReleased(x, y);
    EXPECT_EQ(p.page(), p.statisticsPage());
    p.onPointerReleased(x, y);  // locked for 250 ms
    EXPECT_EQ(p.page(), p.statisticsPage());
    // Together with the ignored tap above, this fixes the lock's end at no later than 250 ms.
    p.update(250);
    p.arrowCentre(true, &x, &y);
    Tap(p, x, y);
    EXPECT_EQ(p.page(), 0);
    for (int i = 0; i < p.firstChallengePage(); ++i) Tap(p, x, y);
    EXPECT_EQ(p.page(), p.firstChallengePage());
    EXPECT_EQ(host.sounds.size(), 3u + p.firstChallengePage());
    EXPECT_EQ(host.sounds.back(), 4);
  }
  // Read after the first popup's scope has ended, so the page may be stored as late as its
  // destructor.
  EXPECT_GT(host.store->getInt(AchievementsPopup::kPageKey), 0);
  AchievementsPopup again(&host);
  EXPECT_EQ(again.page(), again.firstChallengePage());
  // A stored page out of range opens the first.
  host.store->addInt(AchievementsPopup::kPageKey, 1000);
  AchievementsPopup wrong(&host);
  EXPECT_EQ(wrong.page(), 0);
}

TEST_F(Achievements, SelectingATripShowsItsTargetAndBestThenClosesTheDetail) {
  host.store->addInt(FlightUtil::getHashKey("level1_trip1"), 61000);
  AchievementsPopup p(&host);
  host.store->addInt(AchievementsPopup::kPageKey, 0);
  Browse(p);
  int x = 0, y = 0;
  p.arrowCentre(true, &x, &y);
  while (p.page() != p.firstChallengePage()) Tap(p, x, y);
  const int trip = FirstOfGroup(p, AchievementsPopup::kTrip);
  const Entry& e = p.entry(trip);
  // The tap below aims at this cell, so it must have a position first.
  ASSERT_GE(e.cellX, 0);
  p.onPointerReleased(e.cellX, e.cellY + 5);
  EXPECT_EQ(p.state(), AchievementsPopup::kOpeningDetail);
  EXPECT_EQ(p.selected(), trip);
  EXPECT_NE(p.detailText(0), nullptr);
  EXPECT_NE(p.detailText(1), nullptr);  // a best time exists
  // 499 ms is still opening and one more completes it, which fixes the length at 500 ms.
  p.update(499);
  EXPECT_EQ(p.state(), AchievementsPopup::kOpeningDetail);
  p.update(1);
  EXPECT_EQ(p.state(), AchievementsPopup::kDetail);
  p.render();
  p.onPointerReleased(e.cellX, e.cellY + 5);  // not the close button
  EXPECT_EQ(p.state(), AchievementsPopup::kDetail);
  p.closeCentre(&x, &y);
  // 30 pixels off on both axes still closes it, so the touch area reaches at least that far from
  // the centre.
  p.onPointerReleased(x + 30, y - 30);
  EXPECT_EQ(p.state(), AchievementsPopup::kClosingDetail);
  p.update(500);
  EXPECT_EQ(p.state(), AchievementsPopup::kBrowsing);

  // Another trip without a best time: only the target.
  const Entry& open = p.entry(trip + 1);
  p.onPointerReleased(open.cellX, open.cellY);
  EXPECT_NE(p.detailText(0), nullptr);
  // No time is stored for this trip, and the best time shown in the previous detail must not
  // linger.
  EXPECT_EQ(p.detailText(1), nullptr);
}

TEST_F(Achievements, StatisticsAreFormattedAndTheCloseButtonSlidesItOut) {
  // One stored unit is 8 m, so 200 gives 1600 m, shown as 1.6 km.
  host.store->addFloat(0x3BF86287, 200.0f);  // 1600 m
  // At 8 m a unit, 0.25 units a millisecond are 2000 m/s, or 7200 km/h.
  host.store->addFloat(0x1B00D0DE, 0.25f);   // 7200 km/h
  host.store->addInt(0x1DED15D9, 3723000);   // 1:02:03
  host.store->addFloat(0x2FF39BA3, 1e30f);   // beyond the int range: held at its end
  AchievementsPopup p(&host);
  // Comes from the host's height of 12.5 units, at 8 m each, not from the store.
  EXPECT_EQ(wcscmp(p.statisticValue(0), L"100 m"), 0);
  EXPECT_EQ(wcscmp(p.statisticValue(1), L"1.6 km"), 0);
  EXPECT_EQ(wcscmp(p.statisticValue(2), L"7200 km/h"), 0);
  EXPECT_EQ(wcscmp(p.statisticValue(3), L"1:02:03"), 0);
  // The largest int, 2147483647 m, shown in km with one decimal.
  EXPECT_EQ(wcscmp(p.statisticValue(4), L"2147483.6 km"), 0);
  Browse(p);
  p.render();
  int x = 0, y = 0;
  p.closeCentre(&x, &y);
  p.onPointerReleased(x, y);
  EXPECT_EQ(p.state(), AchievementsPopup::kSlidingOut);
  // Six steps move it 300 pixels, still short of 320; the 50 ms after them reach 325 and close it.
  for (int i = 0; i < 6; ++i) p.update(100);  // 320 pixels at 0.5 a ms
  EXPECT_EQ(p.state(), AchievementsPopup::kSlidingOut);
  p.update(50);
  EXPECT_EQ(p.state(), AchievementsPopup::kClosed);
}

TEST_F(Achievements, MissingImagesLeaveOneColumnAndOneRow) {
  UI* ui = host.overlay;
  // The popup must live entirely in the inner block while no overlay is set. The pointer is put
  // back afterwards because TearDown deletes the overlay through it.
  host.overlay = nullptr;
  {
    AchievementsPopup p(&host);
    EXPECT_EQ(p.columns(), 1);
    EXPECT_EQ(p.rows(), 1);
    // With one cell a page, each entry takes a page of its own.
    EXPECT_GT(p.pageCount(), 29);
  }
  host.overlay = ui;
}

}  // namespace achievements_popup_test
