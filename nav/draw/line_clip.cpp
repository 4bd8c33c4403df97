#include "line_clip.h"

#include <cmath>

#include "camera3d.h"
#include "clip_window.h"
#include "pub_buffers.h"
#include "trapezium_clip.h"

namespace {

// Each pass of the segment loop clears at least one outcode bit for good; the
// cap only guards against a malformed rectangle.
constexpr int kMaxSegmentPasses = 8;

// Value at `t` of the line through (t1, v1) and (t2, v2), truncated toward v1 as the integer
// form v1 + (v2 - v1) * (t - t1) / (t2 - t1) would be. The crossing of a segment lies between v1
// and v2, so the result is clamped there: any int32 input (points far outside the view, a
// degenerate segment) gives a defined value.
int32_t Interpolate(int32_t t1, int32_t v1, int32_t t2, int32_t v2, int32_t t) {
  const int32_t lo = v1 < v2 ? v1 : v2, hi = v1 < v2 ? v2 : v1;
  if (t1 == t2) return v1;
  const double d = (static_cast<double>(v2) - v1) * (static_cast<double>(t) - t1) /
                   (static_cast<double>(t2) - t1);
  const double v = static_cast<double>(v1) + std::trunc(d);
  if (!(v >= lo)) return lo;  // NaN included
  if (v > hi) return hi;
  return static_cast<int32_t>(v);
}

// Crossing of the segment with x = edge (y interpolated), or y = edge.
int32_t CrossAtX(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x) {
  return Interpolate(x1, y1, x2, y2, x);
}

int32_t CrossAtY(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t y) {
  return Interpolate(y1, x1, y2, x2, y);
}

using SegmentClipFn = int32_t (*)(int32_t, int32_t, int32_t, int32_t, MAPPOINT*, int32_t*,
                                  const RECT*);

// Rotated input goes to g_stPtBuf; unrotated input is used as it is.
const MAPPOINT* RotatedInput(const MAPPOINT* pts, int32_t count, const MAPOBJ* view) {
  if (!Graph_IsRotated(&view->stClip)) return pts;
  Graph_Revolve(pts, count, g_stPtBuf, &view->stClip);
  return g_stPtBuf;
}

// Global_WorToSen over a run of points, in place.
void ToScreen(MAPPOINT* p, int32_t n, const MAPOBJ* view) {
  const int64_t cx = view->lCenterLon, cy = view->lCenterLat, sx = view->lScreenCX,
                sy = view->lScreenCY;
  const int32_t ux = view->lUnitX, uy = view->lUnitY;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t dx = p[i].x - cx, dy = cy - p[i].y;
    p[i].x = static_cast<int32_t>((ux ? kqnav::ScreenQuotient(dx, ux) : 0) + sx);
    p[i].y = static_cast<int32_t>((uy ? kqnav::ScreenQuotient(dy, uy) : 0) + sy);
  }
}

// The 3D point transform of the view's camera over a run of points, in place.
void ToScreen3D(MAPPOINT* p, int32_t n, const MAPOBJ* view) {
  for (int32_t i = 0; i < n; ++i) {
    int32_t x = 0, y = 0;
    Graph_3DTransf_f(view, p[i].x, p[i].y, &x, &y);
    p[i] = MAPPOINT{x, y};
  }
}

using ConvertFn = void (*)(MAPPOINT*, int32_t, const MAPOBJ*);

// Polyline clip to `rect`, each part converted by `convert`.
int32_t Line2dClip(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                   const MAPOBJ* view, SegmentClipFn clipSegment, const RECT* rect,
                   ConvertFn convert) {
  if (pts == nullptr || out == nullptr || parts == nullptr || view == nullptr) return 0;
  if (count < 2 || count > KQ_PT_BUF_SIZE) return 0;
  // A polyline wholly inside the window is one part of all its points; one wholly beyond a side
  // has none: the segment loop would give the same.
  int32_t all = ~0, any = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t code = Graph_Encode(pts[i].x, pts[i].y, rect);
    all &= code;
    any |= code;
  }
  if (all != 0) return 0;
  if (any == 0 && count < KQ_PT_BUF_SIZE) {
    for (int32_t i = 0; i < count; ++i) out[i] = pts[i];
    convert(out, count, view);
    parts[0] = count;
    return 1;
  }
  int32_t total = 0, k = 1, n = 0;
  for (int32_t i = 1; i < count && n < kMaxClipParts; ++i) {
    // An accepted segment writes out[total + k - 1] and out[total + k].
    if (total + k >= KQ_PT_BUF_SIZE) break;
    const int32_t r =
        clipSegment(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, &out[total + k - 1], &k, rect);
    if (r == 1) {
      convert(&out[total], k, view);
      parts[n++] = k;
      total += k;
      k = 1;
    } else if (i == count - 1 && k != 1) {
      convert(&out[total], k, view);
      parts[n++] = k;
      k = 1;
    }
  }
  // A part cut short by the output limit still ends where it stands.
  if (k != 1 && n < kMaxClipParts) {
    convert(&out[total], k, view);
    parts[n++] = k;
  }
  return n;
}

// Clip the ring against the window; the result (closed) is left in `out`.
// Returns false when nothing is left.
bool ClipRing(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
              const RECT& w) {
  *outCount = 0;
  if (ring == nullptr || out == nullptr || count < 2 || count > KQ_PT_BUF_SIZE) return false;
  // Rings wholly outside one side leave nothing; rings wholly inside come out as the four side
  // passes would leave them (from the second point on, closed again): both without the passes.
  int32_t minX = ring[0].x, maxX = ring[0].x, minY = ring[0].y, maxY = ring[0].y;
  for (int32_t i = 1; i < count; ++i) {
    minX = ring[i].x < minX ? ring[i].x : minX;
    maxX = ring[i].x > maxX ? ring[i].x : maxX;
    minY = ring[i].y < minY ? ring[i].y : minY;
    maxY = ring[i].y > maxY ? ring[i].y : maxY;
  }
  if (maxX < w.left || minX > w.right || maxY < w.bottom || minY > w.top) return false;
  if (minX >= w.left && maxX <= w.right && minY >= w.bottom && maxY <= w.top) {
    for (int32_t i = 1; i < count; ++i) out[i - 1] = ring[i];
    out[count - 1] = ring[1];
    *outCount = count;
    return true;
  }
  int32_t n = 0;
  for (int32_t i = 1; i < count; ++i) {
    if (!SglLandClip(ring[i - 1].x, ring[i - 1].y, ring[i].x, ring[i].y, m_stOutpt, w.left, w.top,
                     w.right, w.bottom, 0, &n, KQ_PT_BUF_SIZE))
      return false;
  }
  if (n == 0) return false;
  for (int32_t side = 1; side <= 3; ++side) {
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {  // closing edge first: the ring keeps its order
      const MAPPOINT& s = m_stOutpt[i == 0 ? n - 1 : i - 1];
      const MAPPOINT& e = m_stOutpt[i];
      if (!SglLandClip(s.x, s.y, e.x, e.y, out, w.left, w.top, w.right, w.bottom, side, &m,
                       KQ_PT_BUF_SIZE))
        return false;
    }
    if (m == 0) return false;
    n = m;
    if (side < 3) {
      for (int32_t i = 0; i < n; ++i) m_stOutpt[i] = out[i];
    }
  }
  if (n >= KQ_PT_BUF_SIZE) return false;  // no room to close the ring
  out[n] = out[0];
  *outCount = n + 1;
  return true;
}

}  // namespace

int32_t Graph_Encode(int32_t x, int32_t y, const RECT* rect) {
  int32_t code = 0;
  if (x < rect->left)
    code |= kCodeLeft;
  else if (x > rect->right)
    code |= kCodeRight;
  if (y > rect->top)
    code |= kCodeTop;
  else if (y < rect->bottom)
    code |= kCodeBottom;
  return code;
}

int32_t Sgllineclip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out, int32_t* partLen,
                    const RECT* rect) {
  int32_t c1 = Graph_Encode(x1, y1, rect);
  int32_t c2 = Graph_Encode(x2, y2, rect);
  int32_t moved = 0;
  for (int pass = 0; c1 | c2; ++pass) {
    if ((c1 & c2) || pass == kMaxSegmentPasses) return 0;
    const int32_t c = c1 ? c1 : c2;
    int32_t x, y;
    if (c & kCodeLeft) {
      x = rect->left;
      y = CrossAtX(x1, y1, x2, y2, x);
    } else if (c & kCodeRight) {
      x = rect->right;
      y = CrossAtX(x1, y1, x2, y2, x);
    } else if (c & kCodeBottom) {
      y = rect->bottom;
      x = CrossAtY(x1, y1, x2, y2, y);
    } else {
      y = rect->top;
      x = CrossAtY(x1, y1, x2, y2, y);
    }
    if (c == c1) {
      x1 = x;
      y1 = y;
      c1 = Graph_Encode(x1, y1, rect);
    } else {
      x2 = x;
      y2 = y;
      c2 = Graph_Encode(x2, y2, rect);
      moved = 1;
    }
  }
  out[0] = {x1, y1};
  out[1] = {x2, y2};
  ++*partLen;
  return moved;
}

int32_t SgllineclipEx(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out,
                      int32_t* partLen, const RECT* rect) {
  return Sgllineclip(x1, y1, x2, y2, out, partLen, rect);
}

int32_t Graph_Line2dClip(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                         const MAPOBJ* view) {
  if (view == nullptr) return 0;
  return Line2dClip(pts, count, out, parts, view, &Sgllineclip, &view->stClip.rcClip, &ToScreen);
}

int32_t Graph_Line2dClipEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                           const MAPOBJ* view) {
  if (view == nullptr) return 0;
  return Line2dClip(pts, count, out, parts, view, &SgllineclipEx, &view->stClip.rcClip, &ToScreen);
}

int32_t Graph_Line2dClipFor3D(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                              const MAPOBJ* view) {
  if (view == nullptr) return 0;
  return Line2dClip(pts, count, out, parts, view, &Sgllineclip, &view->stClip.stTrap.rcOuter,
                    &ToScreen3D);
}

int32_t Graph_Line2dClipFor3DEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                                const MAPOBJ* view) {
  if (view == nullptr) return 0;
  return Line2dClip(pts, count, out, parts, view, &SgllineclipEx, &view->stClip.stTrap.rcOuter,
                    &ToScreen3D);
}

int32_t LineClip(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                 const MAPOBJ* view) {
  if (pts == nullptr || view == nullptr || count < 0 || count > KQ_PT_BUF_SIZE) return 0;
  const int32_t mode = view->stClip.lMode;
  if (mode != 0 && mode != 1) return 0;
  if (mode == 1)
    return Graph_TrapeziumClip(RotatedInput(pts, count, view), count, out, parts, view);
  return Graph_Line2dClip(RotatedInput(pts, count, view), count, out, parts, view);
}

int32_t LineClipEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                   const MAPOBJ* view) {
  if (pts == nullptr || view == nullptr || count < 0 || count > KQ_PT_BUF_SIZE) return 0;
  const int32_t mode = view->stClip.lMode;
  if (mode != 0 && mode != 1) return 0;
  if (mode == 1)
    return Graph_TrapeziumClipEx(RotatedInput(pts, count, view), count, out, parts, view);
  return Graph_Line2dClipEx(RotatedInput(pts, count, view), count, out, parts, view);
}

int32_t SglLandClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out, int32_t left,
                    int32_t top, int32_t right, int32_t bottom, int32_t side, int32_t* outCount,
                    int32_t capacity) {
  auto inside = [&](int32_t x, int32_t y) {
    switch (side) {
      case 0:
        return x >= left;
      case 1:
        return y <= top;
      case 2:
        return x <= right;
      default:
        return y >= bottom;
    }
  };
  auto crossing = [&]() -> MAPPOINT {
    switch (side) {
      case 0:
        return {left, CrossAtX(x1, y1, x2, y2, left)};
      case 1:
        return {CrossAtY(x1, y1, x2, y2, top), top};
      case 2:
        return {right, CrossAtX(x1, y1, x2, y2, right)};
      default:
        return {CrossAtY(x1, y1, x2, y2, bottom), bottom};
    }
  };
  int32_t n = *outCount;
  bool overflow = false;
  const bool sIn = inside(x1, y1);
  const bool eIn = inside(x2, y2);
  auto add = [&](MAPPOINT p) {
    if (n >= capacity) {
      overflow = true;
      return;
    }
    out[n++] = p;
  };
  if (!sIn && eIn) {
    add(crossing());
    add({x2, y2});
  } else if (sIn && !eIn) {
    add(crossing());
  } else if (sIn && eIn) {
    add({x2, y2});
  }
  *outCount = n;
  return overflow ? 0 : 1;
}

void Graph_AreasClip(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                     const MAPOBJ* view) {
  if (outCount == nullptr || view == nullptr) return;
  if (!ClipRing(ring, count, out, outCount, view->stClip.rcView)) return;
  // A perspective view's ring goes through its camera.
  if (view->cViewMode == 2)
    ToScreen3D(out, *outCount, view);
  else
    ToScreen(out, *outCount, view);
}

void Graph_AreasClipEx(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                       const MAPOBJ* view) {
  if (outCount == nullptr || view == nullptr) return;
  ClipRing(ring, count, out, outCount, view->stClip.rcView);
}

void Graph_AreasClipOut(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                        int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (outCount == nullptr) return;
  ClipRing(ring, count, out, outCount, RECT{left, top, right, bottom});
}

void AreaClip(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
              const MAPOBJ* view) {
  if (ring == nullptr || view == nullptr || count < 0 || count > KQ_PT_BUF_SIZE) {
    if (outCount) *outCount = 0;
    return;
  }
  const int32_t mode = view->stClip.lMode;
  if (mode != 0 && mode != 1) return;
  if (mode == 1) {
    Graph_AreatClip(RotatedInput(ring, count, view), count, out, outCount, view);
    return;
  }
  Graph_AreasClip(RotatedInput(ring, count, view), count, out, outCount, view);
}
