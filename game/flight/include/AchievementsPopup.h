// The full-screen achievements screen: pages of achievements, level
// challenges (trips, flocks, timed challenges), a collectibles page and a
// statistics page, with a detail view of a selected entry.
#ifndef VAYLO_ACHIEVEMENTSPOPUP_H
#define VAYLO_ACHIEVEMENTSPOPUP_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "PopupHost.h"

// Holds one flat list of entries, a current page and a state number, which the owner drives
// through opening, updating, rendering and pointer calls. Pages are numbered with group 0 first,
// then the collectibles page, then the level challenges, with statistics last; the accessors work
// these indexes out from the page counts. A new object is closed, with nothing selected. Presses
// and drags are ignored, so pointer input can act only on release.
class AchievementsPopup {
 public:
  static constexpr int kBackground = 611;
  static constexpr int kLeftArrow = 1328;
  static constexpr int kRightArrow = 843;
  static constexpr int kCloseButton = 294;
  static constexpr int kPageKey = 0x1336D3D5;
  static constexpr int kStatistics = 7;
  // Size of each value buffer including the terminator, which leaves 31 characters of text.
  static constexpr int kValueChars = 32;
  enum State : int {
    kSlidingIn = 0,
    kBrowsing = 1,
    kSlidingOut = 2,
    kClosed = 3,
    kOpeningDetail = 4,
    kDetail = 5,
    kClosingDetail = 6,
  };
  enum Group : int { kKind0 = 0, kTrip = 1, kFlock = 2, kTimedChallenge = 3, kKind4 = 4 };
  enum Type : int { kAchievement = 0, kSpeedTrip = 1, kTimedTrip = 2, kChallenge = 3 };

  struct Entry {
    int32_t title, image, lockedImage, type, text, key;
    uint8_t earned;
    int32_t value, value2, target;
    int32_t cellX, cellY;  // -1 when not on the current page
    int32_t group;
  };

  explicit AchievementsPopup(PopupHost* host);
  ~AchievementsPopup();
  // Being noexcept, it may report failure by returning null; the new expression then yields null
  // without running the constructor, so the creator has to check the result.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  void open();
  void close();
  void closeDialog();
  void update(int ms);
  void render();
  void onPointerPressed(int, int) {}
  void onPointerDragged(int, int) {}
  void onPointerReleased(int x, int y);
  void dimensionsChanged();

  int state() const { return m_state; }
  int page() const { return m_page; }
  int pageCount() const { return m_pageCount; }
  // First page of the statistics, collectibles and level challenges.
  int statisticsPage() const { return m_pageCount - 1; }
  int collectiblesPage() const { return m_kind0Pages; }
  // With three group 0 pages, collectibles is page 3 and challenges start at page 4. With the
  // initial counts this equals statisticsPage(), both 1, so it names a challenge page only when
  // there are some.
  int firstChallengePage() const { return m_kind0Pages + 1; }
  int entryCount() const { return m_entryCount; }
  // No bounds check: i must be from 0 to entryCount() - 1, and m_entries is null at first.
  const Entry& entry(int i) const { return m_entries[i]; }
  int selected() const { return m_selected; }
  int columns() const { return m_columns; }
  int rows() const { return m_rows; }
  const wchar_t* detailText(int i) const { return i == 0 ? m_detail[0] : m_detail[1]; }
  // Must be from 0 to kStatistics - 1, as the index is not checked.
  const wchar_t* statisticValue(int i) const { return m_values[i]; }
  void arrowCentre(bool right, int* x, int* y) const {
    *x = right ? m_rightArrowX : m_leftArrowX;
    *y = m_arrowY;
  }
  void closeCentre(int* x, int* y) const {
    *x = m_closeX;
    *y = m_closeY;
  }

 private:
  // Copying is disabled because a copy would share the raw m_entries and m_detail pointers.
  AchievementsPopup(const AchievementsPopup&) = delete;
  AchievementsPopup& operator=(const AchievementsPopup&) = delete;

  void BuildEntries();
  void FormatStatistics();
  void scaleConstants();
  void getUiOffsets();
  // Group, first entry and entry count of a page; false for the collectibles
  // and statistics pages.
  bool PageEntries(int page, int* first, int* count) const;
  void PlaceCells();
  void MovePage(int step);
  void Select(int index);
  void FreeDetail();
  void FormatDistance(float value, wchar_t* out) const;

  int32_t m_state = kClosed;
  int32_t m_selected = -1;
  PopupHost* m_host;
  int32_t m_bgW = 0, m_bgH = 0;
  int32_t m_cellW = 0, m_cellH = 0;
  int32_t m_columns = 1, m_rows = 1, m_firstRowY = 0, m_firstColX = 0, m_captionH = 0;
  int32_t m_headingW = 0, m_headingH = 0;
  int32_t m_closeX = 0, m_closeY = 0, m_leftArrowX = 0, m_rightArrowX = 0, m_arrowY = 0;
  int32_t m_arrowW = 0, m_arrowH = 0;
  float m_y = 0;
  wchar_t* m_detail[2] = {};
  uint8_t m_firstUpdate = 1;
  int32_t m_page = 0;
  // The initial 2 counts the collectibles and statistics pages, which exist even without any
  // entries.
  int32_t m_kind0Pages = 0, m_challengePages = 0, m_kind4Pages = 0, m_pageCount = 2;
  int32_t m_inputLock = 0;
  Entry* m_entries = nullptr;
  int32_t m_entryCount = 0;
  int32_t m_kind0Count = 0, m_kind4Count = 0;
  int32_t m_detailTimer = 0;
  int32_t m_labels[kStatistics] = {};
  wchar_t m_values[kStatistics][kValueChars] = {};
  int32_t m_crystals[3] = {}, m_crystalTotals[3] = {};
  // 37 sx, 37 sy, 2 sy, 11 sy, 1 sx, 5 sy, 14 sx, 2 sy, -1 sx, -28 sy, 30 sy, 5 sy.
  int32_t m_k[12] = {};
};

#endif  // VAYLO_ACHIEVEMENTSPOPUP_H
