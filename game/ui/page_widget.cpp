// Page and navigator widgets.
#include "CPageWidget.h"

#include "CDrawUtil.h"
#include "ICRenderSurface.h"

namespace {

// The least scroll step past an edge item taller than its rectangle.
constexpr int kMinPartialStep = 5;

void SurfaceSize(ICRenderSurface* image, int& w, int& h) {
  uint32_t w32 = 0, h32 = 0;
  if (image != nullptr) image->GetWidthAndHeight(w32, h32);
  w = static_cast<int>(w32);
  h = static_cast<int>(h32);
}

}  // namespace

// ---- CPageWidget ----

void CPageWidget::Add(CUIWidget* widget, int position) {
  // A null widget is ignored. Children at or past the requested position move up by one before the
  // new one is linked in, so the new widget is not shifted itself and no position is used twice:
  // with positions 0, 1, 2, adding at 1 gives 0, 2, 3 and leaves 1 free.
  if (widget == nullptr) return;
  for (CUIWidget* w = GetFirstChild(); w != nullptr; w = GetNextChild(w))
    if (w->GetChildPosition() >= position) w->SetChildPosition(w->GetChildPosition() + 1);
  AddChild(widget, position);
  ++m_itemCounter;
  OnSetNewLayout();
}

void CPageWidget::Remove(CUIWidget* widget) {
  if (widget == nullptr) return;
  if (widget == m_focus) {
    // Focus has to move while the widget is still in the child list, because Scroll starts its
    // search from m_focus. It tries the item after it first, then the one before.
    if (!Scroll(Down)) Scroll(Up);
    // Scrolling may leave the focus where it was (a single item, or a scroll
    // that moved the page only): the removed widget must not keep it.
    if (widget == m_focus) SetFocusToWidget(nullptr);
  }
  RemoveChild(widget);
  // Renumbers the remaining children from 0 in list order, which closes the gap the removed one
  // left for later calls of Add.
  int position = 0;
  for (CUIWidget* w = GetFirstChild(); w != nullptr; w = GetNextChild(w))
    w->SetChildPosition(position++);
  OnSetNewLayout();
}

void CPageWidget::Layout() {
  // The container's own layout runs first. A ratio of zero or less leaves m_scrollPixels as it
  // was, so a step given in pixels stays in force.
  CVerticalContainerWidget::Layout();
  // Rounded to the nearest pixel: 0.7 of 200 is a step of 140.
  if (m_scrollRatio > 0)
    m_scrollPixels =
        static_cast<int>((static_cast<int64_t>(m_scrollRatio) * m_rect.height + 0x8000) >> 16);
}

int CPageWidget::GetMaxScroll() const {
  // Negative when the content and arrows together are shorter than the page, so callers must still
  // clamp their offset to 0. Each arrow image that is set adds its height plus the gap to the
  // range: content 500, page 200 and one arrow of 10 with gap 2 give 312.
  int max = m_contentHeight - m_rect.height;
  int w = 0, h = 0;
  if (m_upArrow != nullptr) {
    SurfaceSize(m_upArrow, w, h);
    max += m_arrowGap + h;
  }
  if (m_downArrow != nullptr) {
    SurfaceSize(m_downArrow, w, h);
    max += m_arrowGap + h;
  }
  return max;
}

int CPageWidget::ApplyStep(int direction, int step) {
  int offset = direction == Up ? m_scrollY - step : m_scrollY + step;
  const int max = GetMaxScroll();
  // The upper clamp must come before the clamp to 0: on a page with spare room max may be -50, and
  // the second test then brings the offset back to 0. Returns 0 when the offset does not change,
  // which lets Scroll go on to wrapping.
  if (offset > max) offset = max;
  if (offset < 0) offset = 0;
  if (offset == m_scrollY) return 0;
  m_scrollY = offset;
  OnSetDirty();
  return 1;
}

int CPageWidget::OnScrollRequest(int direction, int pixels) {
  if (direction == Up || direction == Down) {
    int offset = direction == Up ? m_scrollY - pixels : m_scrollY + pixels;
    // A request is used up as soon as the page moves at all, even for part of the distance: at
    // offset 90 with a maximum of 100, 30 down ends at 100 and returns 1. Only when the page
    // cannot move is the request passed on to the parent, with its full distance.
    if (direction == Down && offset > GetMaxScroll()) offset = GetMaxScroll();
    if (offset < 0) offset = 0;
    if (offset != m_scrollY) {
      m_scrollY = offset;
      OnSetDirty();
      return 1;
    }
  }
  SendNotification(ScrollRequest, static_cast<uintptr_t>(direction),
                   static_cast<uintptr_t>(pixels));
  return 0;
}

int CPageWidget::Scroll(int direction) {
  if (direction != Up && direction != Down) return 0;
  const int forward = direction == Down;
  // Focus is tried first and the page moves only if that is not enough. Without a focus move, the
  // step is the full m_scrollPixels.
  const int moved = SetFocusToNextOnScreenFocusableWidget(m_focus, forward);
  int step = m_scrollPixels;
  if (moved && m_focus != nullptr) {
    CRectangle clip;
    m_focus->GetClipRect(clip);
    const int h = m_focus->GetContentHeight();
    // Nothing to scroll when the newly focused item is wholly visible, or when it is at least as
    // tall as the page and could not fit anyway. Otherwise the visible part is taken off the step:
    // 140 pixels with 20 of the item showing leaves 120.
    if (h <= clip.height || h >= m_rect.height) return moved;
    step = m_scrollPixels - clip.height;
    if (step < 0) return moved;
  }
  if (step > 0) {
    // An edge item taller than its rectangle but shorter than the page.
    CUIWidget* edge = forward ? GetFirstOnScreenItem() : GetLastOnScreenItem();
    if (edge != nullptr) {
      const int h = edge->GetContentHeight();
      const int rectHeight = edge->m_rect.height;
      if (h > rectHeight && h < m_rect.height) {
        step = m_scrollPixels - rectHeight;
        if (step < kMinPartialStep) step = kMinPartialStep;
      }
    }
    if (ApplyStep(direction, step)) return 1;
  }
  // Wrapping is reached only when neither focus nor page moved. It then returns 1 even if the wrap
  // lands on the same item and offset, so the key counts as handled.
  if (moved || !m_wrap) return moved;
  const int before = m_scrollY;
  if (direction == Up) {
    SetFocusToWidget(GetLastFocusableItem());
    if (m_contentHeight > m_rect.height) m_scrollY = m_contentHeight - m_rect.height;
  } else {
    SetFocusToWidget(GetFirstFocusableItem());
    m_scrollY = 0;
  }
  if (m_scrollY != before) OnSetDirty();
  return 1;
}

int CPageWidget::OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  int result = CContainerWidget::OnInputEvent(id, p1, p2);
  if (result != 0) return result;
  switch (id) {
    case kUiSelect:
    case kUiSoftkeyLeft:
      // Activate names the focused child only if it is active, visible and selected; otherwise the
      // page reports itself as the widget.
      if (m_focus != nullptr && m_focus->GetActive() && m_focus->GetVisible() &&
          m_focus->GetSelection())
        Notify(Activate, p1, m_focus->AsArg());
      else
        Notify(Activate, p1, AsArg());
      result = 1;
      break;
    case kUiUp:
      result = Scroll(Up);
      break;
    case kUiDown:
      result = Scroll(Down);
      break;
    case kUiBack:
    case kUiSoftkeyRight:
      Notify(Back, p1, AsArg());
      result = 1;
      break;
    default:
      break;
  }
  if (result != 0) OnSetDirty();
  return result;
}

int CPageWidget::OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (!GetActive() || !GetVisible() || !GetFocusable() || !IsPointInClip(p2)) return 0;
  const int x = PointerX(p2), y = PointerY(p2);
  int result = 1;
  switch (id) {
    case kEventPointerDown: {
      CUIWidget* taker = nullptr;
      CLinkListNode* n = m_children.GetHead();
      while (n != nullptr) {
        // The next node is read before the child's handler runs, so the walk does not depend on
        // this node's links afterwards. The first child that returns non-zero ends the walk.
        CLinkListNode* next = n->GetNext();
        if (WidgetOf(n)->HandleEvent(id, p1, p2) != 0) {
          taker = WidgetOf(n);
          break;
        }
        n = next;
      }
      // A press that no child took, or that a child took without being focusable, starts a drag of
      // the page.
      if (taker != nullptr && taker->GetFocusable()) {
        SetFocusToWidget(taker);
      } else {
        m_dragging = 1;
        m_lastX = x;
        m_lastY = y;
      }
      break;
    }
    case kEventPointerDrag:
      if (m_dragging) {
        // Each drag event scrolls by the distance since the previous one, so m_lastY must be
        // updated every time or the same distance would be counted again.
        const int dy = y - m_lastY;
        OnScrollRequest(dy < 0 ? Up : Down, dy < 0 ? -dy : dy);
        m_lastX = x;
        m_lastY = y;
      } else {
        PassEventToChildren(id, p1, p2);
      }
      break;
    case kEventPointerUp:
      if (m_dragging) {
        m_dragging = 0;
        m_lastX = m_lastY = 0;
      } else {
        PassEventToChildren(id, p1, p2);
      }
      break;
    case kEventPointer4:
      PassEventToChildren(id, p1, p2);
      break;
    default:
      return 0;
  }
  OnSetDirty();
  return result;
}

// ---- CNavigatorWidget ----

void CNavigatorWidget::ShowCurrentText() {
  // Without a text array the shown text is left alone, which keeps a string given to
  // SetSingleText. With an array but no pages the text is cleared, so entry 0 is not read.
  if (m_texts == nullptr) return;
  m_textWidget.SetText(m_pageCount >= 1 ? m_texts[m_selectionIndex] : nullptr);
}

void CNavigatorWidget::SetPageCount(int count) {
  m_pageCount = count;
  // The index must be brought into range before ShowCurrentText uses it on the array: index 4 with
  // a new count of 3 becomes 2, and a count of 0 gives 0.
  if (m_selectionIndex > count - 1) m_selectionIndex = count > 0 ? count - 1 : 0;
  ShowCurrentText();
  OnSetNewLayout();
}

void CNavigatorWidget::SetLeftImage(ICRenderSurface* image) {
  m_leftImage = image;
  OnSetNewLayout();
}

void CNavigatorWidget::SetRightImage(ICRenderSurface* image) {
  m_rightImage = image;
  OnSetNewLayout();
}

void CNavigatorWidget::SetAllText(const wchar_t* const* texts) {
  // Only the pointer is kept, so the array must outlive its use here and hold at least m_pageCount
  // entries. Passing null drops the array but leaves the last text showing.
  m_texts = texts;
  if (texts == nullptr) return;
  ShowCurrentText();
  OnSetNewLayout();
}

void CNavigatorWidget::SetSingleText(const wchar_t* text) {
  m_textWidget.SetText(text);
  OnSetNewLayout();
}

void CNavigatorWidget::SetFont(const CFont* font) {
  m_textWidget.SetFont(font);
  OnSetNewLayout();
}

void CNavigatorWidget::SetMaxLines(int lines) {
  m_textWidget.SetMaxLines(lines);
  OnSetNewLayout();
}

void CNavigatorWidget::SetSelectionIndex(int index) {
  if (index > m_pageCount - 1) index = m_pageCount - 1;
  // This clamp comes second because with no pages the first one yields -1. No Changed notification
  // is sent from here; that is left to Step.
  if (index < 0) index = 0;
  m_selectionIndex = index;
  if (m_texts != nullptr) {
    ShowCurrentText();
    OnSetNewLayout();
  }
}

int CNavigatorWidget::OnSetFocus(uint8_t on) {
  CUIWidget::OnSetFocus(on);
  m_textWidget.SetFocus(on);
  return 1;
}

int CNavigatorWidget::OnSetSelection(uint8_t on) {
  CUIWidget::OnSetSelection(on);
  m_textWidget.SetSelection(on);
  return 1;
}

void CNavigatorWidget::Layout() {
  CTextWidget& t = m_textWidget;
  t.SetParent(this);
  t.SetColor(m_backgroundColor, m_foregroundColor, m_highlightColor);
  t.SetFocusable(GetFocusable());
  t.SetSelectable(0);
  t.SetTransparent(GetTransparent());
  t.SetAlignment(kAlignHCenter);
  int lw = 0, lh = 0, rw = 0, rh = 0;
  SurfaceSize(m_leftImage, lw, lh);
  SurfaceSize(m_rightImage, rw, rh);
  m_leftRect = CRectangle();
  m_rightRect = CRectangle();
  m_leftRect.width = static_cast<int16_t>(lw);
  m_leftRect.height = static_cast<int16_t>(lh);
  m_rightRect.width = static_cast<int16_t>(rw);
  m_rightRect.height = static_cast<int16_t>(rh);
  int textW = m_rect.width - lw - rw;
  if (textW < 0) textW = 0;
  // First pass: the text gets the full height so that its wrapped height can be read. For a width
  // of 200 with images 20 and 30 wide, the text is 150 wide at x 20 and the right image sits at x
  // 170.
  t.SetRect(lw, 0, textW, m_rect.height);
  t.HandleLayout();
  const int th = t.m_contentHeight;
  int d = lh > rh ? lh : rh;
  if (th > d) d = th;
  m_leftRect.y = static_cast<int16_t>((d - lh) >> 1);
  m_rightRect.x = static_cast<int16_t>(m_rect.width - rw);
  m_rightRect.y = static_cast<int16_t>((d - rh) >> 1);
  // Second pass: the text is centred in the tallest of the three parts. With images 16 and 24 high
  // and text 12 high, d is 24, the left image is at y 4, the right at y 0 and the text at y 6.
  t.SetRect(lw, (d - th) >> 1, textW, th);
  t.HandleLayout();
  m_contentWidth = ContentFill;
  m_contentHeight = d;
}

void CNavigatorWidget::Paint() {
  PaintBackground(true);
  // An arrow is left out where there is no page in its direction, but its rectangle stays
  // reserved, so the text does not shift between pages.
  if (m_leftImage != nullptr && m_selectionIndex > 0)
    DrawImage(m_leftImage, m_leftRect.x, m_leftRect.y);
  if (m_rightImage != nullptr && m_selectionIndex < m_pageCount - 1)
    DrawImage(m_rightImage, m_rightRect.x, m_rightRect.y);
  // The background has just been painted over the text, and rendering skips widgets that are not
  // dirty, so the text is marked dirty each time.
  m_textWidget.SetDirty();
  m_textWidget.HandleRender();
}

void CNavigatorWidget::Step(int delta) {
  // The callers here check the range first, so Changed goes out only after a real page change.
  SetSelectionIndex(m_selectionIndex + delta);
  SendNotification(Changed, 0, AsArg());
}

int CNavigatorWidget::OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  // At either end the key is not taken and 0 is returned, leaving it to the caller.
  if (id == kUiRight && m_selectionIndex < m_pageCount - 1) {
    Step(1);
    return 1;
  }
  if (id == kUiLeft && m_selectionIndex > 0) {
    Step(-1);
    return 1;
  }
  return 0;
}

int CNavigatorWidget::OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (!GetActive() || !GetVisible() || !GetFocusable() || !IsPointInClip(p2)) return 0;
  if (id != kEventPointerDown) {
    OnSetDirty();
    return 0;
  }
  SetFocus(1);
  SetSelection(1);
  int x = 0, y = 0;
  ToLocalPoint(p2, x, y);
  // The arrow rectangles are relative to the widget, hence the converted point. The index tests
  // keep an arrow that is not drawn from reacting; a press elsewhere still gives focus and
  // selection.
  if (UiRectContainsPoint(m_leftRect, x, y) && m_selectionIndex > 0)
    Step(-1);
  else if (UiRectContainsPoint(m_rightRect, x, y) && m_selectionIndex < m_pageCount - 1)
    Step(1);
  OnSetDirty();
  return 1;
}
