// CWidget and CUIWidget: lazy layout, dirty painting, event routing,
// notifications, focus and selection, alignment and posted widget events.
#include "CWidget.h"

#include "CApp.h"
#include "CApplet.h"
#include "CDrawUtil.h"
#include "CEvent.h"
#include "CHandleFactory.h"
#include "CRegistry.h"
#include "ICCore.h"
#include "ICGraphics.h"
#include "ICRenderSurface.h"

namespace {

// Priority of the widget's screen-size listener.
constexpr int kWidgetListenerPriority = 0x3FFFFFFF;
// Touch positions: x in bits 0-13, y in bits 14-27.
constexpr uint32_t kTouchCoordMask = 0x3FFF;
constexpr int kTouchYShift = 14;

UiPropertiesSource g_uiPropertiesSource = nullptr;

// 16.16 product, arithmetic shift of the 64-bit product.
int FixedMul(int a, int b) {
  return static_cast<int>((static_cast<int64_t>(a) * static_cast<int64_t>(b)) >> 16);
}

// Returns start plus a fraction of the free space: 0, one half or 1 in 16.16. For 0 to 100 and
// size 20, centre gives 50 - 10 = 40 and far gives 100 - 20 = 80. Centre wins when both bits are
// set, and a centred item wider than the span starts before it.
int AlignedPosition(int start, int end, int size, int alignment, int centre, int far) {
  int f = 0;
  if (alignment & centre)
    f = 0x8000;
  else if (alignment & far)
    f = 0x10000;
  return start + FixedMul(f, end - start) - FixedMul(f, size);
}

}  // namespace

void SetUiPropertiesSource(UiPropertiesSource source) { g_uiPropertiesSource = source; }

const CProperties* GetUiProperties() {
  return g_uiPropertiesSource != nullptr ? g_uiPropertiesSource() : nullptr;
}

// Both sizes stay 0 when there is no device, no target surface or no size to read, so callers must
// cope with zero.
void GetUiScreenSize(int& width, int& height) {
  width = height = 0;
  ICGraphics* device = ICGraphics::GetInstance();
  ICRenderSurface* target = device != nullptr ? device->GetTargetSurface() : nullptr;
  uint32_t w = 0, h = 0;
  if (target == nullptr || !target->GetWidthAndHeight(w, h)) return;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

int GetUiStandardBarWidth() {
  return CApplet::m_pCore != nullptr ? CApplet::m_pCore->m_standardControlWidth : 0;
}

int UiRectContainsPoint(const CRectangle& r, int x, int y) {
  CRectangle point;
  point.x = static_cast<int16_t>(x);
  point.y = static_cast<int16_t>(y);
  point.width = point.height = 1;
  return r.Contains(point);
}

// ---- CWidget ----

CWidget::CWidget() : CClass(kClassId) { Construct(); }

CWidget::CWidget(uint32_t classId) : CClass(classId) { Construct(); }

// Both constructors come here, so every widget listens for screen-size changes unless no handle
// could be made.
void CWidget::Construct() {
  m_listener.m_pOwner = this;
  m_listener.m_handle = CHandleFactory::CreateHandle();
  m_listener.m_callback = StaticHandleEvent;
  if (m_listener.m_handle != 0)
    m_listener.Register(kEventScreenSizeChanged, kWidgetListenerPriority);
}

// The listener's m_pOwner points at this widget, so delivery has to end before the memory goes.
CWidget::~CWidget() { m_listener.UnregisterAll(); }

unsigned char CWidget::StaticHandleEvent(CEvent& event, void* listener) {
  CWidget* widget = static_cast<CWidget*>(static_cast<CEventListener*>(listener)->m_pOwner);
  if (widget == nullptr) return 0;
  uint32_t p1 = 0, p2 = 0;
  if (event.GetClassId() == CMessage::kClassId) {
    const CMessage& message = static_cast<const CMessage&>(event);
    p1 = message.GetP1();
    p2 = message.GetP2();
  }
  return widget->HandleEvent(event.m_eventId, p1, p2) != 0 ? 1 : 0;
}

// Recurses to the root and adds up positions on the way back. Afterwards x and y are this widget's
// absolute origin, parentX and parentY its parent's, and rect is the root's rectangle. A child at
// 80, 0 in a root at 20, 20 gets 100, 20 with parent 20, 20.
void CWidget::GetDrawOffset(CWidget* requester, CRectangle& rect, int& parentX, int& parentY,
                            int& x, int& y) {
  if (m_parent == nullptr) {
    rect = m_rect;
    parentX = parentY = 0;
    x = m_rect.x;
    y = m_rect.y;
    return;
  }
  m_parent->GetDrawOffset(this, rect, parentX, parentY, x, y);
  parentX = x;
  parentY = y;
  x += m_rect.x;
  y += m_rect.y;
}

// Gives the visible part in absolute coordinates. The parent's rectangle is itself already
// clipped, so the limits of all ancestors apply. A child of 30 by 30 at 80, 0 in a root at 20, 20
// sized 100 by 50 yields x 100, y 20, width 20, height 30.
void CWidget::GetClipRect(CRectangle& out) {
  CRectangle root;
  int parentX = 0, parentY = 0, x = 0, y = 0;
  GetDrawOffset(this, root, parentX, parentY, x, y);
  out.x = static_cast<int16_t>(m_rect.x + parentX);
  out.y = static_cast<int16_t>(m_rect.y + parentY);
  out.width = m_rect.width;
  out.height = m_rect.height;
  if (m_parent != nullptr) {
    CRectangle parentClip;
    m_parent->GetClipRect(parentClip);
    out.Clip(parentClip);
  }
}

// Gives the same visible part, measured from the widget's own corner. A widget 30 wide at absolute
// x -10, cut at 0, yields x 10 and width 20.
void CWidget::GetLocalDrawRect(CRectangle& out) {
  GetClipRect(out);
  CRectangle root;
  int parentX = 0, parentY = 0, x = 0, y = 0;
  GetDrawOffset(this, root, parentX, parentY, x, y);
  out.x = static_cast<int16_t>(out.x - (parentX + m_rect.x));
  out.y = static_cast<int16_t>(out.y - (parentY + m_rect.y));
}

void CWidget::SendNotification(int notification, uintptr_t a, uintptr_t b) {
  if (m_parent != nullptr) m_parent->HandleNotification(notification, a, b);
}

void CWidget::Layout() {
  m_contentWidth = 0;
  m_contentHeight = 0;
}

void CWidget::Paint() {}

// Climbs to the root through the parents' HandleNotification. Refusing during layout lets Layout
// call setters, on this widget or its children, without asking for another round.
int CWidget::OnSetNewLayout() {
  if (m_stateFlags & kStateInLayout) return 0;
  m_stateFlags |= kStateLayoutPending;
  SendNotification(NewLayout, 0, 0);
  return 1;
}

// Follows the same path for repainting. HandleRender clears the dirty bit when it ends, so a
// request made while painting is refused here instead of marking the parents.
int CWidget::OnSetDirty() {
  if (m_stateFlags & kStatePainting) return 0;
  m_stateFlags |= kStateDirty;
  SendNotification(Dirty, 0, 0);
  return 1;
}

int CWidget::OnRenderSurfaceChanged() { return 0; }
int CWidget::OnUpdate(int) { return 0; }
int CWidget::OnInputEvent(uint32_t, uint32_t, uint32_t) { return 0; }
int CWidget::OnKeyEvent(uint32_t, uint32_t, uint32_t) { return 0; }
int CWidget::OnMouseEvent(uint32_t, uint32_t, uint32_t) { return 0; }
int CWidget::OnTouchEvent(uint32_t, uint32_t, uint32_t) { return 0; }
int CWidget::OnMiscEvent(uint32_t, uint32_t, uint32_t) { return 0; }
int CWidget::OnNotification(int, uintptr_t, uintptr_t) { return 0; }

void CWidget::SetActive(uint8_t on) {
  if (on)
    m_stateFlags |= kStateActive;
  else
    m_stateFlags &= ~static_cast<uint32_t>(kStateActive);
  OnSetDirty();
}

void CWidget::SetVisible(uint8_t on) {
  if (on)
    m_stateFlags |= kStateVisible;
  else
    m_stateFlags &= ~static_cast<uint32_t>(kStateVisible);
  OnSetDirty();
}

void CWidget::SetRect(const CRectangle& r) {
  m_rect = r;
  OnSetNewLayout();
}

void CWidget::SetRect(int x, int y, int width, int height) {
  CRectangle r;
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  r.width = static_cast<int16_t>(width);
  r.height = static_cast<int16_t>(height);
  SetRect(r);
}

const CRectangle& CWidget::GetRect() {
  HandleLayout();
  return m_rect;
}

int CWidget::GetContentWidth() {
  HandleLayout();
  return m_contentWidth;
}

int CWidget::GetContentHeight() {
  HandleLayout();
  return m_contentHeight;
}

void CWidget::SetRenderCB(RenderCallback callback, void* data) {
  m_renderCallback = callback;
  m_renderCallbackData = data;
  OnSetDirty();
}

void CWidget::GetRenderCB(RenderCallback* callback, void** data) const {
  if (callback != nullptr) *callback = m_renderCallback;
  if (data != nullptr) *data = m_renderCallbackData;
}

// Makes layout lazy: the getters and HandleRender call it, and it works only when a layout is
// pending. The pending bit stays set until Layout returns, so Layout must read m_rect and the
// content fields directly; calling GetRect there would enter it again.
int CWidget::HandleLayout() {
  if (!(m_stateFlags & kStateLayoutPending)) return 0;
  m_stateFlags |= kStateInLayout;
  m_contentWidth = 0;
  m_contentHeight = 0;
  Layout();
  m_stateFlags &= ~static_cast<uint32_t>(kStateLayoutPending | kStateInLayout);
  OnSetDirty();
  return 1;
}

int CWidget::HandleUpdate(int ms) { return GetActive() ? OnUpdate(ms) : 0; }

// Input, key, pointer and touch events reach their handlers even when the widget is inactive; only
// the default branch tests that. Handlers that care must check GetActive themselves, as
// CUIWidget::OnMouseEvent does.
int CWidget::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  switch (id) {
    case kUiUp:
    case kUiDown:
    case kUiLeft:
    case kUiRight:
    case kUiSelect:
    case kUiBack:
    case kUiSoftkeyLeft:
    case kUiSoftkeyRight:
      return OnInputEvent(id, p1, p2);
    case kEventKeyDown:
    case kEventKeyUp:
      return OnKeyEvent(id, p1, p2);
    case kEventPointerDown:
    case kEventPointerDrag:
    case kEventPointerUp:
    case kEventPointer4:
      return OnMouseEvent(id, p1, p2);
    case kEventTouchDown:
    case kEventTouchMove:
    case kEventTouchUp:
    case kEventTouch4:
      return OnTouchEvent(id, p1, p2);
    case kEventPaint:
    case kEventPause:
    case kEventResume:
    case kEventFocusGained:
      OnSetDirty();
      return 1;
    case kEventScreenSizeChanged:
      OnRenderSurfaceChanged();
      return 1;
    default:
      return GetActive() ? OnMiscEvent(id, p1, p2) : 0;
  }
}

// Layout and repaint requests pass through an inactive widget, otherwise its children could not
// reach the root with them.
int CWidget::HandleNotification(int notification, uintptr_t a, uintptr_t b) {
  switch (notification) {
    case NewLayout:
      return OnSetNewLayout();
    case Dirty:
      return OnSetDirty();
    default:
      return GetActive() ? OnNotification(notification, a, b) : 0;
  }
}

int CWidget::HandleRender() {
  // Layout goes first because a finished layout marks the widget dirty, which the test below then
  // sees.
  HandleLayout();
  const uint32_t drawable = kStateActive | kStateVisible | kStateDirty;
  if ((m_stateFlags & drawable) != drawable) return 0;
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (g == nullptr) return 0;
  // Set before the callback so that repaint requests from it or from Paint are refused.
  m_stateFlags |= kStatePainting;
  if (m_renderCallback != nullptr) m_renderCallback(this, BeforePaint, m_renderCallbackData);
  CRectangle clip;
  GetClipRect(clip);
  const CRectangle saved = g->GetClip();
  g->SetClip(clip);
  g->PushTransform();
  // Translates in 16.16 by the position within the parent; the parent's own translation is still
  // in force when it renders children from Paint.
  g->Translate(m_rect.x * 0x10000, m_rect.y * 0x10000);
  Paint();
  g->PopTransform();
  g->SetClip(saved);
  if (m_renderCallback != nullptr) m_renderCallback(this, AfterPaint, m_renderCallbackData);
  m_stateFlags &= ~static_cast<uint32_t>(kStateDirty | kStatePainting);
  return 1;
}

// ---- CUIWidget ----

CUIWidget::CUIWidget() : CWidget(kClassId) {}

CUIWidget::CUIWidget(uint32_t classId) : CWidget(classId) {}

CUIWidget::~CUIWidget() { m_childNode.RemoveFromList(); }

// Turns a touch into the matching pointer event and calls the virtual OnMouseEvent, so overrides
// get both. p1 is dropped, and the position moves from 14-bit fields to 16-bit halves: 0xC005
// holds x 5 and y 3 and becomes 0x00030005.
int CUIWidget::OnTouchEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  uint32_t mapped = 0;
  switch (id) {
    case kEventTouchDown:
      mapped = kEventPointerDown;
      break;
    case kEventTouchMove:
      mapped = kEventPointerDrag;
      break;
    case kEventTouchUp:
      mapped = kEventPointerUp;
      break;
    default:
      return 0;
  }
  const uint32_t point = ((p2 >> kTouchYShift) & kTouchCoordMask) << 16 | (p2 & kTouchCoordMask);
  return OnMouseEvent(mapped, 0, point);
}

int CUIWidget::OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (!GetActive() || !GetVisible() || !GetFocusable() || !IsPointInClip(p2)) return 0;
  int result = 0;
  // A press is consumed; a release activates a selectable, focused widget but still returns 0.
  // Nothing here gives focus.
  if (id == kEventPointerDown) {
    result = 1;
  } else if (id == kEventPointerUp && GetSelectable() && GetFocus()) {
    SendNotification(Activate, kKeySelect, AsArg());
  }
  OnSetDirty();
  return result;
}

int CUIWidget::OnNotification(int notification, uintptr_t a, uintptr_t b) {
  switch (notification) {
    case ScrollRequest:
      return OnScrollRequest(static_cast<int>(a), static_cast<int>(b));
    case Activate:
    case Back:
    case Changed:
      // Climbs from parent to parent until the root, which turns the notification into a posted
      // event. Both arguments stay uintptr_t all the way, so a widget pointer passed in b is not
      // cut on a 64-bit build.
      if (m_parent != nullptr) {
        SendNotification(notification, a, b);
      } else {
        const uint32_t id = notification == Activate ? kWidgetEventActivate
                            : notification == Back   ? kWidgetEventBack
                                                     : kWidgetEventChanged;
        PostEvent(id, a, b);
      }
      return 0;
    default:
      return 0;
  }
}

int CUIWidget::OnSetFocus(uint8_t on) {
  if (GetFocusable() && on)
    m_stateFlags |= kStateFocus;
  else
    m_stateFlags &= ~static_cast<uint32_t>(kStateFocus);
  OnSetDirty();
  return 1;
}

int CUIWidget::OnSetSelection(uint8_t on) {
  if (GetSelectable() && on)
    m_stateFlags |= kStateSelection;
  else
    m_stateFlags &= ~static_cast<uint32_t>(kStateSelection);
  OnSetDirty();
  return 1;
}

// Passed up as uintptr_t and cast back to int by OnNotification, so a negative value such as -1
// survives.
int CUIWidget::OnScrollRequest(int direction, int pixels) {
  SendNotification(ScrollRequest, static_cast<uintptr_t>(direction),
                   static_cast<uintptr_t>(pixels));
  return 1;
}

void CUIWidget::SetColor(uint32_t background, uint32_t foreground, uint32_t highlight) {
  m_backgroundColor = background;
  m_foregroundColor = foreground;
  m_highlightColor = highlight;
  OnSetDirty();
}

void CUIWidget::SetAlignment(int alignment) {
  m_alignment = alignment;
  OnSetNewLayout();
}

void CUIWidget::SetTransparent(uint8_t on) {
  if (on)
    m_attributeBits |= kAttrTransparent;
  else
    m_attributeBits &= ~static_cast<uint32_t>(kAttrTransparent);
  OnSetDirty();
}

void CUIWidget::SetFocusable(uint8_t on) {
  if (on) {
    m_attributeBits |= kAttrFocusable;
  } else {
    m_attributeBits &= ~static_cast<uint32_t>(kAttrFocusable);
    // Focus must not outlive the attribute, so it is dropped along with it.
    SetFocus(0);
  }
  OnSetDirty();
}

void CUIWidget::SetSelectable(uint8_t on) {
  if (on) {
    m_attributeBits |= kAttrSelectable;
  } else {
    m_attributeBits &= ~static_cast<uint32_t>(kAttrSelectable);
    SetSelection(0);
  }
  OnSetDirty();
}

int CUIWidget::GetHorizontalAlignedPosition(int start, int end, int size) const {
  return AlignedPosition(start, end, size, m_alignment, kAlignHCenter, kAlignRight);
}

int CUIWidget::GetVerticalAlignedPosition(int start, int end, int size) const {
  return AlignedPosition(start, end, size, m_alignment, kAlignVCenter, kAlignBottom);
}

void CUIWidget::PostEvent(uint32_t id, uintptr_t p1, uintptr_t p2) {
  CApp* app = CApp::Running();
  if (app == nullptr) return;
  CMessagePool* pool = CMessagePool::GetInstance();
  if (pool == nullptr) {
    pool = new CMessagePool();
    if (pool == nullptr) return;
    pool->Init(CMessagePool::kItemsPerBlock, sizeof(CMessage), 1);
  }
  CMessage* message = CMessage::Create(this, id, 0, p1, p2);
  if (message == nullptr) return;
  CExecutableRegistry* registry =
      app->m_executor != nullptr ? app->m_executor->m_registry : nullptr;
  CSystemElement* element =
      registry != nullptr ? registry->CreateSystemElement(
                                CHandleFactory::CreateHandle(), static_cast<CExecutable*>(message),
                                CMessage::kClassId, kPostedMessagePriority)
                          : nullptr;
  // The message was not handed over, so it is still this method's to delete; this also covers a
  // missing executor or registry.
  if (element == nullptr) {
    delete message;
    return;
  }
  registry->Add(*element);
}

// With focusFill, focus paints the highlight even on a transparent widget. A transparent widget
// otherwise returns before RaiseLayer, so it uses up no layer.
void CUIWidget::PaintBackground(bool focusFill) {
  uint32_t colour = m_backgroundColor;
  if (focusFill && GetFocus())
    colour = m_highlightColor;
  else if (GetTransparent())
    return;
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  CDrawUtil::Fill(0, 0, m_rect.width, m_rect.height, colour, ICGraphics2d::Rectangles);
}

void CUIWidget::DrawImage(ICRenderSurface* image, int x, int y, bool raise) {
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (image == nullptr || g == nullptr) return;
  if (raise) CWidgetG2dDisplayProgramInfo::RaiseLayer();
  g->PushTransform();
  g->Translate(x * 0x10000, y * 0x10000);
  g->Draw(*image, ICGraphics2d::FlipNone, nullptr);
  g->PopTransform();
}

// Tests the clipped rectangle, so a part hidden by a parent's edge takes no hits.
int CUIWidget::IsPointInClip(uint32_t p2) {
  CRectangle clip;
  GetClipRect(clip);
  return UiRectContainsPoint(clip, PointerX(p2), PointerY(p2));
}

// The clip rectangle's origin is the visible part's; the local draw
// rectangle's origin says how far into the widget that part starts.
void CUIWidget::ToLocalPoint(uint32_t p2, int& x, int& y) {
  CRectangle clip, local;
  GetClipRect(clip);
  GetLocalDrawRect(local);
  // For a widget at absolute x -10 cut at 0, clip.x is 0 and local.x is 10, so a pointer at 5 is
  // 15 units into the widget.
  x = PointerX(p2) - clip.x + local.x;
  y = PointerY(p2) - clip.y + local.y;
}

// ---- CWidgetG2dDisplayProgramInfo ----

CWidgetG2dDisplayProgramInfo* CWidgetG2dDisplayProgramInfo::GetInstance() {
  if (CApp::Running() == nullptr) return nullptr;
  // Later calls find the object through the singleton table, so it is created once and then
  // shared.
  CSingleton* found = CSingleton::GetFromSingletonTable(kClassId);
  if (found != nullptr) return static_cast<CWidgetG2dDisplayProgramInfo*>(found);
  return new CWidgetG2dDisplayProgramInfo();
}

// Called before a draw so that it lands one layer above the previous one. It does nothing unless
// the information is enabled and has a program; m_program is a plain pointer, so clear it before
// the program goes away.
void CWidgetG2dDisplayProgramInfo::RaiseLayer() {
  CWidgetG2dDisplayProgramInfo* info = GetInstance();
  if (info == nullptr || !info->m_enabled || info->m_program == nullptr) return;
  info->m_program->SetLayer(info->m_program->GetLayer() + 1);
}
