// The widget toolkit's base classes. A widget has a rectangle relative to its
// parent's content origin and reports the size it wants (its content size);
// layout runs lazily before the next size query or paint, painting only for
// dirty widgets, and both requests travel up the parent chain. Screens feed
// engine events to their root widget, which posts activate, back and changed
// events to the application.
#ifndef VAYLO_CWIDGET_H
#define VAYLO_CWIDGET_H

#include <stdint.h>

#include "CApplet.h"
#include "CClass.h"
#include "CEventListener.h"
#include "CLinkList.h"
#include "CRectangle.h"
#include "CSingleton.h"
#include "ICGraphics2d.h"

class CEvent;
class CProperties;
class ICRenderSurface;

// Events a root widget posts to the application: p1 = the notification's
// first argument, p2 = the widget.
enum WidgetEventId : uint32_t {
  kWidgetEventActivate = 0x07B18A47,
  kWidgetEventBack = 0x21204844,
  kWidgetEventChanged = 0x3ED25C89,
};

// Engine event ids the widgets route besides the applet's system events
// (CApplet.h): UI key-map actions, pointer, touch, pause and resume.
enum UiActionId : uint32_t {
  kUiUp = 0x3F972120,
  kUiDown = 0x972028C1,
  kUiLeft = 0x9720A3CB,
  kUiRight = 0x7214FF0D,
  kUiSelect = 0x2074D009,
  kUiBack = 0x97204784,
  kUiSoftkeyLeft = 0x5F61A84A,
  kUiSoftkeyRight = 0xD45F52DE,
};
enum : uint32_t {
  kEventPointerDown = 0x8918794C,
  kEventPointerDrag = 0x8251B8DE,
  kEventPointerUp = 0x52A91971,
  kEventPointer4 = 0x7B8428CD,
  kEventTouchDown = 0x35C43E56,
  kEventTouchMove = 0x35CB8F1C,
  kEventTouchUp = 0x35C38D1C,
  kEventTouch4 = 0x5707B968,
  kEventPause = 0x5152A73B,
  kEventResume = 0x518E1A3B,
};

class CWidget : public CClass {
 public:
  static constexpr uint32_t kClassId = 0x361F2124;
  // Content size meaning "take what the parent gives".
  static constexpr int32_t ContentFill = -100;

  // Notifications sent from a child to its parent, with two arguments a, b.
  enum eWidgetNotification : int32_t {
    NewLayout = 1,      // 0, 0
    Dirty = 2,          // 0, 0
    ScrollRequest = 3,  // direction, pixels
    Activate = 4,       // key code or UI action, widget
    Back = 5,           // key code or UI action, widget
    Changed = 6,        // 0, widget
  };

  enum eWidgetRenderLayer : int32_t { BeforePaint = 1, AfterPaint = 2 };
  enum eWidgetScrollDir : int32_t { Up = 1, Down = 2 };  // offset decreases / increases

  enum WidgetStateFlags : uint32_t {
    kStateActive = 0x1,
    kStateVisible = 0x2,
    kStateFocus = 0x4,
    kStateSelection = 0x8,
    kStateDirty = 0x10,
    kStateLayoutPending = 0x100,
    kStateInLayout = 0x200,
    kStatePainting = 0x1000,
  };
  typedef void (*RenderCallback)(CWidget* widget, eWidgetRenderLayer layer, void* data);

  CWidget();
  ~CWidget() override;

  // Slots 2-17.
  virtual void GetClipRect(CRectangle& out);
  virtual void GetLocalDrawRect(CRectangle& out);
  // (x, y): the absolute origin of this widget's content; (parentX, parentY):
  // the parent's; rect: the root's rectangle.
  virtual void GetDrawOffset(CWidget* requester, CRectangle& rect, int& parentX, int& parentY,
                             int& x, int& y);
  virtual void SendNotification(int notification, uintptr_t a, uintptr_t b);
  virtual void Layout();
  virtual void Paint();
  virtual int OnSetNewLayout();
  virtual int OnSetDirty();
  virtual int OnRenderSurfaceChanged();
  virtual int OnUpdate(int ms);
  virtual int OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2);
  virtual int OnKeyEvent(uint32_t id, uint32_t p1, uint32_t p2);
  virtual int OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2);
  virtual int OnTouchEvent(uint32_t id, uint32_t p1, uint32_t p2);
  virtual int OnMiscEvent(uint32_t id, uint32_t p1, uint32_t p2);
  virtual int OnNotification(int notification, uintptr_t a, uintptr_t b);

  void SetID(int32_t id) { m_id = id; }
  int32_t GetID() const { return m_id; }
  void SetParent(CWidget* parent) { m_parent = parent; }
  CWidget* GetParent() const { return m_parent; }

  void SetActive(uint8_t on);
  void SetVisible(uint8_t on);
  uint8_t GetActive() const { return (m_stateFlags & kStateActive) != 0; }
  uint8_t GetVisible() const { return (m_stateFlags & kStateVisible) != 0; }
  uint8_t GetDirty() const { return (m_stateFlags & kStateDirty) != 0; }
  void SetDirty() { OnSetDirty(); }

  void SetRect(const CRectangle& r);
  void SetRect(int x, int y, int width, int height);
  const CRectangle& GetRect();
  int GetContentWidth();
  int GetContentHeight();

  void SetRenderCB(RenderCallback callback, void* data);
  void GetRenderCB(RenderCallback* callback, void** data) const;

  int HandleLayout();
  int HandleUpdate(int ms);
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2);
  int HandleNotification(int notification, uintptr_t a, uintptr_t b);
  int HandleRender();

  // Listener callback: the widget is the listener's owner.
  static unsigned char StaticHandleEvent(CEvent& event, void* listener);

  // The point of a pointer event: x in the low 16 bits, y in the high, signed.
  static int PointerX(uint32_t p2) { return static_cast<int16_t>(p2 & 0xFFFF); }
  static int PointerY(uint32_t p2) { return static_cast<int16_t>(p2 >> 16); }

  CEventListener m_listener;
  int32_t m_id = 0;
  uint32_t m_attributeBits = 0;
  uint32_t m_stateFlags = kStateActive | kStateVisible | kStateDirty | kStateLayoutPending;
  RenderCallback m_renderCallback = nullptr;
  void* m_renderCallbackData = nullptr;
  CWidget* m_parent = nullptr;  // not owned
  CRectangle m_rect;
  int32_t m_contentWidth = 0;
  int32_t m_contentHeight = 0;

 protected:
  explicit CWidget(uint32_t classId);

 private:
  CWidget(const CWidget&) = delete;
  CWidget& operator=(const CWidget&) = delete;
  void Construct();
};

class CUIWidget : public CWidget {
 public:
  static constexpr uint32_t kClassId = 0x1C1F21F2;

  enum WidgetAttributeBits : uint32_t {
    kAttrTransparent = 0x1,
    kAttrFocusable = 0x2,
    kAttrSelectable = 0x4,
  };
  // Horizontal 0x1 left, 0x2 centre, 0x4 right; vertical 0x10, 0x20, 0x40.
  enum WidgetAlignment : int32_t {
    kAlignLeft = 0x1,
    kAlignHCenter = 0x2,
    kAlignRight = 0x4,
    kAlignTop = 0x10,
    kAlignVCenter = 0x20,
    kAlignBottom = 0x40,
  };

  CUIWidget();
  ~CUIWidget() override;

  int OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnTouchEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnNotification(int notification, uintptr_t a, uintptr_t b) override;
  // Slots 18-20.
  virtual int OnSetFocus(uint8_t on);
  virtual int OnSetSelection(uint8_t on);
  virtual int OnScrollRequest(int direction, int pixels);

  void SetColor(uint32_t background, uint32_t foreground, uint32_t highlight);
  void SetAlignment(int alignment);
  int GetAlignment() const { return m_alignment; }
  void SetTransparent(uint8_t on);
  uint8_t GetTransparent() const { return (m_attributeBits & kAttrTransparent) != 0; }
  void SetFocusable(uint8_t on);
  uint8_t GetFocusable() const { return (m_attributeBits & kAttrFocusable) != 0; }
  void SetSelectable(uint8_t on);
  uint8_t GetSelectable() const { return (m_attributeBits & kAttrSelectable) != 0; }
  void SetFocus(uint8_t on) { OnSetFocus(on); }
  void SetSelection(uint8_t on) { OnSetSelection(on); }
  uint8_t GetFocus() const { return GetFocusable() && (m_stateFlags & kStateFocus) != 0; }
  uint8_t GetSelection() const { return GetSelectable() && (m_stateFlags & kStateSelection) != 0; }

  CLinkListNode* GetChildNode() { return &m_childNode; }
  void SetChildPosition(int32_t position) { m_childPosition = position; }
  int32_t GetChildPosition() const { return m_childPosition; }

  // start + f (end - start) - f size with f = 1/2 (centre) or 1 (right or
  // bottom), else 0; 16.16 products.
  int GetHorizontalAlignedPosition(int start, int end, int size) const;
  int GetVerticalAlignedPosition(int start, int end, int size) const;

  // Posts an event to the application executor's registry (a pooled
  // message with this widget as sender); nothing without a pool message.
  void PostEvent(uint32_t id, uintptr_t p1, uintptr_t p2);

  // Painting helpers of the concrete widgets.
  // Fills the whole widget with the highlight colour when focused (only
  // when focusFill), else with the background colour unless Transparent.
  void PaintBackground(bool focusFill);
  // Draws the image with its top-left at (x, y), raising the layer first
  // unless told not to.
  static void DrawImage(ICRenderSurface* image, int x, int y, bool raise = true);
  // Whether the pointer position of p2 lies inside the clip rectangle.
  int IsPointInClip(uint32_t p2);
  // The widget-local point of an event position inside the clip rectangle.
  void ToLocalPoint(uint32_t p2, int& x, int& y);
  // The widget as a widget pointer argument of notifications and events.
  uintptr_t AsArg() { return reinterpret_cast<uintptr_t>(this); }

  uint32_t m_backgroundColor = 0xFF000000u;
  uint32_t m_foregroundColor = 0xFFFFFFFFu;
  uint32_t m_highlightColor = 0xFFFFFFFFu;
  int32_t m_alignment = kAlignLeft | kAlignTop;
  CLinkListNode m_childNode;
  int32_t m_childPosition = 0;

 protected:
  explicit CUIWidget(uint32_t classId);
};

// The display program in use by the screen and whether draws raise its layer.
class CWidgetG2dDisplayProgramInfo : public CSingleton {
 public:
  static constexpr uint32_t kClassId = 0x50C31E9A;

  CWidgetG2dDisplayProgramInfo() : CSingleton(kClassId) {}
  ~CWidgetG2dDisplayProgramInfo() override {}

  // The application's object, created on first use; null without an application.
  static CWidgetG2dDisplayProgramInfo* GetInstance();
  // Before each fill, frame, image or text draw: when enabled with a
  // program, its layer moves up by one, so later draws sort above.
  static void RaiseLayer();

  ICGraphics2d::IDisplayProgram* m_program = nullptr;  // not owned
  uint8_t m_enabled = 0;
};

// What the toolkit takes from the application shell: its properties (the
// soft-key bar reads "Zemra-Softkey-Reverse" and "Zemra-Softkey-Offset").
// The shell installs the source; until it does, no properties are set.
typedef const CProperties* (*UiPropertiesSource)();
// The size of the graphics device's target surface (0 x 0 without one).
void GetUiScreenSize(int& width, int& height);
// The platform core's standard bar width (0 without a core).
int GetUiStandardBarWidth();
// A 1 x 1 rectangle at (x, y) inside r.
int UiRectContainsPoint(const CRectangle& r, int x, int y);
void SetUiPropertiesSource(UiPropertiesSource source);
const CProperties* GetUiProperties();

#endif  // VAYLO_CWIDGET_H
