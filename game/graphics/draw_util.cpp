// Drawing helpers over the 2D interface.
#include "CDrawUtil.h"

#include "ICRenderSurface.h"

// Draws from two opposite corners in one colour. The tests it turns off are pushed first and
// popped in reverse order, so the caller's state returns. Coordinates are narrowed to 16 bits.
void CDrawUtil::Fill(int x0, int y0, int x1, int y1, unsigned int argb,
                     ICGraphics2d::Primitive primitive) {
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (g == nullptr) return;
  g->PushState(ICGraphics2d::ColorKeyTest);
  g->Disable(ICGraphics2d::ColorKeyTest);
  // Holds for alpha 0xF1 to 0xFF; lower values keep the caller's alpha test.
  const bool nearlyOpaque = (argb >> 24) > 0xF0;
  if (nearlyOpaque) {
    g->PushState(ICGraphics2d::AlphaTest);
    g->Disable(ICGraphics2d::AlphaTest);
  }
  g->SetColor(argb);
  const int16_t coords[4] = {static_cast<int16_t>(x0), static_cast<int16_t>(y0),
                             static_cast<int16_t>(x1), static_cast<int16_t>(y1)};
  g->SetVertexPositionCoords(2, ICGraphics2d::kTypeInt16, 4, coords);
  g->Draw(primitive, 0, 2);
  if (nearlyOpaque) g->PopState(ICGraphics2d::AlphaTest);
  g->PopState(ICGraphics2d::ColorKeyTest);
}

// The strips lie inside the rectangle. For x = 10, width = 100 and thickness 2, the right one
// covers 108 to 110. Adjacent strips overlap at the corners.
void CDrawUtil::DrawFrame(const CRectangle& r, unsigned int argb, int thickness,
                          eDrawFrameFlags flags) {
  const int16_t t = static_cast<int16_t>(thickness);
  const int x = r.x, y = r.y, w = r.width, h = r.height;
  if (!(flags & kNoTop)) Fill(x, y, x + w, y + t, argb, ICGraphics2d::Rectangles);
  if (!(flags & kNoBottom)) {
    const int yb = static_cast<int16_t>(y + h - t);
    Fill(x, yb, x + w, yb + t, argb, ICGraphics2d::Rectangles);
  }
  if (!(flags & kNoLeft)) Fill(x, y, x + t, y + h, argb, ICGraphics2d::Rectangles);
  if (!(flags & kNoRight)) {
    const int xr = static_cast<int16_t>(x + w - t);
    Fill(xr, y, xr + t, y + h, argb, ICGraphics2d::Rectangles);
  }
}

// Tiles start at the top left, and the last column and row are cropped: 100 pixels with a 40-pixel
// image give 40, 40 and 20.
void CDrawUtil::RenderImageTiled(ICRenderSurface* surface, int x0, int y0, int x1, int y1) {
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (surface == nullptr || g == nullptr) return;
  uint32_t w32 = 0, h32 = 0;
  surface->GetWidthAndHeight(w32, h32);
  const int w = static_cast<int>(w32), h = static_cast<int>(h32);
  if (w <= 0 || h <= 0) return;
  g->PushTransform();
  g->Translate(x0 << 16, y0 << 16);
  for (int y = y0; y < y1; y += h) {
    // Saved for each row, so the steps to the right are undone before moving down. Offsets are
    // 16.16 fixed point, hence the shifts.
    g->PushTransform();
    const int rowH = h < y1 - y ? h : y1 - y;
    for (int x = x0; x < x1; x += w) {
      const int colW = w < x1 - x ? w : x1 - x;
      CRectangle part;
      part.width = static_cast<int16_t>(colW);
      part.height = static_cast<int16_t>(rowH);
      g->Draw(*surface, ICGraphics2d::FlipNone, &part);
      g->Translate(colW << 16, 0);
    }
    g->PopTransform();
    g->Translate(0, h << 16);
  }
  g->PopTransform();
}
