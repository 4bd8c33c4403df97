// The road lines handed to positioning, the nearest road line of a point (the current road), the
// nearby-information query and the area code.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bind_common.h"
#include "geometry.h"
#include "map_errors.h"
#include "map_layers.h"
#include "map_object.h"
#include "map_view_move.h"
#include "pub_buffers.h"
#include "pub_error.h"
#include "sys_param.h"

using namespace kqnav::bind;

// Gathers the road and detail lines around a position into one shared set and answers point
// queries for the nearest line, a nearby point and the area code. MAP_GetMapLine has
// Mapbind_GetMapLine rebuild the set once the position is 200 m or more from the last load point,
// and otherwise hands out the existing one, renewing its route marks after a yaw. The set owns its
// points, so copies given to callers share its memory and die with the next load. The nearest-line
// search does not use the set: it reads the meshes directly and leaves its result in
// g_sCurrentRoad.
MAPLINESET g_stGpsLines;
// Holds the mesh number, then the road ID or detail-line index, then the table (0 roads, 1 detail
// lines); all zero when the last search found nothing.
int32_t g_sCurrentRoad[3];

namespace {

constexpr int kSetCapacity = 2000;    // lines of one set
// Roads and detail lines of a mesh share this limit, and roads are picked first, so detail lines
// are the ones to drop out.
constexpr int kMeshLinesMax = 1999;   // lines taken from one mesh
constexpr int32_t kLoadRadius = 500;  // metres around the point
constexpr int32_t kReloadDistance = 200;
constexpr int kGuideRoadsMax = 20;
constexpr int32_t kGuideUnitX = 32, kGuideUnitY = 30;

// Guide-route roads around the point, from a view of the main view's screen size centred on it.
// Guidance answers none while no route is guided.
int GuideRoads(int32_t lon, int32_t lat, GUIDEROADID* ids) {
  if ((g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) == 0) return 0;
  MAPOBJ view{};
  const RECT& s = g_MainMap.rcScreen;
  PUB_GetMapObj(lon, lat, s.left, s.top, s.right, s.bottom, kGuideUnitX, kGuideUnitY, 0, 1, 0.0,
                &view);
  const int n = GUIDE_GetGuideRoadID(ids, kGuideRoadsMax, &view);
  // Callers index a 20-entry array with this count, so it is held to 0..20 and a negative answer
  // counts as no roads.
  return n < 0 ? 0 : (n > kGuideRoadsMax ? kGuideRoadsMax : n);
}

struct Pick {
  const MapLaySlot* slot;
  uint32_t index;
  bool road;
};

}  // namespace

// Frees the points of the first lCount lines only, so lCount must cover each line that has points.
// The set is left empty, which makes a second call harmless.
void Mapbind_MapLineFree(void) {
  if (g_stGpsLines.pLine != nullptr) {
    for (int32_t i = 0; i < g_stGpsLines.lCount; ++i) std::free(g_stGpsLines.pLine[i].pPoints);
    std::free(g_stGpsLines.pLine);
  }
  g_stGpsLines = MAPLINESET{0, nullptr};
}

// Returns 1 when at least one line was stored; on 0, out is untouched and the set is empty. The
// old set is freed first, whatever the outcome. A radius of 500 loads meshes 6000 units to each
// side of the point, but keeps only lines whose box lies within a margin of 2000.
int Mapbind_GetMapLine(int32_t radius, int32_t lon, int32_t lat, MAPLINESET* out) {
  Mapbind_MapLineFree();
  MAPLINE* lines = static_cast<MAPLINE*>(std::calloc(kSetCapacity, sizeof(MAPLINE)));
  if (lines == nullptr) {
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  g_stGpsLines.pLine = lines;
  const int64_t half = 12 * int64_t{radius};
  const int64_t margin = 4 * int64_t{radius};
  GUIDEROADID guide[kGuideRoadsMax] = {};
  const int nGuide = GuideRoads(lon, lat, guide);
  MeshRef refs[kMaxMeshRefs] = {};
  // The sums are made in 64 bits and then clamped, because a point near the int32 limits would
  // overflow when half is added.
  auto clampI32 = [](int64_t v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
  };
  const int n = LoadMeshesAt(refs, clampI32(lon - half), clampI32(lat + half), clampI32(lon + half),
                             clampI32(lat - half));
  int count = 0;
  std::vector<Pick> picks;
  for (int m = 0; m < n && count < kSetCapacity; ++m) {
    if (refs[m].nSlot < 0 || refs[m].nSlot >= kMapLaySlots) continue;
    const MapLaySlot& s = g_stMapLay[refs[m].nSlot];
    const Local pt = ToLocal(s, lon, lat);
    picks.clear();
    for (uint32_t i = 0;
         s.pRoadTable != nullptr && i < s.nRoadCount && picks.size() < kMeshLinesMax; ++i) {
      if (InBox(s.pRoadTable[i], pt, margin, margin)) picks.push_back(Pick{&s, i, true});
    }
    for (uint32_t i = 0;
         s.pLineTable != nullptr && i < s.nLineCount && picks.size() < kMeshLinesMax; ++i) {
      if (InBox(s.pLineTable[i], pt, margin, margin)) picks.push_back(Pick{&s, i, false});
    }
    // The set holds 2,000 lines whatever the meshes offer.
    for (const Pick& p : picks) {
      if (count >= kSetCapacity) break;
      Road r;
      // An unreadable record is skipped without raising count, so the set has no gaps.
      if (!(p.road ? ReadRoad(s, p.index, &r) : ReadLine(s, p.index, &r))) continue;
      MAPLINE& l = lines[count];
      // cMatch is 0 for a detail line, 1 for a road and 2 for a road on the guided route.
      l.cMatch = p.road ? 1 : 0;
      l.cDirect = static_cast<uint8_t>(r.dir);
      l.cKind = static_cast<uint8_t>(r.kind);
      l.cLinkType = static_cast<uint8_t>(r.linkType);
      l.cRoadAttr = static_cast<uint8_t>(r.roadAttr);
      // A detail line's ID is shifted by its place in the set: the line at place 30 with roadId 5
      // gets 35. It can equal a real road's ID, so cMatch has to tell the two apart.
      l.lID = p.road ? r.roadId : count + r.roadId;
      l.ulHead = r.headWord;
      if (p.road) {
        for (int g = 0; g < nGuide; ++g) {
          // The cast makes a negative nRoadID comparable with the unsigned road ID: -1 is compared
          // as 65535.
          if (guide[g].lMeshNo == s.lMeshNo && static_cast<uint16_t>(guide[g].nRoadID) == r.roadId)
            l.cMatch = 2;
        }
      }
      l.pPoints = static_cast<MAPPOINT*>(std::malloc(sizeof(MAPPOINT) * r.count));
      if (l.pPoints == nullptr) {
        // lCount is still 0 during filling; without this, the free below would leak the points of
        // the lines already stored.
        g_stGpsLines.lCount = count;
        Mapbind_MapLineFree();
        kqnav::SetError(kqnav::kErrMapNoMemory);
        return 0;
      }
      DecodeRoad(s, r, l.pPoints);
      l.lPointNum = static_cast<int32_t>(r.count);
      ++count;
    }
  }
  g_stGpsLines.lCount = count;
  if (count == 0) {
    Mapbind_MapLineFree();
    return 0;
  }
  if (out != nullptr) *out = g_stGpsLines;
  return 1;
}

int MAP_GetMapLine(int32_t /*radius: loading always uses 500 m*/, int32_t lon, int32_t lat,
                   MAPLINESET* out) {
  if (!kqnav::map::QueryOnGlobe(lon, lat)) return 0;
  // The distance runs from the last load point, not the last call, so small steps add up: 150 m
  // and then 60 m straight on give 210 and a reload. The point is stored before loading, so after
  // a load that found nothing, calls nearby return 0.
  if (PUB_CalcDistanceEx(g_stLastPt.x, g_stLastPt.y, lon, lat) >= kReloadDistance) {
    g_stLastPt = MAPPOINT{lon, lat};
    return Mapbind_GetMapLine(kLoadRadius, lon, lat, out);
  }
  if (g_stGpsLines.lCount == 0 || g_stGpsLines.pLine == nullptr) return 0;
  if (GUIDE_IsYawed() != 0) {
    GUIDEROADID guide[kGuideRoadsMax] = {};
    const int n = GuideRoads(lon, lat, guide);
    if (n > 0) {
      // Old route marks go back to plain road before new ones are set; this happens only when
      // guidance gave roads, so an empty answer keeps the old marks.
      for (int32_t i = 0; i < g_stGpsLines.lCount; ++i) {
        if (g_stGpsLines.pLine[i].cMatch == 2) g_stGpsLines.pLine[i].cMatch = 1;
      }
      for (int32_t i = 0; i < g_stGpsLines.lCount; ++i) {
        MAPLINE& l = g_stGpsLines.pLine[i];
        if (l.cMatch == 0) continue;  // detail lines are no roads of the route
        for (int g = 0; g < n; ++g) {
          if (l.lID == static_cast<uint16_t>(guide[g].nRoadID)) l.cMatch = 2;
        }
      }
    }
  }
  if (out != nullptr) *out = g_stGpsLines;
  return 1;
}

// Frees nothing: the lines still belong to g_stGpsLines.
MAPLINESET MAP_MapLineFree(MAPLINESET set) { return set; }

namespace {

// Starting value of the best distance, and so the farthest a line may lie; the larger one applies
// when a link ID is given.
constexpr int32_t kNearBest = 120, kNearBestLinked = 300;
constexpr int64_t kNearMargin = 1000;
constexpr int kNameBytes = 80;

bool NeverNearest(int kind) { return kind == 21 || kind == 24 || kind == 25 || kind == 26; }

// Smallest distance of the point to the polyline: the foot when it lies on a segment, else the
// nearer end of the segment.
int32_t LineDistance(const MAPPOINT* p, uint32_t count, int32_t lon, int32_t lat, int32_t best,
                     bool strict, bool* won) {
  *won = false;
  for (uint32_t j = 0; j + 1 < count; ++j) {
    // A segment that cannot come within the best distance cannot win.
    if (Beyond(NearMetres2(p[j], p[j + 1], lon, lat), best)) continue;
    int32_t fx = lon, fy = lat, d;
    if (PUB_AddPointEx(p[j].x, p[j].y, p[j + 1].x, p[j + 1].y, &fx, &fy) != kNoFoot) {
      d = PUB_CalcDistanceEx(lon, lat, fx, fy);
    } else {
      const int32_t d1 = PUB_CalcDistanceEx(lon, lat, p[j].x, p[j].y);
      const int32_t d2 = PUB_CalcDistanceEx(lon, lat, p[j + 1].x, p[j + 1].y);
      d = d1 < d2 ? d1 : d2;
    }
    // Detail lines are tested strictly and roads are not, so at equal distance a detail line never
    // displaces a road, while a later road displaces an earlier one. At exactly 120 m with no link
    // given, a road still counts and a detail line does not.
    if (strict ? d < best : d <= best) {
      best = d;
      *won = true;
    }
  }
  return best;
}

}  // namespace

// Returns 1 when name holds a decoded road name, 0 when it holds the unnamed text, even if a line
// was found. name must have room for 80 bytes, whatever nameWanted says, since that is only tested
// for zero. kind is written only when a line wins.
int Mapbind_GetNearLine(char* name, int32_t nameWanted, unsigned char* kind, int32_t lon,
                        int32_t lat, int32_t linkId) {
  if (name == nullptr) return 0;
  std::memcpy(name, kUnnamedRoad, sizeof kUnnamedRoad);
  int32_t best = linkId != -1 ? kNearBestLinked : kNearBest;
  int32_t found[3] = {0, 0, 0};
  int flag = 0;
  MeshRef refs[kMaxMeshRefs] = {};
  const int n = LoadMeshesAt(refs, lon, lat, lon, lat);
  for (int m = 0; m < n; ++m) {
    if (refs[m].nSlot < 0 || refs[m].nSlot >= kMapLaySlots) continue;
    const MapLaySlot& s = g_stMapLay[refs[m].nSlot];
    const Local pt = ToLocal(s, lon, lat);
    for (int table = 0; table < 2; ++table) {
      const MeshObjRef* refsOf = table == 0 ? s.pRoadTable : s.pLineTable;
      const uint32_t total = refsOf == nullptr ? 0 : table == 0 ? s.nRoadCount : s.nLineCount;
      const kqnav::mesh::ObjectIndex* index = table == 0 ? s.pRoadIndex : s.pLineIndex;
      // Objects whose box the margin reaches, in table order; one that cannot come within the best
      // distance cannot win and is passed over unread.
      for (uint32_t i = 0;; ++i) {
        // The test captures best by reference, so each winner narrows the search for the objects,
        // tables and meshes that follow.
        i = kqnav::mesh::NextObject(index, refsOf, total, i, [&](const kqnav::mesh::LocalBox& b) {
          return InBox(b, pt, kNearMargin, kNearMargin) &&
                 !Beyond(NearMetres2(s, b, lon, lat), best);
        });
        if (i >= total) break;
        Road r;
        if (!(table == 0 ? ReadRoad(s, i, &r) : ReadLine(s, i, &r))) continue;
        if (NeverNearest(r.kind)) continue;
        // g_stPtBuf is overwritten by each object, so its points must be measured before the next
        // one is decoded.
        DecodeRoad(s, r, g_stPtBuf);
        bool won = false;
        best = LineDistance(g_stPtBuf, r.count, lon, lat, best, table == 1, &won);
        if (!won) continue;
        found[0] = s.lMeshNo;
        found[1] = table == 0 ? r.roadId : static_cast<int32_t>(i);
        found[2] = table;
        if (kind != nullptr) *kind = static_cast<unsigned char>(r.kind);
        if (nameWanted == 0 || r.attrLen == 0 || r.attrLen > 39) {
          std::memset(name, 0, kNameBytes);
          CopyText(name, kNameBytes, UnnamedRoadName());
          // An earlier, farther winner may have set this to 1.
          flag = 0;
        } else {
          std::memset(name, 0, kNameBytes);
          DecodeName(r, 40, name, kNameBytes);
          flag = 1;
        }
        // This is reached only by a road that has just taken the lead; the wanted link then ends
        // the search at once, even if a nearer line would follow.
        if (linkId != -1 && table == 0 &&
            ROUTE_GetLinkID(s.lMeshNo, r.roadId) == static_cast<uint32_t>(linkId)) {
          std::memcpy(g_sCurrentRoad, found, sizeof found);
          return flag;
        }
      }
    }
  }
  std::memcpy(g_sCurrentRoad, found, sizeof found);
  return flag;
}

int Mapall_GetNearByInfo(int32_t lon, int32_t lat, int32_t mode, MAPSEARCH* out) {
  if (out == nullptr) return 0;
  char buffer[100] = {};
  std::memset(out, 0, sizeof *out);
  switch (mode) {
    case 0: {
      const int r = Mapbind_GetNearLine(buffer, sizeof buffer, &out->sNearLine.cType, lon, lat, -1);
      // An unnamed line leaves szName empty, as cleared above, though cType may already be set.
      if (r == 1) std::memcpy(out->sNearLine.szName, buffer, sizeof out->sNearLine.szName);
      return r;
    }
    case 1: {
      const bool wj = g_kqNEGlobal.lSteplessZoom != 0;
      // The stepless-zoom tables put level-0 data from level 40 up.
      const bool level0 = g_MainMap.nScaleLevel >= (wj ? 40 : 8);
      return level0 ? Maplay0_GetNearPoint(g_MainMap, lon, lat, out)
                    : Maplay1_GetNearPoint(g_MainMap, lon, lat, out);
    }
    case 2:
      out->lNearAdmCode = Maplay0_GetNearCode(lon, lat);
      return out->lNearAdmCode != 0 ? 1 : 0;
    default:
      return 0;
  }
}

int MAP_GetNearByInfo(int32_t lon, int32_t lat, int32_t mode, MAPSEARCH* out) {
  if (!kqnav::map::QueryOnGlobe(lon, lat)) {
    // The result is cleared here too, so a refused position does not leave the caller with an
    // earlier answer.
    if (out != nullptr) std::memset(out, 0, sizeof *out);
    return 0;
  }
  return Mapall_GetNearByInfo(lon, lat, mode, out);
}

int32_t Mapall_GetNearCode(int32_t lon, int32_t lat) {
  // A longitude of -1 asks for the main map's centre, and the latitude passed in is then ignored.
  if (lon == -1) {
    lon = g_MainMap.lCenterLon;
    lat = g_MainMap.lCenterLat;
  }
  if (!kqnav::map::QueryOnGlobe(lon, lat)) return 0;
  return Maplay0_GetNearCode(lon, lat);
}

int32_t MAP_GetAdmincode(int32_t lon, int32_t lat) { return Mapall_GetNearCode(lon, lat); }
