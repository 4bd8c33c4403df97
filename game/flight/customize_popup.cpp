// The wing and style chooser.
#include "CustomizePopup.h"

#include "DataStorage.h"
#include "FlightNames.h"
#include "FlightUtil.h"
#include "GameConfig.h"
#include "JNILink.h"
#include "UI.h"
#include "np_mem.h"

using namespace flight;

namespace {

// Style 0 needs no unlocking and has no entry, so style s uses index s - 1.
constexpr int kCustomizeStyleIds[CustomizePopup::kStyles - 1] = {
    0x1344506A, 0x26CF23A2, 0x15FB8289, 0x1351ABF1, 0x22479631, 0x39DA312A, 0x3AAA560A, 0x2E0482A8,
    0x2AB4912A, 0x218B6F9B, 0x03911E3A, 0x3EA7F665, 0x107FC093, 0x27BD21D6, 0x0708B772};
// Text and image numbers of one style. Style 0 has -1 as its locked text because it is unlocked
// from the start.
struct CustomizeStyleRow {
  int name, image, lockedText, text;
};
constexpr CustomizeStyleRow kCustomizeStyleRows[CustomizePopup::kStyles] = {
    {0x21FF0457, 598, -1, 0x21FF0486},          {0x21FF0383, 342, 0x21FF030B, 0x21FF015E},
    {0x21FF0497, 751, 0x21FF03B6, 0x21FF01AC},  {0x21FF02E1, 403, 0x21FF0501, 0x21FF04A6},
    {0x21FF0412, 1109, 0x21FF025A, 0x21FF03EA}, {0x21FF0200, 871, 0x21FF0491, 0x21FF0197},
    {0x21FF04BD, 684, 0x21FF011F, 0x21FF04EE},  {0x21FF03E3, 905, 0x21FF01A1, 0x21FF0190},
    {0x21FF0144, 790, 0x21FF031E, 0x21FF03E1},  {0x21FF0521, 811, 0x21FF04C8, 0x21FF0453},
    {0x21FF01B6, 414, 0x21FF04AC, 0x21FF04AE},  {0x21FF03D9, 276, 0x21FF0287, 0x21FF0476},
    {0x21FF04DF, 1165, 0x21FF02A3, 0x21FF03A9}, {0x21FF02B7, 595, 0x21FF0117, 0x21FF025D},
    {0x21FF0243, 1066, 0x21FF0205, 0x21FF02E9}, {0x21FF03ED, 546, 0x21FF0247, 0x21FF03BF}};
// Wings use their own number as the item, so one int covers both kinds as long as there are no
// more than 100 wings.
constexpr int kCustomizeStyleBase = 100;  // cell items of styles: 100 + style
// One image per stat level 0 to 4; render() limits the level to that range before indexing.
constexpr int kCustomizeStatImages[5] = {1033, 1036, 1037, 1038, 1039};
constexpr int kCustomizeDetailMs = 500;
constexpr int kCustomizeTapSound = 4, kCustomizeSlideSound = 5;

// Fetches what the popup shows of a wing and drops the other values into locals. The six stats
// come out in the order in which the bars are drawn.
void CustomizeWingTexts(int wing, int* icon, int* name, int* text, int* locked, int stats[6]) {
  int* sounds = nullptr;
  float attraction = 0, charge = 0;
  int model = 0, unlock = 0, ability = 0, capacity = 0;
  GameConfig::getWingDetails(wing, &model, &sounds, &unlock, icon, name, text, locked, &stats[0],
                             &stats[1], &stats[2], &stats[3], &stats[4], &stats[5], &attraction,
                             &ability, &capacity, &charge);
}

}  // namespace

// Being noexcept, it may return null, and the new expression then gives null without running the
// constructor. The size test guards the conversion to int.
void* CustomizePopup::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}

void CustomizePopup::operator delete(void* block) { np_free(block); }

// The order matters: the offsets are computed from the scaled constants, and the cells from the
// offsets.
CustomizePopup::CustomizePopup(PopupHost* host) : m_host(host) {
  scaleConstants();
  getUiOffsets();
  DataStorage* store = host != nullptr ? host->settings() : nullptr;
  for (int w = 0; w < kWings; ++w) {
    int unlock = -1;
    GameConfig::getWingDetails(w, nullptr, nullptr, &unlock, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
    // An unlock id of -1 means the wing is free. Without a settings store, the wings that need
    // unlocking stay locked.
    m_wingUnlocked[w] = unlock == -1 || (store != nullptr && store->getBoolean(unlock)) ? 1 : 0;
  }
  m_styleUnlocked[0] = 1;
  for (int s = 1; s < kStyles; ++s)
    m_styleUnlocked[s] = store != nullptr && store->getBoolean(kCustomizeStyleIds[s - 1]) ? 1 : 0;
  PlaceCells();
}

// Scales the layout numbers by position: f[i] is the screen factor for v[i]. They are computed
// from the unscaled values each time, so calling this again after a change of screen size doesn't
// scale twice.
void CustomizePopup::scaleConstants() {
  const float sx = __zemrajni_scale2D_factor_x, sy = __zemrajni_scale2D_factor_y;
  const float f[16] = {sy, sx, sx, sy, sx, sy, sx, sy, sy, sx, sy, sx, sy, sx, sy, sx};
  const float v[16] = {26, 120, 10, 5, 5, 5, 27, 10, 20, 20, 5, 36, 4, 27, 3, 50};
  for (int i = 0; i < 16; ++i) m_k[i] = ScaledConstant(f[i], v[i]);
}

// Works out the grid, the page counts and the button positions from the image sizes. m_k must be
// up to date, and PlaceCells has to follow because the cell centres depend on these results.
void CustomizePopup::getUiOffsets() {
  UI* ui = m_host != nullptr ? m_host->ui() : nullptr;
  const int W = m_host != nullptr ? m_host->screenWidth() : 480;
  const int H = m_host != nullptr ? m_host->screenHeight() : 320;
  m_panelW = m_panelH = m_arrowW = m_arrowH = m_cellW = m_cellH = m_captionH = 0;
  if (ui != nullptr) {
    ui->getImageSize(kPanel, &m_panelW, &m_panelH);
    ui->getImageSize(kLeftArrow, &m_arrowW, &m_arrowH);
    ui->getImageSize(kCellImage, &m_cellW, &m_cellH);
    m_captionH = ui->getFontHeight(5);
  }
  const int gap = m_k[4];
  // Missing images measure 0: at least one column and one row.
  const int colPitch = gap + m_cellW > 0 ? gap + m_cellW : 1;
  // With a panel 480 wide, a gap of 5 and cells of 60, this gives (480 - 5) / 65 = 7 columns.
  m_columns = (m_panelW - gap) / colPitch;
  if (m_columns < 1) m_columns = 1;
  // The height left once the heading, the spacing and the arrow row are taken off the panel.
  const int available = m_panelH - m_k[0] - m_k[5] - m_arrowH;
  const int rowPitch = m_cellH + 2 * m_captionH > 0 ? m_cellH + 2 * m_captionH : 1;
  m_rows = available / rowPitch;
  if (m_rows < 1) m_rows = 1;
  // The cell arrays hold kMaxCells entries. Columns are limited first, then rows, so that their
  // product fits.
  if (m_columns > kMaxCells) m_columns = kMaxCells;
  if (m_rows * m_columns > kMaxCells) m_rows = kMaxCells / m_columns;
  // Centre of the first column, with the row of cells centred in the panel. Seven cells of 60 with
  // gaps of 5 take 450 of 480, so the left edge is at 15 and the centre at 45.
  m_gridX = (m_panelW - (m_columns * m_cellW + (m_columns - 1) * gap)) / 2 + m_cellW / 2;
  // Every measure here is in screen pixels (images at their drawn size, the
  // constants scaled once): the rows, each an icon and two caption lines, are
  // centred in the band below the heading, so the last row's names end inside
  // the panel at every screen size.
  m_gridY = m_panelH - available + (available - m_rows * rowPitch) / 2;
  // Rows taller than the band would give a negative margin; the grid then starts at the top of the
  // band instead of running into the heading.
  if (m_gridY < m_panelH - available) m_gridY = m_panelH - available;
  const int perPage = m_rows * m_columns;
  // Division rounded up. With 6 cells per page, 16 styles take 15 / 6 + 1 = 3 pages.
  m_wingPages = (kWings - 1) / perPage + 1;
  m_stylePages = (kStyles - 1) / perPage + 1;
  // A new layout can have fewer pages than before, and a page beyond the end would show empty
  // cells.
  if (m_page >= m_wingPages + m_stylePages) m_page = 0;
  m_backX = m_panelW - m_k[6];
  m_backY = H - m_k[7];
  m_leftArrowX = m_k[2] + m_arrowW / 2;
  m_rightArrowX = m_panelW - m_k[2] - m_arrowW / 2;
  m_arrowY = H - m_panelH + m_k[0] + m_k[5] / 2 + m_arrowH / 2;
  (void)W;
}

// Repeats the constructor's layout steps in the same order; the state, the selection and the
// unlock flags are kept.
void CustomizePopup::dimensionsChanged() {
  scaleConstants();
  getUiOffsets();
  PlaceCells();
}

// Maps a cell of the current page to its item, or -1 for an empty cell. Wing pages come first and
// styles start on a fresh page. With 6 cells per page and 2 wing pages, cell 1 of page 3 is style
// 7, item 107.
int CustomizePopup::cellItem(int i) const {
  const int perPage = m_rows * m_columns;
  if (i < 0 || i >= perPage) return -1;
  if (m_page < m_wingPages) {
    const int wing = m_page * perPage + i;
    return wing < kWings ? wing : -1;
  }
  const int style = (m_page - m_wingPages) * perPage + i;
  return style < kStyles ? kCustomizeStyleBase + style : -1;
}

// Stores cell centres for the panel at rest; render() adds the slide offset. Positions are filled
// for all kMaxCells entries, though a page may use fewer.
void CustomizePopup::PlaceCells() {
  const int H = m_host != nullptr ? m_host->screenHeight() : 320;
  for (int i = 0; i < kMaxCells; ++i) {
    m_cellX[i] = m_gridX + (i % m_columns) * (m_cellW + m_k[4]);
    m_cellY[i] =
        H - m_panelH + m_gridY + (i / m_columns) * (m_cellH + 2 * m_captionH) + m_cellH / 2;
  }
}

// Numbers that are neither a wing nor a style count as locked.
bool CustomizePopup::ItemUnlocked(int item) const {
  if (item >= 0 && item < kWings) return m_wingUnlocked[item] != 0;
  if (item >= kCustomizeStyleBase && item < kCustomizeStyleBase + kStyles)
    return m_styleUnlocked[item - kCustomizeStyleBase] != 0;
  return false;
}

// The offset is how far the tab is pushed down: it starts at the tab's full height, out of sight,
// and update() brings it to 0.
void CustomizePopup::showTab() {
  if (m_state != kHidden) return;
  m_offset = static_cast<float>(m_k[0]);
  m_state = kTabIn;
}

// The offset is left as it is, so a tab that is still sliding in turns back from where it stands.
void CustomizePopup::hideTab() { m_state = kTabOut; }

void CustomizePopup::open() {
  if (m_state != kTab) return;
  // With this offset the panel's top edge is at H - m_k[0], just where the tab was, so the tab
  // seems to grow into the panel.
  m_offset = static_cast<float>(m_panelH - m_k[0]);
  m_page = 0;
  m_state = kPanelUp;
}

// Works from the three resting states of the open panel. During a slide or a detail animation
// nothing matches and the call is ignored.
void CustomizePopup::close() {
  int next = -1;
  if (m_state == kGrid) next = kGridClosing;
  if (m_state == kWingShown) next = kWingPanelClosing;
  if (m_state == kStyleShown) next = kStylePanelClosing;
  if (next < 0) return;
  if (m_host != nullptr) m_host->playSound(kCustomizeSlideSound);
  m_offset = 0;
  m_state = next;
}

// Applies a waiting choice first, then moves the current animation on by ms and changes state at
// its end.
void CustomizePopup::update(int ms) {
  // Drops the time of one update. The flag is set again after a model change below, so the detail
  // animation isn't cut short by a long frame.
  if (m_firstUpdate != 0) {
    m_firstUpdate = 0;
    ms = 0;
  }
  // A choice waits until m_ready is set, either by the tap itself or by render() after it has
  // drawn the loading text.
  if (m_pending != 0 && m_ready != 0) {
    if (m_host != nullptr) {
      m_host->playSound(kCustomizeTapSound);
      // One of the two pending values is -1, and setCraftStyle reads -1 as keeping the current
      // one.
      if (m_pendingWing >= 0)
        m_host->setCraftStyle(m_pendingWing, -1);
      else
        m_host->setCraftStyle(-1, m_pendingStyle);
    }
    m_timer = kCustomizeDetailMs;
    // Must come before the pending values are reset, since it reads m_pendingWing to tell wing
    // from style.
    m_state = m_pendingWing >= 0 ? kWingOpening : kStyleOpening;
    // The models' loading time is not counted.
    m_firstUpdate = 1;
    m_pending = 0;
    m_ready = 0;
    m_loadingShown = 0;
    m_pendingWing = m_pendingStyle = -1;
  }
  // Slides take the same time on every screen: their speeds are the 480 x 320
  // layout's times the factor the tab (by height) and the panel (as images) grow by.
  const float fms = static_cast<float>(ms);
  const float tabStep = 0.1f * fms * __zemrajni_scale2D_factor_y;
  const float panelStep = 0.5f * fms * FlightUtil::imageScale();
  switch (m_state) {
    case kTabIn:
      m_offset -= tabStep;
      if (m_offset < 0) m_offset = 0, m_state = kTab;
      break;
    case kTabOut:
      m_offset += tabStep;
      if (m_offset > m_k[0]) m_offset = static_cast<float>(m_k[0]), m_state = kHidden;
      break;
    case kPanelUp:
      m_offset -= panelStep;
      if (m_offset < 0) m_offset = 0, m_state = kGrid;
      break;
    case kGridClosing:
    case kWingPanelClosing:
    case kStylePanelClosing:
      m_offset += panelStep;
      // The panel has gone down until just its heading strip is left, so changing to the tab at
      // offset 0 draws the same picture in the same place.
      if (m_offset > m_panelH - m_k[0]) m_offset = 0, m_state = kTab;
      break;
    case kWingOpening:
    case kStyleOpening:
      m_timer -= ms;
      // m_state is read for the comparison before it is assigned, so the opening state still
      // decides which detail view follows.
      if (m_timer < 0) m_timer = 0, m_state = m_state == kWingOpening ? kWingShown : kStyleShown;
      break;
    case kWingClosing:
    case kStyleClosing:
      m_timer -= ms;
      if (m_timer < 0) m_timer = 0, m_state = kGrid;
      break;
    default:
      break;
  }
}

// Handles a tap according to the state. States without a branch here, such as slides and detail
// animations, ignore it.
void CustomizePopup::onPointerReleased(int x, int y) {
  if (m_host == nullptr) return;
  const int H = m_host->screenHeight();
  const int stripTop = H - m_panelH;
  // The heading strip at the top left of the open panel, the same size as the tab, works as the
  // close button.
  const bool onStrip = x < m_k[1] && y > stripTop && y < stripTop + m_k[0];
  if (m_state == kTab) {
    // The chooser opens only while the craft stands on a pad and the camera orbits it.
    if (x < m_k[1] && y > H - m_k[0] && m_host->craftFlightState() == kStateOnPad &&
        m_host->cameraState() == kCameraOrbit) {
      m_host->craftEvent(kGliderEnterCustomize);
      open();
      m_host->adEvent(kAdPause);
    }
    return;
  }
  if (m_state == kGrid) {
    // Taps on the grid count once the craft is held and the camera has reached its customise mode;
    // until then they are dropped.
    if (m_host->craftFlightState() != kStateHeld || m_host->cameraState() != kCameraCustomize)
      return;
    for (int i = 0; i < m_rows * m_columns && i < kMaxCells; ++i) {
      const int item = cellItem(i);
      if (item < 0) continue;
      // The tap area is a diamond, as the two distances are added. With m_k[15] at 50 the limit is
      // 25: a tap 10 off on both axes hits, one 15 and 12 off misses.
      if (FlightUtil::abs(x - m_cellX[i]) + FlightUtil::abs(y - m_cellY[i]) >= m_k[15] / 2)
        continue;
      m_selected = item;
      m_selectedCell = i;
      const bool wing = item < kCustomizeStyleBase;
      // A locked item goes straight to its detail view, which shows the locked text; the craft
      // keeps its current look.
      if (!ItemUnlocked(item)) {
        m_host->playSound(kCustomizeTapSound);
        m_timer = kCustomizeDetailMs;
        m_state = wing ? kWingOpening : kStyleOpening;
        return;
      }
      // The choice is just noted here and carried out by update(), so that the loading text can
      // appear before the models are loaded.
      m_pending = 1;
      m_pendingWing = wing ? item : -1;
      m_pendingStyle = wing ? -1 : item - kCustomizeStyleBase;
      const int current = wing ? m_host->craftWing() : m_host->craftStyle();
      const int index = wing ? item : item - kCustomizeStyleBase;
      // Item 0 and the current one need no loading text, because Craft keeps model 0 and the model
      // in use. The next update applies them at once.
      m_ready = index == 0 || index == current ? 1 : 0;
      return;
    }
    const int pages = m_wingPages + m_stylePages;
    if (FlightUtil::abs(y - m_arrowY) <= m_arrowH / 2) {
      int step = 0;
      if (FlightUtil::abs(x - m_leftArrowX) <= m_arrowW / 2) step = -1;
      if (FlightUtil::abs(x - m_rightArrowX) <= m_arrowW / 2) step = 1;
      if (step != 0) {
        // Adding pages keeps the sum from going negative: from page 0 of 4, a step of -1 gives 3.
        // The pages run in a circle in both directions.
        m_page = (m_page + step + pages) % pages;
        m_host->playSound(kCustomizeTapSound);
        return;
      }
    }
    if (onStrip) {
      m_host->adEvent(kAdPlay);
      m_host->craftEvent(kGliderLeaveCustomize);
      close();
    }
    return;
  }
  if (m_state == kWingShown || m_state == kStyleShown) {
    if (onStrip) {
      m_host->craftEvent(kGliderLeaveCustomize);
      close();
      return;
    }
    // A square of m_k[8] to each side of the back label returns to the grid without leaving the
    // chooser.
    if (FlightUtil::abs(x - m_backX) <= m_k[8] && FlightUtil::abs(y - m_backY) <= m_k[8]) {
      m_timer = kCustomizeDetailMs;
      m_host->playSound(kCustomizeTapSound);
      m_state = m_state == kWingShown ? kWingClosing : kStyleClosing;
    }
  }
}

// Text below the selected item: its description if unlocked, otherwise its locked text. -1 means
// there is nothing to draw, which render() checks.
int CustomizePopup::detailText() const {
  if (m_selected < 0) return -1;
  const bool unlocked = ItemUnlocked(m_selected);
  if (m_selected < kCustomizeStyleBase) {
    int icon = 0, name = 0, text = -1, locked = -1, stats[6] = {};
    CustomizeWingTexts(m_selected, &icon, &name, &text, &locked, stats);
    return unlocked ? text : locked;
  }
  const CustomizeStyleRow& row = kCustomizeStyleRows[m_selected - kCustomizeStyleBase];
  return unlocked ? row.text : row.lockedText;
}

// Stats belong to wings, and they are shown only for an unlocked one whose detail view has fully
// opened.
bool CustomizePopup::showsStatBars() const {
  return (m_state == kWingShown) && m_selected >= 0 && m_selected < kCustomizeStyleBase &&
         ItemUnlocked(m_selected);
}

// A locked item keeps its name but gets the lock image. It uses the host and its UI unchecked, so
// render() tests both before calling it.
void CustomizePopup::DrawItem(int item, int x, int y) {
  UI* ui = m_host->ui();
  int image = kLockedImage, name = -1;
  if (item < kCustomizeStyleBase) {
    int icon = 0, text = 0, locked = 0, stats[6] = {};
    CustomizeWingTexts(item, &icon, &name, &text, &locked, stats);
    if (ItemUnlocked(item)) image = icon;
  } else {
    const CustomizeStyleRow& row = kCustomizeStyleRows[item - kCustomizeStyleBase];
    name = row.name;
    if (ItemUnlocked(item)) image = row.image;
  }
  ui->paintImage(image, x, y, UI::kHCenter | UI::kVCenter);
  ui->paintText(name, 5, x, y + m_cellH / 2, nameWrapWidth(), UI::kHCenter | UI::kTop, false);
}

void CustomizePopup::render() {
  UI* ui = m_host != nullptr ? m_host->ui() : nullptr;
  if (ui == nullptr || m_state == kHidden) return;
  const int W = m_host->screenWidth(), H = m_host->screenHeight();
  const int off = static_cast<int>(m_offset);
  if (m_state == kTabIn || m_state == kTab || m_state == kTabOut) {
    // The tab is the panel's top-left corner, as wide as its tap area.
    ui->paintImagePart(kPanel, 0, H - m_k[0] + off, UI::kLeft | UI::kTop, m_k[1], m_k[0]);
    ui->paintText(0x21FF0416, 4, m_k[1] / 2, H - m_k[0] / 2 + off, -1, UI::kHCenter | UI::kVCenter,
                  true);
    return;
  }
  // Top edge of the panel including the slide offset; what is drawn on the panel has to add the
  // same offset to move with it.
  const int y0 = H - m_panelH + off;
  ui->paintImage(kPanel, 0, y0, UI::kLeft | UI::kTop);
  ui->paintText(0x21FF01E3, 4, m_k[1] / 2, y0 + m_k[0] / 2, -1, UI::kHCenter | UI::kVCenter, true);
  if (m_state == kPanelUp || m_state == kGrid || m_state == kGridClosing) {
    ui->paintImage(kLeftArrow, m_leftArrowX, m_arrowY + off, UI::kHCenter | UI::kVCenter);
    ui->paintImage(kRightArrow, m_rightArrowX, m_arrowY + off, UI::kHCenter | UI::kVCenter);
    ui->paintText(m_page < m_wingPages ? 0x21FF0226 : 0x21FF0439, 4, m_panelW / 2, m_arrowY + off,
                  -1, UI::kHCenter | UI::kVCenter, true);
    for (int i = 0; i < m_rows * m_columns && i < kMaxCells; ++i) {
      const int item = cellItem(i);
      if (item < 0) continue;
      DrawItem(item, m_cellX[i], m_cellY[i] + off);
      // The unused pending value matches no cell: items are not negative, and -1 as a style would
      // be item 99, below the first style.
      const bool pendingHere =
          m_pending != 0 && (item == m_pendingWing || item == kCustomizeStyleBase + m_pendingStyle);
      if (pendingHere) {
        ui->paintText(kLoadingText, 5, m_cellX[i], m_cellY[i] + off, -1,
                      UI::kHCenter | UI::kVCenter, true);
        // Shown once before the models load.
        m_loadingShown = 1;
        // Lets the next update() load the models. Setting it after the text is drawn is what puts
        // the loading text on screen first.
        m_ready = 1;
      }
    }
    return;
  }
  // The detail views need a selected item and the cell it came from, as the animation starts at
  // that cell.
  if (m_selected < 0 || m_selectedCell < 0) return;
  // Runs from 0 at the cell to 1 at the detail position, and stays 1 while the view rests or
  // slides away. Opening with 125 of 500 ms left gives 0.75; closing runs the other way.
  float t = 1;
  if (m_state == kWingOpening || m_state == kStyleOpening)
    t = 1 - static_cast<float>(m_timer) / kCustomizeDetailMs;
  if (m_state == kWingClosing || m_state == kStyleClosing)
    t = static_cast<float>(m_timer) / kCustomizeDetailMs;
  const float s = FlightUtil::smooth(t);
  const int tx = m_panelW / 2, ty = y0 + m_k[0] + m_cellH / 2 + m_k[3];
  const int x = m_cellX[m_selectedCell] +
                static_cast<int>(s * static_cast<float>(tx - m_cellX[m_selectedCell]));
  // The start and ty both contain the slide offset, so it is subtracted within the distance to
  // avoid counting it twice. At s = 1 the result is ty.
  const int y = m_cellY[m_selectedCell] + off +
                static_cast<int>(s * static_cast<float>(ty - m_cellY[m_selectedCell] - off));
  DrawItem(m_selected, x, y);
  // While the item is still moving, or the panel is closing, just the item is drawn; text, back
  // label and stats wait for the resting state.
  if (m_state != kWingShown && m_state != kStyleShown) return;
  const int text = detailText();
  if (text != -1)
    ui->paintText(text, 5, m_panelW / 2, y + m_cellH / 2 + 2 * m_captionH, m_panelW * 9 / 10,
                  UI::kHCenter | UI::kTop, false);
  ui->paintText(0x21FF0177, 4, m_backX, m_backY + off, -1, UI::kHCenter | UI::kVCenter, true);
  if (showsStatBars()) {
    int icon = 0, name = 0, t0 = 0, t1 = 0, stats[6] = {};
    CustomizeWingTexts(m_selected, &icon, &name, &t0, &t1, stats);
    for (int i = 0; i < 6; ++i) {
      // Keeps the index within the five stat images even if a wing's stat lies outside 0 to 4.
      const int level = stats[i] < 0 ? 0 : (stats[i] > 4 ? 4 : stats[i]);
      ui->paintImage(kCustomizeStatImages[level], m_k[11] + i * m_k[13], H - m_k[12] + off,
                     UI::kHCenter | UI::kBottom);
    }
    ui->paintImage(532, m_k[9], H - m_k[10], UI::kLeft | UI::kBottom);
  }
  (void)W;
}
