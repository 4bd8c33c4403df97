// Basic records shared by every module of the navigation engine.
#pragma once

#include <cstdint>

// A point: screen pixels, or longitude and latitude in millionths of a degree.
struct MAPPOINT {
  int32_t x;
  int32_t y;
};

// Rectangle left, top, right, bottom. World rectangles have top > bottom
// (latitude grows northward); screen rectangles are pixels with y downward.
struct RECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};
