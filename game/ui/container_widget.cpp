// Container, vertical container and layout widgets.
#include "CContainerWidget.h"

#include "CBarWidgets.h"
#include "CSoftkeyWidget.h"
#include "ICRenderSurface.h"

namespace {

// A null image measures 0, so the layout sums below can add an indicator height without checking
// that the indicator exists.
int ImageHeight(ICRenderSurface* image) {
  uint32_t w = 0, h = 0;
  if (image != nullptr) image->GetWidthAndHeight(w, h);
  return static_cast<int>(h);
}

int ImageWidth(ICRenderSurface* image) {
  uint32_t w = 0, h = 0;
  if (image != nullptr) image->GetWidthAndHeight(w, h);
  return static_cast<int>(w);
}

}  // namespace

// ---- CContainerWidget ----

CContainerWidget::~CContainerWidget() {
  // Children still here outlive the list: unlink their nodes and let them
  // forget this parent, keep the widgets.
  while (CLinkListNode* head = m_children.GetHead()) {
    // The parent pointer is cleared only if it still names this container, so a widget that has
    // since been given another parent keeps it.
    if (WidgetOf(head)->GetParent() == this) WidgetOf(head)->SetParent(nullptr);
    m_children.Remove(head);
  }
}

// Keeps the list sorted by child position. The scan stops at the first child with a larger
// position, so a new child goes behind those with an equal one: with positions 0, 2, 2 in the
// list, another 2 is appended, while a 1 goes in before the first 2. List order is also the order
// for focus steps, pointer presses and painting.
void CContainerWidget::AddChild(CUIWidget* widget, int position) {
  if (widget == nullptr) return;
  widget->SetParent(this);
  widget->SetChildPosition(position);
  CLinkListNode* anchor = m_children.GetHead();
  while (anchor != nullptr && WidgetOf(anchor)->GetChildPosition() <= position)
    anchor = anchor->GetNext();
  if (anchor != nullptr)
    m_children.InsertBefore(anchor, widget->GetChildNode(), widget);
  else
    m_children.InsertAtEnd(widget->GetChildNode(), widget);
}

void CContainerWidget::RemoveChild(CUIWidget* widget) {
  if (widget == nullptr) return;
  // The node is unlinked only when it is in this very list, because a node belonging to another
  // container must not be taken out through this one.
  if (widget->GetChildNode()->GetList() == &m_children) m_children.Remove(widget->GetChildNode());
  widget->SetParent(nullptr);
}

CUIWidget* CContainerWidget::GetChild(int id) const {
  for (CLinkListNode* n = m_children.GetHead(); n != nullptr; n = n->GetNext())
    if (WidgetOf(n)->GetID() == id) return WidgetOf(n);
  return nullptr;
}

CUIWidget* CContainerWidget::GetFirstChild() const { return WidgetOf(m_children.GetHead()); }
CUIWidget* CContainerWidget::GetLastChild() const { return WidgetOf(m_children.GetTail()); }

// Returns null at the end of the list, and also for a widget that is not a child here, so loops
// built on it stop instead of wandering into another container's list.
CUIWidget* CContainerWidget::GetNextChild(CUIWidget* widget) const {
  if (widget == nullptr || widget->GetChildNode()->GetList() != &m_children) return nullptr;
  return WidgetOf(widget->GetChildNode()->GetNext());
}

CUIWidget* CContainerWidget::GetPrevChild(CUIWidget* widget) const {
  if (widget == nullptr || widget->GetChildNode()->GetList() != &m_children) return nullptr;
  return WidgetOf(widget->GetChildNode()->GetPrev());
}

// A null start means "begin at the end we are coming from": the first child when going forward,
// the last when going backward. Otherwise the search begins beyond the given widget, which is
// itself not a candidate.
CUIWidget* CContainerWidget::Step(CUIWidget* from, int forward) const {
  if (from == nullptr) return forward ? GetFirstChild() : GetLastChild();
  return forward ? GetNextChild(from) : GetPrevChild(from);
}

void CContainerWidget::SetContentInset(int horizontal, int top, int bottom) {
  m_horizontalInset = horizontal;
  m_topInset = top;
  m_bottomInset = bottom;
  OnSetNewLayout();
}

void CContainerWidget::SetShrinkToFit(uint8_t width, uint8_t height) {
  m_shrinkToFitWidth = width;
  m_shrinkToFitHeight = height;
  OnSetNewLayout();
}

// Every child gets the event even after one has handled it; the result is 1 if at least one did.
int CContainerWidget::PassEventToChildren(uint32_t id, uint32_t p1, uint32_t p2) {
  int any = 0;
  CLinkListNode* n = m_children.GetHead();
  while (n != nullptr) {
    // The next node is read before the handler runs, so a child may unlink itself while handling
    // the event.
    CLinkListNode* next = n->GetNext();
    if (WidgetOf(n)->HandleEvent(id, p1, p2) != 0) any = 1;
    n = next;
  }
  return any;
}

// The first softkey bar among the children decides. Without one both keys count as not allowed,
// and OnNotification then posts no Activate or Back event.
int CContainerWidget::SoftkeyAllowed(int left) const {
  for (CLinkListNode* n = m_children.GetHead(); n != nullptr; n = n->GetNext()) {
    CUIWidget* w = WidgetOf(n);
    if (w->GetClassId() != CSoftkeyWidget::kClassId) continue;
    CSoftkeyWidget* bar = static_cast<CSoftkeyWidget*>(w);
    return left ? bar->HasLeft() : bar->HasRight();
  }
  return 0;
}

int CContainerWidget::IsWidgetFocusable(CUIWidget* widget) {
  return widget != nullptr && widget->GetActive() && widget->GetVisible() && widget->GetFocusable();
}

// Needs a local draw rectangle with a positive width and height, so the answer is only meaningful
// once layout has given the widget its rectangle. Focusability is not considered.
int CContainerWidget::IsWidgetOnScreen(CUIWidget* widget) {
  if (widget == nullptr || !widget->GetActive() || !widget->GetVisible()) return 0;
  CRectangle r;
  widget->GetLocalDrawRect(r);
  return r.width > 0 && r.height > 0;
}

CUIWidget* CContainerWidget::GetNextFocusableItem(CUIWidget* from, int forward) const {
  for (CUIWidget* w = Step(from, forward); w != nullptr; w = Step(w, forward))
    if (IsWidgetFocusable(w)) return w;
  return nullptr;
}

CUIWidget* CContainerWidget::GetNextOnScreenItem(CUIWidget* from, int forward) const {
  for (CUIWidget* w = Step(from, forward); w != nullptr; w = Step(w, forward))
    if (IsWidgetOnScreen(w)) return w;
  return nullptr;
}

// Drops the old focus before testing the new widget, so passing null or an unfocusable widget
// leaves the container with no focused child.
void CContainerWidget::SetFocusToWidget(CUIWidget* widget) {
  if (m_focus != nullptr) {
    m_focus->SetFocus(0);
    m_focus->SetSelection(0);
    m_focus = nullptr;
  }
  if (IsWidgetFocusable(widget)) {
    m_focus = widget;
    // The choice is remembered even while the container itself lacks focus. The child is then
    // switched on later, when OnSetFocus and OnSetSelection pass the container's state down to it.
    if (GetFocus()) {
      widget->SetFocus(1);
      widget->SetSelection(1);
    }
  }
  OnSetDirty();
}

int CContainerWidget::SetFocusToNextFocusableWidget(CUIWidget* from, int forward) {
  CUIWidget* w = GetNextFocusableItem(from, forward);
  // With no candidate in that direction the current focus stays as it is, and the 0 tells the
  // caller that nothing moved.
  if (w == nullptr) return 0;
  SetFocusToWidget(w);
  return 1;
}

// Skips children that are on screen but cannot take focus. The search has already checked active
// and visible, so any widget that reaches SetFocusToWidget here meets its focusable test too.
int CContainerWidget::SetFocusToNextOnScreenFocusableWidget(CUIWidget* from, int forward) {
  for (CUIWidget* w = GetNextOnScreenItem(from, forward); w != nullptr;
       w = GetNextOnScreenItem(w, forward)) {
    if (!w->GetFocusable()) continue;
    SetFocusToWidget(w);
    return 1;
  }
  return 0;
}

// Only the remembered child follows the container's state; all others are set to 0, which keeps at
// most one child focused.
int CContainerWidget::OnSetFocus(uint8_t on) {
  CUIWidget::OnSetFocus(on);
  for (CLinkListNode* n = m_children.GetHead(); n != nullptr; n = n->GetNext())
    WidgetOf(n)->SetFocus(WidgetOf(n) == m_focus ? on : 0);
  return 1;
}

int CContainerWidget::OnSetSelection(uint8_t on) {
  CUIWidget::OnSetSelection(on);
  for (CLinkListNode* n = m_children.GetHead(); n != nullptr; n = n->GetNext())
    WidgetOf(n)->SetSelection(WidgetOf(n) == m_focus ? on : 0);
  return 1;
}

void CContainerWidget::Layout() {
  // A focus that is already set survives a relayout; only a container without one picks its first
  // focusable child.
  if (m_focus == nullptr) SetFocusToNextFocusableWidget(nullptr, 1);
  m_contentWidth = ContentFill;
  m_contentHeight = ContentFill;
}

// Children hear of the new surface first. Focus and scroll are then reset because both depended on
// the old geometry, and the layout requested last can choose a new focus.
int CContainerWidget::OnRenderSurfaceChanged() {
  PassEventToChildren(kEventScreenSizeChanged, 0, 0);
  m_focus = nullptr;
  m_scrollX = m_scrollY = 0;
  OnSetNewLayout();
  return 1;
}

int CContainerWidget::OnUpdate(int ms) {
  int any = 0;
  for (CLinkListNode* n = m_children.GetHead(); n != nullptr; n = n->GetNext())
    any |= WidgetOf(n)->HandleUpdate(ms);
  return any;
}

int CContainerWidget::OnKeyEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  // Keys go to the focused child alone, and a focus that has become inactive or hidden gets
  // nothing.
  if (m_focus == nullptr || !m_focus->GetActive() || !m_focus->GetVisible()) return 0;
  const int result = m_focus->HandleEvent(id, p1, p2);
  if (result != 0) OnSetDirty();
  return result;
}

int CContainerWidget::OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  // The qualified call bypasses any override of OnKeyEvent in a derived class.
  return CContainerWidget::OnKeyEvent(id, p1, p2);
}

int CContainerWidget::OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (!GetActive() || !GetVisible() || !GetFocusable() || !IsPointInClip(p2)) return 0;
  int result = 0;
  // These events go to all children, not just the one under the pointer, so a child that took the
  // press can still see the drag or release after the pointer has left it. They count as handled
  // whatever the children return.
  if (id == kEventPointerUp || id == kEventPointer4 || id == kEventPointerDrag) {
    PassEventToChildren(id, p1, p2);
    result = 1;
  } else if (id == kEventPointerDown) {
    CLinkListNode* n = m_children.GetHead();
    while (n != nullptr) {
      CLinkListNode* next = n->GetNext();
      CUIWidget* child = WidgetOf(n);
      // The first child in list order to accept the press ends the search. Focus moves to it, and
      // the press is reported as handled, only if that child is focusable.
      if (child->HandleEvent(id, p1, p2) != 0) {
        if (child->GetFocusable()) {
          SetFocusToWidget(child);
          result = 1;
        }
        break;
      }
      n = next;
    }
  }
  OnSetDirty();
  return result;
}

int CContainerWidget::OnNotification(int notification, uintptr_t a, uintptr_t b) {
  switch (notification) {
    case NewLayout:
      return OnSetNewLayout();
    case Dirty:
      return OnSetDirty();
    case ScrollRequest:
      return OnScrollRequest(static_cast<int>(a), static_cast<int>(b));
    case Activate:
    case Back:
    case Changed:
      // A nested container hands these three on as notifications; only the topmost one, which has
      // no parent, turns them into posted events. There Activate needs the left softkey and Back
      // the right one, else they are dropped, while Changed is posted without a condition.
      if (m_parent != nullptr)
        SendNotification(notification, a, b);
      else if (notification == Activate && SoftkeyAllowed(1))
        PostEvent(kWidgetEventActivate, a, b);
      else if (notification == Back && SoftkeyAllowed(0))
        PostEvent(kWidgetEventBack, a, b);
      else if (notification == Changed)
        PostEvent(kWidgetEventChanged, a, b);
      return 0;
    default:
      return 0;
  }
}

void CContainerWidget::Paint() {
  PaintBackground(false);
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (g == nullptr) return;
  g->PushTransform();
  // Translate takes 16.16 fixed point, where 0x10000 is one pixel. A vertical scroll of 30 shifts
  // the children up by 30 * 65536.
  g->Translate(-m_scrollX * 0x10000, -m_scrollY * 0x10000);
  for (CLinkListNode* n = m_children.GetHead(); n != nullptr; n = n->GetNext()) {
    // The background has just been repainted, so each child is marked dirty before it is asked to
    // render.
    WidgetOf(n)->SetDirty();
    WidgetOf(n)->HandleRender();
  }
  g->PopTransform();
}

// Subtracts the same scroll that Paint applies to the transform. The two must stay in step, or
// draw rectangles computed for children would no longer match where they appear.
void CContainerWidget::GetDrawOffset(CWidget* requester, CRectangle& rect, int& parentX,
                                     int& parentY, int& x, int& y) {
  CUIWidget::GetDrawOffset(requester, rect, parentX, parentY, x, y);
  x -= m_scrollX;
  y -= m_scrollY;
}

// Clears every child first so that no stale focus flag survives, then switches the remembered
// child back on if the container has focus. With none remembered it takes the first focusable
// child on screen, which is why the rectangles must be final before this is called.
void CContainerWidget::RestoreFocusAfterLayout() {
  for (CLinkListNode* n = m_children.GetHead(); n != nullptr; n = n->GetNext()) {
    WidgetOf(n)->SetFocus(0);
    WidgetOf(n)->SetSelection(0);
  }
  if (m_focus != nullptr) {
    if (GetFocus()) {
      m_focus->SetFocus(1);
      m_focus->SetSelection(1);
    }
  } else {
    SetFocusToNextOnScreenFocusableWidget(nullptr, 1);
  }
}

// ---- CVerticalContainerWidget ----

void CVerticalContainerWidget::GetDrawOffset(CWidget* requester, CRectangle& rect, int& parentX,
                                             int& parentY, int& x, int& y) {
  // The slider stays put while the content scrolls, so its offset leaves the scroll out. The null
  // test matters because a null requester would otherwise equal an unset slider.
  if (requester != nullptr && requester == static_cast<CWidget*>(m_slider))
    CUIWidget::GetDrawOffset(requester, rect, parentX, parentY, x, y);
  else
    CContainerWidget::GetDrawOffset(requester, rect, parentX, parentY, x, y);
}

// Slider and scroll arrows exclude each other: setting either kind clears the other, and Layout
// and Paint rely on this when they test the slider alone.
void CVerticalContainerWidget::SetSlider(CSliderWidget* slider) {
  m_slider = slider;
  m_upArrow = m_downArrow = nullptr;
  OnSetNewLayout();
}

void CVerticalContainerWidget::SetScrollArrows(ICRenderSurface* up, ICRenderSurface* down) {
  m_slider = nullptr;
  m_upArrow = up;
  m_downArrow = down;
  OnSetNewLayout();
}

// Stacks the children downward from y and returns the end of the last one placed. Layout runs it
// twice: the first pass finds out whether the content fits, the second uses the final start and
// the width or height left beside the indicator.
int CVerticalContainerWidget::PlaceChildren(int y, int screenHeight) {
  const int bottomLimit = m_rect.height - m_bottomInset;
  for (CLinkListNode* n = m_children.GetHead(); n != nullptr; n = n->GetNext()) {
    CUIWidget* child = WidgetOf(n);
    int w = m_rect.width - 2 * m_horizontalInset;
    int h = m_rect.height - m_topInset - m_bottomInset;
    if (m_overflow) {
      if (m_slider != nullptr)
        w -= m_slider->GetWidth();
      else
        h -= m_arrowGap + ImageHeight(m_downArrow);
    }
    // The child first gets its width and a provisional height, so that its content height is
    // measured at the width it will really have. The second SetRect then applies the measured
    // height.
    child->SetRect(m_horizontalInset, y, w, h);
    int ch = child->GetContentHeight();
    // A negative content height means the child has no height of its own, so it gets three
    // quarters of the screen: 360 on a screen 480 high. The 64-bit product keeps the
    // multiplication from overflowing.
    if (ch < 0) {
      ch = static_cast<int>(static_cast<int64_t>(screenHeight) * 3 / 4);
      if (ch < 0) ch = 0;
    }
    child->SetRect(m_horizontalInset, y, w, ch);
    y += ch;
    // Stops at the first overflow, since everything must be placed again with room for the
    // indicator. With height 200 and a bottom inset of 10, content ending at 190 fits and 191
    // overflows. Once the flag is set the test is skipped, so the next pass places every child.
    if (HasIndicator() && !m_overflow && y > bottomLimit) {
      m_overflow = 1;
      break;
    }
  }
  return y;
}

void CVerticalContainerWidget::Layout() {
  int screenW = 0, screenH = 0;
  GetUiScreenSize(screenW, screenH);
  m_arrowGap = static_cast<int>(static_cast<uint32_t>(screenH) / 50u);
  // Must be cleared before the first pass, or the room reserved by an earlier overflow would make
  // the content be measured too narrow or too low.
  m_overflow = 0;
  const int end1 = PlaceChildren(m_topInset, screenH);
  int y = m_topInset;
  // Content that fits is shifted by its vertical alignment. Overflowing content starts at the top
  // inset, moved below the up arrow when arrows are used instead of a slider.
  if (!m_overflow)
    y += GetVerticalAlignedPosition(0, m_rect.height, end1 + m_bottomInset);
  else if (m_slider == nullptr)
    y += m_arrowGap + ImageHeight(m_upArrow);
  const int end2 = PlaceChildren(y, screenH);
  if (m_slider != nullptr) {
    // The slider gets a parent but is not put in the child list, so the loops over children pass
    // it by. This method therefore has to place and lay it out, and Paint has to draw it.
    m_slider->SetParent(this);
    m_slider->SetFocusable(0);
    m_slider->SetSelectable(0);
    if (m_overflow) {
      m_slider->SetActive(1);
      m_slider->SetVisible(1);
      const int sw = m_slider->GetWidth();
      m_slider->SetRect(m_rect.width - sw, m_topInset, sw,
                        m_rect.height - m_topInset - m_bottomInset);
      m_slider->HandleLayout();
    } else {
      m_slider->SetActive(0);
      m_slider->SetVisible(0);
    }
  }
  RestoreFocusAfterLayout();
  m_contentWidth = ContentFill;
  m_contentHeight = end2 + m_bottomInset;
}

void CVerticalContainerWidget::Paint() {
  CContainerWidget::Paint();
  if (!m_overflow) return;
  if (m_slider != nullptr) {
    CWidgetG2dDisplayProgramInfo::RaiseLayer();
    // The scroll range is the part of the content that does not fit: 500 of content in a height of
    // 200 gives a range of 300.
    m_slider->SetSlider(m_scrollY, m_contentHeight - m_rect.height, m_rect.height);
    m_slider->GetRect();
    m_slider->SetDirty();
    m_slider->HandleRender();
    return;
  }
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  int a = 0;
  if (m_upArrow != nullptr) {
    a = m_arrowGap + ImageHeight(m_upArrow);
    // The up arrow appears only after scrolling down, but its height stays in the sum below either
    // way.
    if (m_scrollY > 0) DrawImage(m_upArrow, (m_rect.width - ImageWidth(m_upArrow)) >> 1, 0, false);
  }
  if (m_downArrow != nullptr) {
    const int dh = ImageHeight(m_downArrow);
    if (m_contentHeight + m_arrowGap + dh + a - m_scrollY - m_rect.height >= 1)
      DrawImage(m_downArrow, (m_rect.width - ImageWidth(m_downArrow)) >> 1,
                m_rect.height - dh - m_arrowGap, false);
  }
}

// ---- CLayoutWidget ----

void CLayoutWidget::Add(CUIWidget* widget, eLayoutWidgetPosition position) {
  // Only the header control and the center are single slots, where a new widget replaces the old
  // and null empties the slot. For other positions children simply accumulate.
  CUIWidget** slot = position == kLayoutHeaderControl ? &m_headerControl
                     : position == kLayoutCenter      ? &m_center
                                                      : nullptr;
  if (slot != nullptr) {
    if (*slot != nullptr) {
      // The replaced widget must not keep the focus.
      if (*slot == m_focus) SetFocusToWidget(nullptr);
      RemoveChild(*slot);
    }
    *slot = widget;
  }
  if (widget != nullptr) AddChild(widget, position);
  OnSetNewLayout();
}

CUIWidget* CLayoutWidget::GetFirstChild(int position) const {
  for (CUIWidget* w = GetFirstChild(); w != nullptr; w = GetNextChild(w))
    if (w->GetChildPosition() == position) return w;
  return nullptr;
}

CUIWidget* CLayoutWidget::GetNextChild(CUIWidget* widget, int position) const {
  for (CUIWidget* w = GetNextChild(widget); w != nullptr; w = GetNextChild(w))
    if (w->GetChildPosition() == position) return w;
  return nullptr;
}

CUIWidget* CLayoutWidget::GetPrevChild(CUIWidget* widget, int position) const {
  for (CUIWidget* w = GetPrevChild(widget); w != nullptr; w = GetPrevChild(w))
    if (w->GetChildPosition() == position) return w;
  return nullptr;
}

// Places all children of one position and cuts their height off the area, which the caller passes
// on to the next section. With 200 free from y 0, a top child of 30 leaves y 30 and height 170; a
// bottom child of 20 then lands at y 180 and leaves 150.
void CLayoutWidget::LayoutSection(int position, bool fromTop, Area& area) {
  for (CUIWidget* child = GetFirstChild(position); child != nullptr;
       child = GetNextChild(child, position)) {
    const int x = area.x + m_horizontalInset;
    const int w = area.width - 2 * m_horizontalInset;
    // The remaining height can go negative once a child was taller than the space left, so it is
    // clamped before it is used as a size.
    const int available = area.height > 0 ? area.height : 0;
    int h = area.height;
    // A child outside the center is laid out in all the free height just to learn its content
    // height; a negative answer means it takes everything available. A center child takes the
    // remainder without being measured.
    if (position != kLayoutCenter) {
      child->SetRect(x, area.y, w, available);
      child->HandleLayout();
      h = child->m_contentHeight;
      if (h < 0) h = available;
    }
    CRectangle r, bounds;
    r.x = static_cast<int16_t>(x);
    r.y = static_cast<int16_t>(fromTop ? area.y : area.y + area.height - h);
    r.width = static_cast<int16_t>(w);
    r.height = static_cast<int16_t>(h);
    bounds.x = static_cast<int16_t>(area.x);
    bounds.y = static_cast<int16_t>(area.y);
    bounds.width = static_cast<int16_t>(area.width > 0 ? area.width : 0);
    bounds.height = static_cast<int16_t>(available);
    r.Clip(bounds);
    // A child with nothing left after clipping is deactivated rather than given an empty
    // rectangle, and a later layout with more room activates it again.
    if (r.width != 0 && r.height != 0) {
      child->SetActive(1);
      child->SetRect(r);
    } else {
      child->SetActive(0);
    }
    if (fromTop) area.y += h;
    area.height -= h;
  }
}

void CLayoutWidget::Layout() {
  Area area = {m_horizontalInset, m_topInset, m_rect.width - 2 * m_horizontalInset,
               m_rect.height - 2 * m_bottomInset};
  LayoutSection(kLayoutTop, true, area);
  LayoutSection(kLayoutHeaderControl, true, area);
  LayoutSection(kLayoutBottom, false, area);
  // The center has to come last because it takes whatever height the other sections left over.
  LayoutSection(kLayoutCenter, true, area);
  for (CUIWidget* w = GetFirstChild(); w != nullptr; w = GetNextChild(w)) {
    // Laid out once more, because the rectangle used for measuring in LayoutSection may differ
    // from the final one.
    w->HandleLayout();
    w->SetFocus(0);
    w->SetSelection(0);
  }
  RestoreFocusAfterLayout();
  m_contentWidth = ContentFill;
  m_contentHeight = ContentFill;
}

int CLayoutWidget::OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  int result = 0;
  // An unfocusable header control can never be reached through the focus, so it is offered the
  // input first. A focusable one gets it only while it holds the focus.
  if (m_headerControl != nullptr && m_headerControl->GetActive() && m_headerControl->GetVisible() &&
      !m_headerControl->GetFocusable())
    result = m_headerControl->HandleEvent(id, p1, p2);
  if (result == 0 && m_focus != nullptr && m_focus->GetActive() && m_focus->GetVisible())
    result = m_focus->HandleEvent(id, p1, p2);
  if (result == 0) {
    // Default actions for input nobody took. Select reports the focused child if it is selected,
    // otherwise this widget. Up and down return 0 when there is no further widget, leaving the key
    // to the caller.
    switch (id) {
      case kUiSelect:
      case kUiSoftkeyLeft:
        if (m_focus != nullptr && m_focus->GetActive() && m_focus->GetVisible() &&
            m_focus->GetSelection())
          Notify(Activate, p1, m_focus->AsArg());
        else
          Notify(Activate, p1, AsArg());
        result = 1;
        break;
      case kUiUp:
        result = SetFocusToNextOnScreenFocusableWidget(m_focus, 0);
        break;
      case kUiDown:
        result = SetFocusToNextOnScreenFocusableWidget(m_focus, 1);
        break;
      case kUiBack:
      case kUiSoftkeyRight:
        Notify(Back, p1, AsArg());
        result = 1;
        break;
      default:
        break;
    }
  }
  if (result != 0) OnSetDirty();
  return result;
}
