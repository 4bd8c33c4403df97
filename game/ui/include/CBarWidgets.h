// Small drawing widgets: a framed progress bar, a scroll-bar slider and a
// spacer between items.
#ifndef VAYLO_CBARWIDGETS_H
#define VAYLO_CBARWIDGETS_H

#include "CWidget.h"

// Three leaf widgets that keep their look as plain fields and draw it through their own Layout and
// Paint overrides. Setters change the colour, size, direction and value. None of them declares an
// input handler, so they show state set by other code. A CVerticalContainerWidget can hold a
// borrowed slider to show that its column scrolls.
class CProgressWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0xF06BB166;

  CProgressWidget();
  ~CProgressWidget() override {}

  void Layout() override;
  void Paint() override;

  void SetShadeColor(uint32_t argb);
  void SetWidth(int width);
  void SetLength(int length);
  void SetOrientation(uint8_t horizontal);
  // Nothing when p is the current percent.
  void SetPercent(int percent);
  int GetWidth() const { return m_barWidth; }
  uint8_t GetOrientation() const { return m_horizontal; }
  int GetPercent() const { return m_percent; }
  static int GetStandardProgressWidth() { return GetUiStandardBarWidth(); }

  // Alpha is the top byte, so 0xFF000000 is opaque black.
  uint32_t m_shadeColor = 0xFF000000u;
  // Has no default here, so the constructor must set it before GetWidth is called.
  int32_t m_barWidth;        // thickness
  // The default 0 makes a new bar fill its widget until a positive length is set.
  int32_t m_length = 0;      // <= 0: fill the widget
  uint8_t m_horizontal = 1;  // 0: vertical
  int32_t m_percent = 0;
};

class CSliderWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x27897BD6;

  CSliderWidget();
  ~CSliderWidget() override {}

  void Layout() override;
  void Paint() override;

  void SetShadeColor(uint32_t argb);
  void SetWidth(int width);
  void SetOrientation(uint8_t horizontal);
  void SetSlider(int position, int range, int page);
  int GetWidth() const { return m_width; }
  uint8_t GetOrientation() const { return m_horizontal; }
  static int GetStandardSliderWidth() { return GetUiStandardBarWidth(); }

  uint32_t m_shadeColor = 0xFF000000u;
  int32_t m_width;           // thickness
  // Starts vertical, unlike the progress bar, which starts horizontal.
  uint8_t m_horizontal = 0;  // 0: vertical
  int32_t m_position = 0;
  int32_t m_range = 0;
  int32_t m_page = 0;
};

enum eSpacerWidgetStyle : int32_t { kSpacerEmpty = 0, kSpacerRuled = 1 };

class CSpacerWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x27896751;

  CSpacerWidget() : CUIWidget(kClassId) {}
  ~CSpacerWidget() override {}

  void Layout() override;
  void Paint() override;

  void SetHeight(int height);
  void SetStyle(eSpacerWidgetStyle style);

  eSpacerWidgetStyle m_style = kSpacerEmpty;
  // With the default style, a new spacer is an empty gap of height 2.
  int32_t m_height = 2;
};

#endif  // VAYLO_CBARWIDGETS_H
