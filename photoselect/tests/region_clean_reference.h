// The region cleaning as it was before each piece was scanned over its own rectangle: every scan
// covers the rectangle of all contours traced so far in the call. Kept for the tests and the
// benchmark, which check that the faster cleaning leaves the same mask and rectangles.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "photoselect/er_selection.h"

namespace region_clean_reference {
constexpr unsigned char kMarked = 5;

// Ring positions 0-7, clockwise from the upper left; odd positions are the edge neighbours.
constexpr int kRingDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kRingDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

// Ring position that points from a pixel to its neighbour at (dx, dy).
inline int RingOf(int dx, int dy) {
  for (int i = 0; i < 8; ++i) {
    if (kRingDx[i] == dx && kRingDy[i] == dy) return i;
  }
  return 7;
}

struct Cleaner {
  unsigned char* mask;
  int width;
  int height;
  int x0, x1, y0, y1;          // working rectangle, inclusive
  unsigned char* grid;         // (width + 2) x (height + 2) marks with a one-cell border
  int xmin, xmax, ymin, ymax;  // contour bounds, grown over every tracing of the call

  unsigned char& at(int x, int y) { return mask[static_cast<int64_t>(y) * width + x]; }
  unsigned char& mark(int x, int y) {
    return grid[static_cast<int64_t>(y + 1) * (width + 2) + (x + 1)];
  }
  void clear_marks() {
    std::memset(grid, 0, static_cast<size_t>(width + 2) * static_cast<size_t>(height + 2));
  }
  bool inside(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }

  void trace(int sx, int sy, unsigned char v) {
    at(sx, sy) = v;
    int x = sx;
    int y = sy;
    int search = 7;
    // The walk is deterministic in (pixel, search position), so one that has not come back
    // to its start after that many steps is going round a cycle without it.
    const int64_t limit =
        8 * (static_cast<int64_t>(x1 - x0 + 1) * static_cast<int64_t>(y1 - y0 + 1)) + 8;
    for (int64_t steps = 0; steps < limit; ++steps) {
      bool moved = false;
      for (int k = 0; k < 8; ++k) {
        const int pos = (search + k) % 8;
        const int nx = x + kRingDx[pos];
        const int ny = y + kRingDy[pos];
        if (nx == sx && ny == sy) return;
        if (inside(nx, ny) && (at(nx, ny) == 1 || at(nx, ny) == 2)) {
          at(nx, ny) = v;
          if (nx < xmin) xmin = nx;
          if (nx > xmax) xmax = nx;
          if (ny < ymin) ymin = ny;
          if (ny > ymax) ymax = ny;
          search = (RingOf(x - nx, y - ny) + 1) % 8;
          x = nx;
          y = ny;
          moved = true;
          break;
        }
        if (pos % 2 == 1) mark(nx, ny) = kMarked;
      }
      if (!moved) return;  // a lone pixel
    }
  }

  // Calls inside(x, y) for every pixel between a left and a right contour mark.
  template <typename Inside>
  void scan(unsigned char v, Inside insideAction) {
    for (int y = ymin; y <= ymax; ++y) {
      bool in = false;
      for (int x = xmin; x <= xmax; ++x) {
        const bool contour = at(x, y) == v;
        if (contour && mark(x - 1, y) == kMarked) in = true;
        if (contour && mark(x + 1, y) == kMarked) in = false;
        if (in && !contour) insideAction(x, y);
      }
    }
  }
};

inline bool ClipTo(Cleaner* k, int left, int right, int top, int bottom) {
  k->x0 = left > 0 ? left : 0;
  k->x1 = right < k->width - 1 ? right : k->width - 1;
  k->y0 = top > 0 ? top : 0;
  k->y1 = bottom < k->height - 1 ? bottom : k->height - 1;
  k->xmin = k->width;
  k->xmax = -1;
  k->ymin = k->height;
  k->ymax = -1;
  return k->y0 <= k->y1 && k->x0 <= k->x1;
}

inline unsigned char* NewGrid(int width, int height) {
  return static_cast<unsigned char*>(
      std::calloc(static_cast<size_t>(width) + 2, static_cast<size_t>(height) + 2));
}

inline void Erase(unsigned char* mask, int width, int height, qm_rect* object, qm_rect* changed) {
  if (mask == nullptr || object == nullptr || changed == nullptr || width <= 0 || height <= 0)
    return;
  Cleaner k{mask, width, height, 0, 0, 0, 0, nullptr, 0, 0, 0, 0};
  const bool rows = ClipTo(&k, object->left, object->right, object->top, object->bottom);
  *object = qm_rect{width, 0, height, 0};
  if (!rows) return;
  k.grid = NewGrid(width, height);
  if (k.grid == nullptr) return;

  int pieces = 0;
  int64_t bestSize = -1;
  int bestX = 0;
  int bestY = 0;
  for (int y = k.y0; y <= k.y1; ++y) {
    for (int x = k.x0; x <= k.x1; ++x) {
      if (k.at(x, y) != 1) continue;
      k.trace(x, y, 2);
      int64_t size = 0;
      k.scan(2, [&](int px, int py) {
        if (k.at(px, py) == 1) {
          k.at(px, py) = 2;
          ++size;
        }
      });
      if (size >= bestSize) {
        bestSize = size;
        bestX = x;
        bestY = y;
      }
      ++pieces;
    }
  }
  k.clear_marks();

  if (pieces >= 2) {
    k.at(bestX, bestY) = 1;
    k.trace(bestX, bestY, 1);
    k.scan(1, [&](int px, int py) {
      if (k.at(px, py) == 2) {
        k.at(px, py) = 1;
        qm_rect_extend(object, px, py);
      }
    });
    for (int y = k.y0; y <= k.y1; ++y) {
      for (int x = k.x0; x <= k.x1; ++x) {
        if (k.at(x, y) == 2) {
          k.at(x, y) = 0;
          qm_rect_extend(changed, x, y);
        } else if (k.at(x, y) == 1) {
          qm_rect_extend(object, x, y);
        }
      }
    }
  } else {
    for (int y = k.y0; y <= k.y1; ++y) {
      for (int x = k.x0; x <= k.x1; ++x) {
        if (k.at(x, y) != 2) continue;
        k.at(x, y) = 1;
        qm_rect_extend(object, x, y);
      }
    }
  }
  std::free(k.grid);
}

inline void Fill(unsigned char* mask, int width, int height, int left, int right, int top,
                 int bottom, qm_rect* changed) {
  if (mask == nullptr || changed == nullptr || width <= 0 || height <= 0) return;
  Cleaner k{mask, width, height, 0, 0, 0, 0, nullptr, 0, 0, 0, 0};
  if (!ClipTo(&k, left, right, top, bottom)) return;
  k.grid = NewGrid(width, height);
  if (k.grid == nullptr) return;
  for (int y = k.y0; y <= k.y1; ++y) {
    for (int x = k.x0; x <= k.x1; ++x) {
      if (k.at(x, y) != 1) continue;
      k.trace(x, y, 2);
      k.scan(2, [&](int px, int py) {
        if (k.at(px, py) == 0) qm_rect_extend(changed, px, py);
        k.at(px, py) = 2;
      });
    }
  }
  for (int y = k.y0; y <= k.y1; ++y) {
    for (int x = k.x0; x <= k.x1; ++x) {
      if (k.at(x, y) == 2) k.at(x, y) = 1;
    }
  }
  std::free(k.grid);
}
}  // namespace region_clean_reference
