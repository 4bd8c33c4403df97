// The banner that slides in from the top of the screen with a title, a text
// and an icon, stays for its display time and slides out; a message that
// arrives while one is shown waits and follows it.
#ifndef VAYLO_INFOPOPUP_H
#define VAYLO_INFOPOPUP_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "PopupHost.h"

class InfoPopup {
 public:
  static constexpr int kBackground = 1235;
  enum State : int { kSlidingIn = 0, kShown = 1, kSlidingOut = 2, kClosed = 3 };

  explicit InfoPopup(PopupHost* host);
  ~InfoPopup();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  // Takes both strings (np_malloc blocks); title may be null.
  void setContent(wchar_t* title, wchar_t* text, int icon, int displayMs, int soundSlot);
  // titleId -1: no title.
  void setContent(int titleId, int textId, int icon, int displayMs, int soundSlot);
  void open(int delay);
  void close();
  void closeAndClear();
  void setDelay(int ms) { m_delay = ms; }
  int delay() const { return m_delay; }
  int getPopupDuration() const;
  // Slide speed in pixels per ms.
  static float SlideSpeed();
  void update(int ms);
  void render();
  void onPointerPressed(int, int) {}
  void onPointerDragged(int, int) {}
  int onPointerReleased(int x, int y);

  int state() const { return m_state; }
  float y() const { return m_y; }
  bool hasPending() const { return m_hasPending != 0; }
  const wchar_t* title() const { return m_shown.title; }
  const wchar_t* text() const { return m_shown.text; }
  int textX() const { return m_shown.textX; }
  int wrapWidth() const { return m_shown.wrapWidth; }

 private:
  struct Content {
    int32_t displayMs = 0;
    int32_t icon = -1;
    int32_t iconW = 0, iconH = 0, iconX = 0, iconY = 0;
    int32_t titleW = 0, titleH = 0;
    int32_t textW = 0, textH = 0;
    int32_t textX = 0;
    int32_t wrapWidth = 0;
    wchar_t* title = nullptr;
    wchar_t* text = nullptr;
    int32_t soundSlot = -1;
  };

  InfoPopup(const InfoPopup&) = delete;
  InfoPopup& operator=(const InfoPopup&) = delete;
  static void Free(Content& c);

  int32_t m_state = kClosed;
  PopupHost* m_host;
  int32_t m_bgW = 0, m_bgH = 0;
  float m_y = 0;
  int32_t m_delay = 0;
  Content m_shown;
  Content m_pending;
  uint8_t m_hasPending = 0;
  uint8_t m_firstUpdate = 1;
  uint8_t m_stepStarted = 0;  // the slide's first step has played its sound
  int32_t m_c20 = 0, m_c35 = 0, m_c10 = 0;
};

#endif  // VAYLO_INFOPOPUP_H
