// The sliding overlay menu.
#include "Menu.h"

#include "FlightNames.h"
#include "JNILink.h"
#include "UI.h"
#include "np_mem.h"

// Builds a menu from texts, slides it over the screen and reports the chosen row once it has slid
// out again. addItem, addTitle and addBackButton measure their content up front; render, HitItem
// and getItemCentre then walk the same stored heights and spacing, so a change to one walk must be
// made in the others. The state runs closed, opening, open, closing: open starts the slide, update
// moves it on, and a release on a row starts the closing. Touches count only while fully open, and
// the chosen event goes to the host from update at the end of the slide.
void* Menu::operator new(size_t size) noexcept { return np_malloc(static_cast<int>(size)); }
void Menu::operator delete(void* block) { np_free(block); }

// The count is clamped to 0..kMaxItems because the loops over rows index fixed arrays with it. The
// host is used without a null check, so it must exist before the menu does.
Menu::Menu(MenuHost* host, int itemCount, int normalFont, int selectedFont, int backgroundImage,
           int alignment, int backgroundOffset, int itemsOffset)
    : m_host(host),
      m_itemCount(itemCount < 0 ? 0 : (itemCount > kMaxItems ? kMaxItems : itemCount)),
      m_normalFont(normalFont),
      m_selectedFont(selectedFont),
      m_backgroundImage(backgroundImage),
      m_backgroundOffset(backgroundOffset),
      m_itemsOffset(itemsOffset),
      m_alignment(alignment) {
  for (int i = 0; i < kMaxItems; ++i) m_eventIds[i] = -1;
  if (UI* ui = m_host->menuUI())
    ui->getImageSize(m_backgroundImage, &m_backgroundWidth, &m_backgroundHeight);
}

// The menu owns the title and row texts it got from getText and gives them back to the pool here.
Menu::~Menu() {
  np_free(m_title);
  for (wchar_t* item : m_items) np_free(item);
}

int Menu::ScreenWidth() const { return m_host->menuScreenWidth(); }
int Menu::ScreenHeight() const { return m_host->menuScreenHeight(); }

void Menu::addItem(int index, int textId, int eventId) {
  if (index < 0 || index >= kMaxItems) return;
  UI* ui = m_host->menuUI();
  np_free(m_items[index]);
  m_items[index] = ui != nullptr ? ui->getText(textId) : nullptr;
  int w = 0, h = 0;
  // Only the normal font is measured, so a row keeps its place and touch area when it is drawn in
  // the selected font.
  if (ui != nullptr) ui->getTextDimension(m_items[index], m_normalFont, &w, &h, -1, true);
  m_itemWidths[index] = w;
  m_itemHeights[index] = h;
  m_eventIds[index] = eventId;
  if (w > m_widest) m_widest = w;
  // Rows after the first also add the gap above them: two rows of 20 with a spacing of 10 make 20
  // + 30 = 50.
  m_blockHeight += h + (index > 0 ? m_spacing : 0);
}

void Menu::addTitle(int textId, int font) {
  UI* ui = m_host->menuUI();
  if (ui == nullptr) return;
  np_free(m_title);
  m_title = ui->getText(textId);
  m_titleFont = font;
  ui->getTextDimension(m_title, font, &m_titleWidth, &m_titleHeight, -1, true);
  // The gap below the title is a quarter of the height from the first measurement, so 24 gives 6.
  // The second measurement then replaces width and height with those for the limit that render
  // passes when painting.
  m_titleSpacing = static_cast<int>(static_cast<float>(m_titleHeight) * 0.25f);
  ui->getTextDimension(m_title, font, &m_titleWidth, &m_titleHeight, m_backgroundWidth - 20, false);
  m_blockHeight += m_titleHeight + m_titleSpacing;
  m_hasTitle = 1;
}

void Menu::addBackButton(int imageId, int eventId) {
  m_backImage = imageId;
  m_backEvent = eventId;
  if (UI* ui = m_host->menuUI())
    ui->getImageSize(m_backgroundImage, &m_backgroundWidth, &m_backgroundHeight);
  m_backX = ScreenWidth() / 2 - 1;
  // Depends on the background height, so the background has to be measured first.
  m_backY = BackButtonY();
}

// The back button sits 28 layout pixels above the bottom of a background as
// tall as the screen's middle: scaled with the screen like the background.
int Menu::BackButtonY() const {
  return m_backgroundHeight - static_cast<int>(28.0f * __zemrajni_scale2D_factor_y);
}

void Menu::dimensionsChanged() {
  if (m_backImage == 0) return;
  if (UI* ui = m_host->menuUI())
    ui->getImageSize(m_backgroundImage, &m_backgroundWidth, &m_backgroundHeight);
  m_backY = BackButtonY();
}

// Render subtracts the slide offset, so a positive one starts the menu above or to the left. With
// a height of 320, direction 0 puts the centre at 160 - 320 = -160 and the menu comes down from
// the top.
void Menu::open(int direction) {
  if (m_state != kClosed) return;
  m_direction = direction;
  m_slideX = m_slideY = 0;
  if (direction == 0)
    m_slideY = static_cast<float>(ScreenHeight());
  else if (direction == 1)
    m_slideY = static_cast<float>(-ScreenHeight());
  else
    m_slideX = static_cast<float>(ScreenWidth());
  m_host->menuPlaySound(5);
  m_state = kOpening;
}

void Menu::close() {
  if (m_state != kOpen) return;
  m_host->menuPlaySound(5);
  m_state = kClosing;
}

void Menu::forceClosed() {
  // Takes the closing slide 5000 ms further in one step. If that carries it past the edge, the
  // host gets its events inside this call.
  if (m_state == kClosing) update(5000);
}

namespace {

// Moves v towards 0 by step, stopping at 0.
float TowardsZero(float v, float step) {
  // Stops at exactly 0 instead of overshooting, which update relies on when it compares the
  // offsets with 0: 3 with a step of 5 gives 0, not -2.
  if (v > 0) return v - step < 0 ? 0 : v - step;
  if (v < 0) return v + step > 0 ? 0 : v + step;
  return v;
}

}  // namespace

// Returns 1 only when the slide out has ended and the host answered the chosen event with a
// nonzero value.
int Menu::update(int ms) {
  // The first call counts as 0 ms, so time that passed before it does not move the slide.
  if (m_firstUpdate) {
    m_firstUpdate = 0;
    ms = 0;
  }
  // A slide crosses the screen in the same time on every screen: the speed
  // is that of the 480 x 320 layout times the screen's size on that axis.
  const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
  const float stepX = kSlidePxPerMs * static_cast<float>(ms) * w / kLayoutWidth;
  const float stepY = kSlidePxPerMs * static_cast<float>(ms) * h / kLayoutHeight;
  if (m_state == kOpening) {
    m_slideX = TowardsZero(m_slideX, stepX);
    m_slideY = TowardsZero(m_slideY, stepY);
    if (m_slideX != 0) return 0;
    if (m_slideY == 0) m_state = kOpen;
    return 0;
  }
  if (m_state != kClosing) return 0;
  bool out = false;
  switch (m_direction) {
    case 0:
      m_slideY += stepY;
      out = m_slideY > h;
      break;
    case 1:
      m_slideY -= stepY;
      out = m_slideY < -h;
      break;
    case 2:
      m_slideX += stepX;
      out = m_slideX > w;
      break;
    // Other directions enter from the left like 2, but leave to the right, as the offset runs
    // negative.
    default:
      m_slideX -= stepX;
      out = m_slideX < -w;
      break;
  }
  if (!out) return 0;
  m_state = kClosed;
  if (m_selected < 0) return 0;
  // A selection equal to the item count stands for the back button. The event id and the host are
  // copied to locals before the first host call, after which members may no longer exist.
  const int eventId = m_selected == m_itemCount ? m_backEvent : m_eventIds[m_selected];
  MenuHost* host = m_host;
  host->menuEvent(flight::kEventDestroyMenu);
  // The handler may retire this menu: nothing of it is touched afterwards.
  return host->menuEvent(eventId) != 0 ? 1 : 0;
}

void Menu::render() {
  if (m_state == kClosed) return;
  UI* ui = m_host->menuUI();
  if (ui == nullptr) return;
  const int cx = ScreenWidth() / 2 - static_cast<int>(m_slideX);
  const int cy = ScreenHeight() / 2 - static_cast<int>(m_slideY);
  ui->paintImage(m_backgroundImage, cx, cy + m_backgroundOffset, UI::kHCenter | UI::kVCenter);
  // The top of the centred block: a centre of 160, a block of 100 and an offset of 10 give 160 -
  // 50 - 10 = 100.
  int y = cy - m_blockHeight / 2 - m_itemsOffset;
  if (m_hasTitle) {
    ui->paintText(m_title, m_titleFont, cx, y, m_backgroundWidth - 20, UI::kHCenter | UI::kTop,
                  false);
    y += m_titleHeight + m_titleSpacing;
  }
  for (int i = 0; i < m_itemCount; ++i) {
    const int font = i == m_selected ? m_selectedFont : m_normalFont;
    // Rows start at the left edge of the widest row, so they line up while the block stays
    // centred.
    if (m_alignment == 4)
      ui->paintText(m_items[i], font, cx - m_widest / 2, y, -1, UI::kLeft | UI::kTop, true);
    else
      ui->paintText(m_items[i], font, cx, y, -1, UI::kHCenter | UI::kTop, true);
    y += m_itemHeights[i] + m_spacing;
  }
  if (m_backImage != 0)
    ui->paintImage(m_backImage, m_backX, m_backY - static_cast<int>(m_slideY),
                   UI::kHCenter | UI::kVCenter);
}

int Menu::FirstRowTop() const {
  int r = (ScreenHeight() - m_blockHeight) / 2 - m_itemsOffset;
  if (m_hasTitle) r += m_titleHeight + m_titleSpacing;
  return r;
}

// An index outside the rows gives y = -1, while x is still set.
void Menu::getItemCentre(int index, int* x, int* y) const {
  int r = FirstRowTop();
  for (int i = 0; i < index && i < m_itemCount; ++i) r += m_itemHeights[i] + m_spacing;
  *x = ScreenWidth() / 2;
  *y = index >= 0 && index < m_itemCount ? r + m_itemHeights[index] / 2 : -1;
}

int Menu::HitItem(int x, int y) const {
  int r = FirstRowTop();
  const int left = (ScreenWidth() - m_widest) / 2;
  for (int i = 0; i < m_itemCount; ++i) {
    // The gap above a row belongs to that row. With a top of 100, a height of 20 and a spacing of
    // 10, y from 91 to 119 hits it; the bounds themselves do not count.
    if (left < x && x < left + m_widest && r - m_spacing < y && y < r + m_itemHeights[i]) return i;
    r += m_itemHeights[i] + m_spacing;
  }
  return -1;
}

// Only highlights; a press beside the rows clears the selection.
void Menu::onPointerPressed(int x, int y) {
  if (m_state != kOpen) return;
  m_selected = HitItem(x, y);
}

// The release point alone decides, whatever row was pressed. The back button is tested first, and
// a miss leaves the menu open.
void Menu::onPointerReleased(int x, int y) {
  if (m_state != kOpen) return;
  const int dx = x - m_backX, dy = y - m_backY;
  if (m_backImage != 0 && dx > -kBackRadius && dx < kBackRadius && dy > -kBackRadius &&
      dy < kBackRadius) {
    m_selected = m_itemCount;
  } else {
    const int hit = HitItem(x, y);
    if (hit < 0) return;
    m_selected = hit;
  }
  m_host->menuPlaySound(4);
  m_host->menuPlaySound(5);
  m_state = kClosing;
}

int Menu::getLeft() const { return (ScreenWidth() - m_backgroundWidth) / 2; }
int Menu::getRight() const { return (m_backgroundWidth + ScreenWidth()) / 2; }
int Menu::getTop() const {
  return (ScreenHeight() - m_backgroundHeight) / 2 - m_backgroundOffset -
         static_cast<int>(m_slideY);
}
int Menu::getBottom() const {
  return (m_backgroundHeight + ScreenHeight()) / 2 + m_backgroundOffset -
         static_cast<int>(m_slideY);
}
