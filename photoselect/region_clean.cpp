// Region cleaning: pieces are found by a clockwise Moore-neighbour walk around their outer
// contour, then filled row by row between the marks the walk left outside the contour.
//
// A fill covers the rectangle of every contour traced so far in the call, and its runs open at a
// contour pixel marked on its left and close at one marked on its right; a run that never closes
// carries on to the rectangle's right side. On a speckled mask of thousands of pieces, scanning
// that whole rectangle for every piece costs seconds. The runs are therefore found through an
// index of their openers (contour pixels with a mark on their left), row by row: a run, once
// closed, holds nothing left to fill, and since marks and contour pixels are only ever added it
// stays so, so its opener leaves the index. Each fill then visits only the runs still open, and
// the mask comes out as the full scans leave it.
#include "photoselect/region_clean.h"

#include <cstdint>

#include "photoselect/qm_memory.h"

namespace {

constexpr unsigned char kMarked = 5;

// Ring positions 0-7, clockwise from the upper left; odd positions are the edge neighbours.
constexpr int kRingDx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr int kRingDy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};

// Ring position that points from a pixel to its neighbour at (dx, dy).
int RingOf(int dx, int dy) {
  for (int i = 0; i < 8; ++i) {
    if (kRingDx[i] == dx && kRingDy[i] == dy) return i;
  }
  return 7;
}

// Run openers of one contour value, one bit per pixel and a count per row.
struct Openers {
  uint64_t* bits = nullptr;
  int* counts = nullptr;
  int words = 0;  // per row

  bool make(int width, int height) {
    words = static_cast<int>((static_cast<int64_t>(width) + 63) / 64);
    bits = static_cast<uint64_t*>(
        qm_calloc(static_cast<size_t>(words) * static_cast<size_t>(height), sizeof(uint64_t)));
    counts = static_cast<int*>(qm_calloc(static_cast<size_t>(height), sizeof(int)));
    return bits != nullptr && counts != nullptr;
  }
  void release() {
    qm_free(bits);
    qm_free(counts);
    bits = nullptr;
    counts = nullptr;
  }
  uint64_t* row(int y) { return bits + static_cast<int64_t>(y) * words; }
  void add(int x, int y) {
    uint64_t& w = row(y)[x >> 6];
    const uint64_t b = uint64_t{1} << (x & 63);
    if ((w & b) == 0) ++counts[y];
    w |= b;
  }
  void remove(int x, int y) {
    uint64_t& w = row(y)[x >> 6];
    const uint64_t b = uint64_t{1} << (x & 63);
    if ((w & b) != 0) --counts[y];
    w &= ~b;
  }
  // First opener of row y in [from, to], or -1.
  int next(int y, int from, int to) {
    if (from > to) return -1;
    const uint64_t* r = row(y);
    int i = from >> 6;
    uint64_t w = r[i] & (~uint64_t{0} << (from & 63));
    const int last = to >> 6;
    while (true) {
      if (w != 0) {
        const int x = (i << 6) + __builtin_ctzll(w);
        return x <= to ? x : -1;
      }
      if (++i > last) return -1;
      w = r[i];
    }
  }
};

struct Cleaner {
  unsigned char* mask;
  int width;
  int height;
  int x0, x1, y0, y1;          // working rectangle, inclusive
  unsigned char* grid;         // (width + 2) x (height + 2) marks with a one-cell border
  int xmin, xmax, ymin, ymax;  // contour bounds, grown over every tracing of the call
  Openers* openers;            // when set, kept up to date for the contour value 2

  unsigned char& at(int x, int y) { return mask[static_cast<int64_t>(y) * width + x]; }
  unsigned char& mark(int x, int y) {
    return grid[static_cast<int64_t>(y + 1) * (width + 2) + (x + 1)];
  }
  void clear_marks() {
    qm_memset(grid, 0, static_cast<size_t>(width + 2) * static_cast<size_t>(height + 2));
  }
  bool inside(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }

  // Pixel (x, y) has just become 2: it opens runs if marked on its left.
  void became_two(int x, int y) {
    if (openers != nullptr && mark(x - 1, y) == kMarked) openers->add(x, y);
  }
  // (x, y) has just been marked: the pixel on its right, if 2, now opens runs.
  void marked(int x, int y) {
    if (openers != nullptr && x + 1 < width && y >= 0 && y < height && at(x + 1, y) == 2)
      openers->add(x + 1, y);
  }
  void set(int x, int y, unsigned char v) {
    const bool changes = at(x, y) != v;
    at(x, y) = v;
    if (changes && v == 2) became_two(x, y);
  }

  void trace(int sx, int sy, unsigned char v) {
    set(sx, sy, v);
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
          set(nx, ny, v);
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
        if (pos % 2 == 1 && mark(nx, ny) != kMarked) {
          mark(nx, ny) = kMarked;
          marked(nx, ny);
        }
      }
      if (!moved) return;  // a lone pixel
    }
  }

  // Calls inside(x, y) for every pixel between a left and a right contour mark, over the whole
  // contour rectangle.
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

  // The same as scan(2, ...) over the same rectangle, through the index of openers: only runs
  // that may still hold pixels to fill are walked. insideAction must leave the pixel 2 or as
  // it was, and leave alone any pixel it has left before.
  template <typename Inside>
  void scan_open_runs(Inside insideAction) {
    for (int y = ymin; y <= ymax; ++y) {
      if (openers->counts[y] == 0) continue;
      int from = xmin;
      for (int o = openers->next(y, from, xmax); o >= 0; o = openers->next(y, from, xmax)) {
        int x = o;
        bool closed = false;
        for (; x <= xmax; ++x) {
          if (at(x, y) == 2) {
            if (mark(x + 1, y) == kMarked) {
              closed = true;
              break;
            }
          } else {
            insideAction(x, y);
            if (at(x, y) == 2) became_two(x, y);
          }
        }
        // A run cut by the rectangle's right side may go on once the rectangle widens, unless
        // it already reaches the working rectangle's side.
        if (closed || xmax >= x1) openers->remove(o, y);
        from = (closed ? x : xmax) + 1;
      }
    }
  }
};

bool ClipTo(Cleaner* k, int left, int right, int top, int bottom) {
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

unsigned char* NewGrid(int width, int height) {
  return static_cast<unsigned char*>(
      qm_calloc(static_cast<size_t>(width) + 2, static_cast<size_t>(height) + 2));
}

}  // namespace

void Erase_Region(unsigned char* mask, int width, int height, qm_rect* object, qm_rect* changed) {
  if (mask == nullptr || object == nullptr || changed == nullptr || width <= 0 || height <= 0)
    return;
  Cleaner k{mask, width, height, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, nullptr};
  const bool rows = ClipTo(&k, object->left, object->right, object->top, object->bottom);
  *object = qm_rect{width, 0, height, 0};
  if (!rows) return;
  k.grid = NewGrid(width, height);
  Openers openers;
  if (k.grid == nullptr || !openers.make(width, height)) {
    qm_free(k.grid);
    openers.release();
    return;
  }
  k.openers = &openers;

  int pieces = 0;
  int64_t bestSize = -1;
  int bestX = 0;
  int bestY = 0;
  for (int y = k.y0; y <= k.y1; ++y) {
    for (int x = k.x0; x <= k.x1; ++x) {
      if (k.at(x, y) != 1) continue;
      k.trace(x, y, 2);
      int64_t size = 0;
      k.scan_open_runs([&](int px, int py) {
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
  k.openers = nullptr;
  openers.release();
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
  qm_free(k.grid);
}

void Fill_Region(unsigned char* mask, int width, int height, int left, int right, int top,
                 int bottom, qm_rect* changed) {
  if (mask == nullptr || changed == nullptr || width <= 0 || height <= 0) return;
  Cleaner k{mask, width, height, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, nullptr};
  if (!ClipTo(&k, left, right, top, bottom)) return;
  k.grid = NewGrid(width, height);
  Openers openers;
  if (k.grid == nullptr || !openers.make(width, height)) {
    qm_free(k.grid);
    openers.release();
    return;
  }
  k.openers = &openers;
  for (int y = k.y0; y <= k.y1; ++y) {
    for (int x = k.x0; x <= k.x1; ++x) {
      if (k.at(x, y) != 1) continue;
      k.trace(x, y, 2);
      k.scan_open_runs([&](int px, int py) {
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
  openers.release();
  qm_free(k.grid);
}
