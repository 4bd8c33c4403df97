// The soft-key bar widget.
#include "CSoftkeyWidget.h"

#include "CDrawUtil.h"
#include "CFont.h"
#include "CProperties.h"
#include "ICRenderSurface.h"

namespace {

// Halves taken as 16.16 multiplies by 0.5 (an arithmetic shift).
int SoftkeyHalf(int v) { return static_cast<int>((static_cast<int64_t>(v) * 0x8000) >> 16); }

void ImageSize(ICRenderSurface* image, int& w, int& h) {
  uint32_t w32 = 0, h32 = 0;
  image->GetWidthAndHeight(w32, h32);
  w = static_cast<int>(w32);
  h = static_cast<int>(h32);
}

}  // namespace

// Slot A starts at the bottom left and slot B at the bottom right, also on a reversed bar:
// m_reversed changes which label goes into which slot, not where the slots sit. Without UI
// properties, m_reversed and m_offset keep their initial values.
CSoftkeyWidget::CSoftkeyWidget() : CUIWidget(kClassId) {
  m_slotA.position = kSoftkeyBottomLeft;
  m_slotB.position = kSoftkeyBottomRight;
  const CProperties* properties = GetUiProperties();
  if (properties != nullptr) {
    m_reversed = properties->GetBool(JADKEY__SOFTKEY_REVERSE) ? 1 : 0;
    m_offset = properties->GetInt(JADKEY__SOFTKEY_OFFSET);
  }
}

void CSoftkeyWidget::GetSoftkeyRenderPosition(int& x, int& y, int w, int h,
                                              eSoftkeyPosition position) const {
  const int barW = m_rect.width, barH = m_rect.height;
  // The bar's shape picks the axis. Wider than tall, only the left or right half of the position
  // counts; otherwise, square bars included, only top or bottom does. A bar of 480 x 40 with
  // offset 5 puts an 80 x 16 label on the right at x = 480 - 80 - 5 = 395, y = 20 - 8 = 12.
  if (barH < barW) {
    x = position == kSoftkeyTopLeft || position == kSoftkeyBottomLeft ? m_offset
                                                                      : barW - w - m_offset;
    y = SoftkeyHalf(barH) - SoftkeyHalf(h);
  } else {
    y = position == kSoftkeyTopLeft || position == kSoftkeyTopRight ? m_offset
                                                                    : barH - h - m_offset;
    // A label wider than the bar gets a negative x and sticks out equally on both sides: bar 40,
    // label 80 gives 20 - 40 = -20.
    x = SoftkeyHalf(barW) - SoftkeyHalf(w);
  }
}

void CSoftkeyWidget::GetSoftkeyRenderPosition(int& x, int& y, const CFont* font,
                                              const wchar_t* text,
                                              eSoftkeyPosition position) const {
  // The -1 arguments set no limit on characters or width, so the whole text is measured.
  GetSoftkeyRenderPosition(x, y, font->MeasureTextWidth(text, -1, -1, nullptr),
                           font->GetFontHeight(), position);
}

void CSoftkeyWidget::GetSoftkeyRenderPosition(int& x, int& y, ICRenderSurface* image,
                                              eSoftkeyPosition position) const {
  int w = 0, h = 0;
  ImageSize(image, w, h);
  GetSoftkeyRenderPosition(x, y, w, h, position);
}

void CSoftkeyWidget::LayoutSlot(Slot& slot) {
  // Clearing the rectangle first leaves an empty slot with no area from an earlier label. An image
  // takes precedence over text, and text needs a font as well.
  slot.rect = CRectangle();
  int x = 0, y = 0, w = 0, h = 0;
  if (slot.image != nullptr) {
    GetSoftkeyRenderPosition(x, y, slot.image, slot.position);
    ImageSize(slot.image, w, h);
  } else if (slot.font != nullptr && slot.text != nullptr) {
    GetSoftkeyRenderPosition(x, y, slot.font, slot.text, slot.position);
    w = slot.font->MeasureTextWidth(slot.text, -1, -1, nullptr);
    h = slot.font->GetFontHeight();
  } else {
    return;
  }
  // The rectangle is relative to the bar, not the screen, which is why OnMouseEvent converts the
  // pointer to local coordinates before testing it.
  slot.rect.x = static_cast<int16_t>(x);
  slot.rect.y = static_cast<int16_t>(y);
  slot.rect.width = static_cast<int16_t>(w);
  slot.rect.height = static_cast<int16_t>(h);
}

void CSoftkeyWidget::Layout() {
  LayoutSlot(m_slotA);
  LayoutSlot(m_slotB);
  // These two pairs ask for the full width and the height of the taller label. Every other pair
  // asks for the full height and the width of the wider label. The test looks at slot positions,
  // not at the bar's current shape.
  const bool oneEdge =
      (m_slotA.position == kSoftkeyBottomLeft && m_slotB.position == kSoftkeyBottomRight) ||
      (m_slotA.position == kSoftkeyTopRight && m_slotB.position == kSoftkeyTopLeft);
  if (oneEdge) {
    m_contentWidth = ContentFill;
    m_contentHeight =
        m_slotA.rect.height > m_slotB.rect.height ? m_slotA.rect.height : m_slotB.rect.height;
  } else {
    m_contentWidth =
        m_slotA.rect.width > m_slotB.rect.width ? m_slotA.rect.width : m_slotB.rect.width;
    m_contentHeight = ContentFill;
  }
}

// The order of choice must match LayoutSlot, since slot.rect was measured for the image if there
// is one and for the text otherwise.
void CSoftkeyWidget::PaintSlot(const Slot& slot) {
  if (slot.image != nullptr) {
    DrawImage(slot.image, slot.rect.x, slot.rect.y);
  } else if (slot.font != nullptr && slot.text != nullptr) {
    CWidgetG2dDisplayProgramInfo::RaiseLayer();
    slot.font->PaintText(slot.text, -1, slot.rect.x, slot.rect.y, -1, -1);
  }
}

void CSoftkeyWidget::Paint() {
  PaintBackground(false);
  const Slot* slots[2] = {&m_slotA, &m_slotB};
  const uint8_t pressed[2] = {m_pressedA, m_pressedB};
  // Highlights are filled before either label is painted, so they lie beneath the image or text.
  for (int i = 0; i < 2; ++i) {
    if (!pressed[i]) continue;
    const CRectangle& r = slots[i]->rect;
    CWidgetG2dDisplayProgramInfo::RaiseLayer();
    CDrawUtil::Fill(r.x, r.y, r.x + r.width, r.y + r.height, m_highlightColor,
                    ICGraphics2d::Rectangles);
  }
  PaintSlot(m_slotA);
  PaintSlot(m_slotB);
}

int CSoftkeyWidget::OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (!GetActive() || !GetVisible()) return 0;
  if (!IsPointInClip(p2)) {
    // A release outside the clip ends the press without posting a key. Other events out here leave
    // the pressed flags alone.
    if (id == kEventPointerUp || id == kEventPointerDown) m_pressedA = m_pressedB = 0;
    OnSetDirty();
    return 0;
  }
  int x = 0, y = 0;
  ToLocalPoint(p2, x, y);
  int result = 0;
  if (id == kEventPointerDown) {
    SetFocus(1);
    SetSelection(1);
    // Both flags are cleared first so that at most one slot is pressed. A press between the labels
    // sets neither but still returns 1.
    m_pressedA = m_pressedB = 0;
    if (UiRectContainsPoint(m_slotA.rect, x, y))
      m_pressedA = 1;
    else if (UiRectContainsPoint(m_slotB.rect, x, y))
      m_pressedB = 1;
    result = 1;
  } else if (id == kEventPointerUp) {
    // A key is posted only if the release lands in the slot that was pressed; sliding from one
    // label to the other posts nothing. The key belongs to the slot, so on a reversed bar the left
    // label, held in slot B, posts kKeySoftRight.
    if (m_pressedA && UiRectContainsPoint(m_slotA.rect, x, y))
      PostEvent(kEventKeyDown, kKeySoftLeft, 0);
    else if (m_pressedB && UiRectContainsPoint(m_slotB.rect, x, y))
      PostEvent(kEventKeyDown, kKeySoftRight, 0);
    m_pressedA = m_pressedB = 0;
    result = 1;
  } else {
    return 0;
  }
  OnSetDirty();
  return result;
}

// The left and right content setters go through LeftSlot and RightSlot, which take m_reversed into
// account. Slots keep the bare pointers, so images, fonts and texts must outlive their use by the
// bar; null removes one.
void CSoftkeyWidget::SetLeftImage(ICRenderSurface* image) {
  LeftSlot().image = image;
  OnSetNewLayout();
}
void CSoftkeyWidget::SetLeftFont(const CFont* font) {
  LeftSlot().font = font;
  OnSetNewLayout();
}
void CSoftkeyWidget::SetLeftText(const wchar_t* text) {
  LeftSlot().text = text;
  OnSetNewLayout();
}
void CSoftkeyWidget::SetRightImage(ICRenderSurface* image) {
  RightSlot().image = image;
  OnSetNewLayout();
}
void CSoftkeyWidget::SetRightFont(const CFont* font) {
  RightSlot().font = font;
  OnSetNewLayout();
}
void CSoftkeyWidget::SetRightText(const wchar_t* text) {
  RightSlot().text = text;
  OnSetNewLayout();
}
// The position setters address slots A and B directly, whatever m_reversed says, unlike the
// content setters above.
void CSoftkeyWidget::SetLeftPosition(eSoftkeyPosition position) {
  m_slotA.position = position;
  OnSetNewLayout();
}
void CSoftkeyWidget::SetRightPosition(eSoftkeyPosition position) {
  m_slotB.position = position;
  OnSetNewLayout();
}
