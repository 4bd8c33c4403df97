// Progress bar, slider and spacer widgets.
#include "CBarWidgets.h"

#include "CDrawUtil.h"

namespace {

// Takes a size, while Fill is given the opposite corner. The layer is raised before each fill, so
// the order of calls decides which box lies on top.
void FillBox(int x, int y, int w, int h, uint32_t argb) {
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  CDrawUtil::Fill(x, y, x + w, y + h, argb, ICGraphics2d::Rectangles);
}

}  // namespace

// ---- CProgressWidget ----

CProgressWidget::CProgressWidget() : CUIWidget(kClassId), m_barWidth(GetUiStandardBarWidth()) {}

void CProgressWidget::Layout() {
  // A length of zero or less asks for all the space on offer. Otherwise both sides grow by 2: a
  // horizontal bar of length 100 and width 10 asks for 102 x 12.
  const int along = m_length > 0 ? m_length + 2 : ContentFill;
  const int across = m_barWidth + 2;
  m_contentWidth = m_horizontal ? along : across;
  m_contentHeight = m_horizontal ? across : along;
}

void CProgressWidget::Paint() {
  PaintBackground(false);
  const int w = m_rect.width, h = m_rect.height;
  const int length = m_length >= 1 ? m_length : (m_horizontal ? w : h) - 2;
  const int ex = m_horizontal ? length : m_barWidth;
  const int ey = m_horizontal ? m_barWidth : length;
  CRectangle bar;
  bar.x = static_cast<int16_t>((w >> 1) - (ex >> 1) + 1);
  bar.y = static_cast<int16_t>((h >> 1) - (ey >> 1) + 1);
  bar.width = static_cast<int16_t>(ex);
  bar.height = static_cast<int16_t>(ey);
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  CDrawUtil::DrawFrame(bar, m_highlightColor, 1, static_cast<CDrawUtil::eDrawFrameFlags>(0));
  // The fill area lies inside the one-pixel frame, so a bar 100 long leaves 98 to fill.
  const int ix = bar.x + 1, iy = bar.y + 1, iw = ex - 2, ih = ey - 2;
  FillBox(ix, iy, iw, ih, m_shadeColor);
  const int inner = m_horizontal ? iw : ih;
  // SetPercent stores any value, so the range is enforced here: below 0 draws an empty bar, above
  // 100 a full one. The 64-bit product can't overflow; 98 at 50 percent gives 49.
  int64_t filled = static_cast<int64_t>(inner) * m_percent / 100;
  if (filled < 0) filled = 0;
  if (filled > inner) filled = inner;
  const int f = static_cast<int>(filled);
  FillBox(ix, iy, m_horizontal ? f : iw, m_horizontal ? ih : f, m_foregroundColor);
}

void CProgressWidget::SetShadeColor(uint32_t argb) {
  m_shadeColor = argb;
  OnSetDirty();
}

void CProgressWidget::SetWidth(int width) {
  m_barWidth = width;
  OnSetNewLayout();
}

void CProgressWidget::SetLength(int length) {
  m_length = length;
  OnSetNewLayout();
}

void CProgressWidget::SetOrientation(uint8_t horizontal) {
  m_horizontal = horizontal ? 1 : 0;
  OnSetNewLayout();
}

// The percentage plays no part in Layout, so a change needs only a repaint, and an equal value not
// even that.
void CProgressWidget::SetPercent(int percent) {
  if (percent == m_percent) return;
  m_percent = percent;
  OnSetDirty();
}

// ---- CSliderWidget ----

CSliderWidget::CSliderWidget() : CUIWidget(kClassId), m_width(GetUiStandardBarWidth()) {}

void CSliderWidget::Layout() {
  m_contentWidth = m_horizontal ? ContentFill : m_width;
  m_contentHeight = m_horizontal ? m_width : ContentFill;
}

void CSliderWidget::Paint() {
  PaintBackground(false);
  // SetSlider stores its values unchecked; an unusable set leaves just the background, and the
  // test also keeps m_range from being a zero divisor below.
  if (m_page <= 0 || m_range <= 0 || m_position < 0 || m_position > m_range) return;
  const int track = (m_horizontal ? m_rect.width : m_rect.height) - 2;
  const int thickness = m_width - 2;
  FillBox(1, 1, m_horizontal ? track : thickness, m_horizontal ? thickness : track, m_shadeColor);
  int screenW = 0, screenH = 0;
  GetUiScreenSize(screenW, screenH);
  // The thumb's share of the track is page / (page + range): track 200, page 50 and range 150 give
  // 50.
  int64_t thumb = static_cast<int64_t>(track) * m_page / (static_cast<int64_t>(m_page) + m_range);
  const int least = (m_horizontal ? screenW : screenH) / 8;
  if (thumb < least) thumb = least;
  // The position is spread over the track the thumb leaves free: with track 200, thumb 50 and
  // range 150, position 75 starts at 76 and position 150 at 151, so the thumb ends with the track.
  const int start = static_cast<int>((track - thumb) * m_position / m_range + 1);
  const int t = static_cast<int>(thumb);
  if (m_horizontal)
    FillBox(start, 1, t, thickness, m_foregroundColor);
  else
    FillBox(1, start, thickness, t, m_foregroundColor);
}

void CSliderWidget::SetShadeColor(uint32_t argb) {
  m_shadeColor = argb;
  OnSetDirty();
}

void CSliderWidget::SetWidth(int width) {
  m_width = width;
  OnSetNewLayout();
}

void CSliderWidget::SetOrientation(uint8_t horizontal) {
  m_horizontal = horizontal ? 1 : 0;
  OnSetNewLayout();
}

void CSliderWidget::SetSlider(int position, int range, int page) {
  m_position = position;
  m_range = range;
  m_page = page;
  OnSetDirty();
}

// ---- CSpacerWidget ----

void CSpacerWidget::Layout() {
  m_contentWidth = ContentFill;
  m_contentHeight = m_height;
}

void CSpacerWidget::Paint() {
  PaintBackground(false);
  // The rule fills the spacer's whole height; other styles paint the background alone.
  if (m_style == kSpacerRuled) FillBox(0, 0, m_rect.width, m_height, m_foregroundColor);
}

void CSpacerWidget::SetHeight(int height) {
  m_height = height;
  OnSetNewLayout();
}

void CSpacerWidget::SetStyle(eSpacerWidgetStyle style) {
  m_style = style;
  OnSetNewLayout();
}
