// Route graphics of a view: the path object (start, way points and destination, the route's
// lines and direction arrows on the screen, the current maneuver's arrow, the 3D lines of a
// perspective view), the turn arrows of the coming maneuvers and the route's bounds.
#include "route_map.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "arrows.h"
#include "geometry.h"
#include "ground_transf.h"
#include "guide_errors.h"
#include "guide_sound_state.h"
#include "line_clip.h"
#include "pub_buffers.h"
#include "pub_error.h"
#include "sys_param.h"

// Turns the roads of a guide route into geometry that can be drawn. Roads that meet the view are
// clipped part by part into Grown arrays, whose buffers then pass to a PATHOBJECT and are released
// by RouteMap_FreePathObject. The piece of route around a maneuver comes from ArrowWorldPoints,
// which feeds both the flat arrow and the arrows with a 3D shaft. The path getters hand out
// pointers to the two globals here, so a new call of a getter replaces what its last call
// returned.
PATHOBJECT g_PathObject;
PATHOBJECTEX g_PathObjectEx;

namespace kqroutemap {

// An array grown by doubling; the caller owns p (malloc) once it takes it.
template <typename T>
struct Grown {
  // There is no destructor: whoever holds the array must free p or hand it on, also after a failed
  // Add.
  T* p = nullptr;
  int32_t n = 0, cap = 0;
  bool Add(const T& v) {
    if (n == cap) {
      const int32_t c = cap == 0 ? 8 : cap * 2;
      // The result goes to q first, because a failed realloc leaves the old block alive and p must
      // still reach it to be freed. Capacity runs 8, 16, 32 and so on; elements move as raw bytes,
      // so T must be trivially copyable.
      void* q = std::realloc(p, sizeof(T) * static_cast<size_t>(c));
      if (q == nullptr) return false;
      p = static_cast<T*>(q);
      cap = c;
    }
    p[n++] = v;
    return true;
  }
};

// Each line owns its point array, so those go before the array of lines; a null array is accepted
// whatever n says.
void FreeLines(LINEOBJECT* lines, int32_t n) {
  for (int32_t i = 0; lines != nullptr && i < n; ++i) std::free(lines[i].pPntArray);
  std::free(lines);
}

void Free3DLines(WorldLineObj* lines, int32_t n) {
  for (int32_t i = 0; lines != nullptr && i < n; ++i) std::free(lines[i].pPoints);
  std::free(lines);
}

// True when the road's box meets the world rectangle of the view.
bool RoadInView(const GuideRoad& g, const MAPOBJ& v) {
  // The corners of the rectangle may come in either order, so they are sorted first. A box that
  // only touches the edge counts as in view.
  const RECT& w = v.rcWorld;
  const int32_t left = std::min(w.left, w.right), right = std::max(w.left, w.right);
  const int32_t low = std::min(w.top, w.bottom), high = std::max(w.top, w.bottom);
  return !(g.lMaxX < left || g.lMinX > right || g.lMaxY < low || g.lMinY > high);
}

// A world polyline clipped into the view and converted to screen lines of kind `kind`. False on
// a failed allocation.
bool AddScreenLines(const MAPPOINT* pts, int32_t count, int8_t kind, uint8_t dt, const MAPOBJ* view,
                    Grown<LINEOBJECT>* out) {
  // A line too short or too long for the clip buffers is left out and still reported as success,
  // so one such road does not fail the whole path.
  if (pts == nullptr || count < 2 || count > KQ_PT_BUF_SIZE - kMaxClipParts) return true;
  auto* screen = static_cast<MAPPOINT*>(
      std::malloc(sizeof(MAPPOINT) * (static_cast<size_t>(count) + kMaxClipParts)));
  if (screen == nullptr) return false;
  int32_t parts[kMaxClipParts];
  // Clipping packs its parts back to back in screen, with the point count of each in parts. Counts
  // of 3, 1 and 4 give lines from points 0-2 and 4-7; the single point is dropped, but off still
  // moves past it.
  const int32_t np = PUB_LineClip(pts, count, screen, parts, view);
  int32_t off = 0;
  bool ok = true;
  for (int32_t p = 0; p < np && ok; ++p) {
    const int32_t c = parts[p];
    if (c >= 2) {
      auto* a = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(c)));
      ok = a != nullptr;
      if (ok) {
        std::memcpy(a, screen + off, sizeof(MAPPOINT) * static_cast<size_t>(c));
        // Once added, the copy belongs to out; if the array cannot grow, it must be freed here.
        // Lines added earlier stay in out for the caller to release.
        ok = out->Add(LINEOBJECT{kind, dt, c, a});
        if (!ok) std::free(a);
      }
    }
    off += c;
  }
  std::free(screen);
  return ok;
}

// A world polyline cut to the visible ground of a perspective view as 3D lines.
bool Add3DLines(const MAPPOINT* pts, int32_t count, int8_t kind, const MAPOBJ* view,
                Grown<WorldLineObj>* out) {
  if (pts == nullptr || count < 2 || count > KQ_PT_BUF_SIZE - kMaxClipParts) return true;
  auto* ground = static_cast<GROUNDPOINTF*>(
      std::malloc(sizeof(GROUNDPOINTF) * (static_cast<size_t>(count) + kMaxClipParts)));
  if (ground == nullptr) return false;
  int32_t parts[kMaxClipParts];
  const int32_t np = Graph_LineTransfEx(pts, count, ground, parts, view);
  int32_t off = 0;
  bool ok = true;
  for (int32_t p = 0; p < np && ok; ++p) {
    const int32_t c = parts[p];
    if (c >= 2) {
      auto* a =
          static_cast<GROUNDPOINTF*>(std::malloc(sizeof(GROUNDPOINTF) * static_cast<size_t>(c)));
      ok = a != nullptr;
      if (ok) {
        for (int32_t k = 0; k < c; ++k)
          a[k] = GROUNDPOINTF{ground[off + k].x, ground[off + k].y, ground[off + k].z};
        ok = out->Add(WorldLineObj{kind, 0, c, a});
        if (!ok) std::free(a);
      }
    }
    off += c;
  }
  std::free(ground);
  return ok;
}

// The point `d` metres from a toward b.
MAPPOINT Toward(const MAPPOINT& a, const MAPPOINT& b, int32_t d, int32_t len) {
  if (len <= 0) return a;
  return kqguide::Between(a, b, static_cast<double>(d) / len);
}

// World points of the route from `before` metres before the end of road `road` to `after` metres
// after it, in route order, at most `max` (half on each side). The count; 0 when the road has no
// points.
int32_t ArrowWorldPoints(const GuideRoute* route, int32_t road, int32_t before, int32_t after,
                         MAPPOINT* out, int32_t max) {
  if (route == nullptr || road < 0 || road >= route->lTotalRoad || max < 3) return 0;
  const GuideRoad& r = route->pGuideRoad[road];
  if (r.pPoint == nullptr || r.lPointNum < 1) return 0;
  // The part before the junction, junction included, gets at most half the slots, so a road dense
  // with points cannot use up the room for the part after it.
  const int32_t half = max / 2;
  MAPPOINT back[kGuideArrowPoints];
  const int32_t backMax = std::min<int32_t>(half, kGuideArrowPoints);
  int32_t nb = 0;
  back[nb++] = r.pPoint[r.lPointNum - 1];
  int32_t left = std::max(0, before);
  for (int32_t k = road; k >= 0 && left > 0 && nb < backMax; --k) {
    const GuideRoad& g = route->pGuideRoad[k];
    for (int32_t i = g.lPointNum - 1; g.pPoint != nullptr && i >= 0 && left > 0 && nb < backMax;
         --i) {
      const MAPPOINT& prev = back[nb - 1];
      const MAPPOINT& pt = g.pPoint[i];
      // Skips repeated points, such as the junction itself on the first pass and an end point
      // shared by two roads.
      if (pt.x == prev.x && pt.y == prev.y) continue;
      const int32_t d = kqguide::SegLen(prev, pt);
      // The segment that reaches the wanted length is cut. With 100 m wanted and segments of 60
      // and 80 m, the first leaves 40 and the last point is set 40 m into the second.
      if (d >= left) {
        back[nb++] = Toward(prev, pt, left, d);
        left = 0;
      } else {
        back[nb++] = pt;
        left -= d;
      }
    }
  }
  int32_t n = 0;
  // Reversing back puts the points in route order with the junction last, so the walk ahead
  // measures its first segment from the junction.
  for (int32_t i = nb - 1; i >= 0; --i) out[n++] = back[i];
  int32_t ahead = std::max(0, after);
  for (int32_t k = road + 1; k < route->lTotalRoad && ahead > 0 && n < max; ++k) {
    const GuideRoad& g = route->pGuideRoad[k];
    for (int32_t i = 0; g.pPoint != nullptr && i < g.lPointNum && ahead > 0 && n < max; ++i) {
      const MAPPOINT& prev = out[n - 1];
      const MAPPOINT& pt = g.pPoint[i];
      if (pt.x == prev.x && pt.y == prev.y) continue;
      const int32_t d = kqguide::SegLen(prev, pt);
      if (d >= ahead) {
        out[n++] = Toward(prev, pt, ahead, d);
        ahead = 0;
      } else {
        out[n++] = pt;
        ahead -= d;
      }
    }
  }
  return n;
}

// The 2D arrow of the guided route's current maneuver: its screen line and head.
bool AddManeuverArrow(const GuideRoute* route, const MAPOBJ* view, PATHOBJECT* path) {
  // m_stVehicle describes the guided route only, so other routes get no arrow. Having none to draw
  // counts as success; false is kept for a failed allocation.
  if (route != g_pGuideData || kqguide::m_stVehicle.lManeuver < 0) return true;
  MAPPOINT world[kGuideArrowPoints];
  const int32_t n = ArrowWorldPoints(route, kqguide::m_stVehicle.lManeuver, kArrowBefore,
                                     kArrowAfter, world, kGuideArrowPoints);
  if (n < 2) return true;
  MAPPOINT screen[kGuideArrowPoints + kMaxClipParts];
  int32_t parts[kMaxClipParts];
  const int32_t np = PUB_LineClip(world, n, screen, parts, view);
  if (np < 1 || parts[0] < 2) return true;
  auto* tail =
      static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(parts[0])));
  if (tail == nullptr) return false;
  std::memcpy(tail, screen, sizeof(MAPPOINT) * static_cast<size_t>(parts[0]));
  path->ArrowTail = LINEOBJECT{kPathArrowKind, 0, parts[0], tail};
  // The tip is the end of the first clipped part, which may lie at the view's edge, while the
  // angle comes from the last world segment and so does not depend on clipping.
  path->Arrow.ptArrow = tail[parts[0] - 1];
  path->Arrow.lAngle = PUB_LineDir(world[n - 2].x, world[n - 2].y, world[n - 1].x, world[n - 1].y);
  return true;
}

bool AddRequestPoints(const GuideRoute* route, const MAPOBJ* view, Grown<POINTOBJECT>* out) {
  const int32_t last = std::min(route->lRoadInfoNum, kGuideMaxSlots) - 1;
  for (int32_t i = 0; i <= last; ++i) {
    const ROADINFO& p = route->RoadInfo[i];
    if (p.lLon <= 0 || p.lLat <= 0) continue;
    MAPPOINT s{};
    if (PUB_PointClip(p.lLon, p.lLat, &s, view, 0) != 1) continue;
    POINTOBJECT o{};
    o.cType = i == 0 ? kPathPointStart : i == last ? kPathPointDest : kPathPointWay;
    // Slots without a position or outside the view were skipped above, so the slot number is kept
    // here rather than the place in out.
    o.nImageID = static_cast<int16_t>(i);
    o.ptPnt = s;
    o.ptName = s;
    // Copying one byte less than the smaller buffer leaves the last byte of the zeroed name as its
    // terminator.
    std::memcpy(o.szName, p.szRoadName, std::min(sizeof o.szName, sizeof p.szRoadName) - 1);
    if (!out->Add(o)) return false;
  }
  return true;
}

}  // namespace kqroutemap

using namespace kqroutemap;

// Frees what path holds but not path itself, which may be a global or a member of another object.
// Zeroing it at the end makes a second call harmless; a path never filled must be zeroed before it
// comes here.
void RouteMap_FreePathObject(PATHOBJECT* path) {
  if (path == nullptr) return;
  std::free(path->pPoint);
  FreeLines(path->pLine, path->lLineNum);
  Free3DLines(path->p3DLine, path->l3DLineNum);
  std::free(path->ArrowTail.pPntArray);
  std::free(path->pLineArrow);
  std::memset(path, 0, sizeof *path);
}

int RouteMap_GetPathObject2(const GuideRoute* route, PATHOBJECT* path, int32_t from, int32_t to,
                            const MAPOBJ* view, int /*simulated*/) {
  if (path == nullptr) return 0;
  // Old contents are overwritten, not freed, so the caller releases them first. Zeroing before the
  // checks means path can be freed after a failure too.
  std::memset(path, 0, sizeof *path);
  if (route == nullptr || route->pGuideRoad == nullptr || view == nullptr) return 0;
  if (to < 0 || to >= route->lTotalRoad) to = route->lTotalRoad - 1;
  if (from < 0) from = 0;
  Grown<POINTOBJECT> points;
  Grown<LINEOBJECT> lines;
  Grown<WorldLineObj> lines3d;
  Grown<const MAPPOINT*> arrowLines;
  Grown<int32_t> arrowCounts;
  // No road matches -1, so on a route that is not guided none is marked as current.
  const int32_t current = route == g_pGuideData ? kqguide::m_stVehicle.lRoad : -1;
  bool ok = AddRequestPoints(route, view, &points);
  for (int32_t i = from; ok && i <= to; ++i) {
    const GuideRoad& g = route->pGuideRoad[i];
    if (g.pPoint == nullptr || g.lPointNum < 2 || !RoadInView(g, *view)) continue;
    ok = AddScreenLines(g.pPoint, g.lPointNum, static_cast<int8_t>(g.cRoadType),
                        i == current ? kPathCurrentRoad : 0, view, &lines) &&
         arrowLines.Add(g.pPoint) && arrowCounts.Add(g.lPointNum);
    if (ok && view->cViewMode == kPerspectiveMode)
      ok = Add3DLines(g.pPoint, g.lPointNum, kPath3DLineKind, view, &lines3d);
  }
  // The buffers are handed over even when a step failed, so that the single
  // RouteMap_FreePathObject call below releases the partial result.
  path->lPointNum = points.n;
  path->pPoint = points.p;
  path->lLineNum = lines.n;
  path->pLine = lines.p;
  path->l3DLineNum = lines3d.n;
  path->p3DLine = lines3d.p;
  if (ok && arrowLines.n > 0) {
    ARROWLAYER layer{};
    if (Maplay0_LinetoArrow(arrowLines.p, arrowCounts.p, arrowLines.n, &layer, 0, *view) == 1) {
      path->pLineArrow = layer.pObj;
      path->lLineArrowNum = layer.lCount;
    } else {
      std::free(layer.pObj);
    }
  }
  // Only the lists of pointers and counts are freed; the points they refer to belong to the route.
  std::free(arrowLines.p);
  std::free(arrowCounts.p);
  if (ok) ok = AddManeuverArrow(route, view, path);
  if (!ok) {
    RouteMap_FreePathObject(path);
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return 0;
  }
  return 1;
}

int RouteMap_GetPathObject(const GuideRoute* route, PATHOBJECT* path, const MAPOBJ* view) {
  return RouteMap_GetPathObject2(route, path, 0, -1, view, 0);
}

void RouteMap_FreeGuideArrow(GuideArrow* arrows, int32_t count) {
  for (int32_t i = 0; arrows != nullptr && i < count; ++i) {
    Free3DLines(arrows[i].pShaft, arrows[i].lShaftNum);
    arrows[i].pShaft = nullptr;
    arrows[i].lShaftNum = 0;
  }
  std::free(arrows);
}

int RouteMap_GetArrowEx(const GuideRoute* route, GuideArrow* arrow, int32_t road, int32_t before,
                        int32_t after, const MAPOBJ* view) {
  if (arrow == nullptr || view == nullptr) return 0;
  MAPPOINT world[kGuideArrowPoints];
  const int32_t n = ArrowWorldPoints(route, road, before, after, world, kGuideArrowPoints);
  if (n < 2) return 0;
  MAPPOINT screen[kGuideArrowPoints + kMaxClipParts];
  int32_t parts[kMaxClipParts];
  const int32_t np = PUB_LineClip(world, n, screen, parts, view);
  if (np < 1 || parts[0] < 2) return 0;
  // Up to here a failure leaves arrow untouched. From here its old contents are overwritten
  // without being freed, so a shaft from an earlier call must be released beforehand.
  std::memset(arrow, 0, sizeof *arrow);
  arrow->lRoad = road;
  arrow->lPointNum = std::min<int32_t>(parts[0], kGuideArrowPoints);
  std::memcpy(arrow->stPoint, screen, sizeof(MAPPOINT) * static_cast<size_t>(arrow->lPointNum));
  arrow->stHead.ptArrow = arrow->stPoint[arrow->lPointNum - 1];
  arrow->stHead.lAngle =
      PUB_LineDir(world[n - 2].x, world[n - 2].y, world[n - 1].x, world[n - 1].y);
  // This marker stays when the view is flat or the head cannot be transformed.
  arrow->dHeadX = arrow->dHeadY = arrow->dHeadZ = kArrowHeadOutside;
  if (view->cViewMode != kPerspectiveMode) return 1;
  // The head and its heading in model space: the renderer draws (-x, y, -z), so the heading is
  // the angle of the last segment there.
  double x1 = 0, y1 = 0, z1 = 0, x2 = 0, y2 = 0, z2 = 0;
  if (Graph_Transf_f(world[n - 1].x, world[n - 1].y, &x2, &y2, &z2) == 1) {
    arrow->dHeadX = x2;
    arrow->dHeadY = y2;
    arrow->dHeadZ = z2;
    if (Graph_Transf_f(world[n - 2].x, world[n - 2].y, &x1, &y1, &z1) == 1) {
      int32_t h =
          static_cast<int32_t>(std::lround(std::atan2(-(z2 - z1), -(x2 - x1)) * 180.0 / M_PI));
      // Brings the angle into 0..359: -90 becomes 270, and 180 stays 180.
      arrow->lHeading = (h % 360 + 360) % 360;
    }
  }
  Grown<WorldLineObj> shaft;
  if (!Add3DLines(world, n, kPath3DLineKind, view, &shaft)) {
    Free3DLines(shaft.p, shaft.n);
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return 0;
  }
  arrow->pShaft = shaft.p;
  arrow->lShaftNum = shaft.n;
  return 1;
}

int RouteMap_GetRegionBoundary(const GuideRoute* route, int32_t* left, int32_t* top, int32_t* right,
                               int32_t* bottom) {
  if (route == nullptr || left == nullptr || top == nullptr || right == nullptr ||
      bottom == nullptr)
    return 0;
  *left = route->lLeft;
  *top = route->lTop;
  *right = route->lRight;
  *bottom = route->lBottom;
  return 1;
}

void MultGuide_FreePathObject(void) {
  for (PATHOBJECT*& p : g_PathObjectEx.pPath) {
    RouteMap_FreePathObject(p);
    std::free(p);
    p = nullptr;
  }
  g_PathObjectEx.lCount = 0;
}

int MultGuide_GetMultPathObject(PATHOBJECTEX** out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  MultGuide_FreePathObject();
  bool any = false;
  for (const GuideRoute* r : g_pMultGuideData) any = any || r != nullptr;
  if (!any) return 0;
  for (int s = 0; s < kMultRoutes; ++s) {
    const GuideRoute* r = g_pMultGuideData[s];
    if (r == nullptr) continue;
    auto* p = static_cast<PATHOBJECT*>(std::calloc(1, sizeof(PATHOBJECT)));
    // One route that fails drops them all. RouteMap_GetPathObject has already released its own
    // contents by then, so only the struct is freed here.
    if (p == nullptr || RouteMap_GetPathObject(r, p, &g_MainMap) != 1) {
      std::free(p);
      MultGuide_FreePathObject();
      kqnav::SetError(kqnav::kErrGuideNoMemory);
      return 0;
    }
    // Empty slots leave no gap in pPath: with slots 0 and 2 in use, entries 0 and 1 carry 0 and 2
    // here.
    p->lWord2 = s;  // the route's slot
    g_PathObjectEx.pPath[g_PathObjectEx.lCount++] = p;
  }
  *out = &g_PathObjectEx;
  return 1;
}

int GUIDE_GetPathObject(PATHOBJECT** path) {
  if (path == nullptr) return 0;
  *path = nullptr;
  // The last path is released before the guiding check, so a pointer from an earlier call loses
  // its contents even when this one returns 0.
  RouteMap_FreePathObject(&g_PathObject);
  if (!(g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) || g_pGuideData == nullptr) return 0;
  if (RouteMap_GetPathObject(g_pGuideData, &g_PathObject, &g_MainMap) != 1) return 0;
  *path = &g_PathObject;
  return 1;
}

int GUIDE_FreePathObject(void) {
  MultGuide_FreePathObject();
  return 0;
}

int GUIDE_GetMultPathObject(PATHOBJECTEX** out) { return MultGuide_GetMultPathObject(out); }

int GUIDE_GetRegionBoundary(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
  return RouteMap_GetRegionBoundary(g_pGuideData, left, top, right, bottom);
}
