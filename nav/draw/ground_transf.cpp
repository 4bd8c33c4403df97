/*
 * Turns world coordinates into points on the ground plane of a 3D view, with x and z counted in
 * the view's scale units from the clip centre and y set to 0. The forward paths rotate the input
 * when the view is rotated, leave out what cannot be seen, and divide by the units last, so
 * clipping works in rotated world units. One function goes the other way, from ground points to a
 * clipped screen polygon. Polygons and polylines share the global buffers g_stPtBuf and m_stOutpt,
 * so calls must not overlap, and the view's clip state must be filled beforehand.
 */
#include "ground_transf.h"

#include <allegro/base.h>
#include <allegro/fmaths.h>

#include <algorithm>
#include <memory>
#include <new>

#include "camera3d.h"
#include "clip_window.h"
#include "line_clip.h"
#include "pub_buffers.h"
#include "trapezium_clip.h"

namespace {

constexpr int32_t kTransfBelowView = 1000;  // extra world units below rcView for single points
constexpr int32_t kAboveHorizonRows = 15;   // rows above the horizon still drawn

// East gives a negative x: with lUnitX 100, a point 250 east of the centre gives -2, the fraction
// being dropped towards zero. The 64-bit difference cannot overflow for longitudes far apart.
int32_t GroundX(const MAPOBJ* v, int32_t lon) {
  return static_cast<int32_t>(-((static_cast<int64_t>(lon) - v->stClip.lCenterLon) / v->lUnitX));
}
int32_t GroundZ(const MAPOBJ* v, int32_t lat) {
  return static_cast<int32_t>((static_cast<int64_t>(lat) - v->stClip.lCenterLat) / v->lUnitY);
}
// Must hold before GroundX or GroundZ is called, as both divide by these units.
bool HasUnits(const MAPOBJ* v) { return v != nullptr && v->lUnitX != 0 && v->lUnitY != 0; }

// Rotated ground point of g_MainMap, or false when not visible.
bool VisiblePoint(int32_t lon, int32_t lat, int32_t* gx, int32_t* gz) {
  const MAPOBJ* v = &g_MainMap;
  if (!HasUnits(v) || v->stClip.lMode != 1) return false;
  const RECT& w = v->rcWorld;
  // Tests the unrotated point, so it has to come before the rotation; rcView below is compared
  // with the rotated one.
  if (lon < w.left || lon > w.right || lat > w.top || lat < w.bottom) return false;
  MAPPOINT p{lon, lat};
  if (Graph_IsRotated(&v->stClip)) Graph_Revolve(&p, 1, &p, &v->stClip);
  RECT r = v->stClip.rcView;
  // The top is the larger latitude, so subtracting widens the window; the 64-bit step stops at
  // INT32_MIN instead of wrapping.
  r.bottom =
      static_cast<int32_t>(std::max<int64_t>(int64_t{r.bottom} - kTransfBelowView, INT32_MIN));
  if (Graph_Encode(p.x, p.y, &r) != 0) return false;
  int32_t sx, sy;
  if (!Graph_3DTransf_f(v, p.x, p.y, &sx, &sy)) return false;
  // With m_height 100, row 85 still passes and row 84 does not. The bottom of the screen is not
  // tested.
  if (sx < v->rcScreen.left || sx > v->rcScreen.right || sy < m_height - kAboveHorizonRows)
    return false;
  *gx = GroundX(v, p.x);
  *gz = GroundZ(v, p.y);
  return true;
}

void ToGround(const MAPOBJ* v, const MAPPOINT& p, GROUNDPOINT* g) {
  *g = {GroundX(v, p.x), 0, GroundZ(v, p.y)};
}
void ToGround(const MAPOBJ* v, const MAPPOINT& p, GROUNDPOINTF* g) {
  *g = {static_cast<double>(GroundX(v, p.x)), 0.0, static_cast<double>(GroundZ(v, p.y))};
}

// Polyline parts as Graph_Line2dClip builds them, kept points gathered in
// g_stPtBuf and written out as ground points part by part.
template <typename Ground, typename SegmentClip>
int32_t GroundPolyline(const MAPPOINT* pts, int32_t count, Ground* out, int32_t* parts,
                       const MAPOBJ* view, SegmentClip clipSegment) {
  // Parts lie one after another in out, and parts holds only their lengths: 3 and 2 mean out[0..2]
  // and out[3..4]. The caller provides room for kMaxClipParts lengths.
  if (pts == nullptr || out == nullptr || parts == nullptr || !HasUnits(view)) return 0;
  if (count < 2 || count > KQ_PT_BUF_SIZE) return 0;
  const MAPPOINT* src = pts;
  if (Graph_IsRotated(&view->stClip)) {
    Graph_Revolve(pts, count, m_stOutpt, &view->stClip);
    src = m_stOutpt;
  }
  // total counts the points of closed parts, k those of the open one. k starts at 1 for the slot
  // of the first point, so k == 1 means nothing is kept yet.
  int32_t total = 0, k = 1, n = 0;
  auto close = [&](int32_t len) {
    for (int32_t i = 0; i < len; ++i) ToGround(view, g_stPtBuf[total + i], &out[total + i]);
    parts[n++] = len;
  };
  for (int32_t i = 1; i < count && n < kMaxClipParts; ++i) {
    if (total + k >= KQ_PT_BUF_SIZE) break;
    // Writing starts at the open part's last slot, so the joint of two segments is stored once.
    const int32_t r =
        clipSegment(src[i - 1].x, src[i - 1].y, src[i].x, src[i].y, &g_stPtBuf[total + k - 1], &k);
    if (r == 1) {
      close(k);
      total += k;
      k = 1;
    } else if (i == count - 1 && k != 1) {
      close(k);
      // Without this reset the check after the loop would write the last part twice.
      k = 1;
    }
  }
  // A part is still open here only after the break on a full buffer.
  if (k != 1 && n < kMaxClipParts) close(k);
  return n;
}

}  // namespace

// Gives 16.16 values, so a ground x of 3 becomes 196608; the outputs stay untouched on 0.
int32_t Graph_Transf(int32_t lon, int32_t lat, int32_t* x, int32_t* y, int32_t* z) {
  int32_t gx, gz;
  if (!VisiblePoint(lon, lat, &gx, &gz)) return 0;
  *x = itofix(gx);
  *y = 0;
  *z = itofix(gz);
  return 1;
}

int32_t Graph_Transf_f(int32_t lon, int32_t lat, double* x, double* y, double* z) {
  int32_t gx, gz;
  if (!VisiblePoint(lon, lat, &gx, &gz)) return 0;
  *x = gx;
  *y = 0.0;
  *z = gz;
  return 1;
}

// Rotates the caller's ring in place, so its old coordinates are lost on a rotated view. Clipping
// can add corners, so out may need more than count entries.
void Graph_AreaTransf(MAPPOINT* ring, int32_t count, GROUNDPOINT* out, int32_t* outCount,
                      const MAPOBJ* view) {
  if (outCount == nullptr) return;
  *outCount = 0;
  if (ring == nullptr || out == nullptr || !HasUnits(view) || count < 2 || count > KQ_PT_BUF_SIZE)
    return;
  if (Graph_IsRotated(&view->stClip)) Graph_Revolve(ring, count, ring, &view->stClip);
  int32_t n = 0;
  Graph_AreatClipEx(ring, count, g_stPtBuf, &n, view);
  if (n < 3) return;
  for (int32_t i = 0; i < n; ++i) ToGround(view, g_stPtBuf[i], &out[i]);
  *outCount = n;
}

// Keeps or drops the polygon whole by its box, which is compared as given; only the ring is
// rotated here, and not when the box is rejected.
void Graph_AreaTransfEx(MAPPOINT* ring, int32_t count, int32_t minX, int32_t maxY, int32_t maxX,
                        int32_t minY, GROUNDPOINT* out, int32_t* outCount, const MAPOBJ* view) {
  if (outCount == nullptr) return;
  *outCount = 0;
  if (ring == nullptr || out == nullptr || !HasUnits(view) || count < 1 || count > KQ_PT_BUF_SIZE)
    return;
  const TRAPEZIUM& t = view->stClip.stTrap;
  const RECT& r = t.rcOuter;
  if (minX > r.right || maxX < r.left || maxY < r.bottom || minY > r.top) return;
  if (Graph_IsRotated(&view->stClip)) Graph_Revolve(ring, count, ring, &view->stClip);
  auto at = [](const LINEKB& l, int32_t x) {
    const double v = l.dK * x + l.dB;
    return v >= INT32_MAX ? INT32_MAX : v <= INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
  };
  // For a left line falling to the right, the lowest point over the box is at maxX. With y = -2x +
  // 10 and maxX 3 that is 4, so maxY 4 is dropped and 5 kept. The right line mirrors this at minX.
  if (maxY <= at(t.lnLeft, maxX) || maxY <= at(t.lnRight, minX)) return;
  for (int32_t i = 0; i < count; ++i) ToGround(view, ring[i], &out[i]);
  *outCount = count;
}

// The result points into g_stPtBuf: the caller must not free it and must use it before the buffer
// is filled again.
void Graph_AreaTransfOutUse(const GROUNDPOINT* pts, int32_t count, MAPPOINT** out,
                            int32_t* outCount, const MAPOBJ* view) {
  if (outCount == nullptr) return;
  *outCount = 0;
  if (pts == nullptr || out == nullptr || !HasUnits(view) || count < 2 || count > KQ_PT_BUF_SIZE)
    return;
  const CLIPINFO& c = view->stClip;
  const int64_t lon = c.lCenterLon, lat = c.lCenterLat;
  const int64_t eyeRow = static_cast<int64_t>(static_cast<int32_t>(-c.stCam.dEyeZ));
  bool cut = false;
  for (int32_t i = 0; i < count && !cut; ++i) cut = pts[i].z < eyeRow;

  // The work array holds the input and, after a cut, every point the cut kept or added.
  int32_t n = count;
  if (cut) {
    std::unique_ptr<MAPPOINT[]> world(new (std::nothrow) MAPPOINT[count]);
    if (!world) return;
    // Inverse of GroundX and GroundZ; the points are already in the rotated frame, so no rotation
    // follows.
    for (int32_t i = 0; i < count; ++i)
      world[i] = {static_cast<int32_t>(lon - int64_t{pts[i].x} * view->lUnitX),
                  static_cast<int32_t>(lat + int64_t{pts[i].z} * view->lUnitY)};
    Graph_AreatClipEx(world.get(), count, g_stPtBuf, &n, view);
    if (n < 3) return;
  }
  // A separate array is needed because g_stPtBuf is the source after a cut and the target of the
  // last clip.
  std::unique_ptr<MAPPOINT[]> work(new (std::nothrow) MAPPOINT[n]);
  if (!work) return;
  for (int32_t i = 0; i < n; ++i) {
    int32_t sx, sy;
    if (cut) {
      if (!Graph_3DTransf_f(view, g_stPtBuf[i].x, g_stPtBuf[i].y, &sx, &sy)) return;
    } else {
      double ex, ey, ez, px, py;
      apply_matrix_f(&c.stCam.mView, pts[i].x, pts[i].y, pts[i].z, &ex, &ey, &ez);
      if (!persp_project_f(ex, ey, ez, &px, &py)) return;
      // Limits of 2.0e9 fit int32_t, which keeps the conversion defined.
      sx = static_cast<int32_t>(std::clamp(px, -2.0e9, 2.0e9));
      sy = static_cast<int32_t>(std::clamp(py, -2.0e9, 2.0e9));
    }
    work[i] = {sx, sy};
  }
  const RECT& s = view->rcScreen;
  Graph_AreasClipOut(work.get(), n, g_stPtBuf, outCount, s.left, s.bottom, s.right, s.top);
  *out = g_stPtBuf;
}

int32_t Graph_LineTransf(const MAPPOINT* pts, int32_t count, GROUNDPOINT* out, int32_t* parts,
                         const MAPOBJ* view) {
  // A null view is refused by GroundPolyline before the clipper could use t.
  const TRAPEZIUM* t = view ? &view->stClip.stTrap : nullptr;
  return GroundPolyline(pts, count, out, parts, view,
                        [t](int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* o,
                            int32_t* k) { return Sgltlineclip(x1, y1, x2, y2, o, k, t); });
}

int32_t Graph_LineTransfEx(const MAPPOINT* pts, int32_t count, GROUNDPOINTF* out, int32_t* parts,
                           const MAPOBJ* view) {
  const TRAPEZIUM* t = view ? &view->stClip.stTrap : nullptr;
  return GroundPolyline(pts, count, out, parts, view,
                        [t](int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* o,
                            int32_t* k) { return Sgltlineclip(x1, y1, x2, y2, o, k, t); });
}

// Clips to the outer rectangle instead of the trapezium's slanted sides.
int32_t Graph_LineTransfRect(const MAPPOINT* pts, int32_t count, GROUNDPOINT* out, int32_t* parts,
                             const MAPOBJ* view) {
  const RECT* r = view ? &view->stClip.stTrap.rcOuter : nullptr;
  return GroundPolyline(pts, count, out, parts, view,
                        [r](int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* o,
                            int32_t* k) { return SgllineclipEx(x1, y1, x2, y2, o, k, r); });
}

int32_t Graph_LineTransfRect_f(const MAPPOINT* pts, int32_t count, GROUNDPOINTF* out,
                               int32_t* parts, const MAPOBJ* view) {
  const RECT* r = view ? &view->stClip.stTrap.rcOuter : nullptr;
  return GroundPolyline(pts, count, out, parts, view,
                        [r](int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* o,
                            int32_t* k) { return Sgllineclip(x1, y1, x2, y2, o, k, r); });
}
