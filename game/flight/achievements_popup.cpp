// The achievements screen.
#include "AchievementsPopup.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <initializer_list>

#include "DataStorage.h"
#include "FlightUtil.h"
#include "GameConfig.h"
#include "JNILink.h"
#include "UI.h"
#include "np_mem.h"

namespace {

// Seven levels give 19 trips: three for each of the first six and one for the last. These counts
// size the entry array and the challenge pages, so they must match what the level loop in
// BuildEntries appends: 19 + 4 + 6 = 29.
constexpr int kAchTripCount = 19, kAchFlockCount = 4, kAchChallengeCount = 6;
// Indexed by level. A stored flock time at or below its target counts as earned.
constexpr int kAchFlockTargets[kAchFlockCount] = {240000, 80000, 120000, 140000};
// Each pair holds the image for an earned entry first and the one for a locked entry second.
constexpr int kAchFlockImages[kAchFlockCount][2] = {
    {1150, 994}, {1316, 721}, {680, 1276}, {727, 893}};
constexpr int kAchFlockTitles[kAchFlockCount] = {0x21FF0345, 0x21FF0519, 0x21FF03F7, 0x21FF0305};
constexpr int kAchFlockTexts[kAchFlockCount] = {0x21FF024D, 0x21FF01ED, 0x21FF02D6, 0x21FF014E};
// Indexed by the group number that render works out from the current page.
constexpr int kAchHeadings[5] = {0x21FF03C8, 0x21FF032C, 0x21FF0330, 0x21FF0448, 0x21FF037F};
// Parallel to m_values: label i names the text that FormatStatistics writes into slot i, so both
// orders must change together.
constexpr int kAchStatLabels[AchievementsPopup::kStatistics] = {
    0x21FF0426, 0x21FF034F, 0x21FF040A, 0x21FF018E, 0x21FF04F0, 0x21FF0264, 0x21FF03E0};
constexpr int kAchCrystalImages[3] = {406, 285, 775};
constexpr int kAchCrystalNames[3] = {0x21FF0312, 0x21FF020F, 0x21FF03EF};
// Length of both the opening and the closing move of the detail view; render divides the remaining
// time by it to get the progress.
constexpr int kAchDetailMs = 500;
constexpr int kAchSlideSound = 5, kAchTapSound = 4;

// Results are stored under the hash of a formatted name, so changing a format string would lose
// touch with values already saved. Formats with a single %d ignore the trip argument. For example
// "level%d_trip%d" with 1 and 2 hashes "level1_trip2".
int AchievementKey(const char* format, int level, int trip) {
  char name[48];
  snprintf(name, sizeof name, format, level, trip);
  return FlightUtil::getHashKey(name);
}

// A float to int with the range clamped first.
int AchievementClampToInt(double v) {
  // NaN is the one value that differs from itself. It is caught here because converting it to int
  // is undefined.
  if (!(v == v)) return 0;
  // The limits are tested before the cast, since converting an out-of-range double is undefined
  // too.
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

// np_malloc takes an int, so larger sizes are refused. Being noexcept, a null result makes the new
// expression yield null without running the constructor.
void* AchievementsPopup::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}

void AchievementsPopup::operator delete(void* block) { np_free(block); }

// The order matters. BuildEntries supplies the counts and scaleConstants the sizes that
// getUiOffsets needs for its page count; only then can the stored page be checked, and PlaceCells
// needs the final page.
AchievementsPopup::AchievementsPopup(PopupHost* host) : m_host(host) {
  for (int i = 0; i < kStatistics; ++i) m_labels[i] = kAchStatLabels[i];
  BuildEntries();
  FormatStatistics();
  for (int c = 0; c < 3; ++c)
    if (m_host != nullptr) m_host->crystalCounts(c, &m_crystals[c], &m_crystalTotals[c]);
  scaleConstants();
  getUiOffsets();
  DataStorage* store = m_host != nullptr ? m_host->settings() : nullptr;
  const int stored = store != nullptr ? store->getInt(kPageKey) : 0;
  // The number of pages depends on the screen layout, so a page saved under another layout may not
  // exist now. Such a value falls back to page 0.
  m_page = stored >= 0 && stored < m_pageCount ? stored : 0;
  PlaceCells();
}

// Saves the current page for the next time the screen is built, then frees the detail strings and
// the entry array, both owned by this object.
AchievementsPopup::~AchievementsPopup() {
  if (DataStorage* store = m_host != nullptr ? m_host->settings() : nullptr)
    store->addInt(kPageKey, m_page);
  FreeDetail();
  if (m_entries != nullptr) np_free(m_entries);
}

// Works in two passes: the first counts the configured achievements to size the array, the second
// fills it. The order of the blocks is a contract with PageEntries: kind 0 first, then the 29
// level entries, then kind 4.
void AchievementsPopup::BuildEntries() {
  DataStorage* store = m_host != nullptr ? m_host->settings() : nullptr;
  int idCount = 0;
  int* ids = GameConfig::getAchievementIDs(&idCount);
  if (ids == nullptr) idCount = 0;
  // Kinds other than 0 and 4 are counted nowhere and later skipped, so both passes agree on the
  // total.
  for (int i = 0; i < idCount; ++i) {
    int kind = -1;
    GameConfig::getAchievementDetails(ids[i], nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, &kind, nullptr, nullptr);
    if (kind == 0) ++m_kind0Count;
    if (kind == 4) ++m_kind4Count;
  }
  // With 10 entries of kind 0 and 5 of kind 4 this gives 10 + 19 + 4 + 6 + 5 = 44.
  const int total =
      m_kind0Count + kAchTripCount + kAchFlockCount + kAchChallengeCount + m_kind4Count;
  m_entries = static_cast<Entry*>(np_malloc(static_cast<int>(sizeof(Entry)) * total));
  if (m_entries == nullptr) {
    // The id array belongs to this method, so it is freed on this early exit as well as at the
    // end.
    if (ids != nullptr) np_free(ids);
    return;
  }
  memset(m_entries, 0, sizeof(Entry) * total);
  int n = 0;
  // Appends the entries of one kind in configuration order. It shares n with the level loop below,
  // so the order of the calls fixes the order of the array.
  auto achievements = [&](int wanted) {
    for (int i = 0; i < idCount; ++i) {
      Entry e = {};
      int kind = -1;
      GameConfig::getAchievementDetails(ids[i], &e.image, &e.lockedImage, &e.title, &e.text,
                                        nullptr, nullptr, nullptr, &kind, nullptr, nullptr);
      if (kind != wanted) continue;
      e.type = kAchievement;
      e.group = wanted == 0 ? kKind0 : kKind4;
      e.key = ids[i];
      // For configured achievements the id itself is the store key.
      e.earned = store != nullptr && store->getBoolean(ids[i]) ? 1 : 0;
      m_entries[n++] = e;
    }
  };
  achievements(0);
  for (int level = 0; level < 7; ++level) {
    // Six levels with three trips and one with a single trip make 6 * 3 + 1 = 19, the value of
    // kAchTripCount.
    for (int trip = 0; trip < (level < 6 ? 3 : 1); ++trip) {
      Entry e = {};
      bool speed = false;
      GameConfig::getTripDetails(level, trip, &e.image, &e.lockedImage, &e.title, &e.text,
                                 &e.target, &speed);
      e.group = kTrip;
      // Speed trips keep a best speed and a lap count. Other trips keep a best time.
      if (speed) {
        e.type = kSpeedTrip;
        e.key = AchievementKey("level%d_trip_speed", level + 1, 0);
        const float stored = store != nullptr ? store->getFloat(e.key) : 0;
        // One distance unit is 8 metres, so units per millisecond times 8 is km per second, and
        // times 3600 is km/h. A stored 0.0078125 becomes 225.
        e.value = AchievementClampToInt(static_cast<double>(stored) * 8 * 3600);
        e.value2 =
            store != nullptr ? store->getInt(AchievementKey("level%d_trip_laps", level + 1, 0)) : 0;
        e.earned = stored > 0 ? 1 : 0;
      } else {
        e.type = kTimedTrip;
        // Levels and trips count from 0 in the configuration but from 1 in the key names.
        e.key = AchievementKey("level%d_trip%d", level + 1, trip + 1);
        e.value = store != nullptr ? store->getInt(e.key) : 0;
        // Zero means no time has been recorded, so it must not pass as a time below the target.
        e.earned = e.value != 0 && e.value <= e.target ? 1 : 0;
      }
      m_entries[n++] = e;
    }
    if (level < kAchFlockCount) {
      Entry e = {};
      // Flock entries reuse the timed trip type, so Select shows their target and best time in the
      // same way; only the group differs.
      e.type = kTimedTrip;
      e.group = kFlock;
      e.key = AchievementKey("level%d_flock_time", level + 1, 0);
      e.target = kAchFlockTargets[level];
      e.image = kAchFlockImages[level][0];
      e.lockedImage = kAchFlockImages[level][1];
      e.title = kAchFlockTitles[level];
      e.text = kAchFlockTexts[level];
      e.value = store != nullptr ? store->getInt(e.key) : 0;
      e.earned = e.value != 0 && e.value <= e.target ? 1 : 0;
      m_entries[n++] = e;
    }
    if (level < kAchChallengeCount) {
      Entry e = {};
      e.type = kChallenge;
      e.group = kTimedChallenge;
      e.key = AchievementKey("level%d_timed_challenge", level + 1, 0);
      GameConfig::getTimedChallengeDetails(level, &e.image, &e.lockedImage, nullptr, &e.title,
                                           &e.text, nullptr, nullptr, nullptr, nullptr);
      e.value = store != nullptr ? store->getInt(e.key) : 0;
      // A challenge has no target here: a nonzero stored result is enough.
      e.earned = e.value != 0 ? 1 : 0;
      m_entries[n++] = e;
    }
  }
  achievements(4);
  m_entryCount = n;
  // A negative cellX marks an entry that is not on the current page; render and onPointerReleased
  // skip it.
  for (int i = 0; i < n; ++i) m_entries[i].cellX = m_entries[i].cellY = -1;
  if (ids != nullptr) np_free(ids);
}

// Converts 8-metre units to text, with one truncated decimal from 1 km up. A value of 193.5 is
// 1548 m and prints as "1.5 km"; a value of 100 prints as "800 m".
void AchievementsPopup::FormatDistance(float value, wchar_t* out) const {
  const int metres = AchievementClampToInt(static_cast<double>(value) * 8);
  if (metres < 1000)
    swprintf(out, kValueChars, L"%d m", metres);
  else
    swprintf(out, kValueChars, L"%d.%d km", metres / 1000, metres % 1000 / 100);
}

// Fills the texts of the statistics page once, during construction, so they don't follow later
// changes in the store. Without a store the values read as 0.
void AchievementsPopup::FormatStatistics() {
  DataStorage* store = m_host != nullptr ? m_host->settings() : nullptr;
  auto f = [&](int key) { return store != nullptr ? store->getFloat(key) : 0.0f; };
  auto i = [&](int key) { return store != nullptr ? store->getInt(key) : 0; };
  auto time = [&](int ms, wchar_t* out) {
    wchar_t text[FlightUtil::kTimeTextBytes];
    FlightUtil::formatTime(ms, text, 1);
    // Guarantees a terminator before %ls reads the buffer.
    text[FlightUtil::kTimeTextBytes - 1] = 0;
    swprintf(out, kValueChars, L"%ls", text);
  };
  FormatDistance(m_host != nullptr ? m_host->currentHeight() : 0, m_values[0]);
  FormatDistance(f(0x3BF86287), m_values[1]);
  // 28800 is 8 * 3600, the same conversion to km/h as for speed trips in BuildEntries.
  swprintf(m_values[2], kValueChars, L"%d km/h",
           AchievementClampToInt(static_cast<double>(f(0x1B00D0DE)) * 28800));
  time(i(0x1DED15D9), m_values[3]);
  FormatDistance(f(0x2FF39BA3), m_values[4]);
  time(i(0x0C8BF14B), m_values[5]);
  FormatDistance(f(0x34D647E2), m_values[6]);
}

// Scales the layout constants, horizontal ones by sx and vertical ones by sy. Other methods
// address m_k by number, so the two arrays must stay aligned and entries must keep their
// positions.
void AchievementsPopup::scaleConstants() {
  const float sx = __zemrajni_scale2D_factor_x, sy = __zemrajni_scale2D_factor_y;
  const float factors[12] = {sx, sy, sy, sy, sx, sy, sx, sy, sx, sy, sy, sy};
  const float values[12] = {37, 37, 2, 11, 1, 5, 14, 2, -1, -28, 30, 5};
  for (int k = 0; k < 12; ++k) m_k[k] = ScaledConstant(factors[k], values[k]);
  m_cellW = m_k[0];
  m_cellH = m_k[1];
}

// Derives the grid, the button positions and the page count from image and text sizes. It relies
// on scaleConstants and on the counts from BuildEntries. The positions leave out the slide offset,
// which render adds while drawing.
void AchievementsPopup::getUiOffsets() {
  UI* ui = m_host != nullptr ? m_host->ui() : nullptr;
  const int W = m_host != nullptr ? m_host->screenWidth() : 480;
  const int H = m_host != nullptr ? m_host->screenHeight() : 320;
  if (ui != nullptr) {
    ui->getImageSize(kBackground, &m_bgW, &m_bgH);
    ui->getImageSize(kLeftArrow, &m_arrowW, &m_arrowH);
    int w = 0;
    ui->getTextDimension(0x21FF0248, 5, &w, &m_captionH, -1, true);
    m_headingW = m_headingH = 0;
    // The widest of these headings sets the distance between the arrows, so they stay in place
    // when the heading changes with the page.
    for (int id : {0x21FF037F, 0x21FF03C8, 0x21FF032C, 0x21FF0330}) {
      int hw = 0, hh = 0;
      ui->getTextDimension(id, 2, &hw, &hh, -1, true);
      if (hw > m_headingW) m_headingW = hw;
      if (hh > m_headingH) m_headingH = hh;
    }
  }
  const int gap = m_k[6];
  // A missing image measures 0: at least one column and one row.
  const int colPitch = gap + m_cellW > 0 ? gap + m_cellW : 1;
  // Each column takes a cell plus a gap, after one leading gap. With a 400-pixel background, a gap
  // of 14 and cells of 37, (400 - 14) / 51 gives 7 columns.
  m_columns = (m_bgW - gap) / colPitch;
  if (m_columns < 1) m_columns = 1;
  const int top = m_headingH + 2 * m_k[2] - m_k[5];
  // The rows must fit between the heading and the touch area of the close button: m_k[9] is
  // negative and lifts the button from the bottom edge, and m_k[10] is its reach.
  const int available = m_bgH + m_k[9] - m_k[10] - top;
  // A row holds the image, its spacing and two lines of caption. PlaceCells and render repeat this
  // sum, so all three must change together.
  int pitch = m_k[5] + m_cellH + m_k[7] + 2 * m_captionH;
  if (pitch < 1) pitch = 1;
  m_rows = available / pitch;
  if (m_rows < 1) m_rows = 1;
  const int bgTop = (H - m_bgH) / 2, bgLeft = (W - m_bgW) / 2;
  // Height left over by whole rows is split evenly above and below the grid. With 243 pixels
  // available and a pitch of 68, three rows leave 39, so the grid moves down by 19.
  m_firstRowY = bgTop + top + (available - m_rows * pitch) / 2;
  // This is the centre of the first cell, not its left edge, because cell images are drawn centred
  // horizontally. Seven cells of 37 with six gaps of 14 span 343; on a 400-pixel background that
  // gives (37 + 400 - 343) / 2 = 47.
  m_firstColX = bgLeft + (m_cellW + m_bgW - m_columns * m_cellW - (m_columns - 1) * gap) / 2;
  m_leftArrowX = (W - m_headingW - m_arrowW) / 2 + m_k[8];
  m_rightArrowX = (W + m_headingW + m_arrowW) / 2 - m_k[8];
  m_arrowY = bgTop + m_k[2] + m_headingH / 2;
  m_closeX = W / 2 + m_k[8];
  m_closeY = m_bgH + m_k[9];
  const int perPage = m_columns * m_rows;
  // Challenge pages keep their last row free for the note that render draws there, unless there is
  // only one row. PageEntries must use the same rule.
  const int perChallengePage = m_rows > 1 ? m_columns * (m_rows - 1) : m_columns;
  const int challenges = kAchTripCount + kAchFlockCount + kAchChallengeCount;
  // Rounds up so that a partly filled page counts. With 14 challenges per page, (29 + 13) / 14
  // gives 3 pages.
  m_kind0Pages = (m_kind0Count + perPage - 1) / perPage;
  m_challengePages = (challenges + perChallengePage - 1) / perChallengePage;
  m_kind4Pages = (m_kind4Count + perPage - 1) / perPage;
  // Page order is kind 0, crystals, challenges, kind 4, statistics; the two added ones are the
  // crystal and statistics pages.
  m_pageCount = m_kind0Pages + 1 + m_challengePages + m_kind4Pages + 1;
  // A new screen size can leave fewer pages than before.
  if (m_page >= m_pageCount) m_page = 0;
}

// Each step uses the results of the one before, so the order must stay.
void AchievementsPopup::dimensionsChanged() {
  scaleConstants();
  getUiOffsets();
  PlaceCells();
}

// Maps a page to its range in the entry array. Crystal and statistics pages have no entries: they
// return false and leave the outputs unwritten.
bool AchievementsPopup::PageEntries(int page, int* first, int* count) const {
  const int perPage = m_columns * m_rows;
  const int perChallengePage = m_rows > 1 ? m_columns * (m_rows - 1) : m_columns;
  const int challenges = kAchTripCount + kAchFlockCount + kAchChallengeCount;
  int start = 0, size = 0, per = perPage;
  if (page < m_kind0Pages) {
    start = page * perPage;
    size = m_kind0Count - start;
  } else if (page == m_kind0Pages) {
    return false;
  } else if (page < m_kind0Pages + 1 + m_challengePages) {
    // With 10 entries of kind 0 on one page and 14 challenges per page, page 3 has p = 1 and
    // starts at 10 + 14 = 24. Of the 15 challenges left it shows 14, and page 4 gets the last one.
    const int p = page - m_kind0Pages - 1;
    per = perChallengePage;
    start = m_kind0Count + p * per;
    size = m_kind0Count + challenges - start;
  } else if (page < m_pageCount - 1) {
    const int p = page - m_kind0Pages - 1 - m_challengePages;
    start = m_kind0Count + challenges + p * perPage;
    size = m_entryCount - start;
  } else {
    return false;
  }
  *first = start;
  *count = size < per ? size : per;
  return true;
}

// Clears the whole array first, so cells of the previous page can neither be drawn nor tapped. The
// new page is then filled row by row: with 7 columns, entry 8 lands in column 1 of row 1.
void AchievementsPopup::PlaceCells() {
  for (int i = 0; i < m_entryCount; ++i) m_entries[i].cellX = m_entries[i].cellY = -1;
  int first = 0, count = 0;
  if (!PageEntries(m_page, &first, &count)) return;
  const int pitch = m_k[5] + m_cellH + m_k[7] + 2 * m_captionH;
  for (int k = 0; k < count && first + k < m_entryCount; ++k) {
    Entry& e = m_entries[first + k];
    e.cellX = m_firstColX + (k % m_columns) * (m_cellW + m_k[6]);
    e.cellY = m_firstRowY + (k / m_columns) * pitch;
  }
}

void AchievementsPopup::open() {
  if (m_state != kClosed) return;
  // Starts one screen height down, from where update slides the screen up to 0.
  m_y = static_cast<float>(m_host != nullptr ? m_host->screenHeight() : 320);
  if (m_host != nullptr) m_host->playSound(kAchSlideSound);
  m_state = kSlidingIn;
}

// Leaves m_y alone, so the slide out begins wherever the screen is. The state isn't checked here;
// the callers in this class do that.
void AchievementsPopup::close() {
  if (m_host != nullptr) m_host->playSound(kAchSlideSound);
  m_state = kSlidingOut;
}

// Acts only while browsing, so it has no effect during a slide or with a detail open.
void AchievementsPopup::closeDialog() {
  if (m_state != kBrowsing) return;
  if (m_host != nullptr) m_host->playSound(kAchTapSound);
  close();
}

void AchievementsPopup::update(int ms) {
  // The first call counts as zero time, so whatever passed before it doesn't make the slide jump.
  if (m_firstUpdate != 0) {
    m_firstUpdate = 0;
    ms = 0;
  }
  // The lock may fall below zero; it is only ever tested for being positive.
  if (m_inputLock > 0) m_inputLock -= ms;
  const float H = static_cast<float>(m_host != nullptr ? m_host->screenHeight() : 320);
  // The slide takes the same time on every screen: 0.5 px/ms on a 320-pixel height.
  const float step = 0.5f * static_cast<float>(ms) * H / 320;
  switch (m_state) {
    case kSlidingIn:
      m_y -= step;
      if (m_y < 0) {
        m_y = 0;
        m_state = kBrowsing;
      }
      break;
    case kSlidingOut:
      m_y += step;
      if (m_y > H) m_state = kClosed;
      break;
    case kOpeningDetail:
    case kClosingDetail:
      m_detailTimer -= ms;
      // The timer stops at exactly 0, so the progress computed in render can't overshoot the end
      // of the move.
      if (m_detailTimer <= 0) {
        m_detailTimer = 0;
        m_state = m_state == kOpeningDetail ? kDetail : kBrowsing;
      }
      break;
    default:
      break;
  }
}

void AchievementsPopup::MovePage(int step) {
  // Adding the page count keeps the left operand from going negative: from page 0 of 7, a step of
  // -1 gives 6.
  m_page = (m_page + step + m_pageCount) % m_pageCount;
  PlaceCells();
  if (m_host != nullptr) m_host->playSound(kAchTapSound);
  // Ignores taps for 250 ms after a page change.
  m_inputLock = 250;
}

// Clears each pointer after freeing it, because both Select and the destructor come through here.
void AchievementsPopup::FreeDetail() {
  for (wchar_t*& t : m_detail) {
    if (t != nullptr) np_free(t);
    t = nullptr;
  }
}

// Prepares the detail lines for an entry and starts the opening move; index must be a valid entry.
// An untried speed trip or challenge gets no lines, so its detail shows just the title.
void AchievementsPopup::Select(int index) {
  UI* ui = m_host != nullptr ? m_host->ui() : nullptr;
  const Entry& e = m_entries[index];
  m_selected = index;
  m_detailTimer = kAchDetailMs;
  FreeDetail();
  if (ui != nullptr) {
    char a[FlightUtil::kTimeTextBytes], b[FlightUtil::kTimeTextBytes];
    char* args[2] = {a, b};
    if (e.type == kSpeedTrip && e.value > 0) {
      snprintf(a, sizeof a, "%d", e.value2);
      snprintf(b, sizeof b, "%d", e.value);
      m_detail[0] = ui->substitute(0x21FF0228, args, 2);
    } else if (e.type == kTimedTrip) {
      // The target is always shown; the best time is added as a second line only if one is stored.
      FlightUtil::formatTime(e.target, a, 0);
      m_detail[0] = ui->substitute(0x21FF01E7, args, 1);
      if (e.value != 0) {
        FlightUtil::formatTime(e.value, a, 0);
        m_detail[1] = ui->substitute(0x21FF0267, args, 1);
      }
    } else if (e.type == kChallenge && e.value > 0) {
      snprintf(a, sizeof a, "%d", e.value);
      m_detail[0] = ui->substitute(0x21FF0145, args, 1);
    } else if (e.type == kAchievement) {
      m_detail[0] = ui->getText(e.text);
    }
  }
  if (m_host != nullptr) m_host->playSound(kAchTapSound);
  m_state = kOpeningDetail;
}

// Taps are handled only while browsing or showing a detail. In both states m_y is 0, so positions
// can be compared without the slide offset.
void AchievementsPopup::onPointerReleased(int x, int y) {
  if (m_inputLock > 0) return;
  const int reach = m_k[10];
  const bool onClose =
      FlightUtil::abs(x - m_closeX) <= reach && FlightUtil::abs(y - m_closeY) <= reach;
  // With a detail open, the close button returns to the grid instead of closing the screen, and
  // other taps are swallowed.
  if (m_state == kDetail) {
    if (onClose) {
      m_detailTimer = kAchDetailMs;
      if (m_host != nullptr) m_host->playSound(kAchTapSound);
      m_state = kClosingDetail;
    }
    return;
  }
  if (m_state != kBrowsing) return;
  if (onClose) {
    if (m_host != nullptr) m_host->playSound(kAchTapSound);
    close();
    return;
  }
  const int halfW = m_arrowW / 2, halfH = m_arrowH / 2;
  if (FlightUtil::abs(y - m_arrowY) <= halfH) {
    if (FlightUtil::abs(x - m_leftArrowX) <= halfW) return MovePage(-1);
    if (FlightUtil::abs(x - m_rightArrowX) <= halfW) return MovePage(1);
  }
  for (int i = 0; i < m_entryCount; ++i) {
    const Entry& e = m_entries[i];
    if (e.cellX < 0) continue;
    // cellX is the centre of the cell and cellY its top, hence the uneven tests. The caption below
    // the image isn't part of the touch area.
    if (x >= e.cellX - m_cellW / 2 && x <= e.cellX + m_cellW / 2 && y >= e.cellY &&
        y <= e.cellY + m_cellH)
      return Select(i);
  }
}

void AchievementsPopup::render() {
  UI* ui = m_host != nullptr ? m_host->ui() : nullptr;
  // A non-null ui also proves that m_host is set, so the code below uses the host without
  // checking.
  if (m_state == kClosed || ui == nullptr) return;
  const int W = m_host->screenWidth(), H = m_host->screenHeight();
  const int dy = static_cast<int>(m_y);
  const int bgTop = (H - m_bgH) / 2 + dy;
  ui->paintImage(kBackground, W / 2, H / 2 + dy, UI::kHCenter | UI::kVCenter);
  const int pitch = m_k[5] + m_cellH + m_k[7] + 2 * m_captionH;
  if (m_state == kBrowsing || m_state == kSlidingIn || m_state == kSlidingOut) {
    ui->paintImage(kLeftArrow, m_leftArrowX, m_arrowY + dy, UI::kHCenter | UI::kVCenter);
    ui->paintImage(kRightArrow, m_rightArrowX, m_arrowY + dy, UI::kHCenter | UI::kVCenter);
    int group = 0;
    // The last page must be tested before the greater-than cases, which it would satisfy as well.
    // With one kind 0 page, three challenge pages and seven pages in all, pages 0 to 6 give groups
    // 0, 1, 2, 2, 2, 3, 4.
    if (m_page == m_kind0Pages)
      group = 1;
    else if (m_page == m_pageCount - 1)
      group = 4;
    else if (m_page > m_kind0Pages + m_challengePages)
      group = 3;
    else if (m_page > m_kind0Pages)
      group = 2;
    ui->paintText(kAchHeadings[group], 2, W / 2, m_arrowY + dy, -1, UI::kHCenter | UI::kVCenter,
                  true);
    if (group == 1) {
      int y = m_firstRowY + dy;
      ui->paintText(0x21FF0124, 3, W / 2, y, -1, UI::kHCenter | UI::kTop, true);
      for (int c = 0; c < 3; ++c) {
        // Spreads the three crystals a third of the background width apart around the centre: at
        // -100, 0 and +100 for a width of 300.
        const int x = W / 2 + (c - 1) * m_bgW / 3;
        ui->paintImage(kAchCrystalImages[c], x, y + m_captionH * 2, UI::kHCenter | UI::kTop);
        wchar_t count[kValueChars];
        swprintf(count, kValueChars, L"%d / %d", m_crystals[c], m_crystalTotals[c]);
        ui->paintText(count, 3, x, y + m_captionH * 2 + m_cellH, -1, UI::kHCenter | UI::kTop, true);
        ui->paintText(kAchCrystalNames[c], 5, x, y + m_captionH * 4 + m_cellH, -1,
                      UI::kHCenter | UI::kTop, true);
      }
      ui->paintText(0x21FF0450, 5, W / 2, bgTop + m_bgH - 2 * pitch, m_bgW * 7 / 10,
                    UI::kHCenter | UI::kTop, false);
    } else if (group == 4) {
      for (int i = 0; i < kStatistics; ++i) {
        const int y = m_firstRowY + dy + i * (m_captionH + m_k[2]);
        // Labels end just left of the centre and values start just right of it, forming two
        // aligned columns.
        ui->paintText(m_labels[i], 3, W / 2 - m_k[6], y, -1, UI::kRight | UI::kTop, true);
        ui->paintText(m_values[i], 3, W / 2 + m_k[6], y, -1, UI::kLeft | UI::kTop, true);
      }
    } else {
      for (int i = 0; i < m_entryCount; ++i) {
        const Entry& e = m_entries[i];
        if (e.cellX < 0) continue;
        ui->paintImage(e.earned ? e.image : e.lockedImage, e.cellX, e.cellY + dy,
                       UI::kHCenter | UI::kTop);
        ui->paintText(e.title, 5, e.cellX, e.cellY + dy + m_cellH + m_k[7], m_cellW + m_k[6],
                      UI::kHCenter | UI::kTop, false);
      }
      if (group == 2)
        ui->paintText(0x21FF0269, 5, W / 2, m_firstRowY + dy + (m_rows - 1) * pitch, m_bgW * 9 / 10,
                      UI::kHCenter | UI::kTop, false);
    }
  } else if (m_selected >= 0 && m_selected < m_entryCount) {
    const Entry& e = m_entries[m_selected];
    float t = 1;
    // The timer runs down, so opening takes the complement: with 125 ms left, t is 0.75 while
    // opening and 0.25 while closing.
    if (m_state == kOpeningDetail) t = 1 - static_cast<float>(m_detailTimer) / kAchDetailMs;
    if (m_state == kClosingDetail) t = static_cast<float>(m_detailTimer) / kAchDetailMs;
    const float s = FlightUtil::smooth(t);
    // Moves the image between its grid cell at s = 0 and the middle of the first row at s = 1.
    const int x = e.cellX + static_cast<int>(s * static_cast<float>(W / 2 - e.cellX));
    const int y = e.cellY + static_cast<int>(s * static_cast<float>(m_firstRowY - e.cellY));
    ui->paintImage(e.earned ? e.image : e.lockedImage, x, y + dy, UI::kHCenter | UI::kTop);
    // Texts appear only once the image has arrived; during the moves it is drawn alone.
    if (m_state == kDetail) {
      int ty = y + dy + m_cellH + m_k[2];
      ui->paintText(e.title, 3, W / 2, ty, -1, UI::kHCenter | UI::kTop, true);
      ty += m_captionH * 2;
      for (const wchar_t* text : m_detail) {
        if (text == nullptr) continue;
        int w = 0, h = 0;
        ui->getTextDimension(text, 5, &w, &h, m_bgW * 7 / 10, false);
        ui->paintText(text, 5, W / 2, ty, m_bgW * 7 / 10, UI::kHCenter, false);
        // Lines may wrap, so the next one starts below the measured height of this one.
        ty += h;
      }
    }
  }
  ui->paintImage(kCloseButton, m_closeX, m_closeY + dy, UI::kHCenter | UI::kVCenter);
}
