// A bit for each anchor pixel of a screen region, set by rectangles: the label placers ask the
// same shape of box at many anchors of a frame, and a map of where it meets what is placed
// answers each with one bit.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "nav_types.h"

namespace kqnav::draw {

class AnchorMap {
 public:
  static constexpr int kWidth = 1024, kHeight = 768;

  static bool Holds(int32_t x, int32_t y) { return x >= 0 && x < kWidth && y >= 0 && y < kHeight; }
  void Clear() {
    for (int w = wordLo_; w <= wordHi_; ++w)
      std::memset(&bits_[w][rowLo_], 0,
                  sizeof(uint64_t) * static_cast<size_t>(rowHi_ - rowLo_ + 1));
    rowLo_ = kHeight;
    rowHi_ = -1;
    wordLo_ = kWords;
    wordHi_ = -1;
  }
  // Sets the anchors from (x0, y0) to (x1, y1), bounds included, that lie in the region.
  void Set(int64_t x0, int64_t x1, int64_t y0, int64_t y1) {
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, kWidth - 1);
    y0 = std::max<int64_t>(y0, 0);
    y1 = std::min<int64_t>(y1, kHeight - 1);
    if (x0 > x1 || y0 > y1) return;
    const int w0 = static_cast<int>(x0 >> 6), w1 = static_cast<int>(x1 >> 6);
    const auto r0 = static_cast<int>(y0), r1 = static_cast<int>(y1);
    for (int w = w0; w <= w1; ++w) {
      uint64_t mask = ~uint64_t{0};
      if (w == w0) mask &= ~uint64_t{0} << (x0 & 63);
      if (w == w1) mask &= ~uint64_t{0} >> (63 - (x1 & 63));
      uint64_t* column = bits_[w];
      for (int y = r0; y <= r1; ++y) column[y] |= mask;
    }
    rowLo_ = std::min(rowLo_, r0);
    rowHi_ = std::max(rowHi_, r1);
    wordLo_ = std::min(wordLo_, w0);
    wordHi_ = std::max(wordHi_, w1);
  }
  // Sets the anchors at which the box `shape` (offsets from the anchor) meets `box` (BoxesMeet
  // of the shape set there and the box): x and y in the box's bounds widened by the shape's
  // offsets the other way.
  void SetMeeting(const RECT& shape, const RECT& box) {
    Set(int64_t{box.left} - shape.right, int64_t{box.right} - shape.left,
        int64_t{box.top} - shape.bottom, int64_t{box.bottom} - shape.top);
  }
  // An anchor the region holds.
  bool At(int32_t x, int32_t y) const { return (bits_[x >> 6][y] >> (x & 63)) & 1; }

 private:
  static constexpr int kWords = kWidth / 64;
  // By word of columns, then row: a rectangle sets a run of rows in each of a few words.
  alignas(64) uint64_t bits_[kWords][kHeight]{};
  int rowLo_ = kHeight, rowHi_ = -1;   // rows that may hold bits
  int wordLo_ = kWords, wordHi_ = -1;  // words that may hold bits
};

}  // namespace kqnav::draw
