/*
 * Cuts lines and closed rings to the trapezium of ground that a 3D view shows, bounded by the
 * sloping lines lnLeft and lnRight and by the top and bottom of rcOuter. For lines, TrapSegment
 * cuts a segment to rcOuter first and then cuts ends beside rcInner at the sloping lines. For
 * rings, SglLandtClip takes one edge against one side per call. The line functions come in two
 * forms that share this path and differ only in rounding. The trapezium is read from the view's
 * stClip, and no state is kept between calls.
 */
#include "trapezium_clip.h"

#include <cmath>
#include <limits>

#include "camera3d.h"
#include "clip_loops.h"
#include "line_clip.h"
#include "pub_buffers.h"

namespace {

namespace clip = kqnav::draw::clip;

int32_t TruncToInt(double v) {
  // A NaN is unequal to itself and gives 0. Values past an int32 limit stop at that limit, because
  // the plain cast is undefined for them.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// Value at t of the line through (t1, v1), (t2, v2): v1 + (v2 - v1)(t - t1)/(t2 - t1).
int32_t CrossInt(int32_t t1, int32_t v1, int32_t t2, int32_t v2, int32_t t) {
  // Equal t values would divide by zero, so the first end's value is returned.
  if (t1 == t2) return v1;
  const int64_t num = (static_cast<int64_t>(v2) - v1) * (static_cast<int64_t>(t) - t1);
  // Only the offset is truncated toward zero: from (0, 20) to (4, 10) at t = 1 it is -10 / 4 = -2,
  // giving 18.
  return static_cast<int32_t>(v1 + num / (static_cast<int64_t>(t2) - t1));
}

// Follows the same line as CrossInt but truncates the sum, not the offset: (0, 20) to (4, 10) at t
// = 1 is 17.5 and gives 17, where CrossInt gives 18.
int32_t CrossDbl(int32_t t1, int32_t v1, int32_t t2, int32_t v2, int32_t t) {
  if (t1 == t2) return v1;
  return TruncToInt(v1 + (static_cast<double>(v2) - v1) * (static_cast<double>(t) - t1) /
                             (static_cast<double>(t2) - t1));
}

using CrossFn = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t);

double LineAt(const LINEKB& l, int32_t x) { return l.dK * x + l.dB; }

int32_t TrapSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out, int32_t* partLen,
                    const TRAPEZIUM* trap, CrossFn cross, bool exact) {
  // A far end cut at the far or the near edge leaves the ground; one cut at the outer
  // rectangle's left or right side does not by itself.
  int32_t leaving = 0;
  if (!clip::CutToRect(&x1, &y1, &x2, &y2, &trap->rcOuter, cross, [&](int32_t c) {
        if (c & (kCodeTop | kCodeBottom)) leaving = 1;
      }))
    return 0;

  // Ends beside the inner rectangle may lie beyond a side line (on it counts as beyond).
  auto beyond = [&](const LINEKB& line, int32_t x, int32_t y) {
    const double v = LineAt(line, x);
    // The two tests can differ for negative values: with the line at -10.5 and y at -10, the exact
    // one says not beyond, while the truncated one compares -10 >= -10 and says beyond.
    return exact ? v >= y : TruncToInt(v) >= y;
  };
  const int32_t i1 = Graph_Encode(x1, y1, &trap->rcInner),
                i2 = Graph_Encode(x2, y2, &trap->rcInner);
  const bool left1 = (i1 & kCodeLeft) && beyond(trap->lnLeft, x1, y1);
  const bool left2 = (i2 & kCodeLeft) && beyond(trap->lnLeft, x2, y2);
  const bool right1 = (i1 & kCodeRight) && beyond(trap->lnRight, x1, y1);
  const bool right2 = (i2 & kCodeRight) && beyond(trap->lnRight, x2, y2);
  // With both ends past the same side line nothing is left, and neither out nor partLen is
  // changed.
  if ((left1 && left2) || (right1 && right2)) return 0;
  if (left1 || left2 || right1 || right2) {
    LINEKB seg;
    // The line is taken once, before an end moves, so when one end is cut at the left and the
    // other at the right, both crossings lie on the same line.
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
  // Two points are stored but the count rises by one, so the far end is not yet counted here.
  ++*partLen;
  return leaving;
}

using TrapSegmentFn = int32_t (*)(int32_t, int32_t, int32_t, int32_t, MAPPOINT*, int32_t*,
                                  const TRAPEZIUM*);

// Rotated world points to the screen of a 3D view, in place.
void ProjectRun(MAPPOINT* p, int32_t n, const MAPOBJ* view) { clip::ProjectRun3D(p, n, view); }

int32_t TrapPolyline(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                     const MAPOBJ* view, TrapSegmentFn clipSegment) {
  if (pts == nullptr || out == nullptr || parts == nullptr || view == nullptr) return 0;
  if (count < 2 || count > KQ_PT_BUF_SIZE) return 0;
  return clip::CutParts(pts, count, out, parts, clipSegment, &view->stClip.stTrap, &ProjectRun,
                        view);
}

// Ring against the four sides; result (closed) in `out`. False when nothing is left.
bool TrapRing(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
              const TRAPEZIUM* trap) {
  // The outer rectangle bounds the ground: a ring beyond it leaves nothing.
  auto side = [trap](const MAPPOINT& s, const MAPPOINT& e, MAPPOINT* to, int32_t k, int32_t* n) {
    return SglLandtClip(s.x, s.y, e.x, e.y, to, trap, k, n, KQ_PT_BUF_SIZE) != 0;
  };
  return clip::ClipRing(ring, count, out, outCount, trap->rcOuter, false, side);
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

// Takes the ring edge from (x1, y1) to (x2, y2) against one side: 0 is the left line, 1 the top, 2
// the right line, and other values the bottom. Points on a side are kept, unlike in TrapSegment,
// where an end on a side line counts as beyond it.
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
    // A level edge would divide by zero below, so x1 is used.
    if (y2 == y1) return {x1, y};
    return {
        TruncToInt(x1 + std::trunc((static_cast<double>(x2) - x1) * (static_cast<double>(y) - y1) /
                                   (static_cast<double>(y2) - y1))),
        y};
  };
  return clip::AppendEdge(inside(x1, y1), inside(x2, y2), MAPPOINT{x2, y2}, crossing, out, outCount,
                          capacity);
}

void Graph_AreatClipEx(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                       const MAPOBJ* view) {
  if (outCount == nullptr) return;
  *outCount = 0;
  if (view == nullptr) return;
  TrapRing(ring, count, out, outCount, &view->stClip.stTrap);
}

// Cuts as Graph_AreatClipEx does, then projects the result to the screen when lMode is 1. The
// projection has to come last, since the trapezium is given in the coordinates the points have
// before it.
void Graph_AreatClip(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                     const MAPOBJ* view) {
  if (outCount == nullptr) return;
  *outCount = 0;
  if (view == nullptr) return;
  if (!TrapRing(ring, count, out, outCount, &view->stClip.stTrap)) return;
  if (view->stClip.lMode == 1) ProjectRun(out, *outCount, view);
}
