// Numbered exits of a roundabout in the junction zoom view: the ring is walked piece by piece in
// driving order from where the route enters it, and the first road that can be driven away from
// each ring node becomes the next exit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "draw_objects.h"
#include "geometry.h"
#include "layer_builder.h"
#include "map_view.h"
#include "mesh_cache.h"
#include "mesh_objects.h"

using namespace kqnav::draw;

namespace {

constexpr int kLinkRoundabout = 4;
constexpr int kCodeBothWays = 1;
constexpr int kCodeAlongPoints = 2;
constexpr int16_t kRoundListedMark = kTableRoads;  // marks of the zoom pass's entries
constexpr uint32_t kHeadByteLink = 3;
// The code sits in the top three bits of byte 0 and the link value in the low five of byte 3: a
// byte 0 of 0x40 gives 0x40 >> 5 = 2, kCodeAlongPoints.
constexpr int kHighBitsShift = 5;
constexpr int kLowBitsMask = 0x1F;
constexpr int32_t kRingStartLon = 4, kRingStartLat = 3;  // a piece starting at the junction
constexpr int32_t kNearLon = 17, kNearLat = 11;          // ring nodes, exits, the route's exit
constexpr int32_t kRouteExitNearLat = 17;                // a two-way road's first point

// A box test with the edges included: with limits 17 and 11, a point 17 off in x is near and one
// 18 off is not. Differences are taken in 64 bits because those of two 32-bit coordinates can
// overflow 32.
bool Within(const MAPPOINT& p, const MAPPOINT& q, int32_t a, int32_t b) {
  const int64_t dx = int64_t{p.x} - q.x, dy = int64_t{p.y} - q.y;
  return (dx < 0 ? -dx : dx) <= a && (dy < 0 ? -dy : dy) <= b;
}

bool Same(const MAPPOINT& p, const MAPPOINT& q) { return p.x == q.x && p.y == q.y; }

// The listed road `e` of the zoom pass; false for other marks and unreadable roads.
bool ReadRoundRoad(const OBJNO& e, RoundRoad* out) {
  if (e.nTable != kRoundListedMark || e.nSlot < 0 || e.nSlot >= kMapLaySlots) return false;
  const MapLaySlot& s = g_stMapLay[e.nSlot];
  const uint16_t index = static_cast<uint16_t>(e.nIndex);
  if (s.pRoadTable == nullptr || index >= s.nRoadCount) return false;
  const uint32_t offset = s.pRoadTable[index].ulOffset;
  LineHead h{};
  if (!ReadLineHead(s.pRoadData, s.ulRoadSize, offset, &h)) return false;
  const unsigned char* b = s.pRoadData + offset;
  MAPPOINT* pts = kqnav::PassPoints(0);
  DecodePoints(h.points, h.count, h.wide, s.stIndex.lWestLon, s.stIndex.lNorthLat, 0, pts, nullptr);
  *out = RoundRoad{pts[0], pts[h.count - 1], b[0] >> kHighBitsShift,
                   b[kHeadByteLink] & kLowBitsMask, h.roadNo};
  return true;
}

struct RingPiece {
  bool first;
  int order;  // -1 while unplaced
  MAPPOINT entry, exit;
};

}  // namespace

// Returns 1 when exits[k] was written and 0 otherwise. k is both the count of exits so far and the
// slot to fill, so the caller can add the result to its count. The first road in table order that
// fits the node decides, even if it proves to be a repeat.
int Mapall_GetRoundRoadNum(const RoundRoads& roads, MAPPOINT node, MAPPOINT exitPt, int32_t roadId,
                           int32_t* routeExit, int32_t k, MAPPOINT* exits) {
  if (routeExit == nullptr || exits == nullptr || k < 0 || k >= kRoundExitMax) return 0;
  const int32_t kept = *routeExit;
  for (int32_t i = 0; i < roads.count; ++i) {
    const RoundRoad& r = roads.roads[i];
    if (r.link == kLinkRoundabout) continue;
    MAPPOINT c;
    if (r.code == kCodeBothWays) {
      if (Within(r.first, node, kNearLon, kNearLat)) {
        // This ends the search at the node without an exit. While k stays 0 the same rule holds at
        // later nodes; once there is an exit, this road is numbered like the others.
        if (r.roadId == roadId && k == 0) return 0;  // the arrival road at the first node
        // The latitude limit is wider at this end: a route exit 15 units off in latitude matches
        // here, but not at r.last, where the limit is 11.
        if (Within(r.first, exitPt, kNearLon, kRouteExitNearLat)) *routeExit = k;
        c = r.first;
      } else if (Within(r.last, node, kNearLon, kNearLat)) {
        if (r.roadId == roadId && k == 0) return 0;
        c = r.last;
        if (Within(r.last, exitPt, kNearLon, kNearLat)) *routeExit = k;
      } else {
        continue;
      }
    } else {
      // A one-way road counts only at the end it is driven away from: the first point for code 2,
      // the last point for the remaining codes.
      c = r.code == kCodeAlongPoints ? r.first : r.last;
      if (!Within(c, node, kNearLon, kNearLat)) continue;
      if (r.roadId == roadId && k == 0) return 0;
      if (Within(c, exitPt, kNearLon, kNearLat)) *routeExit = k;
    }
    // Neighbouring nodes can see the same road end twice. A repeat gets no number, and routeExit,
    // which may just have been set to k, returns to its earlier value so that it does not name an
    // exit that was never stored.
    for (int32_t j = 0; j < k; ++j) {
      if (Within(c, exits[j], kNearLon, kNearLat)) {
        *routeExit = kept;
        return 0;
      }
    }
    exits[k] = c;
    return 1;
  }
  return 0;
}

// Returns 0 with zoom untouched when the table cannot be allocated, there are too many ring
// pieces, or not exactly one piece starts at the junction. Otherwise it returns 1, even if no
// label was made.
int Mapall_GetRoundRoadExit(MAPPOINT junction, MAPPOINT exitPt, int32_t roadId, ZOOMOBJECT* zoom,
                            int32_t named, const MAPOBJ& view) {
  if (zoom == nullptr) return 0;
  const int32_t listed = g_lZoomObjCnt < 0            ? 0
                         : g_lZoomObjCnt > kObjNoSize ? kObjNoSize
                                                      : g_lZoomObjCnt;
  std::unique_ptr<RoundRoad[]> table(new (std::nothrow) RoundRoad[static_cast<size_t>(listed) + 1]);
  if (!table) return 0;
  int32_t nRoads = 0;
  for (int32_t i = 0; i < listed; ++i)
    if (ReadRoundRoad(g_stZoomObjNo[i], &table[nRoads])) ++nRoads;
  const RoundRoads roads{table.get(), nRoads};

  RingPiece pieces[kRingPieceMax];
  int nPieces = 0, starts = 0, nextOrder = 0;
  MAPPOINT at{};
  MAPPOINT exits[kRoundExitMax];
  int32_t nExits = 0, routeExit = 0;
  for (int32_t i = 0; i < nRoads; ++i) {
    const RoundRoad& r = table[i];
    if (r.link != kLinkRoundabout) continue;
    if (nPieces == kRingPieceMax) return 0;
    const bool forward = r.code == kCodeBothWays || r.code == kCodeAlongPoints;
    RingPiece& p = pieces[nPieces++];
    p = RingPiece{false, -1, forward ? r.first : r.last, forward ? r.last : r.first};
    if (!Within(p.entry, junction, kRingStartLon, kRingStartLat)) continue;
    p.first = true;
    p.order = nextOrder++;
    at = p.exit;
    ++starts;
    // The entry node is searched before the ring is chained, so an exit there gets number 1. The
    // road table must be complete by now; the result is dropped if a second starting piece turns
    // up.
    nExits += Mapall_GetRoundRoadNum(roads, p.entry, exitPt, roadId, &routeExit, nExits, exits);
  }
  if (starts != 1) return 0;

  // Chain the pieces from the junction: each starts near where the last one ended.
  for (bool linked = true; linked && nextOrder < nPieces;) {
    linked = false;
    for (int i = 0; i < nPieces; ++i) {
      RingPiece& p = pieces[i];
      // A piece that ends exactly at the current point would not move the walk on, so it is passed
      // over. After a match the scan restarts at piece 0 because the point has moved; each round
      // places one piece or ends the loop.
      if (p.first || p.order != -1 || !Within(p.entry, at, kNearLon, kNearLat) || Same(p.exit, at))
        continue;
      p.order = nextOrder++;
      at = p.exit;
      linked = true;
      break;
    }
  }
  for (int order = 0; order < nextOrder && nExits < kRoundExitMax; ++order) {
    for (int i = 0; i < nPieces; ++i) {
      if (pieces[i].order != order) continue;
      nExits +=
          Mapall_GetRoundRoadNum(roads, pieces[i].exit, exitPt, roadId, &routeExit, nExits, exits);
      break;
    }
  }
  if (nExits == 0) return 1;

  // An existing list keeps its first `named` records and needs room for named + nExits in all. A
  // new list belongs to zoom and holds nothing yet, hence named = 0.
  if (zoom->pPoint == nullptr) {
    auto* list = static_cast<POINTOBJECT*>(
        std::calloc(static_cast<size_t>(nExits) + 1, sizeof(POINTOBJECT)));
    if (list == nullptr) return 1;
    zoom->pPoint = list;
    zoom->lPointNum = 0;
    named = 0;
  }
  for (int32_t i = 0; i < nExits; ++i) {
    POINTOBJECT& o = zoom->pPoint[named + i];
    o = POINTOBJECT{};
    o.cType = kRoundExitLabel;
    // routeExit starts at 0, so exit 1 carries the mark when no numbered road end lay near exitPt.
    o.wFlag = i == routeExit ? kRoundExitTaken : 0;
    o.ptPnt = exits[i];
    PUB_PointClip(exits[i].x, exits[i].y, &o.ptName, &view, 0);
    std::snprintf(o.szName, sizeof o.szName, "%d", static_cast<int>(i + 1));
  }
  zoom->lPointNum = named + nExits;
  return 1;
}
