// Display table and highscore table widgets.
#include "CTableWidgets.h"

#include "CFont.h"
#include "CStdUtil_Android.h"

namespace {

// Longest row or column count the size arrays are made for.
constexpr int kMaxTableLines = 0x10000;

}  // namespace

// ---- CDisplayTableWidget ----

CDisplayTableWidget::~CDisplayTableWidget() {
  np_free(m_rowHeights);
  np_free(m_columnWidths);
}

// The old grid is dropped before the new counts are checked, so a refused size or a failed
// allocation leaves an empty table and returns 0. Border and attributes are stored in either case.
int CDisplayTableWidget::SetAttributes(int rows, int columns, int border, uint32_t attributes) {
  np_free(m_rowHeights);
  np_free(m_columnWidths);
  m_rowHeights = m_columnWidths = nullptr;
  m_rowCount = m_columnCount = 0;
  m_border = border;
  m_attributes = attributes;
  // The upper limit keeps the byte counts well within int: 65536 entries of 4 bytes are 262144.
  if (rows >= 1 && columns >= 1 && rows <= kMaxTableLines && columns <= kMaxTableLines) {
    m_rowHeights = static_cast<int32_t*>(np_malloc(rows * static_cast<int>(sizeof(int32_t))));
    m_columnWidths = static_cast<int32_t*>(np_malloc(columns * static_cast<int>(sizeof(int32_t))));
    // It is both arrays or neither: the counts become nonzero only when both exist, and the loops
    // in Layout and Paint rely on that.
    if (m_rowHeights != nullptr && m_columnWidths != nullptr) {
      m_rowCount = rows;
      m_columnCount = columns;
      for (int r = 0; r < rows; ++r) m_rowHeights[r] = 0;
      for (int c = 0; c < columns; ++c) m_columnWidths[c] = 0;
    } else {
      np_free(m_rowHeights);
      np_free(m_columnWidths);
      m_rowHeights = m_columnWidths = nullptr;
    }
  }
  // Zero makes the next Layout measure again even if the width has not changed.
  m_measuredWidth = 0;
  OnSetNewLayout();
  return m_rowCount > 0 && m_columnCount > 0 ? 1 : 0;
}

void CDisplayTableWidget::Layout() {
  // Measured sizes are reused while the width stays the same; a width of 0 is measured on each
  // call.
  if (m_measuredWidth == 0 || m_measuredWidth != m_rect.width) {
    m_measuredWidth = m_rect.width;
    m_totalWidth = m_totalHeight = 0;
    if (m_rowCount > 0 && m_columnCount > 0) {
      m_totalWidth = m_totalHeight = m_border;
      // Neighbouring cells share a border, so n columns need n + 1 of them. With width 203, border
      // 1 and two columns, 200 is left for the cells.
      int available = m_rect.width - (m_columnCount + 1) * m_border;
      for (int c = 0; c < m_columnCount; ++c) {
        // Columns are measured from left to right, each offered what the earlier ones left over,
        // so the order affects the result. Rows follow once all column widths are stored.
        const int w = MeasureColumnWidth(c, available);
        m_columnWidths[c] = w;
        m_totalWidth += m_border + w;
        available -= w;
      }
      for (int r = 0; r < m_rowCount; ++r) {
        const int h = MeasureRowHeight(r);
        m_rowHeights[r] = h;
        m_totalHeight += m_border + h;
      }
    }
  }
  m_contentWidth = m_totalWidth;
  m_contentHeight = m_totalHeight;
}

// The flags name the sides of a cell's frame to leave out. Each step only adds bits, so a side
// dropped early stays dropped.
CDrawUtil::eDrawFrameFlags CDisplayTableWidget::GetFrameFlags(int row, int column) {
  const uint32_t a = m_attributes;
  const bool outer = (a & kOuterBorder) != 0;
  const bool hr = (a & kHeaderRow) != 0 && row == 0;
  const bool hc = (a & kHeaderColumn) != 0 && column == 0;
  const int lastRow = m_rowCount - 1, lastColumn = m_columnCount - 1;
  uint32_t flags = 0;
  if (hc) {
    flags = !outer || hr ? 15 : 7;  // only the line after the header column
  } else {
    if (hr) flags = !outer ? 15 : 13;  // only the line under the header row
    if (!outer) {
      if (row == 0) flags |= CDrawUtil::kNoTop;
      if (row == lastRow) flags |= CDrawUtil::kNoBottom;
      if (column == 0) flags |= CDrawUtil::kNoLeft;
      if (column == lastColumn) flags |= CDrawUtil::kNoRight;
    }
  }
  // Without row lines the inner horizontal sides go, but a header row keeps the line beneath it.
  // With four rows and a header, row 1 drops its bottom, row 2 both sides and row 3 its top. The
  // column block below works the same way.
  if (!(a & kRowLines)) {
    if (a & kHeaderRow) {
      if (row > 1) flags |= CDrawUtil::kNoTop;
      if (row >= 1 && row < lastRow) flags |= CDrawUtil::kNoBottom;
    } else {
      if (row > 0) flags |= CDrawUtil::kNoTop;
      if (row < lastRow) flags |= CDrawUtil::kNoBottom;
    }
  }
  if (!(a & kColumnLines)) {
    if (a & kHeaderColumn) {
      if (column > 1) flags |= CDrawUtil::kNoLeft;
      if (column >= 1 && column < lastColumn) flags |= CDrawUtil::kNoRight;
    } else {
      if (column > 0) flags |= CDrawUtil::kNoLeft;
      if (column < lastColumn) flags |= CDrawUtil::kNoRight;
    }
  }
  return static_cast<CDrawUtil::eDrawFrameFlags>(flags);
}

void CDisplayTableWidget::Paint() {
  PaintBackground(false);
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (g == nullptr) return;
  const int b = m_border;
  int y = 0;
  for (int r = 0; r < m_rowCount; ++r) {
    int x = 0;
    const int rh = m_rowHeights[r];
    for (int c = 0; c < m_columnCount; ++c) {
      const int cw = m_columnWidths[c];
      g->PushTransform();
      CWidgetG2dDisplayProgramInfo::RaiseLayer();
      // Translations are in 16.16 fixed point, hence the factor 0x10000. The push and pop around
      // each cell keep its offsets from adding up.
      g->Translate(x * 0x10000, y * 0x10000);
      RenderCellBackground(r, c, cw + 2 * b, rh + 2 * b);
      CWidgetG2dDisplayProgramInfo::RaiseLayer();
      CRectangle frame;
      frame.width = static_cast<int16_t>(cw + 2 * b);
      frame.height = static_cast<int16_t>(rh + 2 * b);
      CDrawUtil::DrawFrame(frame, m_foregroundColor, b, GetFrameFlags(r, c));
      CWidgetG2dDisplayProgramInfo::RaiseLayer();
      // This adds to the cell's own translation, so RenderCellContent draws from (0, 0) inside the
      // border.
      g->Translate(b * 0x10000, b * 0x10000);
      RenderCellContent(r, c, cw, rh);
      g->PopTransform();
      // The step is one border less than the frame's width, so adjacent frames overlap on the
      // shared border: with border 1 and width 100, frames are 102 wide and start 101 apart.
      x += b + cw;
    }
    y += b + rh;
  }
}

// ---- CHighscoreTableWidget ----

int CHighscoreTableWidget::MeasureRowHeight(int row) {
  return m_font != nullptr ? m_font->GetFontHeight() : 0;
}

int CHighscoreTableWidget::MeasureColumnWidth(int column, int available) {
  // The first column takes half and the next all that remains: 201 splits into 100 and 101.
  return column == 0 ? available / 2 : available;
}

void CHighscoreTableWidget::RenderCellContent(int row, int column, int width, int height) {
  if (m_font == nullptr) return;
  if (column == 0) {
    // The row indexes m_names and m_scores directly, so each array that is set needs an entry for
    // every table row. A null name leaves its cell blank.
    if (m_names != nullptr && m_names[row] != nullptr)
      m_font->PaintText(m_names[row], -1, 0, 0, width, -1);
    return;
  }
  if (m_scores == nullptr) return;
  wchar_t score[16];
  ICStdUtil::SWNPrintF(score, sizeof(score) / sizeof(score[0]), L"%i", m_scores[row]);
  // The score is right-aligned with a one-pixel gap: a text 30 wide in a cell of 100 starts at x =
  // 69.
  const int x = width - m_font->MeasureTextWidth(score, -1, -1, nullptr) - 1;
  m_font->PaintText(score, -1, x, 0, width - x, -1);
}
