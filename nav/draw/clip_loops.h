// The loops the flat clippers (line_clip.cpp) and the perspective clippers (trapezium_clip.cpp)
// share; each clipper hands in its own region test, crossing and projection.
#pragma once

#include <cstdint>

#include "camera3d.h"
#include "line_clip.h"
#include "map_object.h"
#include "nav_types.h"
#include "pub_buffers.h"

namespace kqnav::draw::clip {

// Each pass of the segment loop clears at least one outcode bit for good; the cap only guards
// against a malformed rectangle.
inline constexpr int kMaxSegmentPasses = 8;

// Outcode loop of one segment against `r`: the ends outside are moved onto the sides they cross,
// tested in the order left, right, bottom, top. `cross(t1, v1, t2, v2, t)` gives the value at t
// of the line through (t1, v1) and (t2, v2); `farCut(code)` is told the side of each cut of the
// far end. False when the segment lies wholly outside (nothing moved then matters).
template <typename Cross, typename FarCut>
bool CutToRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, const RECT* r, Cross cross,
               FarCut farCut) {
  int32_t c1 = Graph_Encode(*x1, *y1, r), c2 = Graph_Encode(*x2, *y2, r);
  for (int pass = 0; c1 | c2; ++pass) {
    if ((c1 & c2) || pass == kMaxSegmentPasses) return false;
    const int32_t c = c1 ? c1 : c2;
    int32_t x, y;
    if (c & kCodeLeft) {
      x = r->left;
      y = cross(*x1, *y1, *x2, *y2, x);
    } else if (c & kCodeRight) {
      x = r->right;
      y = cross(*x1, *y1, *x2, *y2, x);
    } else if (c & kCodeBottom) {
      y = r->bottom;
      x = cross(*y1, *x1, *y2, *x2, y);
    } else {
      y = r->top;
      x = cross(*y1, *x1, *y2, *x2, y);
    }
    if (c == c1) {
      *x1 = x;
      *y1 = y;
      c1 = Graph_Encode(*x1, *y1, r);
    } else {
      farCut(c);
      *x2 = x;
      *y2 = y;
      c2 = Graph_Encode(*x2, *y2, r);
    }
  }
  return true;
}

// The part building of a polyline: each segment from point i - 1 to point i is handed to
// `clipSegment(x1, y1, x2, y2, out, &k, region)` (as Sgllineclip: 1 when the far end was cut)
// with its output pair at out[total + k - 1], so an accepted segment overwrites the previous
// one's end with its own start. A part ends where the line leaves the region or where it ends;
// `convert(p, n, view)` turns its points into screen points in place. At most kMaxClipParts parts
// and KQ_PT_BUF_SIZE output points; the result is the number of parts.
template <typename Region, typename ClipSegment>
int32_t CutParts(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                 const ClipSegment& clipSegment, const Region* region,
                 void (*convert)(MAPPOINT*, int32_t, const MAPOBJ*), const MAPOBJ* view) {
  int32_t total = 0, k = 1, n = 0;
  for (int32_t i = 1; i < count && n < kMaxClipParts; ++i) {
    // An accepted segment writes out[total + k - 1] and out[total + k].
    if (total + k >= KQ_PT_BUF_SIZE) break;
    const int32_t r = clipSegment(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y,
                                  &out[total + k - 1], &k, region);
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

// Bounding box of a ring's points (count >= 1).
struct RingBox {
  int32_t minX, maxX, minY, maxY;
};
inline RingBox BoundsOf(const MAPPOINT* ring, int32_t count) {
  RingBox b{ring[0].x, ring[0].x, ring[0].y, ring[0].y};
  for (int32_t i = 1; i < count; ++i) {
    b.minX = ring[i].x < b.minX ? ring[i].x : b.minX;
    b.maxX = ring[i].x > b.maxX ? ring[i].x : b.maxX;
    b.minY = ring[i].y < b.minY ? ring[i].y : b.minY;
    b.maxY = ring[i].y > b.maxY ? ring[i].y : b.maxY;
  }
  return b;
}

// A polygon clip: a closed ring in, the closed ring of what lies inside the region in `out`
// (KQ_PT_BUF_SIZE points), *outCount 0 and false when nothing is left or room ran out. A ring
// whose box lies beyond a side of `bounds` leaves nothing; with `keepInside`, one whose box lies
// within `bounds` comes out as the side passes would leave it (from its second point on, closed
// again) without them. The four side passes: side 0 over the input's edges into m_stOutpt (the
// closing edge comes from the ring's repeated first point), sides 1 to 3 over every edge of the
// current ring, closing edge first, into `out` (copied back for the next side); the result ring
// is closed again by a copy of its first point. `clipEdge(s, e, out, side, &n)` appends what one
// edge leaves (false when a point had to be dropped).
template <typename ClipEdge>
bool ClipRing(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
              const RECT& bounds, bool keepInside, ClipEdge clipEdge) {
  *outCount = 0;
  if (ring == nullptr || out == nullptr || count < 2 || count > KQ_PT_BUF_SIZE) return false;
  const RingBox b = BoundsOf(ring, count);
  const RECT& w = bounds;
  if (b.maxX < w.left || b.minX > w.right || b.maxY < w.bottom || b.minY > w.top) return false;
  if (keepInside && b.minX >= w.left && b.maxX <= w.right && b.minY >= w.bottom &&
      b.maxY <= w.top) {
    for (int32_t i = 1; i < count; ++i) out[i - 1] = ring[i];
    out[count - 1] = ring[1];
    *outCount = count;
    return true;
  }
  int32_t n = 0;
  for (int32_t i = 1; i < count; ++i) {
    if (!clipEdge(ring[i - 1], ring[i], m_stOutpt, 0, &n)) return false;
  }
  if (n == 0) return false;
  for (int32_t side = 1; side <= 3; ++side) {
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {  // closing edge first: the ring keeps its order
      if (!clipEdge(m_stOutpt[i == 0 ? n - 1 : i - 1], m_stOutpt[i], out, side, &m)) return false;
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

// What one polygon edge S to E leaves against one side, appended at out[*outCount]: S outside
// and E inside, the crossing and E; S inside and E outside, the crossing; both inside, E; both
// outside, nothing. `crossing()` is asked only when it is needed. At most `capacity` points are
// kept: 0 when one had to be dropped, else 1.
template <typename Crossing>
int32_t AppendEdge(bool sIn, bool eIn, MAPPOINT end, Crossing crossing, MAPPOINT* out,
                   int32_t* outCount, int32_t capacity) {
  int32_t n = *outCount;
  bool overflow = false;
  auto add = [&](MAPPOINT p) {
    if (n >= capacity) {
      overflow = true;
      return;
    }
    out[n++] = p;
  };
  if (!sIn && eIn) {
    add(crossing());
    add(end);
  } else if (sIn && !eIn) {
    add(crossing());
  } else if (sIn && eIn) {
    add(end);
  }
  *outCount = n;
  return overflow ? 0 : 1;
}

// The 3D point transform of the view's camera over a run of rotated world points, in place; a
// point at the eye's depth has no screen position and becomes (0, 0).
inline void ProjectRun3D(MAPPOINT* p, int32_t n, const MAPOBJ* view) {
  for (int32_t i = 0; i < n; ++i) {
    int32_t x = 0, y = 0;
    Graph_3DTransf_f(view, p[i].x, p[i].y, &x, &y);
    p[i] = MAPPOINT{x, y};
  }
}

}  // namespace kqnav::draw::clip
