// Text, label, ticker and button widgets.
#include "CTextWidgets.h"

#include "CDrawUtil.h"
#include "CFont.h"

namespace {

const wchar_t kEllipsis[] = L"...";

}  // namespace

// ---- CTextWidget ----

void CTextWidget::SetFont(const CFont* font) {
  m_font = font;
  // Layout compares only the width, so a zero here forces the text to be parsed again with the new
  // font.
  m_parsedWidth = 0;
  OnSetNewLayout();
}

void CTextWidget::SetText(const wchar_t* text) {
  m_text = text;
  m_parsedWidth = 0;
  OnSetNewLayout();
}

void CTextWidget::SetMinLines(int lines) {
  m_minLines = lines;
  OnSetNewLayout();
}

void CTextWidget::SetMaxLines(int lines) {
  m_maxLines = lines;
  OnSetNewLayout();
}

void CTextWidget::Layout() {
  if (m_rect.width != m_parsedWidth) {
    m_parser.m_pFont = m_font;
    m_parser.m_pText = m_text;
    m_parser.m_width = m_rect.width;
    m_parser.Parse();
    m_parsedWidth = m_rect.width;
  }
  int lines = m_parser.GetNumLines();
  // The maximum is applied last and wins over a larger minimum; zero switches either limit off.
  // The minimum can make m_shownLines larger than the parsed count, which is why RenderText checks
  // both.
  if (m_minLines > 0 && lines < m_minLines) lines = m_minLines;
  if (m_maxLines > 0 && lines > m_maxLines) lines = m_maxLines;
  m_shownLines = lines;
  m_contentWidth = ContentFill;
  m_contentHeight = lines * (m_font != nullptr ? m_font->GetFontHeight() : 0);
}

void CTextWidget::RenderText() {
  if (m_font == nullptr || m_text == nullptr) return;
  const int width = m_rect.width;
  const int fontHeight = m_font->GetFontHeight();
  const int ellipsisWidth = m_font->MeasureTextWidth(kEllipsis, -1, -1, nullptr);
  const bool cut = m_maxLines > 0 && m_parser.GetNumLines() > m_maxLines;
  for (int i = 0; i < m_shownLines && i < m_parser.GetNumLines(); ++i) {
    const int n = m_parser.GetNumCharsForLine(i);
    // An empty line still takes up its height, since y comes from the index.
    if (n == 0) continue;
    const wchar_t* line = m_text + m_parser.GetIndexForLine(i);
    const int y = i * fontHeight;
    int fit = 0;
    // Only the last allowed line gets the ellipsis, and both are aligned as one piece. With width
    // 100, an ellipsis of 12 and fitted text of 80, centring places the 92 units at x 4 and the
    // ellipsis at 84.
    if (cut && i == m_maxLines - 1) {
      const int w = m_font->MeasureTextWidth(line, n, width - ellipsisWidth, &fit);
      const int x = GetHorizontalAlignedPosition(0, width, w + ellipsisWidth);
      m_font->PaintText(line, fit, x, y, -1, -1);
      m_font->PaintText(kEllipsis, -1, x + w, y, -1, -1);
    } else {
      const int w = m_font->MeasureTextWidth(line, n, width, &fit);
      const int x = GetHorizontalAlignedPosition(0, width, w);
      m_font->PaintText(line, fit, x, y, -1, -1);
    }
  }
}

void CTextWidget::Paint() {
  PaintBackground(true);
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  RenderText();
}

// ---- CLabelWidget ----

void CLabelWidget::SetFont(const CFont* font) {
  m_font = font;
  OnSetNewLayout();
}

void CLabelWidget::SetText(const wchar_t* text) {
  m_text = text;
  OnSetNewLayout();
}

void CLabelWidget::Layout() {
  // HandleLayout has already zeroed the content size, so a label without font or text stays at 0
  // by 0.
  if (m_font == nullptr || m_text == nullptr) return;
  m_contentWidth = m_font->MeasureTextWidth(m_text, -1, -1, nullptr);
  m_contentHeight = m_font->GetFontHeight();
}

void CLabelWidget::Paint() {
  PaintBackground(true);
  if (m_font == nullptr || m_text == nullptr) return;
  const int x = GetHorizontalAlignedPosition(0, m_rect.width, m_contentWidth);
  const int y = GetVerticalAlignedPosition(0, m_rect.height, m_font->GetFontHeight());
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  m_font->PaintText(m_text, -1, x, y, -1, -1);
}

// ---- CTickerWidget ----

void CTickerWidget::SetFont(const CFont* font) {
  m_font = font;
  OnSetNewLayout();
}

void CTickerWidget::SetText(const wchar_t* text) {
  m_text = text;
  RestartTicker();
  OnSetNewLayout();
}

int CTickerWidget::SetScrollDelay(int ms) {
  // Updates divide by the delay.
  if (ms < 1) return 0;
  m_scrollDelay = ms;
  return 1;
}

// With no font, or with null or empty text, the scroll state stays as it was and only a repaint is
// requested.
void CTickerWidget::RestartTicker() {
  if (m_font != nullptr && m_text != nullptr && m_text[0] != 0) {
    m_cyclesDone = 0;
    m_elapsed = 0;
    m_offset = 0;
    m_active = 1;
  }
  OnSetDirty();
}

void CTickerWidget::Layout() {
  if (m_font == nullptr || m_text == nullptr) return;
  m_textWidth = m_font->MeasureTextWidth(m_text, -1, -1, nullptr);
  m_contentWidth = ContentFill;
  m_contentHeight = m_font->GetFontHeight();
}

int CTickerWidget::OnUpdate(int ms) {
  if (!m_active) return 1;
  m_elapsed += ms;
  const int steps = m_elapsed / m_scrollDelay;
  if (steps > 0) {
    // The remainder carries over so that uneven updates keep the speed: with a delay of 40, an
    // update of 100 moves two units and leaves 20.
    m_elapsed %= m_scrollDelay;
    m_offset -= steps;
    // Paint starts the text at the right edge plus m_offset. With width 100 and text 50 it has
    // passed the left edge at -151, which completes a cycle. The sum is formed in 64 bits so that
    // it cannot overflow.
    if (static_cast<int64_t>(m_offset) + m_rect.width + m_textWidth < 0) {
      ++m_cyclesDone;
      m_offset = 0;
    }
    OnSetDirty();
  }
  // A negative m_cycles scrolls without end; otherwise the ticker stops once that many cycles are
  // done.
  m_active = m_cycles < 0 || m_cyclesDone < m_cycles;
  return 1;
}

void CTickerWidget::Paint() {
  PaintBackground(false);
  if (m_font == nullptr || m_text == nullptr) return;
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  m_font->PaintText(m_text, -1, m_rect.width + m_offset, 0, -1, -1);
}

// ---- CButtonWidget ----

void CButtonWidget::SetText(const wchar_t* text) {
  m_text = text;
  m_textWidget.SetText(text);
  OnSetNewLayout();
}

void CButtonWidget::SetFont(const CFont* font) {
  m_font = font;
  m_textWidget.SetFont(font);
  OnSetNewLayout();
}

void CButtonWidget::SetMaxLines(int lines) {
  m_textWidget.SetMaxLines(lines);
  OnSetNewLayout();
}

void CButtonWidget::SetContentInset(int inset) {
  m_contentInset = inset;
  OnSetNewLayout();
}

void CButtonWidget::SetFrameWidth(int width) {
  m_frameWidth = width;
  OnSetNewLayout();
}

// The inner text widget paints its own background, so it needs the same focus to pick the
// highlight colour.
int CButtonWidget::OnSetFocus(uint8_t on) {
  CUIWidget::OnSetFocus(on);
  m_textWidget.SetFocus(on);
  return 1;
}

int CButtonWidget::OnSetSelection(uint8_t on) {
  CUIWidget::OnSetSelection(on);
  m_textWidget.SetSelection(on);
  return 1;
}

void CButtonWidget::Layout() {
  const int inset = m_contentInset;
  m_buttonWidth = m_rect.width;
  if (m_font != nullptr && m_text != nullptr) {
    const int measured = m_font->MeasureTextWidth(m_text, -1, -1, nullptr) + 2 * inset;
    if (measured < m_buttonWidth) m_buttonWidth = measured;
  }
  CTextWidget& t = m_textWidget;
  // Several of these setters ask the parent for a new layout; the button ignores that while
  // kStateInLayout is set.
  t.SetParent(this);
  t.SetColor(m_backgroundColor, m_foregroundColor, m_highlightColor);
  t.SetAlignment(kAlignHCenter);
  t.SetFocusable(GetFocusable());
  t.SetSelectable(GetSelectable());
  t.SetTransparent(GetTransparent());
  // Centres the text inside the button. With a width of 200, an inset of 5 and text 50 wide,
  // m_buttonWidth is 60, the button spans 70 to 130 and the text rectangle starts at 75.
  t.SetRect(inset + (m_rect.width >> 1) - (m_buttonWidth >> 1), inset, m_buttonWidth - 2 * inset,
            m_rect.height - 2 * inset);
  // The wrapped height is needed just below, so the text is laid out now rather than when it
  // renders.
  t.HandleLayout();
  m_contentWidth = ContentFill;
  m_contentHeight = t.m_contentHeight + 2 * inset;
}

void CButtonWidget::Paint() {
  const int left = (m_rect.width >> 1) - (m_buttonWidth >> 1);
  const int h = m_contentHeight;
  if (!GetTransparent()) {
    CWidgetG2dDisplayProgramInfo::RaiseLayer();
    CDrawUtil::Fill(0, 0, m_rect.width, m_rect.height, m_backgroundColor, ICGraphics2d::Rectangles);
  }
  if (GetFocus()) {
    CWidgetG2dDisplayProgramInfo::RaiseLayer();
    CDrawUtil::Fill(left, 0, left + m_buttonWidth, h, m_highlightColor, ICGraphics2d::Rectangles);
  }
  // HandleRender skips a widget that is not dirty, so the text is marked on each paint. The button
  // is painting, so the resulting Dirty notification stops here.
  m_textWidget.SetDirty();
  m_textWidget.HandleRender();
  CRectangle frame;
  frame.x = static_cast<int16_t>(left);
  frame.width = static_cast<int16_t>(m_buttonWidth);
  frame.height = static_cast<int16_t>(h);
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  CDrawUtil::DrawFrame(frame, m_foregroundColor, m_frameWidth,
                       static_cast<CDrawUtil::eDrawFrameFlags>(0));
}
