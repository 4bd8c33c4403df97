// Widgets that show text with a CFont: a wrapped multi-line text cut to a
// maximum line count with an ellipsis, a one-line label, a ticker scrolling
// one line right to left, and a framed button. Texts and fonts are borrowed:
// the caller keeps them alive while the widget shows them.
#ifndef VAYLO_CTEXTWIDGETS_H
#define VAYLO_CTEXTWIDGETS_H

#include <wchar.h>

#include "CTextParser.h"
#include "CWidget.h"

class CFont;

class CTextWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0xF11FD706;

  CTextWidget() : CUIWidget(kClassId) {}
  ~CTextWidget() override {}

  void Layout() override;
  void Paint() override;

  void SetFont(const CFont* font);
  void SetText(const wchar_t* text);
  void SetMinLines(int lines);  // -1: none
  void SetMaxLines(int lines);  // -1: none
  int GetShownLines() const { return m_shownLines; }
  // Draws the shown lines in widget coordinates; a cut text ends its last
  // line with "...".
  void RenderText();

  int32_t m_minLines = -1;
  int32_t m_maxLines = -1;
  const CFont* m_font = nullptr;
  const wchar_t* m_text = nullptr;
  int32_t m_shownLines = 0;
  int32_t m_parsedWidth = 0;  // 0: parse again
  CTextParser m_parser;
};

class CLabelWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x39175B50;

  CLabelWidget() : CUIWidget(kClassId) {}
  ~CLabelWidget() override {}

  void Layout() override;
  void Paint() override;
  void SetFont(const CFont* font);
  void SetText(const wchar_t* text);

  const CFont* m_font = nullptr;
  const wchar_t* m_text = nullptr;
};

class CTickerWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x27890E79;

  CTickerWidget() : CUIWidget(kClassId) {}
  ~CTickerWidget() override {}

  void Layout() override;
  void Paint() override;
  int OnUpdate(int ms) override;

  void SetFont(const CFont* font);
  void SetText(const wchar_t* text);
  // Milliseconds per pixel; a delay below 1 is refused (returns 0).
  int SetScrollDelay(int ms);
  void SetNumCycles(int cycles) { m_cycles = cycles; }  // -1: endless
  void RestartTicker();
  uint8_t IsTickerActive() const { return m_active; }

  const CFont* m_font = nullptr;
  const wchar_t* m_text = nullptr;
  uint8_t m_active = 0;
  int32_t m_textWidth = 0;
  int32_t m_scrollDelay = 20;
  int32_t m_elapsed = 0;  // carried between updates
  int32_t m_cycles = -1;
  int32_t m_cyclesDone = 0;
  int32_t m_offset = 0;  // <= 0
};

class CButtonWidget : public CUIWidget {
 public:
  static constexpr uint32_t kClassId = 0x9B887316;

  CButtonWidget() : CUIWidget(kClassId) {}
  ~CButtonWidget() override {}

  void Layout() override;
  void Paint() override;
  int OnSetFocus(uint8_t on) override;
  int OnSetSelection(uint8_t on) override;

  void SetText(const wchar_t* text);
  void SetFont(const CFont* font);
  void SetMaxLines(int lines);
  void SetContentInset(int inset);
  void SetFrameWidth(int width);

  int32_t m_contentInset = 4;
  int32_t m_frameWidth = 1;
  const CFont* m_font = nullptr;
  const wchar_t* m_text = nullptr;
  int32_t m_buttonWidth = 0;
  CTextWidget m_textWidget;
};

#endif  // VAYLO_CTEXTWIDGETS_H
