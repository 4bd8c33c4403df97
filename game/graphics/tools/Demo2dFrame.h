// One 2D test frame on a 480 x 320 target: filled rectangles, frames, a
// polygon and a line, an image repeated over a rectangle, an alpha image
// (from a generated PNG) over stripes and a clipped region. Shared by the
// 2D demo and its test.
#ifndef VAYLO_DEMO2DFRAME_H
#define VAYLO_DEMO2DFRAME_H

#include <stdint.h>

#include <vector>

#include "CDrawUtil.h"
#include "CInputStream.h"
#include "CRenderSurface_OGLES.h"
#include "ImageWriters.h"

namespace demo2d {

constexpr int kWidth = 480, kHeight = 320;
constexpr uint32_t kBackground = 0xFF102040u;

// The repeated image: a 24 x 24 gradient with a light border.
inline uint32_t TilePixel(int x, int y) {
  if (x == 0 || y == 0) return 0xFFE0E0E0u;
  return 0xFF000000u | static_cast<uint32_t>(40 + x * 8) << 16 |
         static_cast<uint32_t>(40 + y * 8) << 8 | 0x60u;
}

// The alpha image: a 64 x 64 orange disc, opaque in the middle, fading out.
inline uint32_t DiscPixel(int x, int y) {
  const int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy;
  const int a = d2 >= 30 * 30   ? 0
                : d2 <= 16 * 16 ? 255
                                : 255 * (30 * 30 - d2) / (30 * 30 - 16 * 16);
  return static_cast<uint32_t>(a) << 24 | 0xFF9020u;
}

class Frame {
 public:
  // Loads the two images as GL texture surfaces: false when either fails.
  bool Load() {
    return LoadPng(tile, imagewriters::TrueColorPng(24, 24, false, TilePixel).Build(),
                   static_cast<RSBFormat>(0x21302)) &&
           LoadPng(disc, imagewriters::TrueColorPng(64, 64, true, DiscPixel).Build(),
                   RSBFormat_A8B8G8R8);
  }

  // Draws the frame; the caller brackets it with RenderBegin / RenderEnd.
  void Draw(ICGraphics2d& g) {
    g.LoadIdentity();
    CDrawUtil::Fill(0, 0, kWidth, kHeight, kBackground, ICGraphics2d::Rectangles);
    // Fills and frames.
    CDrawUtil::Fill(20, 20, 100, 100, 0xFFD02020u, ICGraphics2d::Rectangles);
    CDrawUtil::Fill(120, 20, 200, 100, 0xFF20B040u, ICGraphics2d::Rectangles);
    CDrawUtil::DrawFrame(CRectangle{220, 20, 80, 80}, 0xFFFFFFFFu, 4,
                         static_cast<CDrawUtil::eDrawFrameFlags>(0));
    CDrawUtil::DrawFrame(CRectangle{230, 30, 60, 60}, 0xFFFFD000u, 2,
                         static_cast<CDrawUtil::eDrawFrameFlags>(3));
    CDrawUtil::Fill(20, 120, 200, 120, 0xFFFFFFFFu, ICGraphics2d::Lines);
    // A polygon.
    static const int16_t kPentagon[] = {440, 20, 470, 45, 458, 100, 422, 100, 410, 45};
    g.SetColor(0xFF8060F0u);
    g.SetVertexPositionCoords(2, ICGraphics2d::kTypeInt16, 4, kPentagon);
    g.Draw(ICGraphics2d::Polygon, 0, 5);
    // The image repeated over a rectangle.
    CDrawUtil::RenderImageTiled(&tile, 20, 140, 200, 300);
    // Stripes, then the alpha image blended over them.
    for (int i = 0; i < 8; ++i)
      CDrawUtil::Fill(220, 140 + i * 20, 320, 150 + i * 20, 0xFF3070C0u, ICGraphics2d::Rectangles);
    g.PushState(ICGraphics2d::ConfigStateBasedOnSrcFormat);
    g.Enable(ICGraphics2d::ConfigStateBasedOnSrcFormat);
    g.PushTransform();
    g.Translate(238 << 16, 188 << 16);
    g.SetColor(0xFFFFFFFFu);
    g.Draw(disc, ICGraphics2d::FlipNone, nullptr);
    g.PopTransform();
    g.PopState(ICGraphics2d::ConfigStateBasedOnSrcFormat);
    g.Disable(ICGraphics2d::AlphaTest);
    g.Disable(ICGraphics2d::Blend);
    // A clipped region: a large fill shows only inside the clip.
    g.SetClip(340, 140, 120, 80);
    CDrawUtil::Fill(300, 100, 480, 320, 0xFFF0F040u, ICGraphics2d::Rectangles);
    g.SetClip(0, 0, kWidth, kHeight);
  }

  CRenderSurface_OGLES_Texture tile;
  CRenderSurface_OGLES_Texture disc;

 private:
  bool LoadPng(CRenderSurface_OGLES_Texture& s, std::vector<uint8_t> png, RSBFormat format) {
    bytes.push_back(std::move(png));
    CArrayInputStream in;
    in.Open(bytes.back().data(), static_cast<uint32_t>(bytes.back().size()));
    const ICRenderSurface::Param params[] = {
        {ICRenderSurface::ColorBufferFormat, format},
        {ICRenderSurface::PointerToSourceImageStream, reinterpret_cast<uintptr_t>(&in)},
        {ICRenderSurface::MimeKeyOfSourceImageStream, CRenderSurfaceBuffer::kMimeKeyPNG},
        {0, 0}};
    return s.Initialize(params) == 1;
  }
  std::vector<std::vector<uint8_t>> bytes;
};

}  // namespace demo2d

#endif  // VAYLO_DEMO2DFRAME_H
