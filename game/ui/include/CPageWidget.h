// The scrolling list that forms the body of a widget screen, and the one-line
// navigator that steps through page titles between two arrow images.
#ifndef VAYLO_CPAGEWIDGET_H
#define VAYLO_CPAGEWIDGET_H

#include "CContainerWidget.h"
#include "CTextWidgets.h"

class CPageWidget : public CVerticalContainerWidget {
 public:
  static constexpr uint32_t kClassId = 0x101FD743;
  static constexpr int32_t kDefaultScrollRatio = 45875;  // 0.7 in 16.16

  CPageWidget() : CVerticalContainerWidget(kClassId) {}
  ~CPageWidget() override {}

  void Layout() override;
  int OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnScrollRequest(int direction, int pixels) override;
  // Moves the focus to the next item on screen, else scrolls by the step;
  // 1 when the focus moved or the page scrolled.
  virtual int Scroll(int direction);

  void Add(CUIWidget* widget) { Add(widget, m_itemCounter); }
  // Children at or after position move down one place.
  void Add(CUIWidget* widget, int position);
  // Moves the focus away from the widget first; the rest are renumbered.
  void Remove(CUIWidget* widget);
  void SetScrollRatio(int ratio) { m_scrollRatio = ratio; }
  void SetScrollPixels(int pixels) {
    m_scrollRatio = 0;
    m_scrollPixels = pixels;
  }
  int GetScrollPixels() const { return m_scrollPixels; }
  int GetMaxScroll() const;

  uint8_t m_wrap = 0;
  int32_t m_scrollRatio = kDefaultScrollRatio;
  int32_t m_scrollPixels = 0;
  uint8_t m_dragging = 0;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;

 private:
  // Moves the scroll offset by step (Up subtracts), clamped to 0 ... maximum;
  // 1 when it changed.
  int ApplyStep(int direction, int step);
};

class CNavigatorWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0xFF7FD052;

  CNavigatorWidget() : CUIWidget(kClassId) {}
  ~CNavigatorWidget() override {}

  void Layout() override;
  void Paint() override;
  int OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnSetFocus(uint8_t on) override;
  int OnSetSelection(uint8_t on) override;

  void SetPageCount(int count);
  void SetLeftImage(ICRenderSurface* image);
  void SetRightImage(ICRenderSurface* image);
  // One title per page, not owned. Nothing is shown while there is no page.
  void SetAllText(const wchar_t* const* texts);
  void SetSingleText(const wchar_t* text);
  void SetFont(const CFont* font);
  void SetMaxLines(int lines);
  void SetSelectionIndex(int index);
  int GetSelectionIndex() const { return m_selectionIndex; }

  int32_t m_pageCount = 0;
  const wchar_t* const* m_texts = nullptr;
  int32_t m_selectionIndex = 0;
  ICRenderSurface* m_leftImage = nullptr;   // not owned
  ICRenderSurface* m_rightImage = nullptr;  // not owned
  CRectangle m_leftRect;
  CRectangle m_rightRect;
  CTextWidget m_textWidget;

 private:
  // The title of the current page, or none without pages.
  void ShowCurrentText();
  void Step(int delta);
};

#endif  // VAYLO_CPAGEWIDGET_H
