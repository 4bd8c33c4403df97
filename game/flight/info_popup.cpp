// The information banner.
#include "InfoPopup.h"

#include "FlightUtil.h"
#include "JNILink.h"
#include "UI.h"
#include "np_mem.h"

namespace {

// Runs a banner that slides down from above the screen, rests and slides back up, with at most one
// further message waiting. setContent() measures a message and either opens it or parks it in
// m_pending, replacing what waited there. update() moves the state through kSlidingIn, kShown and
// kSlidingOut, and once the banner has left the screen it opens the waiting message. render()
// draws with the sizes and offsets that setContent() worked out.
constexpr float kInfoSlidePerMs = 0.1f;
constexpr int kInfoSlideSound = 6;

}  // namespace

// np_malloc takes an int, so a larger size yields null; as the operator is noexcept, the new
// expression then gives null without running the constructor.
void* InfoPopup::operator new(size_t size) noexcept {
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}

void InfoPopup::operator delete(void* block) { np_free(block); }

InfoPopup::InfoPopup(PopupHost* host) : m_host(host) {
  if (UI* ui = host != nullptr ? host->ui() : nullptr)
    ui->getImageSize(kBackground, &m_bgW, &m_bgH);
  m_c20 = ScaledConstant(__zemrajni_scale2D_factor_x, 20);
  m_c35 = ScaledConstant(__zemrajni_scale2D_factor_x, 35);
  m_c10 = ScaledConstant(__zemrajni_scale2D_factor_x, 10);
}

InfoPopup::~InfoPopup() {
  Free(m_shown);
  Free(m_pending);
}

void InfoPopup::Free(Content& c) {
  if (c.title != nullptr) np_free(c.title);
  if (c.text != nullptr) np_free(c.text);
  c.title = c.text = nullptr;
}

// Takes ownership of title and text, which Free() later passes to np_free; either may be null.
void InfoPopup::setContent(wchar_t* title, wchar_t* text, int icon, int displayMs, int soundSlot) {
  UI* ui = m_host != nullptr ? m_host->ui() : nullptr;
  Content c;
  c.title = title;
  c.text = text;
  c.icon = icon;
  c.displayMs = displayMs;
  c.soundSlot = soundSlot;
  if (ui != nullptr && icon >= 0) ui->getImageSize(icon, &c.iconW, &c.iconH);
  // The banner's size is in screen pixels, so its margins are the scaled
  // constants: an unscaled margin would let the text run past the banner's
  // right edge on larger screens.
  c.wrapWidth = m_bgW - 2 * m_c10 - c.iconW - m_c35;
  if (ui != nullptr) {
    if (title != nullptr) ui->getTextDimension(title, 4, &c.titleW, &c.titleH, c.wrapWidth, false);
    if (text != nullptr) ui->getTextDimension(text, 3, &c.textW, &c.textH, c.wrapWidth, false);
  }
  // Offsets run from the drawn centre of the banner. With m_bgW 600, iconW 80, m_c35 35 and m_c10
  // 10, iconX is -225, textX is -175 and wrapWidth is 465, so the text ends at 290, 10 short of
  // the right edge.
  c.iconX = m_c35 + (c.iconW - m_bgW) / 2;
  c.textX = m_c10 + c.iconW / 2 + c.iconX;
  c.iconY = m_bgH / 2;
  if (m_state == kClosed) {
    Free(m_shown);
    m_shown = c;
    open(0);
  } else {
    Free(m_pending);
    m_pending = c;
    m_hasPending = 1;
  }
}

void InfoPopup::setContent(int titleId, int textId, int icon, int displayMs, int soundSlot) {
  UI* ui = m_host != nullptr ? m_host->ui() : nullptr;
  wchar_t* title = ui != nullptr && titleId != -1 ? ui->getText(titleId) : nullptr;
  wchar_t* text = ui != nullptr ? ui->getText(textId) : nullptr;
  setContent(title, text, icon, displayMs, soundSlot);
}

void InfoPopup::open(int delay) {
  if (m_state != kClosed) return;
  m_y = static_cast<float>(-m_bgH);
  m_delay = delay;
  m_stepStarted = 0;
  m_state = kSlidingIn;
}

void InfoPopup::close() {
  if (m_state == kClosed) return;
  // A second close() during the slide out keeps m_stepStarted, so the slide sound is not played
  // again.
  if (m_state != kSlidingOut) m_stepStarted = 0;
  m_state = kSlidingOut;
}

void InfoPopup::closeAndClear() {
  // The waiting message must go first, or the end of the slide out would open it.
  Free(m_pending);
  m_hasPending = 0;
  close();
}

// The banner slides its own height, which grows as images do, at a speed
// that grows with it: the same time on every screen.
float InfoPopup::SlideSpeed() { return kInfoSlidePerMs * FlightUtil::imageScale(); }

// Two slides plus a fixed 7000 ms: at scale 1 a banner 120 high needs 1200 ms each way, which
// gives 9400.
int InfoPopup::getPopupDuration() const {
  return static_cast<int>(m_bgH / (0.1 * static_cast<double>(FlightUtil::imageScale()))) * 2 + 7000;
}

void InfoPopup::update(int ms) {
  if (m_firstUpdate != 0) {
    m_firstUpdate = 0;
    ms = 0;
  }
  m_delay -= ms;
  switch (m_state) {
    case kSlidingIn:
      if (m_delay > 0 || (m_host != nullptr && !m_host->fadeClear())) break;
      if (m_stepStarted == 0) {
        m_stepStarted = 1;
        if (m_host != nullptr) m_host->playSound(kInfoSlideSound);
      }
      m_y += SlideSpeed() * static_cast<float>(ms);
      if (m_y > 0) {
        m_y = 0;
        if (m_shown.soundSlot >= 0 && m_host != nullptr) m_host->playSound(m_shown.soundSlot);
        m_state = kShown;
      }
      break;
    case kShown:
      // A display time of 0 or less stays until it is closed.
      if (m_shown.displayMs > 0) {
        m_shown.displayMs -= ms;
        if (m_shown.displayMs <= 0) close();
      }
      break;
    case kSlidingOut:
      if (m_stepStarted == 0) {
        m_stepStarted = 1;
        if (m_host != nullptr) m_host->playSound(kInfoSlideSound);
      }
      m_y -= SlideSpeed() * static_cast<float>(ms);
      if (m_y < static_cast<float>(-m_bgH)) {
        if (m_hasPending != 0) {
          Free(m_shown);
          // The buffers change owner here; m_pending is then reset so that they are not freed
          // through both members.
          m_shown = m_pending;
          m_pending = Content();
          m_hasPending = 0;
          // open() returns early in any state but kClosed, so the state has to change before the
          // call.
          m_state = kClosed;
          open(0);
        } else {
          m_state = kClosed;
        }
      }
      break;
    default:
      break;
  }
}

void InfoPopup::render() {
  UI* ui = m_host != nullptr ? m_host->ui() : nullptr;
  if (m_state == kClosed || ui == nullptr) return;
  const int x = m_c20 + m_host->screenWidth() / 2;
  const int y = static_cast<int>(m_y);
  ui->paintImage(kBackground, x, y, UI::kTop | UI::kHCenter);
  if (m_shown.icon >= 0)
    ui->paintImage(m_shown.icon, x + m_shown.iconX, y + m_shown.iconY, UI::kHCenter | UI::kVCenter);
  const int top = y + (m_bgH - m_shown.titleH - m_shown.textH) / 2;
  if (m_shown.title != nullptr)
    ui->paintText(m_shown.title, 4, x + m_shown.textX, top, m_shown.wrapWidth, UI::kLeft | UI::kTop,
                  false);
  if (m_shown.text != nullptr)
    ui->paintText(m_shown.text, 3, x + m_shown.textX, top + m_shown.titleH, m_shown.wrapWidth,
                  UI::kLeft | UI::kTop, false);
}

int InfoPopup::onPointerReleased(int x, int y) {
  // Only a resting banner takes the tap; during a slide it returns 0. At rest m_y is 0, so m_bgH
  // is also the banner's bottom edge on screen.
  if (m_state != kShown || m_host == nullptr) return 0;
  const int dx = x - m_host->screenWidth() / 2;
  if (dx < -m_bgW / 2 || dx > m_bgW / 2 || y >= m_bgH) return 0;
  close();
  return 1;
}
