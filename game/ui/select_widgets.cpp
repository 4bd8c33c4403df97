// Select item and select item group widgets.
#include "CSelectItemWidget.h"

#include "ICRenderSurface.h"

namespace {

void SelectImageSize(ICRenderSurface* image, int& w, int& h) {
  uint32_t w32 = 0, h32 = 0;
  if (image != nullptr) image->GetWidthAndHeight(w32, h32);
  w = static_cast<int>(w32);
  h = static_cast<int>(h32);
}

}  // namespace

// ---- CSelectItemWidget ----

void CSelectItemWidget::SetCheckedImage(ICRenderSurface* image) {
  m_checkedImage = image;
  OnSetNewLayout();
}

void CSelectItemWidget::SetUncheckedImage(ICRenderSurface* image) {
  m_uncheckedImage = image;
  OnSetNewLayout();
}

void CSelectItemWidget::SetImagePosition(eSelectItemWidgetImagePosition position) {
  m_imagePosition = position;
  OnSetNewLayout();
}

void CSelectItemWidget::SetChecked(uint8_t checked) {
  // Marking dirty is enough, since Layout has already placed both images and a toggle changes no
  // size.
  m_checked = checked;
  OnSetDirty();
}

void CSelectItemWidget::SetText(const wchar_t* text) {
  m_textWidget.SetText(text);
  OnSetNewLayout();
}

void CSelectItemWidget::SetFont(const CFont* font) {
  m_textWidget.SetFont(font);
  OnSetNewLayout();
}

void CSelectItemWidget::SetMaxLines(int lines) {
  m_textWidget.SetMaxLines(lines);
  OnSetNewLayout();
}

int CSelectItemWidget::OnSetFocus(uint8_t on) {
  CUIWidget::OnSetFocus(on);
  m_textWidget.SetFocus(on);
  return 1;
}

int CSelectItemWidget::OnSetSelection(uint8_t on) {
  CUIWidget::OnSetSelection(on);
  m_textWidget.SetSelection(on);
  return 1;
}

void CSelectItemWidget::Layout() {
  CTextWidget& t = m_textWidget;
  t.SetParent(this);
  t.SetColor(m_backgroundColor, m_foregroundColor, m_highlightColor);
  t.SetAlignment(m_alignment);
  t.SetFocusable(GetFocusable());
  t.SetSelectable(GetSelectable());
  t.SetTransparent(GetTransparent());
  int cw = 0, chh = 0, uw = 0, uh = 0;
  SelectImageSize(m_checkedImage, cw, chh);
  SelectImageSize(m_uncheckedImage, uw, uh);
  // The image column is as wide as the wider image, so the text stays put when the item is
  // toggled.
  const int column = cw > uw ? cw : uw;
  t.SetRect(column, 0, m_rect.width - column, m_rect.height);
  // The size query runs the text's pending layout at the width just set, so the height is that of
  // the wrapped text.
  const int th = t.GetContentHeight();
  int d = chh > uh ? chh : uh;
  if (th > d) d = th;
  // Each image is centred in the column and in the tallest part. With a checked image of 20 x 20,
  // an unchecked one of 16 x 12 and text 30 high, d is 30, the images go to (0, 5) and (2, 9), and
  // the text to y 0.
  m_checkedX = (column >> 1) - (cw >> 1);
  m_checkedY = (d >> 1) - (chh >> 1);
  m_uncheckedX = (column >> 1) - (uw >> 1);
  m_uncheckedY = (d >> 1) - (uh >> 1);
  t.SetRect(column, (d >> 1) - th / 2, m_rect.width - column, th);
  t.HandleLayout();
  m_contentWidth = ContentFill;
  m_contentHeight = d;
}

void CSelectItemWidget::Paint() {
  PaintBackground(true);
  if (m_checked)
    DrawImage(m_checkedImage, m_checkedX, m_checkedY);
  else
    DrawImage(m_uncheckedImage, m_uncheckedX, m_uncheckedY);
  // The fill above covered the text, which would be skipped at rendering if it were not dirty.
  m_textWidget.SetDirty();
  m_textWidget.HandleRender();
}

int CSelectItemWidget::OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (id != kUiRight && id != kUiLeft) return 0;
  // Right checks and left unchecks rather than toggling, so repeating a key keeps the state; the
  // key is taken either way.
  m_checked = id == kUiRight ? 1 : 0;
  OnSetDirty();
  return 1;
}

// ---- CSelectItemGroupWidget ----

void CSelectItemGroupWidget::Add(CSelectItemWidget* item) {
  if (item == nullptr) return;
  // Items must be focusable to be reached by MoveFocus, so the group sets both attributes itself,
  // overriding what the caller chose. New items go at the end.
  item->SetFocusable(1);
  item->SetSelectable(1);
  AddChild(item, m_itemCounter);
  ++m_itemCounter;
  OnSetNewLayout();
}

void CSelectItemGroupWidget::SetMode(eSIGWidgetMode mode) {
  m_mode = mode;
  OnSetNewLayout();
}

void CSelectItemGroupWidget::SetMaxMultiSelectItems(int count) {
  // Zero or less means no limit. Lowering the limit unchecks nothing; it is consulted only when
  // the select key would check another item.
  m_maxChecked = count;
  OnSetNewLayout();
}

CSelectItemWidget* CSelectItemGroupWidget::Find(int index) const {
  if (index < 0) return nullptr;
  CUIWidget* w = GetFirstChild();
  for (int i = 0; w != nullptr && i < index; ++i) w = GetNextChild(w);
  // The cast, like those in the loops below, relies on the children all being CSelectItemWidget.
  // An index past the end gives null, as does a negative one.
  return static_cast<CSelectItemWidget*>(w);
}

uint8_t CSelectItemGroupWidget::GetChecked(int index) const {
  CSelectItemWidget* item = Find(index);
  return item != nullptr ? item->GetChecked() : 0;
}

void CSelectItemGroupWidget::SetChecked(int index, uint8_t checked) {
  CSelectItemWidget* item = Find(index);
  // Sets just this item: neither the mode nor the limit is applied, so a caller can leave several
  // items checked in kSIGSelectOne.
  if (item != nullptr) item->SetChecked(checked);
}

void CSelectItemGroupWidget::SetAllChecked(uint8_t checked) {
  for (CUIWidget* w = GetFirstChild(); w != nullptr; w = GetNextChild(w))
    static_cast<CSelectItemWidget*>(w)->SetChecked(checked);
}

int CSelectItemGroupWidget::GetNumCheckedItems() const {
  int n = 0;
  for (CUIWidget* w = GetFirstChild(); w != nullptr; w = GetNextChild(w))
    n += static_cast<CSelectItemWidget*>(w)->GetChecked() ? 1 : 0;
  return n;
}

CSelectItemWidget* CSelectItemGroupWidget::GetNextCheckedItem(CSelectItemWidget* item) const {
  // Null starts at the first child; passing each result back in visits the checked items in list
  // order until null. The item passed must still be a child of this group.
  for (CUIWidget* w = item != nullptr ? GetNextChild(item) : GetFirstChild(); w != nullptr;
       w = GetNextChild(w))
    if (static_cast<CSelectItemWidget*>(w)->GetChecked()) return static_cast<CSelectItemWidget*>(w);
  return nullptr;
}

int CSelectItemGroupWidget::OnSetFocus(uint8_t on) {
  CContainerWidget::OnSetFocus(on);
  // The value of on is not looked at, so in this mode the focused item stays checked as the choice
  // when the group loses focus.
  if (m_focus != nullptr && m_mode == kSIGFocusIsChoice) Focused()->SetChecked(1);
  return 1;
}

int CSelectItemGroupWidget::MoveFocus(int forward) {
  // Needs a focused item in this mode, which OnInputEvent makes sure of before calling. The old
  // item is unchecked before the move and whichever item has focus at the end is checked, so if
  // focus stays put the same item gets its check back.
  if (m_mode == kSIGFocusIsChoice) Focused()->SetChecked(0);
  CRectangle v;
  GetLocalDrawRect(v);
  CUIWidget* old = m_focus;
  SetFocusToNextFocusableWidget(m_focus, forward);
  int result = 0;
  const CRectangle r = m_focus != nullptr ? m_focus->m_rect : CRectangle();
  // Asks the parent for just enough scrolling to show the whole item: a top at 30 with the visible
  // part starting at 50 requests 20 up. The key counts as handled even if focus did not move.
  if (m_focus != nullptr && !forward && r.y < v.y) {
    SendNotification(ScrollRequest, Up, static_cast<uintptr_t>(v.y - r.y));
    result = 1;
  } else if (m_focus != nullptr && forward && r.y + r.height > v.y + v.height) {
    SendNotification(ScrollRequest, Down,
                     static_cast<uintptr_t>(r.y + r.height - (v.y + v.height)));
    result = 1;
  } else {
    result = m_focus != old;
    // Wraps only when focus stayed put and the item needed no scrolling. Going forward, the
    // request of v.y pixels up brings the top of the group back into view.
    if (!result && m_wrap) {
      if (forward) {
        SetFocusToWidget(GetFirstFocusableItem());
        SendNotification(ScrollRequest, Up, static_cast<uintptr_t>(v.y));
      } else {
        SetFocusToWidget(GetLastFocusableItem());
        SendNotification(ScrollRequest, Down, static_cast<uintptr_t>(m_rect.height - v.height));
      }
      result = 1;
    }
  }
  if (m_mode == kSIGFocusIsChoice && m_focus != nullptr) Focused()->SetChecked(1);
  return result;
}

int CSelectItemGroupWidget::OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  int result = CContainerWidget::OnInputEvent(id, p1, p2);
  if (result != 0) return result;
  CSelectItemWidget* focus = Focused();
  switch (id) {
    case kUiSelect:
    case kUiSoftkeyLeft:
      if (focus == nullptr) return 0;
      if (m_mode == kSIGFocusIsChoice) {
        Notify(Activate, p1, focus->AsArg());
      } else if (m_mode == kSIGSelectOne) {
        // All are cleared before the focused one is checked, so one item remains checked and
        // pressing select on it again does not clear it.
        SetAllChecked(0);
        focus->SetChecked(1);
      } else if (focus->GetChecked()) {
        focus->SetChecked(0);
      } else if (m_maxChecked <= 0 || GetNumCheckedItems() < m_maxChecked) {
        focus->SetChecked(1);
      }
      result = 1;
      break;
    case kUiUp:
    case kUiDown:
      if (focus == nullptr) return 0;
      // Gives 0 at an end without wrapping, so the caller sees the key as not handled.
      result = MoveFocus(id == kUiDown);
      break;
    default:
      return 0;
  }
  if (result != 0) OnSetDirty();
  return result;
}
