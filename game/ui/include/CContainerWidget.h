// Containers: an ordered list of child widgets (by child position, equal
// positions in insertion order) with a focus among them, input forwarded to
// the focused child, pointer taps routed, children painted under a scroll
// offset, and the activate and back notifications of a root container posted
// only when its soft-key bar shows that key. Containers own no children.
#ifndef VAYLO_CCONTAINERWIDGET_H
#define VAYLO_CCONTAINERWIDGET_H

#include "CWidget.h"

class CSliderWidget;

class CContainerWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x528606C8;

  CContainerWidget() : CContainerWidget(kClassId) {}
  // Forgets the children.
  ~CContainerWidget() override;

  void GetDrawOffset(CWidget* requester, CRectangle& rect, int& parentX, int& parentY, int& x,
                     int& y) override;
  void Layout() override;
  void Paint() override;
  int OnRenderSurfaceChanged() override;
  int OnUpdate(int ms) override;
  int OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnKeyEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnNotification(int notification, uintptr_t a, uintptr_t b) override;
  int OnSetFocus(uint8_t on) override;
  int OnSetSelection(uint8_t on) override;

  void AddChild(CUIWidget* widget, int position);
  void RemoveChild(CUIWidget* widget);
  CUIWidget* GetChild(int id) const;
  CUIWidget* GetFirstChild() const;
  CUIWidget* GetLastChild() const;
  CUIWidget* GetNextChild(CUIWidget* widget) const;
  CUIWidget* GetPrevChild(CUIWidget* widget) const;
  CUIWidget* GetFocusWidget() const { return m_focus; }
  int GetChildCount() const { return m_children.Count(); }

  void SetContentInset(int horizontal, int top, int bottom);
  void SetContentInset(int horizontal, int vertical) {
    SetContentInset(horizontal, vertical, vertical);
  }
  void SetShrinkToFit(uint8_t width, uint8_t height);
  int PassEventToChildren(uint32_t id, uint32_t p1, uint32_t p2);
  // The first soft-key bar child's HasLeft (left) or HasRight; 0 without one.
  int SoftkeyAllowed(int left) const;

  static int IsWidgetFocusable(CUIWidget* widget);
  static int IsWidgetOnScreen(CUIWidget* widget);
  CUIWidget* GetNextFocusableItem(CUIWidget* from, int forward) const;
  CUIWidget* GetFirstFocusableItem() const { return GetNextFocusableItem(nullptr, 1); }
  CUIWidget* GetLastFocusableItem() const { return GetNextFocusableItem(nullptr, 0); }
  CUIWidget* GetNextOnScreenItem(CUIWidget* from, int forward) const;
  CUIWidget* GetFirstOnScreenItem() const { return GetNextOnScreenItem(nullptr, 1); }
  CUIWidget* GetLastOnScreenItem() const { return GetNextOnScreenItem(nullptr, 0); }
  void SetFocusToWidget(CUIWidget* widget);
  int SetFocusToNextFocusableWidget(CUIWidget* from, int forward);
  int SetFocusToNextOnScreenFocusableWidget(CUIWidget* from, int forward);

  CLinkList m_children;
  int32_t m_horizontalInset = 0;
  int32_t m_topInset = 0;
  int32_t m_bottomInset = 0;
  uint8_t m_shrinkToFitWidth = 1;
  uint8_t m_shrinkToFitHeight = 1;
  int32_t m_scrollX = 0;
  int32_t m_scrollY = 0;
  int32_t m_itemCounter = 0;
  CUIWidget* m_focus = nullptr;

 protected:
  explicit CContainerWidget(uint32_t classId) : CUIWidget(classId) {}
  static CUIWidget* WidgetOf(CLinkListNode* node) {
    return node != nullptr ? static_cast<CUIWidget*>(node->GetData()) : nullptr;
  }
  // The child's neighbour in the list, or the head (forward) / tail when null.
  CUIWidget* Step(CUIWidget* from, int forward) const;
  // Child and container focus and selection reset after a layout, then the
  // focus moved to the first focusable child on screen when there is none.
  void RestoreFocusAfterLayout();
  // A notification handled as if it came from a child: passed up, or posted
  // at the root.
  void Notify(int notification, uintptr_t a, uintptr_t b) {
    HandleNotification(notification, a, b);
  }
};

// Children stacked top to bottom; when they do not fit, a slider or two
// arrow images show that the column scrolls.
class CVerticalContainerWidget : public CContainerWidget {
 public:
  static constexpr uint32_t kClassId = 0xC2A32997;

  CVerticalContainerWidget() : CContainerWidget(kClassId) {}
  ~CVerticalContainerWidget() override {}

  void GetDrawOffset(CWidget* requester, CRectangle& rect, int& parentX, int& parentY, int& x,
                     int& y) override;
  void Layout() override;
  void Paint() override;

  void SetSlider(CSliderWidget* slider);
  void SetScrollArrows(ICRenderSurface* up, ICRenderSurface* down);

  uint8_t m_overflow = 0;
  CSliderWidget* m_slider = nullptr;  // not owned
  int32_t m_arrowGap = 0;
  ICRenderSurface* m_upArrow = nullptr;    // not owned
  ICRenderSurface* m_downArrow = nullptr;  // not owned

 protected:
  explicit CVerticalContainerWidget(uint32_t classId) : CContainerWidget(classId) {}
  // Places the children from y; returns the end y. Sets overflow when a
  // scroll indicator exists and the column passes the bottom.
  int PlaceChildren(int y, int screenHeight);
  bool HasIndicator() const {
    return m_slider != nullptr || (m_upArrow != nullptr && m_downArrow != nullptr);
  }
};

enum eLayoutWidgetPosition : int32_t {
  kLayoutTop = 1,            // stacked downward from the top
  kLayoutHeaderControl = 2,  // stacked below the top section
  kLayoutCenter = 3,         // what remains
  kLayoutBottom = 4,         // stacked upward from the bottom
};

// Top, header-control, centre and bottom sections.
class CLayoutWidget : public CContainerWidget {
 public:
  static constexpr uint32_t kClassId = 0x218887DC;

  CLayoutWidget() : CContainerWidget(kClassId) {}
  ~CLayoutWidget() override {}

  void Layout() override;
  int OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) override;

  // Positions 2 and 3 hold one widget each: a new one replaces the old.
  void Add(CUIWidget* widget, eLayoutWidgetPosition position);
  using CContainerWidget::GetFirstChild;
  using CContainerWidget::GetNextChild;
  using CContainerWidget::GetPrevChild;
  CUIWidget* GetFirstChild(int position) const;
  CUIWidget* GetNextChild(CUIWidget* widget, int position) const;
  CUIWidget* GetPrevChild(CUIWidget* widget, int position) const;

  struct Area {
    int x, y, width, height;
  };
  void LayoutSection(int position, bool fromTop, Area& area);

  CUIWidget* m_headerControl = nullptr;  // position 2
  CUIWidget* m_center = nullptr;         // position 3
};

#endif  // VAYLO_CCONTAINERWIDGET_H
