// The soft-key bar: two labels (an image or a text each) at the ends of a bar
// along a screen edge. A tap on a label posts the key press of its hardware
// soft key. The labels swap slots on devices whose soft keys are reversed
// ("Zemra-Softkey-Reverse") and move inward by "Zemra-Softkey-Offset" pixels.
#ifndef VAYLO_CSOFTKEYWIDGET_H
#define VAYLO_CSOFTKEYWIDGET_H

#include <wchar.h>

#include "CWidget.h"

class CFont;

// 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right. In a horizontal bar
// 1 and 3 are the left end, in a vertical bar 1 and 2 the top end.
enum eSoftkeyPosition : int32_t {
  kSoftkeyTopLeft = 1,
  kSoftkeyTopRight = 2,
  kSoftkeyBottomLeft = 3,
  kSoftkeyBottomRight = 4,
};

#define JADKEY__SOFTKEY_REVERSE "Zemra-Softkey-Reverse"
#define JADKEY__SOFTKEY_OFFSET "Zemra-Softkey-Offset"

class CSoftkeyWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x267AB009;

  // Slot A posts key 15, slot B key 16.
  struct Slot {
    ICRenderSurface* image = nullptr;  // borrowed
    const CFont* font = nullptr;       // borrowed
    const wchar_t* text = nullptr;     // borrowed
    eSoftkeyPosition position;
    CRectangle rect;  // label area, by Layout
    bool HasLabel() const { return image != nullptr || (font != nullptr && text != nullptr); }
  };

  // Reads the two properties once.
  CSoftkeyWidget();
  ~CSoftkeyWidget() override {}

  void Layout() override;
  void Paint() override;
  int OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) override;

  void SetLeftImage(ICRenderSurface* image);
  void SetLeftFont(const CFont* font);
  void SetLeftText(const wchar_t* text);
  void SetRightImage(ICRenderSurface* image);
  void SetRightFont(const CFont* font);
  void SetRightText(const wchar_t* text);
  void SetLeftPosition(eSoftkeyPosition position);   // slot A
  void SetRightPosition(eSoftkeyPosition position);  // slot B
  uint8_t HasLeft() const { return LeftSlot().HasLabel() ? 1 : 0; }
  uint8_t HasRight() const { return RightSlot().HasLabel() ? 1 : 0; }
  uint8_t IsReversed() const { return m_reversed; }

  // Where a w x h label goes in this bar at a position.
  void GetSoftkeyRenderPosition(int& x, int& y, int w, int h, eSoftkeyPosition position) const;
  void GetSoftkeyRenderPosition(int& x, int& y, const CFont* font, const wchar_t* text,
                                eSoftkeyPosition position) const;
  void GetSoftkeyRenderPosition(int& x, int& y, ICRenderSurface* image,
                                eSoftkeyPosition position) const;

  Slot m_slotA;
  Slot m_slotB;
  uint8_t m_reversed = 0;
  int32_t m_offset = 0;
  uint8_t m_pressedA = 0;
  uint8_t m_pressedB = 0;

 private:
  Slot& LeftSlot() { return m_reversed ? m_slotB : m_slotA; }
  Slot& RightSlot() { return m_reversed ? m_slotA : m_slotB; }
  const Slot& LeftSlot() const { return m_reversed ? m_slotB : m_slotA; }
  const Slot& RightSlot() const { return m_reversed ? m_slotA : m_slotB; }
  void LayoutSlot(Slot& slot);
  void PaintSlot(const Slot& slot);
};

#endif  // VAYLO_CSOFTKEYWIDGET_H
