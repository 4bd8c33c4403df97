// The information, achievements and customisation popups as the controller
// drives them. In this form they show nothing and report themselves closed
// at once (information and achievements state 3, customisation state 6).
#ifndef VAYLO_POPUPS_H
#define VAYLO_POPUPS_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

// Lets the controller drive three popups through its usual calls while input, update and render
// have empty bodies. Each state starts at its closed number and no inline method moves it
// elsewhere, so code waiting for a popup to close goes on at once.
class FernixGame;
class Craft;

class InfoPopup {
 public:
  explicit InfoPopup(FernixGame* game) : m_game(game) {}
  // Being noexcept, it may return null; the new expression then skips the constructor and yields
  // null, so callers must test the result.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
  void setContent(const wchar_t* title, const wchar_t* text, int icon, int ms, int flags);
  void setContent(int titleId, int textId, int icon, int ms, int flags);
  void setDelay(int ms) { m_delay = ms; }
  int getPopupDuration() const { return 0; }
  void close() { m_state = 3; }
  // Leaves m_contents, m_icon and m_delay as they were; only the state is written.
  void closeAndClear() { m_state = 3; }
  void update(int) {}
  void render() {}
  int getState() const { return m_state; }
  void onPointerPressed(int, int) {}
  void onPointerDragged(int, int) {}
  // True when the release was consumed.
  bool onPointerReleased(int, int) { return false; }

  FernixGame* m_game;
  int32_t m_state = 3;
  int32_t m_delay = 0;
  int32_t m_contents = 0;  // setContent calls
  int32_t m_icon = -1;
};

class AchievementsPopup {
 public:
  explicit AchievementsPopup(FernixGame* game) : m_game(game) {}
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
  void open() {}
  // Writes the value the state starts with, so closing twice or before open is harmless.
  void closeDialog() { m_state = 3; }
  void update(int) {}
  void render() {}
  void dimensionsChanged() {}
  int getState() const { return m_state; }
  void onPointerPressed(int, int) {}
  void onPointerDragged(int, int) {}
  void onPointerReleased(int, int) {}

  FernixGame* m_game;
  int32_t m_state = 3;
};

class CustomizePopup {
 public:
  CustomizePopup(FernixGame* game, Craft* craft) : m_game(game), m_craft(craft) {}
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);
  void showTab() {}
  void hideTab() {}
  void update(int) {}
  void render() {}
  void dimensionsChanged() {}
  int getState() const { return m_state; }
  void onPointerPressed(int, int) {}
  void onPointerDragged(int, int) {}
  void onPointerReleased(int, int) {}

  FernixGame* m_game;
  // Borrowed like m_game: no destructor here releases either one.
  Craft* m_craft;
  // Closed is 6 here, so a test against the other popups' 3 would never match.
  int32_t m_state = 6;
};

#endif  // VAYLO_POPUPS_H
