// The sliding overlay menu: a centred background image, an optional wrapped
// title, up to ten text items and an optional back button. A selection
// slides the menu out and then sends the item's event id to the controller.
#ifndef VAYLO_MENU_H
#define VAYLO_MENU_H

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include "FlightNames.h"

class UI;

// What a menu takes from the controller: the overlay helper, the screen size,
// the sound slots and the events its items send.
class MenuHost {
 public:
  virtual ~MenuHost() {}
  virtual UI* menuUI() = 0;
  virtual int menuScreenWidth() = 0;
  virtual int menuScreenHeight() = 0;
  virtual void menuPlaySound(int slot) = 0;
  // Controller event id (no arguments); its result.
  virtual int menuEvent(int id) = 0;
};

class Menu {
 public:
  static constexpr int kMaxItems = 10;
  // Slide speed on the 480 x 320 layout, scaled with the screen.
  static constexpr float kSlidePxPerMs = 0.5f;
  static constexpr float kLayoutWidth = 480, kLayoutHeight = 320;
  // A release selects the back button within this distance of its centre (both axes).
  static constexpr int kBackRadius = 30;
  enum State : int { kOpening = 0, kOpen = 1, kClosing = 2, kClosed = 3 };

  Menu(MenuHost* host, int itemCount, int normalFont, int selectedFont, int backgroundImage,
       int alignment, int backgroundOffset, int itemsOffset);
  ~Menu();
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  void addItem(int index, int textId, int eventId);
  void addTitle(int textId, int font);
  void addBackButton(int imageId, int eventId);
  void open(int direction);
  void close();
  void forceClosed();
  int update(int ms);
  void render();
  void onPointerPressed(int x, int y);
  void onPointerDragged(int x, int y) { onPointerPressed(x, y); }
  void onPointerReleased(int x, int y);
  void dimensionsChanged();
  int getLeft() const;
  int getRight() const;
  int getTop() const;
  int getBottom() const;

  int getState() const { return m_state; }
  int getItemCount() const { return m_itemCount; }
  int getSelected() const { return m_selected; }
  float getSlideX() const { return m_slideX; }
  float getSlideY() const { return m_slideY; }
  int getBackX() const { return m_backX; }
  int getBackY() const { return m_backY; }
  int getEventId(int index) const {
    return index >= 0 && index < kMaxItems ? m_eventIds[index] : -1;
  }
  // An item's text (null when it has none) and the middle of its row while the menu is open.
  const wchar_t* getItemText(int index) const {
    return index >= 0 && index < kMaxItems ? m_items[index] : nullptr;
  }
  const wchar_t* getTitle() const { return m_title; }
  void getItemCentre(int index, int* x, int* y) const;

 private:
  int BackButtonY() const;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  int ScreenWidth() const;
  int ScreenHeight() const;
  // Index of the item row at (x, y), or -1.
  int HitItem(int x, int y) const;
  // The top of item row 0 for the hit test.
  int FirstRowTop() const;

  MenuHost* m_host;
  int32_t m_itemCount;
  int32_t m_normalFont, m_selectedFont;
  int32_t m_backgroundImage;
  int32_t m_backgroundOffset;
  int32_t m_itemsOffset;
  int32_t m_backImage = 0, m_backEvent = flight::kEventNone, m_backX = 0, m_backY = 0;
  int32_t m_backgroundWidth = 0, m_backgroundHeight = 0;
  int32_t m_itemWidths[kMaxItems] = {};
  int32_t m_itemHeights[kMaxItems] = {};
  wchar_t* m_title = nullptr;
  wchar_t* m_items[kMaxItems] = {};
  int32_t m_eventIds[kMaxItems];
  int32_t m_widest = 0;
  int32_t m_blockHeight = 0;
  int32_t m_selected = -1;
  int32_t m_state = kClosed;
  float m_slideX = 0, m_slideY = 0;
  int32_t m_direction = 0;
  int32_t m_spacing = 5;
  int32_t m_titleWidth = 0, m_titleHeight = 0, m_titleFont = 0, m_titleSpacing = 0;
  uint8_t m_hasTitle = 0;
  uint8_t m_firstUpdate = 1;
  int32_t m_alignment;
};

#endif  // VAYLO_MENU_H
