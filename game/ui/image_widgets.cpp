// Image and image menu widgets.
#include "CImageWidgets.h"

#include "CDrawUtil.h"
#include "ICRenderSurface.h"

namespace {

void ImageSizeOf(ICRenderSurface* image, int& w, int& h) {
  uint32_t w32 = 0, h32 = 0;
  if (image != nullptr) image->GetWidthAndHeight(w32, h32);
  w = static_cast<int>(w32);
  h = static_cast<int>(h32);
}

// The fields are 16 bits wide, so arguments must lie between -32768 and 32767 to keep their value.
CRectangle Rect(int x, int y, int w, int h) {
  CRectangle r;
  r.x = static_cast<int16_t>(x);
  r.y = static_cast<int16_t>(y);
  r.width = static_cast<int16_t>(w);
  r.height = static_cast<int16_t>(h);
  return r;
}

// Growth of the image array.
constexpr int kFirstImageCapacity = 8;

}  // namespace

// ---- CImageWidget ----

void CImageWidget::SetImage(ICRenderSurface* image) {
  m_image = image;
  OnSetNewLayout();
}

void CImageWidget::SetBlitParam(int x, int y, int width, int height) {
  // From here on only this part of the image is drawn and measured. SetImage does not reset it, so
  // the rectangle also applies to an image set later.
  m_useSource = 1;
  m_sourceX = x;
  m_sourceY = y;
  m_sourceWidth = width;
  m_sourceHeight = height;
  OnSetDirty();
}

void CImageWidget::Layout() {
  if (m_image == nullptr) return;
  if (m_useSource) {
    m_contentWidth = m_sourceWidth;
    m_contentHeight = m_sourceHeight;
  } else {
    ImageSizeOf(m_image, m_contentWidth, m_contentHeight);
  }
}

void CImageWidget::Paint() {
  PaintBackground(false);
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (m_image == nullptr || g == nullptr) return;
  int iw = 0, ih = 0;
  ImageSizeOf(m_image, iw, ih);
  const CRectangle source =
      m_useSource ? Rect(m_sourceX, m_sourceY, m_sourceWidth, m_sourceHeight) : Rect(0, 0, iw, ih);
  // Alignment uses the size of the part being drawn, not of the whole image.
  const int x = GetHorizontalAlignedPosition(0, m_rect.width, source.width);
  const int y = GetVerticalAlignedPosition(0, m_rect.height, source.height);
  CWidgetG2dDisplayProgramInfo::RaiseLayer();
  g->PushTransform();
  g->Translate(x * 0x10000, y * 0x10000);
  g->Draw(*m_image, ICGraphics2d::FlipNone, &source);
  g->PopTransform();
  if (GetFocus()) {
    CWidgetG2dDisplayProgramInfo::RaiseLayer();
    CDrawUtil::DrawFrame(Rect(x, y, iw, ih), m_highlightColor, 1,
                         static_cast<CDrawUtil::eDrawFrameFlags>(0));
  }
}

// ---- CImageMenuWidget ----

CImageMenuWidget::~CImageMenuWidget() { np_free(m_images); }

// Returns 0 on success, 1 for a null image and 2 when the array cannot grow. Only the pointer is
// stored, and the destructor frees the array without releasing the images.
int CImageMenuWidget::Add(ICRenderSurface* image) {
  if (image == nullptr) return 1;
  if (m_imageCount == m_imageCapacity) {
    const int capacity = m_imageCapacity > 0 ? m_imageCapacity * 2 : kFirstImageCapacity;
    // Keeps the byte count within an int. Since no larger capacity is ever accepted, the doubling
    // above cannot overflow either. The capacity goes 8, 16, 32 and so on.
    if (capacity > 0x7FFFFFFF / static_cast<int>(sizeof(ICRenderSurface*))) return 2;
    ICRenderSurface** grown = static_cast<ICRenderSurface**>(
        np_malloc(capacity * static_cast<int>(sizeof(ICRenderSurface*))));
    // The old array is still untouched here, so a failed allocation loses no images.
    if (grown == nullptr) return 2;
    for (int i = 0; i < m_imageCount; ++i) grown[i] = m_images[i];
    np_free(m_images);
    m_images = grown;
    m_imageCapacity = capacity;
  }
  m_images[m_imageCount++] = image;
  OnSetNewLayout();
  return 0;
}

void CImageMenuWidget::SetCellInset(int inset) {
  m_cellInset = inset;
  OnSetNewLayout();
}

void CImageMenuWidget::SetFrameWidth(int width) {
  m_frameWidth = width;
  OnSetNewLayout();
}

void CImageMenuWidget::SetMaxCellsPerRow(int cells) {
  m_maxCellsPerRow = cells;
  OnSetNewLayout();
}

void CImageMenuWidget::SetHighlightCursor(ICRenderSurface* image) {
  m_cursor = image;
  OnSetDirty();
}

void CImageMenuWidget::SetSelectionIndex(int index) {
  // The upper clamp has to come first: with no images it yields -1, which the lower clamp then
  // turns into 0.
  if (index > m_imageCount - 1) index = m_imageCount - 1;
  if (index < 0) index = 0;
  m_selectionIndex = index;
  OnSetDirty();
}

void CImageMenuWidget::Layout() {
  if (m_imageCount == 0) return;
  // All cells share the size of the largest image, so the maxima are collected again on every
  // layout.
  m_largestWidth = m_largestHeight = 0;
  for (int i = 0; i < m_imageCount; ++i) {
    int w = 0, h = 0;
    ImageSizeOf(m_images[i], w, h);
    if (w > m_largestWidth) m_largestWidth = w;
    if (h > m_largestHeight) m_largestHeight = h;
  }
  const int cellW = m_largestWidth + 2 * m_cellInset;
  // With a width of 240, an inset of 4 and a largest image 50 wide, a cell is 58 wide and (240 -
  // 4) / 58 gives 4 cells.
  int cells = cellW > 0 ? (m_rect.width - m_cellInset) / cellW : 0;
  if (m_maxCellsPerRow > 0 && m_maxCellsPerRow < cells) cells = m_maxCellsPerRow;
  // Fewer images than cells shrink the row to the image count, so that Paint aligns the cells
  // really used.
  if (m_imageCount < cells) cells = m_imageCount;
  // A widget too narrow for one cell (or cells of no width) keeps one a row.
  if (cells < 1) cells = 1;
  m_cellsPerRow = cells;
  // Rounds up so that a partly filled last row counts: 10 images at 4 a row make 3 rows.
  m_rowCount = (m_imageCount + cells - 1) / cells;
  m_contentWidth = ContentFill;
  m_contentHeight = (m_largestHeight + 2 * m_cellInset) * m_rowCount;
}

void CImageMenuWidget::Paint() {
  PaintBackground(false);
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (g == nullptr || m_imageCount == 0) return;
  const int perRow = CellsPerRow();
  const int cellW = m_largestWidth + 2 * m_cellInset;
  const int cellH = m_largestHeight + 2 * m_cellInset;
  const int x0 = GetHorizontalAlignedPosition(0, m_rect.width, cellW * perRow);
  for (int i = 0; i < m_imageCount; ++i) {
    const int r = i / perRow, c = i % perRow;
    const int cellX = x0 + c * cellW, cellY = r * cellH;
    int w = 0, h = 0;
    ImageSizeOf(m_images[i], w, h);
    // Centers each image in its cell. With an inset of 4 and a largest width of 50, an image 30
    // wide starts at 4 + 25 - 15 = 14 from the cell's left edge.
    DrawImage(m_images[i], cellX + m_cellInset + (m_largestWidth >> 1) - w / 2,
              cellY + m_cellInset + (m_largestHeight >> 1) - h / 2);
    // Only the selected cell is highlighted, and only while the menu has focus. A cursor image
    // takes the place of the drawn frame.
    if (!GetFocus() || i != m_selectionIndex) continue;
    if (m_cursor != nullptr) {
      ImageSizeOf(m_cursor, w, h);
      DrawImage(m_cursor, cellX + m_cellInset + (m_largestWidth >> 1) - w / 2,
                cellY + m_cellInset + (m_largestHeight >> 1) - h / 2);
    } else {
      CWidgetG2dDisplayProgramInfo::RaiseLayer();
      CDrawUtil::DrawFrame(
          Rect(cellX, cellY, m_largestWidth + 2 * m_frameWidth, m_largestHeight + 2 * m_frameWidth),
          m_highlightColor, m_frameWidth, static_cast<CDrawUtil::eDrawFrameFlags>(0));
    }
  }
}

int CImageMenuWidget::OnInputEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  const int perRow = CellsPerRow();
  const int last = m_imageCount - 1;
  int target = m_selectionIndex;
  switch (id) {
    case kUiSelect:
    case kUiSoftkeyLeft:
      HandleNotification(Activate, p1, AsArg());
      return 1;
    case kUiUp:
      target = m_selectionIndex - perRow < 0 ? 0 : m_selectionIndex - perRow;
      break;
    case kUiDown:
      // Steps past either end are clamped to the first or last image. At 4 a row with 10 images,
      // down from 7 would be 11 and becomes 9.
      target = m_selectionIndex + perRow > last ? last : m_selectionIndex + perRow;
      break;
    case kUiLeft:
      target = m_selectionIndex - 1 < 0 ? 0 : m_selectionIndex - 1;
      break;
    case kUiRight:
      target = m_selectionIndex + 1 > last ? last : m_selectionIndex + 1;
      break;
    default:
      return 0;
  }
  // Returns 0 when the selection would not move, so the key stays available to the caller. This
  // also covers an empty menu, where last is -1 and no target is valid.
  if (target < 0 || target > last || target == m_selectionIndex) return 0;
  m_selectionIndex = target;
  CRectangle v;
  GetLocalDrawRect(v);
  const int ch = m_largestHeight + 2 * m_cellInset;
  const int top = ch * (m_selectionIndex / perRow);
  // Asks for just enough scrolling to show the whole row. With rows 48 high and a visible part
  // from 48 to 144, row 3 starts at 144 and needs 48 down, while row 0 needs 48 up.
  if (top < v.y)
    SendNotification(ScrollRequest, Up, static_cast<uintptr_t>(v.y - top));
  else if (ch + top - v.y > v.height)
    SendNotification(ScrollRequest, Down, static_cast<uintptr_t>(ch + top - v.y - v.height));
  OnSetDirty();
  return 1;
}

int CImageMenuWidget::OnMouseEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  CUIWidget::OnMouseEvent(id, p1, p2);
  // The base class still sees the event, but its result is dropped and the event is reported as
  // not handled.
  return 0;
}
