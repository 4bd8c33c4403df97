// Avoided-road picks: the road nearest a point, or every road in a screen rectangle, as
// avoided-road records and as screen polylines of the main view; and whether a link is on the avoid
// list.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bind_common.h"
#include "geometry.h"
#include "line_clip.h"
#include "map_errors.h"
#include "map_object.h"
#include "map_view_move.h"
#include "mesh_objects.h"
#include "pub_buffers.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::bind;

// Picks roads to avoid, either the one nearest a world point or those crossing a screen rectangle,
// and reports records together with screen polylines. Both picks go through the cached meshes,
// discard roads by their boxes, decode what is left and clip it to the main view. The lines and
// block records belong to the two globals here, and each pick releases the previous ones before it
// searches. Pointers handed out by one pick are therefore valid only until the next pick or free
// call. The list check works apart from this and only compares link ids.
LINELAYER g_stAvoidLine;
AVOIDBLOCK g_stAvoidBlock;
// Mesh number and road id of the last single pick in the first two places; they are what
// ROUTE_GetLinkID is asked with once the scan is over.
int32_t g_sAvoidRoad[3];

namespace {

// The scan starts with this as its best distance and accepts only smaller ones, so a road at 199 m
// can be picked and one at exactly 200 m cannot.
constexpr int32_t kPickBest = 200;     // metres
constexpr int64_t kPickMargin = 1000;  // mesh units
constexpr int kBlockRoadsMax = 1999;
// Clipping can split a road into several pieces, so the line array gets this much room beyond one
// line a road: 3 roads give room for 13 lines.
constexpr int kBlockExtraLines = 10;
constexpr int8_t kTunnelKind = 23;
constexpr int kAttrTunnel = 2;

// Name of an avoided road: decoded, or the default when it has none.
void AvoidName(const Road& r, char* out) {
  std::memset(out, 0, sizeof AVOIDINFO::szRoadName);
  // DecodeName refuses the same lengths, so the default has to be chosen here. A name of accepted
  // length that decodes to nothing leaves the field empty.
  if (r.attrLen == 0 || r.attrLen > 39) {
    CopyText(out, sizeof AVOIDINFO::szRoadName, UnknownRoadName());
    return;
  }
  DecodeName(r, 40, out, sizeof AVOIDINFO::szRoadName);
}

// Appends the pieces of more than one point of a clip result to the lines, at most `cap` lines;
// false when a piece's points cannot be allocated.
bool AddPieces(const MAPPOINT* pts, const int32_t* parts, int nParts, int8_t kind,
               LINEOBJECT* lines, int* n, int cap) {
  // Where the current piece starts in pts; the pieces lie one after the other with only their
  // lengths to tell them apart.
  int at = 0;
  for (int k = 0; k < nParts && k < kMaxClipParts; ++k) {
    const int32_t len = parts[k];
    // A single point draws no line. Pieces beyond the cap are dropped without an error, and the
    // result is still true.
    if (len > 1 && *n < cap) {
      LINEOBJECT& l = lines[*n];
      l.pPntArray =
          static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * static_cast<size_t>(len)));
      // The count has not been raised yet, so it covers only lines that own their points and the
      // caller can release the partial set.
      if (l.pPntArray == nullptr) return false;
      std::memcpy(l.pPntArray, pts + at, sizeof(MAPPOINT) * static_cast<size_t>(len));
      l.cType = kind;
      l.cTypeDt = 0;
      l.nCount = len;
      ++*n;
    }
    // Skipped pieces must be stepped over too: lengths 4, 1, 3 start at 0, 4 and 5, and although
    // the middle one gives no line, the third is still read from 5.
    at += len > 0 ? len : 0;
  }
  return true;
}

MAPPOINT* PointBuffer(size_t points) {
  return static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * points));
}

}  // namespace

void Mapbind_AvoidLineFree(void) { Mapall_FreeLine(&g_stAvoidLine); }

void Mapbind_AvoidBlockFree(void) {
  std::free(g_stAvoidBlock.pInfo);
  // The null pointer and zero count let a repeated call free nothing.
  g_stAvoidBlock = AVOIDBLOCK{0, nullptr};
}

// Works in two stages: a scan that fills the record anew whenever a closer road turns up, then a
// second read of the winner to build its lines. The old results are released before anything is
// checked, so they are gone even when the call returns 0.
int Mapbind_GetAvoidRoadInfo(AVOIDINFO* avoid, LINEOBJECT** lines, int32_t* lineCount, int32_t lon,
                             int32_t lat) {
  Mapbind_AvoidLineFree();
  Mapbind_AvoidBlockFree();
  if (avoid == nullptr) return 0;
  std::memset(avoid->szRoadName, 0, sizeof avoid->szRoadName);
  // The name the record keeps when no road is near enough; a picked road overwrites it.
  std::memcpy(avoid->szRoadName, kUnnamedRoad, sizeof kUnnamedRoad);
  MeshRef refs[kMaxMeshRefs] = {};
  const int n = LoadMeshesAt(refs, lon, lat, lon, lat);
  int32_t best = kPickBest;
  const MapLaySlot* pickSlot = nullptr;
  uint32_t pickIndex = 0;
  for (int m = 0; m < n; ++m) {
    // Only meshes that sit in a cache slot are searched; the others are passed over.
    if (refs[m].nSlot < 0 || refs[m].nSlot >= kMapLaySlots) continue;
    const MapLaySlot& s = g_stMapLay[refs[m].nSlot];
    if (s.pRoadTable == nullptr) continue;
    const Local pt = ToLocal(s, lon, lat);
    for (uint32_t i = 0; i < s.nRoadCount; ++i) {
      // The box test is cheap and comes before the road is read and decoded.
      if (!InBox(s.pRoadTable[i], pt, kPickMargin, kPickMargin)) continue;
      Road r;
      if (!ReadRoad(s, i, &r) || r.linkType == kLinkJunction) continue;
      DecodeRoad(s, r, g_stPtBuf);
      for (uint32_t j = 0; j + 1 < r.count; ++j) {
        // The pair goes in as the query point and comes back as the foot on the segment, so it is
        // set afresh for each segment.
        int32_t fx = lon, fy = lat;
        if (PUB_AddPointEx(g_stPtBuf[j].x, g_stPtBuf[j].y, g_stPtBuf[j + 1].x, g_stPtBuf[j + 1].y,
                           &fx, &fy) == kNoFoot) {
          fx = g_stPtBuf[j]
                   .x;  // the segment's first point; the road's last point counts only as a foot
          fy = g_stPtBuf[j].y;
        }
        const int32_t d = PUB_CalcDistanceEx(lon, lat, fx, fy);
        // Equal distances keep the earlier find: with 150, 90 and 90 m the first road at 90 m
        // stays.
        if (d >= best) continue;
        best = d;
        avoid->lMeshNo = s.lMeshNo;
        avoid->lRoadID = r.roadId;
        avoid->lChinaRoadID = 0;
        avoid->lRoadType = r.kind;
        avoid->lLon = fx;
        avoid->lLat = fy;
        avoid->lAvdType = -1;
        AvoidName(r, avoid->szRoadName);
        g_sAvoidRoad[0] = s.lMeshNo;
        g_sAvoidRoad[1] = r.roadId;
        g_sAvoidRoad[2] = 2;
        pickSlot = &s;
        pickIndex = i;
      }
    }
  }
  if (pickSlot == nullptr) return 0;
  Road r;
  // The scan's buffer holds whichever road was decoded last, so the winner is read and decoded
  // again into a buffer of its own.
  ReadRoad(*pickSlot, pickIndex, &r);
  // The clip writes the kept points of up to kMaxClipParts pieces one after the other.
  MAPPOINT* world = PointBuffer(r.count + kMaxClipParts);
  MAPPOINT* screen = PointBuffer(r.count + kMaxClipParts);
  LINEOBJECT* out = static_cast<LINEOBJECT*>(std::calloc(kMaxClipParts, sizeof(LINEOBJECT)));
  if (world == nullptr || screen == nullptr || out == nullptr) {
    std::free(world);
    std::free(screen);
    std::free(out);
    if (lines != nullptr) *lines = nullptr;
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  DecodeRoad(*pickSlot, r, world);
  int32_t parts[kMaxClipParts] = {};
  const int nParts = PUB_LineClip(world, static_cast<int32_t>(r.count), screen, parts, &g_MainMap);
  int made = 0;
  const bool ok =
      AddPieces(screen, parts, nParts, static_cast<int8_t>(r.kind), out, &made, kMaxClipParts);
  std::free(world);
  std::free(screen);
  // Stored before the outcome is tested, so that the failure path can release the lines already
  // made through the global.
  g_stAvoidLine = LINELAYER{made, out};
  if (!ok) {
    Mapbind_AvoidLineFree();
    if (lines != nullptr) *lines = nullptr;
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  // Asked once for the final road and not for every closer one met in the scan; until here the
  // field is 0.
  avoid->lChinaRoadID = static_cast<int32_t>(ROUTE_GetLinkID(g_sAvoidRoad[0], g_sAvoidRoad[1]));
  // The array stays owned by the global. A picked road that lies off the screen still returns 1,
  // with a line count of 0.
  if (lines != nullptr) *lines = g_stAvoidLine.pObj;
  if (lineCount != nullptr) *lineCount = g_stAvoidLine.lCount;
  return 1;
}

// Collects the roads whose boxes meet the rectangle first, so that the arrays can be sized by
// their number, then clips each one to see whether it really crosses.
int Mapbind_GetAvoidBlockInfo(AVOIDINFO** avoids, LINEOBJECT** lines, int32_t* avoidCount,
                              int32_t* lineCount, MAPRECT rect) {
  Mapbind_AvoidLineFree();
  Mapbind_AvoidBlockFree();
  auto empty = [&]() {
    if (avoids != nullptr) *avoids = nullptr;
    if (lines != nullptr) *lines = nullptr;
    if (avoidCount != nullptr) *avoidCount = 0;
    if (lineCount != nullptr) *lineCount = 0;
    return 0;
  };
  // The rectangle normalised and cut to the main view's screen: a corner off the screen has no
  // world point, and one that misses the screen picks nothing.
  const RECT& scr = g_MainMap.rcScreen;
  if (std::max(rect.x1, rect.x2) < scr.left || std::min(rect.x1, rect.x2) > scr.right ||
      std::max(rect.y1, rect.y2) < scr.top || std::min(rect.y1, rect.y2) > scr.bottom ||
      scr.right < scr.left || scr.bottom < scr.top) {
    return empty();
  }
  // With a screen from 0 to 800, corners at x 900 and 300 become 300 and 800.
  rect = MAPRECT{std::max(std::min(rect.x1, rect.x2), scr.left),
                 std::max(std::min(rect.y1, rect.y2), scr.top),
                 std::min(std::max(rect.x1, rect.x2), scr.right),
                 std::min(std::max(rect.y1, rect.y2), scr.bottom)};
  // Converted through copies, because rect must keep its screen corners for the view built below.
  int32_t x1 = rect.x1, y1 = rect.y1, x2 = rect.x2, y2 = rect.y2;
  int32_t lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  PUB_ConvertCoord(0, &x1, &y1, &lon1, &lat1);
  PUB_ConvertCoord(0, &x2, &y2, &lon2, &lat2);
  MAPOBJ view{};
  // The sum is taken in 64 bits so that it cannot overflow before it is halved. The view covers
  // just the rectangle, at the main view's scale and angle.
  PUB_GetMapObj(static_cast<int32_t>((int64_t{lon1} + lon2) / 2),
                static_cast<int32_t>((int64_t{lat1} + lat2) / 2), rect.x1, rect.y1, rect.x2,
                rect.y2, g_MainMap.lUnitX, g_MainMap.lUnitX, 0, g_MainMap.cViewAngleLevel,
                static_cast<double>(g_MainMap.lMapAngle), &view);
  MeshRef refs[kMaxMeshRefs] = {};
  const RECT& w = view.rcWorld;
  const int n = LoadMeshesAt(refs, w.left, w.top, w.right, w.bottom);
  struct Pick {
    const MapLaySlot* slot;
    uint32_t index;
  };
  std::vector<Pick> picks;
  // The cap is tested in both loops, so the roads kept are the first 1999 in mesh and table order.
  for (int m = 0; m < n && picks.size() < kBlockRoadsMax; ++m) {
    if (refs[m].nSlot < 0 || refs[m].nSlot >= kMapLaySlots) continue;
    const MapLaySlot& s = g_stMapLay[refs[m].nSlot];
    if (s.pRoadTable == nullptr) continue;
    const kqnav::draw::MeshBox box = kqnav::draw::ViewBox(s, 0, view);
    for (uint32_t i = 0; i < s.nRoadCount && picks.size() < kBlockRoadsMax; ++i) {
      if (kqnav::draw::BoxMeets(s.pRoadTable[i], box)) picks.push_back(Pick{&s, i});
    }
  }
  if (picks.empty()) return empty();
  const size_t roads = picks.size();
  const int lineCap = static_cast<int>(roads) + kBlockExtraLines;
  // One pair of buffers serves all the picked roads, so it is sized for the largest object and not
  // for a particular road.
  MAPPOINT* world = PointBuffer(kqnav::mesh::kMaxObjectPoints + 1 + kMaxClipParts);
  MAPPOINT* screen = PointBuffer(kqnav::mesh::kMaxObjectPoints + 1 + kMaxClipParts);
  LINEOBJECT* outLines =
      static_cast<LINEOBJECT*>(std::calloc(static_cast<size_t>(lineCap), sizeof(LINEOBJECT)));
  AVOIDINFO* outInfo = static_cast<AVOIDINFO*>(std::calloc(roads, sizeof(AVOIDINFO)));
  if (world == nullptr || screen == nullptr || outLines == nullptr || outInfo == nullptr) {
    std::free(world);
    std::free(screen);
    std::free(outLines);
    std::free(outInfo);
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return empty();
  }
  int made = 0, records = 0;
  bool ok = true;
  for (const Pick& p : picks) {
    Road r;
    if (!ReadRoad(*p.slot, p.index, &r)) continue;
    DecodeRoad(*p.slot, r, world);
    int32_t parts[kMaxClipParts] = {};
    // This clip only decides whether the road crosses the rectangle; a box can meet it while the
    // road itself passes outside. Its screen points are overwritten by the clip to the main view
    // below, which makes the lines.
    if (PUB_LineClip(world, static_cast<int32_t>(r.count), screen, parts, &view) <= 0) continue;
    AVOIDINFO& a = outInfo[records++];
    a.lMeshNo = p.slot->lMeshNo;
    a.lRoadID = r.roadId;
    a.lRoadType = r.kind;
    // The position reported is the middle shape point: index 2 of 5 points, index 1 of 2.
    a.lLon = world[r.count / 2].x;
    a.lLat = world[r.count / 2].y;
    AvoidName(r, a.szRoadName);
    const int nParts =
        PUB_LineClip(world, static_cast<int32_t>(r.count), screen, parts, &g_MainMap);
    // Only the line gets the tunnel kind; the record keeps the road's own.
    const int8_t kind = r.roadAttr == kAttrTunnel ? kTunnelKind : static_cast<int8_t>(r.kind);
    if (!AddPieces(screen, parts, nParts, kind, outLines, &made, lineCap)) {
      ok = false;
      break;
    }
  }
  std::free(world);
  std::free(screen);
  // Both globals take ownership before the test, so the two free calls can clean up after a failed
  // allocation.
  g_stAvoidLine = LINELAYER{made, outLines};
  g_stAvoidBlock = AVOIDBLOCK{records, outInfo};
  if (!ok) {
    Mapbind_AvoidLineFree();
    Mapbind_AvoidBlockFree();
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return empty();
  }
  if (avoids != nullptr) *avoids = outInfo;
  if (lines != nullptr) *lines = outLines;
  if (avoidCount != nullptr) *avoidCount = records;
  if (lineCount != nullptr) *lineCount = made;
  return 1;
}

int Mapbind_CheckAvoidRoad(int32_t chinaRoadId) {
  AVOIDINFO* list = nullptr;
  const int n = MIS_GetAllAvoidInfo(&list, 0);
  // A null list counts as empty whatever number came back with it.
  for (int i = 0; list != nullptr && i < n; ++i) {
    if (list[i].lChinaRoadID == chinaRoadId) return 1;
  }
  return 0;
}

int MAP_GetAvoidRoadInfo(AVOIDINFO* avoid, LINEOBJECT** lines, int32_t* lineCount, int32_t lon,
                         int32_t lat) {
  if (!kqnav::map::QueryOnGlobe(lon, lat)) {
    // The previous pick goes as with any pick that finds nothing.
    Mapbind_AvoidLineFree();
    Mapbind_AvoidBlockFree();
    return 0;
  }
  return Mapbind_GetAvoidRoadInfo(avoid, lines, lineCount, lon, lat);
}

int MAP_GetAvoidBlockInfo(AVOIDINFO** avoids, LINEOBJECT** lines, int32_t* avoidCount,
                          int32_t* lineCount, MAPRECT rect) {
  return Mapbind_GetAvoidBlockInfo(avoids, lines, avoidCount, lineCount, rect);
}

int MAP_CheckAvoidRoad(int32_t chinaRoadId) { return Mapbind_CheckAvoidRoad(chinaRoadId); }

// Sets the pointers to null without freeing what they held, so results still held must be released
// before this is called. It also clears the bind results and the current road.
void Mapbind_VarInit(void) {
  std::memset(g_stRouArm, 0, sizeof g_stRouArm);
  g_stGpsLines = MAPLINESET{0, nullptr};
  g_stLastPt = MAPPOINT{0, 0};
  std::memset(g_sCurrentRoad, 0, sizeof g_sCurrentRoad);
  g_stAvoidLine = LINELAYER{0, nullptr};
  g_stAvoidBlock = AVOIDBLOCK{0, nullptr};
  std::memset(g_sAvoidRoad, 0, sizeof g_sAvoidRoad);
}
