/*
 * Works out where direction arrows go along polylines, tests arrow boxes for collisions, and gives
 * area outlines one winding. Maptext_Allow spaces positions along a single line by distance
 * walked, while Maplay0_LinetoArrow clips many lines to a view and builds an array of arrows that
 * the layer then holds. Both measure in world coordinates, but the second stores its arrows at
 * screen points. The collision helpers and the outline function keep no state.
 */
#include "arrows.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "geometry.h"
#include "line_clip.h"

namespace {

constexpr int32_t kArrowEndMargin = 4;  // metres: no position this close to the end
constexpr int32_t kArrowDirStep = 2;    // metres to the direction point
constexpr int32_t kLineArrowSpare = 5;  // arrows beyond one per polyline
constexpr int32_t kLineArrowBufSpare = 100;
constexpr int32_t kTwoPointMargin = 10;  // metres beyond the spacing for two-point pieces

// Never returns less than 50, so the walk in Maptext_Allow always advances: 150 gives 75, 200
// gives 100, 1100 gives 500.
int32_t AllowSpacing(int32_t length) {
  if (length <= 100) return 100;
  if (length < 200) return length / 2;
  if (length < 1100) return 100;
  return 500;
}

// The shorter way round the circle: 350 and 10 differ by 340, which gives 20.
int32_t AngleGap(int32_t a, int32_t b) {
  int32_t d = std::abs(a - b) % 360;
  return d > 180 ? 360 - d : d;
}

}  // namespace

ARROWBOX Maplay0_ArrowBox(int32_t x, int32_t y, int32_t angle) {
  return {x - kArrowBoxHalf, y - kArrowBoxHalf, x + kArrowBoxHalf, y + kArrowBoxHalf, x, y, angle};
}

// The arguments are not interchangeable. Overlapping boxes collide if their angles are close, but
// at any angle the fresh arrow's centre may not lie in the placed box. Touching edges count as
// overlap.
bool Maplay0_ArrowCollides(const ARROWBOX& placed, const ARROWBOX& fresh) {
  const bool overlap = fresh.left <= placed.right && fresh.right >= placed.left &&
                       fresh.top <= placed.bottom && fresh.bottom >= placed.top;
  if (overlap && AngleGap(placed.angle, fresh.angle) <= kArrowMaxAngleGap) return true;
  return fresh.x >= placed.left && fresh.x <= placed.right && fresh.y >= placed.top &&
         fresh.y <= placed.bottom;
}

// Stores pairs, a position and then a point slightly further on that gives its direction, and
// returns the number of points. Since points are stored before the limit is tested, positions
// needs room for limit + 1 of them.
int32_t Maptext_Allow(const MAPPOINT* pts, int32_t count, int32_t length, MAPPOINT* positions,
                      int32_t limit) {
  if (pts == nullptr || positions == nullptr || count < 2 || limit < 0) return 0;
  const int32_t s = AllowSpacing(length);
  const MAPPOINT& last = pts[count - 1];
  int64_t d = 0;
  int32_t t = s, n = 0;
  MAPPOINT p = pts[0];
  for (int32_t i = 1; i < count; ++i) {
    const MAPPOINT c = pts[i];
    d += PUB_CalcDistanceEx(p.x, p.y, c.x, c.y);
    // d is the distance walked since the last position, and t how far from p the next one lies.
    // With spacing 100 and segments of 60 and 80, t is 40 in the second segment, and the 40 left
    // over carries on.
    while (d >= s) {
      MAPPOINT a;
      PUB_LinePoint(p.x, p.y, c.x, c.y, &a.x, &a.y, t);
      if (PUB_CalcDistanceEx(a.x, a.y, last.x, last.y) <= kArrowEndMargin) return n;
      positions[n] = a;
      if (n >= limit) return n;
      PUB_LinePoint(p.x, p.y, c.x, c.y, &positions[n + 1].x, &positions[n + 1].y,
                    t + kArrowDirStep);
      if (n + 1 >= limit) return n;
      n += 2;
      p = a;
      d -= s;
      t = s;
    }
    p = c;
    t = static_cast<int32_t>(s - d);
  }
  return n;
}

int32_t Maplay0_LinetoArrow(const MAPPOINT* const* lines, const int32_t* counts, int32_t lineCount,
                            ARROWLAYER* layer, int32_t spacing, MAPOBJ view) {
  if (layer == nullptr) return 0;
  if (spacing == 0) spacing = kLineArrowSpacing;
  if (lines == nullptr || counts == nullptr || lineCount <= 0) {
    layer->lCount = 0;
    return 0;
  }
  int32_t largest = 0;
  for (int32_t i = 0; i < lineCount; ++i) largest = std::max(largest, counts[i]);
  const int32_t capacity = lineCount + kLineArrowSpare;
  std::unique_ptr<MAPPOINT[]> buf(new (std::nothrow)
                                      MAPPOINT[static_cast<size_t>(largest) + kLineArrowBufSpare]);
  if (!buf) return 0;
  auto* arrows =
      static_cast<ARROWOBJECT*>(std::calloc(static_cast<size_t>(capacity), sizeof(ARROWOBJECT)));
  if (arrows == nullptr) return 0;
  layer->pObj = arrows;
  int32_t placed = 0;
  int64_t d = 0;
  // True once the array is full; the caller must then stop, as another call would write past its
  // end.
  auto place = [&](MAPPOINT at, int32_t angle) {
    arrows[placed++] = {at, angle};
    return placed == capacity;
  };
  for (int32_t li = 0; li < lineCount; ++li) {
    if (lines[li] == nullptr || counts[li] < 2) continue;
    int32_t parts[kMaxClipParts];
    const int32_t np = PUB_LineClip(lines[li], counts[li], buf.get(), parts, &view);
    int32_t off = 0;
    for (int32_t p = 0; p < np; ++p) {
      const MAPPOINT* s = buf.get() + off;
      const int32_t c = parts[p];
      off += c;
      auto world = [&](int32_t k) {
        MAPPOINT w;
        PUB_SenToWor(s[k].x, s[k].y, &w.x, &w.y, &view);
        return w;
      };
      // Arrows sit on inner vertices only. The distance d runs on across parts and polylines, so
      // short pieces add up to one arrow; it restarts at 0 after each, dropping any excess.
      if (c > 2) {
        MAPPOINT prev = world(0);
        for (int32_t k = 1; k <= c - 2; ++k) {
          const MAPPOINT cur = world(k);
          d += PUB_CalcDistanceEx(prev.x, prev.y, cur.x, cur.y);
          if (d > spacing) {
            d = 0;
            if (place(s[k], PUB_LineDir(prev.x, prev.y, cur.x, cur.y))) {
              layer->lCount = capacity;
              return 1;
            }
          }
          prev = cur;
        }
      } else if (c == 2) {
        const MAPPOINT w0 = world(0), w1 = world(1);
        // A two-point part has no inner vertex, so it is judged by its own length and neither uses
        // nor changes d.
        if (PUB_CalcDistanceEx(w0.x, w0.y, w1.x, w1.y) > spacing + kTwoPointMargin) {
          const MAPPOINT mid{static_cast<int32_t>((int64_t{s[0].x} + s[1].x) / 2),
                             static_cast<int32_t>((int64_t{s[0].y} + s[1].y) / 2)};
          if (place(mid, PUB_LineDir(w0.x, w0.y, w1.x, w1.y))) {
            layer->lCount = capacity;
            return 1;
          }
        }
      }
    }
  }
  if (placed == 0) {
    std::free(arrows);
    layer->pObj = nullptr;
    layer->lCount = 0;
    return 0;
  }
  // The array comes from calloc and stays with the layer, so it must be released with free.
  layer->lCount = placed;
  return 1;
}

// Reads the winding from the turn at a vertex of greatest y and reverses the outline if it is
// positive. For (0,0), (10,0), (10,10), (0,10) the turn at (10,10) is 100, so the order is
// reversed; a turn of 0 changes nothing.
int32_t Maplay0_AreaPointOrder(MAPPOINT* pts, int32_t count) {
  if (pts == nullptr || count < 3) return 1;
  int32_t top = 0, maxY = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (pts[i].y > maxY) {
      maxY = pts[i].y;
      top = i;
    }
  }
  const bool closed = pts[0].x == pts[count - 1].x && pts[0].y == pts[count - 1].y;
  int32_t corner = top, pred = top - 1;
  // The last point repeats the first here, so the neighbour before point 0 is count - 2; using
  // count - 1 would make the turn 0.
  if (closed) {
    if (top == 0 || top >= count - 2) {
      corner = 0;
      pred = count - 2;
    }
  } else if (top == 0 || top == count - 1) {
    corner = 0;
    pred = count - 1;
  }
  const MAPPOINT& p = pts[pred];
  const MAPPOINT& c = pts[corner];
  const MAPPOINT& n = pts[corner + 1];
  const double turn = (static_cast<double>(c.x) - p.x) * (static_cast<double>(n.y) - c.y) -
                      (static_cast<double>(c.y) - p.y) * (static_cast<double>(n.x) - c.x);
  if (turn > 0) std::reverse(pts, pts + count);
  return 1;
}
