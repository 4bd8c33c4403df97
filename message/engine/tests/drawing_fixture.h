// A message context with page drawing data of a given size and depth, for pen and composition
// tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "zqv_context.h"

// Opens a message context, gives its page drawing a region of the wanted size and allocates the
// buffers, so that a test can set foreground pixels and read results by coordinate. The drawing
// pointer refers into the context and is valid only until the destructor closes it. Pass a fixture
// by reference: a copy would close the same context again.
struct DrawingFixture {
  ZQV_CONTEXT* ctx = nullptr;
  ZQV_DRAWING_DATA* d = nullptr;

  DrawingFixture(int width, int height, int bpp, int bgr = 0) {
    ZQV_OPTION o{bpp, bgr, 5, 1.0f, 0, 2, 3, 60, 8, 3.0f};
    ctx = QorZQV_Open(&o);
    d = &ctx->m_TPageData.m_TDrawing;
    d->m_TRegion = ZQV_RECT{0, static_cast<int16_t>(width), 0, static_cast<int16_t>(height)};
    EXPECT_EQ(qorZQV_AllocPageDrawingData(d, &ctx->m_THeader, bpp), 1);
  }
  ~DrawingFixture() { QorZQV_Close(ctx, nullptr); }

  size_t Bytes() const { return d->m_nBitsPerPixel / 8; }
  const uint8_t* Fg(int x, int y) const {
    return d->m_pForeground + (static_cast<size_t>(y) * d->m_nWidth + x) * Bytes();
  }
  uint8_t* FgMut(int x, int y) {
    return d->m_pForeground + (static_cast<size_t>(y) * d->m_nWidth + x) * Bytes();
  }
  uint16_t Word(const uint8_t* p) const { return static_cast<uint16_t>(p[0] | p[1] << 8); }
  // Meant for 24 and 16 bits: 0xF81F is full red and blue in RGB565, the counterpart of 255, 0,
  // 255.
  bool IsKey(int x, int y) const {
    const uint8_t* p = Fg(x, y);
    return Bytes() == 3 ? (p[0] == 255 && p[1] == 0 && p[2] == 255) : Word(p) == 0xF81F;
  }
  // A new map with its counter at 0, as a full clear leaves it.
  ZQV_DEPTH_INFO* Map() const { return d->m_pDrawMap; }
};

inline ZQV_OBJECT MakePen(uint8_t style, uint16_t id, uint8_t r, uint8_t g, uint8_t b) {
  ZQV_OBJECT o;
  std::memset(&o, 0, sizeof o);
  o.m_eType = ZQV_OBJECT_PEN;
  o.m_cStyle = style;
  o.m_nColorR = r;
  o.m_nColorG = g;
  o.m_nColorB = b;
  // Drops the low bits without rounding: blue 200 gives 200 >> 3 = 25.
  o.m_nColor565 = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  o.m_nDrawingMapID = id;
  o.m_nAniState = -1;
  return o;
}
