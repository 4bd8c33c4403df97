// Check rows and groups of them: a row is a checked or unchecked image and a
// text; a group is a vertical container of rows where the focused row is the
// choice (mode 0), select picks one row (mode 1) or select toggles rows up to
// a limit (mode 2). Images and texts are borrowed.
#ifndef VAYLO_CSELECTITEMWIDGET_H
#define VAYLO_CSELECTITEMWIDGET_H

#include "CContainerWidget.h"
#include "CTextWidgets.h"

enum eSelectItemWidgetImagePosition : int32_t { kSelectImageLeft = 0, kSelectImageRight = 1 };

class CSelectItemWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x6BBC6090;

  CSelectItemWidget() : CUIWidget(kClassId) {}
  ~CSelectItemWidget() override {}

  void Layout() override;
  void Paint() override;
  int OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnSetFocus(uint8_t on) override;
  int OnSetSelection(uint8_t on) override;

  void SetCheckedImage(ICRenderSurface* image);
  void SetUncheckedImage(ICRenderSurface* image);
  // Stored only: the image column is always on the left.
  void SetImagePosition(eSelectItemWidgetImagePosition position);
  void SetChecked(uint8_t checked);
  uint8_t GetChecked() const { return m_checked; }
  void SetText(const wchar_t* text);
  void SetFont(const CFont* font);
  void SetMaxLines(int lines);

  CTextWidget m_textWidget;
  ICRenderSurface* m_checkedImage = nullptr;
  ICRenderSurface* m_uncheckedImage = nullptr;
  eSelectItemWidgetImagePosition m_imagePosition = kSelectImageLeft;
  int32_t m_checkedX = 0, m_checkedY = 0;
  int32_t m_uncheckedX = 0, m_uncheckedY = 0;
  uint8_t m_checked = 0;
};

enum eSIGWidgetMode : int32_t { kSIGFocusIsChoice = 0, kSIGSelectOne = 1, kSIGSelectMany = 2 };

class CSelectItemGroupWidget : public CVerticalContainerWidget {
 public:
  static constexpr uint32_t kClassId = 0x39598B58;

  CSelectItemGroupWidget() : CVerticalContainerWidget(kClassId) {}
  ~CSelectItemGroupWidget() override {}

  int OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnSetFocus(uint8_t on) override;

  void Add(CSelectItemWidget* item);
  void SetMode(eSIGWidgetMode mode);
  void SetMaxMultiSelectItems(int count);  // <= 0: no limit
  CSelectItemWidget* Find(int index) const;
  uint8_t GetChecked(int index) const;
  void SetChecked(int index, uint8_t checked);
  void SetAllChecked(uint8_t checked);
  int GetNumCheckedItems() const;
  CSelectItemWidget* GetNextCheckedItem(CSelectItemWidget* item) const;
  void Verify() {}

  uint8_t m_wrap = 0;
  eSIGWidgetMode m_mode = kSIGFocusIsChoice;
  int32_t m_maxChecked = 1;

 private:
  CSelectItemWidget* Focused() const { return static_cast<CSelectItemWidget*>(m_focus); }
  int MoveFocus(int forward);
};

#endif  // VAYLO_CSELECTITEMWIDGET_H
