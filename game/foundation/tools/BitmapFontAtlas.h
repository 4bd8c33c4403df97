// Our own bitmap-font fixture writer: lays a font's glyphs out in an atlas
// image, one solid opaque colour per glyph on a transparent ground with a
// one-pixel gutter between cells, and gives the atlas as a PNG together with
// the matching metrics block.
#ifndef VAYLO_TOOLS_BITMAPFONTATLAS_H
#define VAYLO_TOOLS_BITMAPFONTATLAS_H

#include <stdint.h>

#include <utility>
#include <vector>

#include "FontMetricsWriter.h"
#include "ImageWriters.h"

namespace fontatlas {

struct Atlas {
  fontmetrics::Font font;        // atlas positions filled in
  std::vector<uint32_t> colour;  // 0xAARRGGBB per glyph, in font.glyphs order
  int width = 0, height = 0;

  // 0xAARRGGBB of atlas pixel (x, y): its glyph's colour, else transparent.
  uint32_t Pixel(int x, int y) const {
    for (size_t i = 0; i < font.glyphs.size(); ++i) {
      const fontmetrics::Glyph& g = font.glyphs[i];
      if (x >= g.atlasX && x < g.atlasX + g.width && y >= g.atlasY && y < g.atlasY + g.height)
        return colour[i];
    }
    return 0;
  }
  fontmetrics::Bytes Png() const {
    return imagewriters::TrueColorPng(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                      true, [this](int x, int y) { return Pixel(x, y); })
        .Build();
  }
  fontmetrics::Bytes Metrics() const { return fontmetrics::Build(font); }
  // The colour of the glyph for code c, or 0.
  uint32_t ColourOf(uint16_t c) const {
    for (size_t i = 0; i < font.glyphs.size(); ++i)
      if (font.glyphs[i].code == c) return colour[i];
    return 0;
  }
};

// A distinct mid-range colour for glyph i: neighbouring glyphs differ in
// every channel by far more than read-back rounding.
inline uint32_t GlyphColour(size_t i) {
  const uint32_t r = static_cast<uint32_t>(40 + (i * 71) % 200);
  const uint32_t g = static_cast<uint32_t>(40 + (i * 113) % 200);
  const uint32_t b = static_cast<uint32_t>(40 + (i * 37) % 200);
  return 0xFF000000u | r << 16 | g << 8 | b;
}

// Places the glyphs of f row by row in an atlas `columns` cells wide; a cell
// is the largest glyph plus the gutter. The atlas is rounded up to powers of two.
inline Atlas Layout(fontmetrics::Font f, int columns = 8) {
  Atlas a;
  int cellW = 1, cellH = 1;
  for (const fontmetrics::Glyph& g : f.glyphs) {
    cellW = g.width + 1 > cellW ? g.width + 1 : cellW;
    cellH = g.height + 1 > cellH ? g.height + 1 : cellH;
  }
  const int count = static_cast<int>(f.glyphs.size());
  const int rows = (count + columns - 1) / columns;
  for (int i = 0; i < count; ++i) {
    f.glyphs[i].atlasX = static_cast<uint16_t>(1 + (i % columns) * cellW);
    f.glyphs[i].atlasY = static_cast<uint16_t>(1 + (i / columns) * cellH);
    a.colour.push_back(GlyphColour(static_cast<size_t>(i)));
  }
  a.width = 1;
  while (a.width < 1 + columns * cellW) a.width *= 2;
  a.height = 1;
  while (a.height < 1 + (rows > 0 ? rows : 1) * cellH) a.height *= 2;
  a.font = std::move(f);
  return a;
}

}  // namespace fontatlas

#endif  // VAYLO_TOOLS_BITMAPFONTATLAS_H
