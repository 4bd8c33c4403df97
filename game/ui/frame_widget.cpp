// Frame and overlay widgets.
#include "CFrameWidget.h"

#include "CDrawUtil.h"
#include "CFont.h"
#include "ICRenderSurface.h"

namespace {

struct FrameSize {
  int w = 0, h = 0;
};

// Returns 0 by 0 for a missing image and also when the size query fails, so the border sums and
// edge coordinates need no special case.
FrameSize SizeOf(ICRenderSurface* image) {
  FrameSize s;
  uint32_t w = 0, h = 0;
  if (image != nullptr && image->GetWidthAndHeight(w, h)) {
    s.w = static_cast<int>(w);
    s.h = static_cast<int>(h);
  }
  return s;
}

}  // namespace

// ---- CFrameWidget ----

void CFrameWidget::SetContent(CUIWidget* widget) {
  RemoveChild(GetChild(0));
  if (widget != nullptr) AddChild(widget, 0);
}

void CFrameWidget::Layout() {
  // Each corner is measured only with its paired edge.
  const FrameSize tl = m_t != nullptr ? SizeOf(m_tl) : FrameSize();
  const FrameSize tr = m_b != nullptr ? SizeOf(m_tr) : FrameSize();
  const FrameSize bl = m_l != nullptr ? SizeOf(m_bl) : FrameSize();
  const FrameSize br = m_r != nullptr ? SizeOf(m_br) : FrameSize();
  const int top = m_topInset + tl.h;
  const int bottom = m_bottomInset + tr.h;
  const int left = m_horizontalInset + bl.w;
  const int right = m_horizontalInset + br.w;
  // The content size starts as the border alone, and with no content widget that is the final
  // value.
  m_contentWidth = left + right;
  m_contentHeight = top + bottom;
  CUIWidget* content = GetContent();
  if (content == nullptr) return;
  const int w = m_rect.width - right - left, h = m_rect.height - bottom - top;
  // Borders wider than the frame would give a negative size, so it is clamped: a width of 20 with
  // 15 on each side becomes 0.
  content->SetRect(left, top, w > 0 ? w : 0, h > 0 ? h : 0);
  // The content must be laid out before its content size is read below.
  content->HandleLayout();
  // Shrinking needs both the flag and a positive content width. A border of 24 around content 100
  // wide then gives 124; in any other case the frame asks to fill.
  if (content->m_contentWidth > 0 && m_shrinkToFitWidth)
    m_contentWidth += content->m_contentWidth;
  else
    m_contentWidth = ContentFill;
  if (content->m_contentHeight > 0 && m_shrinkToFitHeight)
    m_contentHeight += content->m_contentHeight;
  else
    m_contentHeight = ContentFill;
  // Runs after the content has its rectangle, because the on-screen test depends on it.
  SetFocusToNextOnScreenFocusableWidget(nullptr, 1);
}

void CFrameWidget::Paint() {
  const int width = m_rect.width, height = m_rect.height;
  if (!GetTransparent()) {
    const int w = width - 2 * m_horizontalInset, h = height - m_bottomInset - m_topInset;
    CWidgetG2dDisplayProgramInfo::RaiseLayer();
    CDrawUtil::Fill(0, 0, w > 0 ? w : 0, h > 0 ? h : 0, m_backgroundColor,
                    ICGraphics2d::Rectangles);
  }
  CUIWidget* content = GetContent();
  if (content != nullptr) {
    // The content is drawn before the edges and corners, so the border ends up over it where they
    // overlap.
    content->SetDirty();
    content->HandleRender();
  }
  const FrameSize tl = SizeOf(m_tl), tr = SizeOf(m_tr), bl = SizeOf(m_bl), br = SizeOf(m_br);
  // Holds the start and end coordinates of a strip, not its size.
  struct Edge {
    ICRenderSurface* image;
    int x0, y0, x1, y1;
  };
  // Each strip runs between the corner images at its two ends. In a frame 100 wide with corners 8
  // wide, the upper strip is tiled from x 8 to 92.
  const Edge edges[4] = {
      {m_t, tl.w, 0, width - tr.w, SizeOf(m_t).h},
      {m_b, bl.w, height - SizeOf(m_b).h, width - br.w, height},
      {m_l, 0, tl.h, SizeOf(m_l).w, height - bl.h},
      {m_r, width - SizeOf(m_r).w, tr.h, width, height - br.h},
  };
  for (const Edge& e : edges) {
    if (e.image == nullptr) continue;
    CWidgetG2dDisplayProgramInfo::RaiseLayer();
    CDrawUtil::RenderImageTiled(e.image, e.x0, e.y0, e.x1, e.y1);
  }
  DrawImage(m_tl, 0, 0, false);
  DrawImage(m_tr, width - tr.w, 0, false);
  DrawImage(m_bl, 0, height - bl.h, false);
  DrawImage(m_br, width - br.w, height - br.h, false);
}

// ---- COverlayWidget ----

void COverlayWidgetDrawText::Paint() {
  if (m_font != nullptr && m_text != nullptr) m_font->PaintText(m_text, -1, m_x, m_y, -1, -1);
}

void COverlayWidgetDrawImage::Paint() {
  if (m_image != nullptr) CUIWidget::DrawImage(m_image, m_x, m_y, false);
}

COverlayWidget::~COverlayWidget() {
  // The overlay owns its items. Each one is unlinked before it is deleted, since the item is
  // itself the list node.
  while (CLinkListNode* head = m_items.GetHead()) {
    m_items.Remove(head);
    delete static_cast<COverlayWidgetDrawItem*>(head);
  }
}

void COverlayWidget::SetBaseImage(ICRenderSurface* image) {
  m_baseImage = image;
  OnSetNewLayout();
}

// Takes ownership: the item must come from new, because the destructor deletes it. It serves as
// both node and payload, so it can be in only one list at a time.
void COverlayWidget::Add(COverlayWidgetDrawItem* item) {
  if (item != nullptr) m_items.Insert(item, item);
}

void COverlayWidget::Layout() {
  // Only the base image sets the content size; items drawn beyond it do not enlarge the widget.
  const FrameSize s = SizeOf(m_baseImage);
  m_contentWidth = s.w;
  m_contentHeight = s.h;
}

void COverlayWidget::Paint() {
  PaintBackground(false);
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (g == nullptr) return;
  const int x = m_baseImage != nullptr
                    ? GetHorizontalAlignedPosition(0, m_rect.width, SizeOf(m_baseImage).w)
                    : 0;
  g->PushTransform();
  // Item coordinates are relative to the left edge of the aligned base image, so items move along
  // with it. Without a base image they count from the widget's own edge. Only the horizontal
  // position is aligned.
  g->Translate(x * 0x10000, 0);
  DrawImage(m_baseImage, 0, 0);
  for (CLinkListNode* n = m_items.GetHead(); n != nullptr; n = n->GetNext())
    static_cast<COverlayWidgetDrawItem*>(n)->Paint();
  g->PopTransform();
}
