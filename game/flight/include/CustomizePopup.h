// The wing and style chooser: a tab at the bottom-left corner while the
// glider stands on a pad; a tap slides up a panel of wing and style pages;
// a tap on an item shows its details and, when it is unlocked, fits it.
#ifndef VAYLO_CUSTOMIZEPOPUP_H
#define VAYLO_CUSTOMIZEPOPUP_H

#include <stddef.h>
#include <stdint.h>

#include "PopupHost.h"

class CustomizePopup {
 public:
  static constexpr int kWings = 13;
  static constexpr int kStyles = 16;
  static constexpr int kPanel = 395;
  static constexpr int kLeftArrow = 1328;
  static constexpr int kRightArrow = 843;
  static constexpr int kCellImage = 1095;
  static constexpr int kLockedImage = 842;
  static constexpr int kLoadingText = 0x21FF0405;
  static constexpr int kMaxCells = 10;
  enum State : int {
    kTabIn = 0,
    kTab = 1,
    kPanelUp = 2,
    kGrid = 3,
    kGridClosing = 4,
    kTabOut = 5,
    kHidden = 6,
    kWingOpening = 7,
    kWingShown = 8,
    kWingClosing = 9,
    kWingPanelClosing = 10,
    kStyleOpening = 11,
    kStyleShown = 12,
    kStyleClosing = 13,
    kStylePanelClosing = 14,
  };

  CustomizePopup(PopupHost* host);
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  void showTab();
  void hideTab();
  void open();
  void close();
  void update(int ms);
  void render();
  void onPointerPressed(int, int) {}
  void onPointerDragged(int, int) {}
  void onPointerReleased(int x, int y);
  void dimensionsChanged();
  void getUiOffsets();
  void scaleConstants();

  int state() const { return m_state; }
  int page() const { return m_page; }
  int wingPages() const { return m_wingPages; }
  int stylePages() const { return m_stylePages; }
  float offset() const { return m_offset; }
  int columns() const { return m_columns; }
  int rows() const { return m_rows; }
  // Item of cell i of the current page (wings 0-12, styles 100-115), -1 none.
  int cellItem(int i) const;
  void cellCentre(int i, int* x, int* y) const {
    *x = m_cellX[i];
    *y = m_cellY[i];
  }
  void arrowCentre(bool right, int* x, int* y) const {
    *x = right ? m_rightArrowX : m_leftArrowX;
    *y = m_arrowY;
  }
  void backCentre(int* x, int* y) const {
    *x = m_backX;
    *y = m_backY;
  }
  int tabHeight() const { return m_k[0]; }
  int panelHeight() const { return m_panelH; }
  // The width a cell's name wraps to: the cell pitch less two pixels.
  int nameWrapWidth() const {
    const int pitch = m_cellW + m_k[4] - 2;
    return pitch > 1 ? pitch : 1;
  }
  // The detail's text id (locked or unlocked text) and whether stat bars show.
  int detailText() const;
  bool showsStatBars() const;
  bool pending() const { return m_pending != 0; }
  bool ready() const { return m_ready != 0; }
  bool loadingTextShown() const { return m_loadingShown != 0; }

 private:
  bool ItemUnlocked(int item) const;
  void PlaceCells();
  void DrawItem(int item, int x, int y);

  int32_t m_state = kHidden;
  PopupHost* m_host;
  int32_t m_panelW = 0, m_panelH = 0;
  int32_t m_arrowW = 0, m_arrowH = 0;
  int32_t m_leftArrowX = 0, m_rightArrowX = 0, m_arrowY = 0;
  int32_t m_columns = 1, m_rows = 1;
  int32_t m_wingPages = 1, m_stylePages = 1;
  int32_t m_page = 0;
  int32_t m_gridX = 0, m_gridY = 0;
  int32_t m_captionH = 0;
  int32_t m_cellW = 0, m_cellH = 0;
  int32_t m_cellX[kMaxCells] = {}, m_cellY[kMaxCells] = {};
  uint8_t m_firstUpdate = 1;
  float m_offset = 0;
  int32_t m_timer = 0;
  int32_t m_selected = -1, m_selectedCell = -1;
  int32_t m_backX = 0, m_backY = 0;
  uint8_t m_wingUnlocked[kWings] = {};
  uint8_t m_styleUnlocked[kStyles] = {};
  int32_t m_pendingWing = -1, m_pendingStyle = -1;
  uint8_t m_ready = 0, m_pending = 0;
  uint8_t m_loadingShown = 0;
  // tab height 26 sy, tab width 120 sx, 10 sx, 5 sy, gap 5 sx, 5 sy, back 27 sx and
  // 10 sy, back hit 20 sy, 20 sx, 5 sy, stat x 36 sx, raise 4 sy, step 27 sx, 3 sy, hit 50 sx.
  int32_t m_k[16] = {};
};

#endif  // VAYLO_CUSTOMIZEPOPUP_H
