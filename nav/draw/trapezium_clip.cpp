#include "trapezium_clip.h"

#include <cmath>
#include <limits>

#include "camera3d.h"
#include "line_clip.h"
#include "pub_buffers.h"

namespace {

constexpr int kMaxTrapPasses = 8;  // each pass clears an outcode bit for good

int32_t TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Value at t of the line through (t1, v1), (t2, v2): v1 + (v2 - v1)(t - t1)/(t2 - t1).
int32_t CrossInt(int32_t t1, int32_t v1, int32_t t2, int32_t v2, int32_t t) {
  if (t1 == t2) return v1;
  const int64_t num = (static_cast<int64_t>(v2) - v1) * (static_cast<int64_t>(t) - t1);
  return static_cast<int32_t>(v1 + num / (static_cast<int64_t>(t2) - t1));
}

int32_t CrossDbl(int32_t t1, int32_t v1, int32_t t2, int32_t v2, int32_t t) {
  if (t1 == t2) return v1;
  return TruncToInt(v1 + (static_cast<double>(v2) - v1) * (static_cast<double>(t) - t1) /
                             (static_cast<double>(t2) - t1));
}

using CrossFn = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t);

double LineAt(const LINEKB& l, int32_t x) { return l.dK * x + l.dB; }

int32_t TrapSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out, int32_t* partLen,
                    const TRAPEZIUM* trap, CrossFn cross, bool exact) {
  const RECT* r = &trap->rcOuter;
  int32_t c1 = Graph_Encode(x1, y1, r), c2 = Graph_Encode(x2, y2, r);
  int32_t leaving = 0;
  for (int pass = 0; c1 | c2; ++pass) {
    if ((c1 & c2) || pass == kMaxTrapPasses) return 0;
    const int32_t c = c1 ? c1 : c2;
    int32_t x, y;
    if (c & kCodeLeft) {
      x = r->left;
      y = cross(x1, y1, x2, y2, x);
    } else if (c & kCodeRight) {
      x = r->right;
      y = cross(x1, y1, x2, y2, x);
    } else if (c & kCodeBottom) {
      y = r->bottom;
      x = cross(y1, x1, y2, x2, y);
    } else {
      y = r->top;
      x = cross(y1, x1, y2, x2, y);
    }
    if (c == c1) {
      x1 = x;
      y1 = y;
      c1 = Graph_Encode(x1, y1, r);
    } else {
      if (c & (kCodeTop | kCodeBottom)) leaving = 1;
      x2 = x;
      y2 = y;
      c2 = Graph_Encode(x2, y2, r);
    }
  }

  // Ends beside the inner rectangle may lie beyond a side line (on it counts as beyond).
  auto beyond = [&](const LINEKB& line, int32_t x, int32_t y) {
    const double v = LineAt(line, x);
    return exact ? v >= y : TruncToInt(v) >= y;
  };
  const int32_t i1 = Graph_Encode(x1, y1, &trap->rcInner),
                i2 = Graph_Encode(x2, y2, &trap->rcInner);
  const bool left1 = (i1 & kCodeLeft) && beyond(trap->lnLeft, x1, y1);
  const bool left2 = (i2 & kCodeLeft) && beyond(trap->lnLeft, x2, y2);
  const bool right1 = (i1 & kCodeRight) && beyond(trap->lnRight, x1, y1);
  const bool right2 = (i2 & kCodeRight) && beyond(trap->lnRight, x2, y2);
  if ((left1 && left2) || (right1 && right2)) return 0;
  if (left1 || left2 || right1 || right2) {
    LINEKB seg;
    Graph_X2PToLine(x1, y1, x2, y2, &seg);
    MAPPOINT p;
    if (left2) {
      Graph_X2LToPoint(&seg, &trap->lnLeft, &p);
      x2 = p.x;
      y2 = p.y;
      leaving = 1;
    } else if (left1) {
      Graph_X2LToPoint(&seg, &trap->lnLeft, &p);
      x1 = p.x;
      y1 = p.y;
    }
    if (right2) {
      Graph_X2LToPoint(&seg, &trap->lnRight, &p);
      x2 = p.x;
      y2 = p.y;
      leaving = 1;
    } else if (right1) {
      Graph_X2LToPoint(&seg, &trap->lnRight, &p);
      x1 = p.x;
      y1 = p.y;
    }
  }
  out[0] = {x1, y1};
  out[1] = {x2, y2};
  ++*partLen;
  return leaving;
}

using TrapSegmentFn = int32_t (*)(int32_t, int32_t, int32_t, int32_t, MAPPOINT*, int32_t*,
                                  const TRAPEZIUM*);

// Rotated world points to the screen of a 3D view, in place.
void ProjectRun(MAPPOINT* p, int32_t n, const MAPOBJ* view) {
  for (int32_t i = 0; i < n; ++i) {
    int32_t x = 0, y = 0;  // a point at the eye's depth has no screen position
    Graph_3DTransf_f(view, p[i].x, p[i].y, &x, &y);
    p[i] = {x, y};
  }
}

int32_t TrapPolyline(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                     const MAPOBJ* view, TrapSegmentFn clipSegment) {
  if (pts == nullptr || out == nullptr || parts == nullptr || view == nullptr) return 0;
  if (count < 2 || count > KQ_PT_BUF_SIZE) return 0;
  const TRAPEZIUM* trap = &view->stClip.stTrap;
  int32_t total = 0, k = 1, n = 0;
  for (int32_t i = 1; i < count && n < kMaxClipParts; ++i) {
    if (total + k >= KQ_PT_BUF_SIZE) break;
    const int32_t r =
        clipSegment(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, &out[total + k - 1], &k, trap);
    if (r == 1) {
      ProjectRun(&out[total], k, view);
      parts[n++] = k;
      total += k;
      k = 1;
    } else if (i == count - 1 && k != 1) {
      ProjectRun(&out[total], k, view);
      parts[n++] = k;
      k = 1;
    }
  }
  if (k != 1 && n < kMaxClipParts) {
    ProjectRun(&out[total], k, view);
    parts[n++] = k;
  }
  return n;
}

// Ring against the four sides; result (closed) in `out`. False when nothing is left.
bool TrapRing(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
              const TRAPEZIUM* trap) {
  *outCount = 0;
  if (ring == nullptr || out == nullptr || count < 2 || count > KQ_PT_BUF_SIZE) return false;
  const RECT& w = trap->rcOuter;
  int32_t minX = ring[0].x, maxX = ring[0].x, minY = ring[0].y, maxY = ring[0].y;
  for (int32_t i = 1; i < count; ++i) {
    minX = ring[i].x < minX ? ring[i].x : minX;
    maxX = ring[i].x > maxX ? ring[i].x : maxX;
    minY = ring[i].y < minY ? ring[i].y : minY;
    maxY = ring[i].y > maxY ? ring[i].y : maxY;
  }
  if (maxX < w.left || minX > w.right || maxY < w.bottom || minY > w.top) return false;
  int32_t n = 0;
  for (int32_t i = 1; i < count; ++i) {
    if (!SglLandtClip(ring[i - 1].x, ring[i - 1].y, ring[i].x, ring[i].y, m_stOutpt, trap, 0, &n,
                      KQ_PT_BUF_SIZE))
      return false;
  }
  if (n == 0) return false;
  for (int32_t side = 1; side <= 3; ++side) {
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {
      const MAPPOINT& s = m_stOutpt[i == 0 ? n - 1 : i - 1];
      const MAPPOINT& e = m_stOutpt[i];
      if (!SglLandtClip(s.x, s.y, e.x, e.y, out, trap, side, &m, KQ_PT_BUF_SIZE)) return false;
    }
    if (m == 0) return false;
    n = m;
    if (side < 3) {
      for (int32_t i = 0; i < n; ++i) m_stOutpt[i] = out[i];
    }
  }
  if (n >= KQ_PT_BUF_SIZE) return false;
  out[n] = out[0];
  *outCount = n + 1;
  return true;
}

}  // namespace

int32_t Sgltlineclip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out,
                     int32_t* partLen, const TRAPEZIUM* trap) {
  return TrapSegment(x1, y1, x2, y2, out, partLen, trap, &CrossInt, false);
}

int32_t SgltlineclipEx(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out,
                       int32_t* partLen, const TRAPEZIUM* trap) {
  return TrapSegment(x1, y1, x2, y2, out, partLen, trap, &CrossDbl, true);
}

int32_t Graph_TrapeziumClip(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                            const MAPOBJ* view) {
  return TrapPolyline(pts, count, out, parts, view, &Sgltlineclip);
}

int32_t Graph_TrapeziumClipEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                              const MAPOBJ* view) {
  return TrapPolyline(pts, count, out, parts, view, &SgltlineclipEx);
}

int32_t SglLandtClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out,
                     const TRAPEZIUM* trap, int32_t side, int32_t* outCount, int32_t capacity) {
  const RECT& r = trap->rcOuter;
  auto inside = [&](int32_t x, int32_t y) {
    switch (side) {
      case 0:
        return TruncToInt(LineAt(trap->lnLeft, x)) <= y;
      case 1:
        return y <= r.top;
      case 2:
        return TruncToInt(LineAt(trap->lnRight, x)) <= y;
      default:
        return y >= r.bottom;
    }
  };
  auto crossing = [&]() -> MAPPOINT {
    if (side == 0 || side == 2) {
      LINEKB edge;
      Graph_X2PToLine(x1, y1, x2, y2, &edge);
      MAPPOINT p;
      Graph_X2LToPoint(&edge, side == 0 ? &trap->lnLeft : &trap->lnRight, &p);
      return p;
    }
    const int32_t y = side == 1 ? r.top : r.bottom;
    if (y2 == y1) return {x1, y};
    return {
        TruncToInt(x1 + std::trunc((static_cast<double>(x2) - x1) * (static_cast<double>(y) - y1) /
                                   (static_cast<double>(y2) - y1))),
        y};
  };
  int32_t n = *outCount;
  bool overflow = false;
  auto add = [&](MAPPOINT p) {
    if (n >= capacity) {
      overflow = true;
      return;
    }
    out[n++] = p;
  };
  const bool sIn = inside(x1, y1), eIn = inside(x2, y2);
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

void Graph_AreatClipEx(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                       const MAPOBJ* view) {
  if (outCount == nullptr) return;
  *outCount = 0;
  if (view == nullptr) return;
  TrapRing(ring, count, out, outCount, &view->stClip.stTrap);
}

void Graph_AreatClip(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                     const MAPOBJ* view) {
  if (outCount == nullptr) return;
  *outCount = 0;
  if (view == nullptr) return;
  if (!TrapRing(ring, count, out, outCount, &view->stClip.stTrap)) return;
  if (view->stClip.lMode == 1) ProjectRun(out, *outCount, view);
}
