// Checks of the flight game's frames by what they show: an image (a level
// icon, a gauge) where the game puts it, a textured landscape (its pixels
// vary), a colour near a point. Frames are read back from GL (bottom row first).
#ifndef VAYLO_FLIGHT_TESTS_FRAMEPIXELS_H
#define VAYLO_FLIGHT_TESTS_FRAMEPIXELS_H

#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <set>
#include <vector>

#include "FlightArt.h"
#include "FlightScenes.h"

namespace framepixels {

struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // bottom row first
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  // 0xRRGGBB at column x, row y from the top.
  uint32_t At(int x, int y) const {
    const uint8_t* p = rgba.data() + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
};

inline bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (abs(d) > tolerance) return false;
  }
  return true;
}

// A pixel within `slack` of (x, y) near the colour.
inline bool ColourNear(const Frame& f, int x, int y, uint32_t rgb, int slack = 1,
                       int tolerance = 12) {
  for (int dy = -slack; dy <= slack; ++dy)
    for (int dx = -slack; dx <= slack; ++dx)
      if (f.Inside(x + dx, y + dy) && Near(f.At(x + dx, y + dy), rgb, tolerance)) return true;
  return false;
}

// The image drawn at its size times scale centred on (x, y): most of its
// opaque pixels along a grid (every third row and column) are on the screen,
// each within a pixel for the sprite's snapping. Neighbours may cover its edge.
inline bool ImageAt(const Frame& f, const flightart::Image& image, int x, int y, float scale = 1) {
  int checked = 0, found = 0;
  for (uint32_t row = 1; row + 1 < image.height; row += 3)
    for (uint32_t column = 1; column + 1 < image.width; column += 3) {
      const uint32_t argb = image.At(column, row);
      if ((argb >> 24) != 0xFF) continue;
      ++checked;
      const int px = x + static_cast<int>(floorf((column + 0.5f - image.width / 2.0f) * scale));
      const int py = y + static_cast<int>(floorf((row + 0.5f - image.height / 2.0f) * scale));
      found += ColourNear(f, px, py, argb & 0xFFFFFF) ? 1 : 0;
    }
  return checked >= 8 && found * 5 >= checked * 4;
}

// The level's icon, unlocked or locked, centred on (x, y).
inline bool IconAt(const Frame& f, int level, bool unlocked, int x, int y) {
  return ImageAt(f, flightart::LevelIcon(level, unlocked, flightscenes::kIconSide), x, y);
}

// Distinct colours in the box (x0, y0)-(x1, y1): a flat fill has one, a
// textured landscape many.
inline size_t Colours(const Frame& f, int x0, int y0, int x1, int y1) {
  std::set<uint32_t> seen;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (f.Inside(x, y)) seen.insert(f.At(x, y));
  return seen.size();
}

}  // namespace framepixels

#endif  // VAYLO_FLIGHT_TESTS_FRAMEPIXELS_H
