// Checks of the flight game's frames by what they show: a level icon where
// the map puts it, a textured landscape (its pixels vary), a colour near a
// point. Frames are read back from GL (bottom row first).
#ifndef VAYLO_FLIGHT_TESTS_FRAMEPIXELS_H
#define VAYLO_FLIGHT_TESTS_FRAMEPIXELS_H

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

// The level's icon (unlocked or locked) drawn at its size centred on (x, y):
// opaque pixels of the art along its middle row and column are on the screen
// (each within a pixel, for the sprite's snapping).
inline bool IconAt(const Frame& f, int level, bool unlocked, int x, int y) {
  const uint32_t side = flightscenes::kIconSide;
  const flightart::Image icon = flightart::LevelIcon(level, unlocked, side);
  int checked = 0;
  for (uint32_t i = 6; i < side - 6; i += 3)
    for (const auto& p : {std::pair<uint32_t, uint32_t>{i, side / 2 - 6}, {side / 2 - 6, i}}) {
      const uint32_t argb = icon.At(p.first, p.second);
      if ((argb >> 24) != 0xFF) continue;
      ++checked;
      if (!ColourNear(f, x - static_cast<int>(side / 2) + static_cast<int>(p.first),
                      y - static_cast<int>(side / 2) + static_cast<int>(p.second),
                      argb & 0xFFFFFF))
        return false;
    }
  return checked >= 8;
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
