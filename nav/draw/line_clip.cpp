#include "line_clip.h"

#include <cmath>

#include "camera3d.h"
#include "clip_loops.h"
#include "clip_window.h"
#include "pub_buffers.h"
#include "trapezium_clip.h"
#include "view_screen.h"

namespace {

namespace clip = kqnav::draw::clip;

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

// Rotated input goes to g_stPtBuf; unrotated input is used as it is.
const MAPPOINT* RotatedInput(const MAPPOINT* pts, int32_t count, const MAPOBJ* view) {
  if (!Graph_IsRotated(&view->stClip)) return pts;
  Graph_Revolve(pts, count, g_stPtBuf, &view->stClip);
  return g_stPtBuf;
}

// Global_WorToSen over a run of points, in place.
void ToScreen(MAPPOINT* p, int32_t n, const MAPOBJ* view) {
  const kqnav::draw::ViewScreen toScreen(*view);
  for (int32_t i = 0; i < n; ++i) p[i] = toScreen(p[i].x, p[i].y);
}

// The 3D point transform of the view's camera over a run of points, in place.
void ToScreen3D(MAPPOINT* p, int32_t n, const MAPOBJ* view) { clip::ProjectRun3D(p, n, view); }

using ConvertFn = void (*)(MAPPOINT*, int32_t, const MAPOBJ*);

// Polyline clip to `rect` (Sgllineclip on each segment), each part converted by `convert`.
int32_t Line2dClip(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                   const MAPOBJ* view, const RECT* rect, ConvertFn convert) {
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
  // Sgllineclip, but a segment with both ends inside is taken whole and one with both ends
  // beyond a side is left out without its cutting loop, as that loop would leave them. The
  // segments come in order, each from the point the last one ended at, so that point's outcode
  // is kept for the next segment.
  MAPPOINT last = pts[0];
  int32_t lastCode = Graph_Encode(last.x, last.y, rect);
  auto segment = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* to, int32_t* k,
                     const RECT* r) {
    const int32_t c1 = x1 == last.x && y1 == last.y ? lastCode : Graph_Encode(x1, y1, r);
    const int32_t c2 = Graph_Encode(x2, y2, r);
    last = MAPPOINT{x2, y2};
    lastCode = c2;
    if ((c1 | c2) == 0) {
      to[0] = {x1, y1};
      to[1] = {x2, y2};
      ++*k;
      return 0;
    }
    if ((c1 & c2) != 0) return 0;
    return Sgllineclip(x1, y1, x2, y2, to, k, r);
  };
  return clip::CutParts(pts, count, out, parts, segment, rect, convert, view);
}

// Clip the ring against the window; the result (closed) is left in `out`.
// Returns false when nothing is left.
bool ClipRing(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
              const RECT& w) {
  auto side = [&w](const MAPPOINT& s, const MAPPOINT& e, MAPPOINT* to, int32_t k, int32_t* n) {
    return SglLandClip(s.x, s.y, e.x, e.y, to, w.left, w.top, w.right, w.bottom, k, n,
                       KQ_PT_BUF_SIZE) != 0;
  };
  return clip::ClipRing(ring, count, out, outCount, w, true, side);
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
  // Any cut of the far end means the polyline leaves the window here.
  int32_t moved = 0;
  if (!clip::CutToRect(&x1, &y1, &x2, &y2, rect, &Interpolate, [&](int32_t) { moved = 1; }))
    return 0;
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
  return Line2dClip(pts, count, out, parts, view, &view->stClip.rcClip, &ToScreen);
}

int32_t Graph_Line2dClipEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                           const MAPOBJ* view) {
  if (view == nullptr) return 0;
  return Line2dClip(pts, count, out, parts, view, &view->stClip.rcClip, &ToScreen);
}

int32_t Graph_Line2dClipFor3D(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                              const MAPOBJ* view) {
  if (view == nullptr) return 0;
  return Line2dClip(pts, count, out, parts, view, &view->stClip.stTrap.rcOuter, &ToScreen3D);
}

int32_t Graph_Line2dClipFor3DEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                                const MAPOBJ* view) {
  if (view == nullptr) return 0;
  return Line2dClip(pts, count, out, parts, view, &view->stClip.stTrap.rcOuter, &ToScreen3D);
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
  return clip::AppendEdge(inside(x1, y1), inside(x2, y2), MAPPOINT{x2, y2}, crossing, out, outCount,
                          capacity);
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
