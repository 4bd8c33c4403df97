// Guide route building: recovery of guide roads from a search chain, connectors for roads without
// data, straight-line routes, way-point prompts, release of a route and its traffic-state links.
#include <cstdlib>
#include <cstring>

#include "guide_decode_util.h"
#include "guide_errors.h"
#include "guide_format.h"
#include "guide_route.h"
#include "map_traffic.h"
#include "pub_error.h"
#include "pub_path.h"
#include "search/route_search.h"
#include "sys_param.h"

extern "C" {
GuideRoute* g_pMultGuideData[4];
// The guided route. PutInPlace stores it here only after GUIDE_ReleaseGuide has run for the one
// before.
GuideRoute* g_pGuideData;
int32_t g_lCurRoute = -1;
uint8_t g_cIsReverting;
int32_t g_lCalcDisRoad;
}

namespace {

constexpr int kFormJunctionLink = 4;
constexpr uint8_t kFormConnector = 15, kClassConnector = 17;
// Way-point sounds are counted from this base by slot, so slot 1 gets 86 and slot 2 gets 87.
constexpr uint8_t kSoundDestination = 22, kSoundWayPoint0 = 85;

// A slot with a zero or negative coordinate counts as empty and is passed over.
bool SlotUsed(const ROADINFO& p) { return p.lLon > 0 && p.lLat > 0; }

// Route with its points set and an empty road array.
GuideRoute* NewRoute(const ROADINFO* points, int count) {
  // The upper bound protects the fixed RoadInfo array that the points are copied into. The caller
  // owns the result and gives it back through RoutePro_ReleaseGuideData.
  if (points == nullptr || count < 2 || count > kGuideMaxSlots) return nullptr;
  auto* r = static_cast<GuideRoute*>(std::calloc(1, sizeof(GuideRoute)));
  if (r == nullptr) return nullptr;
  r->lRoadInfoNum = count;
  std::memcpy(r->RoadInfo, points, sizeof(ROADINFO) * static_cast<size_t>(count));
  return r;
}

// Distance arrays that the up-level decoder filled with segment lengths become cumulative
// distances from the route start, which lies the lengths of the roads before away.
void FoldSegmentLengths(GuideRoute* r) {
  // With 100 as the length of the roads before, segment lengths 0, 40, 60 become 100, 140, 200.
  // The sum is kept in 64 bits and limited to 32 only when stored. The step must run once per
  // route, since a second pass would sum the sums.
  int64_t before = 0;
  for (int i = 0; r->pGuideRoad != nullptr && i < r->lTotalRoad; ++i) {
    GuideRoad& g = r->pGuideRoad[i];
    if (g.pDistance != nullptr) {
      int64_t at = before;
      for (int k = 0; k < g.lPointNum; ++k) {
        at += g.pDistance[k];
        g.pDistance[k] = kqroute::guidefmt::Sat32(at);
      }
    }
    // The road's own length is added, not the last sum, so a road without a distance array still
    // moves the start of the next one.
    before += g.lLength;
  }
}

// Statistics of a route from the search: totals from the road lengths, which count each road
// once with its junction path (the points of a junction path may run on over the next road);
// the cumulative arrays follow in portions as guidance advances.
void RoadLengthStatistics(GuideRoute* r) {
  RoutePro_GetStatInfo2(r);
  FoldSegmentLengths(r);
}

// The route becomes the guided one: the old route goes only now that the new one exists. A
// straight-line route has no road lengths yet: its statistics come from its points.
void PutInPlace(GuideRoute* r, int mode, bool fromSearch) {
  // Releasing the old route saves nothing (guidance is cleared first) and must not hide what
  // building reported.
  const uint32_t word = g_ul32ErrorCode;
  GUIDE_ReleaseGuide();
  g_ul32ErrorCode = word;
  g_pGuideData = r;
  g_lCalcDisRoad = 0;
  RoutePro_GetMinRect(r);
  if (fromSearch) {
    RoadLengthStatistics(r);
    RoutePro_CalcRoadDis(r, 0, 1);
  } else {
    for (int i = 0; r->pGuideRoad != nullptr && i < r->lTotalRoad; ++i)
      r->pGuideRoad[i].lLength = RoutePro_GetRoadLength(&r->pGuideRoad[i]);
    RoutePro_GetStatInfo(r);
  }
  // Set only after the release above, once g_pGuideData points to the new route.
  g_kqNEGlobal.ulFlags |= KQFLAG_GUIDING;
  RouteSou_Init(mode);
}

// Adds to the count on each call without looking at the flag, so a road marked twice is counted
// twice.
void MarkUnusable(GuideRoad* roads, int idx, int* bad) {
  roads[idx].cFlag |= kGuideRoadNoData;
  ++*bad;
}

// Closes a recovery: frees the index and the object, then the checks and the route's ends.
int FinishRecovery(GuideRoute* route, GuideRoadIndexEntry* entries, int count, int bad,
                   MeshDataObject* o) {
  // Takes over the index and the mesh object on every path, so callers must not touch either
  // afterwards. The route stays with the caller, also on failure.
  std::free(entries);
  DATA_DestroyMeshDataObject(o);
  // Recovery fails if no road has data or the first road has no points: a connector needs a good
  // road on both sides, so nothing could stand in for a missing start. A count of 0 is how callers
  // come here after a failed allocation.
  if (count <= 0 || route->pGuideRoad == nullptr || bad >= count ||
      route->pGuideRoad[0].lPointNum <= 0)
    return 0;
  // Replaced roads are reported through the error word, but the recovery still goes on.
  if (bad > 0) {
    RoutePro_HandleBadRoad(route);
    kqnav::SetError(kqnav::kErrGuideRoadsReplaced);
  }
  if (route->lTotalRoad <= 0) return 0;
  // Looked up only now, because RoutePro_HandleBadRoad may have shortened the array and another
  // road may have become the last.
  GuideRoad& last = route->pGuideRoad[route->lTotalRoad - 1];
  last.cSoundType = kSoundDestination;
  last.cRoadForm = 0;
  return RoutePro_GetVertLine(route);
}

}  // namespace

// Turns the chain into index entries, decodes the roads mesh by mesh or run by run, and lets
// FinishRecovery join the gaps. On 0 the route may hold some decoded roads, which the caller frees
// with RoutePro_ReleaseGuideData.
int RoutePro_RecoverEx(GuideRoute* route, RouteLinkNode* chain) {
  if (route == nullptr) return 0;
  MeshDataObject* o = nullptr;
  if (!DATA_CreateMeshDataObject(g_szMapDataPath, &o)) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return 0;
  }
  GuideRoadIndexEntry* e = nullptr;
  const int count = DATA_GetGuideRoadIndexEx2(o, chain, &e);
  if (count <= 0) {
    kqnav::SetError(kqnav::kErrGuideNoIndexEntry);
    std::free(e);
    DATA_DestroyMeshDataObject(o);
    return 0;
  }
  // The array is zeroed so that a road never decoded has no points and no blocks. The extra
  // places, one per route point, are not counted in lTotalRoad.
  route->pGuideRoad = static_cast<GuideRoad*>(std::calloc(
      static_cast<size_t>(count) + static_cast<size_t>(route->lRoadInfoNum), sizeof(GuideRoad)));
  if (route->pGuideRoad == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return FinishRecovery(route, e, 0, 0, o);
  }
  route->lTotalRoad = count;
  GuideRoad* roads = route->pGuideRoad;
  int bad = 0;
  // The step depends on the level: level 0 moves on by one entry, a higher level by its whole run.
  for (int i = 0; i < count;) {
    const GuideRoadIndexEntry& x = e[i];
    if (x.nLevel == 0) {
      if (!x.cMeshListed) {
        if (DATA_GetGuideMeshData2(o, &x) == 1 && RoutePro_GetRoad2(e, i, count, roads, o) == 1) {
          // decoded
        } else {
          MarkUnusable(roads, i, &bad);
          // Listed entries are passed over when their turn comes, so a failing entry also marks
          // the roads along its lSameMesh links. From i = 2, links 5 and then 0 mark roads 2 and 5
          // and stop, as 0 is not above i. The step limit ends links that circle among later
          // entries.
          for (int k = x.lSameMesh, steps = 0; k > i && k < count && steps < count;
               k = e[k].lSameMesh, ++steps)
            MarkUnusable(roads, k, &bad);
        }
      }
      ++i;
    } else {
      const int run = x.nRunLen > 0 ? x.nRunLen : 0;
      // nRunLen counts the entries after this one. At i = 3 with a run of 2 the end is 6, covering
      // 3, 4 and 5; with only 5 entries in all it is cut to 5.
      const int end = i + run + 1 < count ? i + run + 1 : count;
      if (DATA_GetUpRoadGuideData(o, &x, x.nLevel) != 1 ||
          RoutePro_GetRoadEx(e, i, count, roads, o) != 1) {
        // One failure drops the whole run, including roads the decoder may already have filled.
        // The flag is set after the free, so it holds whatever the free does to the road's fields.
        for (int k = i; k < end; ++k) {
          RoutePro_FreeRoad(&roads[k]);
          MarkUnusable(roads, k, &bad);
        }
      }
      i = end;
    }
  }
  if (!FinishRecovery(route, e, count, bad, o)) return 0;
  // Guide mode 4 announces way points before the junction links that lead to them.
  if (g_kqNEGlobal.cGuideMode == 4) RoutePro_HandleWayPoint(route);
  return 1;
}

// Counterpart of RoutePro_RecoverEx for a chain given as plain numbers: no runs of higher levels,
// and no moving of way-point prompts at the end.
int RoutePro_Recover(GuideRoute* route, const int32_t* chain) {
  if (route == nullptr) return 0;
  MeshDataObject* o = nullptr;
  if (!DATA_CreateMeshDataObject(g_szMapDataPath, &o)) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return 0;
  }
  GuideRoadIndexEntry* e = nullptr;
  const int count = DATA_GetGuideRoadIndex(o, chain, &e);
  if (count <= 0) {
    kqnav::SetError(kqnav::kErrGuideNoIndexEntry);
    std::free(e);
    DATA_DestroyMeshDataObject(o);
    return 0;
  }
  route->pGuideRoad = static_cast<GuideRoad*>(std::calloc(
      static_cast<size_t>(count) + static_cast<size_t>(route->lRoadInfoNum), sizeof(GuideRoad)));
  if (route->pGuideRoad == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return FinishRecovery(route, e, 0, 0, o);
  }
  route->lTotalRoad = count;
  int bad = 0;
  for (int i = 0; i < count; ++i) {
    if (e[i].cMeshListed) continue;
    if (DATA_GetGuideMeshData(o, &e[i]) == 1) {
      // A record the decoder refuses marks its road as without data.
      RoutePro_GetRoad(e, i, count, route->pGuideRoad, o);
    } else {
      MarkUnusable(route->pGuideRoad, i, &bad);
      for (int k = e[i].lSameMesh, steps = 0; k > i && k < count && steps < count;
           k = e[k].lSameMesh, ++steps)
        MarkUnusable(route->pGuideRoad, k, &bad);
    }
  }
  // Counted afresh from the flags, because a road refused by the decoder was not added above and
  // one marked twice must count once.
  bad = 0;
  for (int i = 0; i < count; ++i)
    if (route->pGuideRoad[i].cFlag & kGuideRoadNoData) ++bad;
  return FinishRecovery(route, e, count, bad, o);
}

// Joins each used slot to the used slot before it by a road of two points. With slots 0, 1 and 2
// and slot 1 empty, one road runs from 0 to 2, and lPointRoad[2] is 0. The start is taken from
// slot 0 without a check.
int RoutePro_Recover_Linear(GuideRoute* route) {
  if (route == nullptr || route->lRoadInfoNum < 2 || route->lRoadInfoNum > kGuideMaxSlots) return 0;
  auto* roads = static_cast<GuideRoad*>(
      std::calloc(static_cast<size_t>(route->lRoadInfoNum - 1), sizeof(GuideRoad)));
  if (roads == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return 0;
  }
  route->pGuideRoad = roads;
  int built = 0, prev = 0;
  for (int i = 1; i < route->lRoadInfoNum; ++i) {
    const ROADINFO& s = route->RoadInfo[i];
    if (!SlotUsed(s)) continue;
    GuideRoad& r = roads[built];
    r.pPoint = static_cast<MAPPOINT*>(std::malloc(2 * sizeof(MAPPOINT)));
    if (r.pPoint == nullptr) {
      kqnav::SetError(kqnav::kErrGuideNoMemory);
      // Counts the finished roads, so that releasing the route frees their points.
      route->lTotalRoad = built;
      return 0;
    }
    r.pPoint[0] = MAPPOINT{route->RoadInfo[prev].lLon, route->RoadInfo[prev].lLat};
    r.pPoint[1] = MAPPOINT{s.lLon, s.lLat};
    r.cSoundType = static_cast<uint8_t>(kSoundWayPoint0 + i);
    r.lPointNum = 2;
    r.lTurnPoint = 1;
    route->lPointRoad[i] = built;
    prev = i;
    ++built;
  }
  route->lTotalRoad = built;
  // The last road ends at the destination, so its way-point sound is replaced.
  if (built > 0) roads[built - 1].cSoundType = kSoundDestination;
  route->lPointRoad[0] = -1;
  // Both ends of each line fall on the point itself, as the straight roads pass through the
  // points.
  for (int i = 0; i < route->lRoadInfoNum; ++i)
    route->stVertLine[i][0] = route->stVertLine[i][1] =
        MAPPOINT{route->RoadInfo[i].lLon, route->RoadInfo[i].lLat};
  return 1;
}

// Fills each gap between two good roads with one connector, then closes up the array. If roads 1
// and 2 of four are bad, road 1 becomes a line from the end of road 0 to the start of road 3, road
// 2 is dropped and three roads remain. The result is 0 in every case, so callers look at
// lTotalRoad instead.
int RoutePro_HandleBadRoad(GuideRoute* route) {
  if (route == nullptr || route->pGuideRoad == nullptr) return 0;
  GuideRoad* roads = route->pGuideRoad;
  int start = -1;
  bool inRun = false;
  for (int i = 0; i < route->lTotalRoad; ++i) {
    const bool bad = (roads[i].cFlag & kGuideRoadNoData) != 0;
    if (bad) {
      if (!inRun) {
        inRun = true;
        // The good road before the run. It is -1 when the run opens the route, and then no
        // connector is made; a run that closes the route gets none either.
        start = i - 1;
      }
      continue;
    }
    if (inRun && start >= 0 && roads[start].lPointNum > 0 && roads[i].lPointNum > 0) {
      GuideRoad& c = roads[start + 1];
      auto* pts = static_cast<MAPPOINT*>(std::malloc(2 * sizeof(MAPPOINT)));
      // Without memory the connector is left out, and the roads on both sides stay unjoined.
      if (pts != nullptr) {
        // Flag and number are saved around the free and put back, so the connector keeps the
        // number of the first road it replaces and still shows that it has no data.
        const uint8_t flag = c.cFlag;
        const int32_t guideNo = c.lGuideNo;
        RoutePro_FreeRoad(&c);
        c.cFlag = flag | kGuideRoadNoData;
        c.lGuideNo = guideNo;
        pts[0] = roads[start].pPoint[roads[start].lPointNum - 1];
        pts[1] = roads[i].pPoint[0];
        c.pPoint = pts;
        c.lPointNum = 2;
        c.lTurnPoint = 1;
        c.cRoadForm = kFormConnector;
        c.cRoadType = kClassConnector;
      }
    }
    inRun = false;
    start = -1;
  }
  // Keep the roads with points, in order; the others give their blocks back.
  int kept = 0;
  for (int i = 0; i < route->lTotalRoad; ++i) {
    if (roads[i].lPointNum <= 0) {
      RoutePro_FreeRoad(&roads[i]);
      continue;
    }
    if (kept != i) {
      // The copy hands the road's blocks to the new place. The old place is cleared so that no
      // block has two owners and is freed twice.
      roads[kept] = roads[i];
      std::memset(&roads[i], 0, sizeof(GuideRoad));
    }
    ++kept;
  }
  route->lTotalRoad = kept;
  return 0;
}

// Moves the prompt of a way point on a junction link back to the nearest earlier road that is not
// one. If the way point lies on road 7 and roads 6 and 7 are links, road 5 takes the sound, keeps
// its own in cSavedSound, and road 7 falls silent. Start and destination slots are left out.
void RoutePro_HandleWayPoint(GuideRoute* route) {
  if (route == nullptr || route->pGuideRoad == nullptr) return;
  for (int i = 1; i <= route->lRoadInfoNum - 2; ++i) {
    if (!SlotUsed(route->RoadInfo[i])) continue;
    const int r = route->lPointRoad[i];
    if (r < 0 || r >= route->lTotalRoad ||
        (route->pGuideRoad[r].cRoadForm & 0x1F) != kFormJunctionLink)
      continue;
    for (int k = r - 1; k >= 0; --k) {
      GuideRoad& g = route->pGuideRoad[k];
      if ((g.cRoadForm & 0x1F) == kFormJunctionLink) continue;
      // A saved sound shows that the road already carries a moved prompt. It is not overwritten,
      // and the search ends here all the same.
      if (g.cSavedSound == 0) {
        g.cSavedSound = g.cSoundType;
        g.cSoundType = route->pGuideRoad[r].cSoundType;
        route->pGuideRoad[r].cSoundType = 0;
      }
      break;
    }
  }
}

// Frees the blocks of the first lTotalRoad roads only, so that count must cover every road that
// owns any. A null route counts as released.
int RoutePro_ReleaseGuideData(GuideRoute* route) {
  if (route == nullptr) return 1;
  std::free(route->pWorkBuf);
  if (route->pGuideRoad != nullptr) {
    for (int i = 0; i < route->lTotalRoad; ++i) RoutePro_FreeRoad(&route->pGuideRoad[i]);
    std::memset(
        route->pGuideRoad, 0,
        sizeof(GuideRoad) * static_cast<size_t>(route->lTotalRoad > 0 ? route->lTotalRoad : 0));
    std::free(route->pGuideRoad);
  }
  std::memset(route, 0, sizeof *route);
  std::free(route);
  return 1;
}

// Builds the new route completely before PutInPlace, so a failure leaves the guided route as it
// was. Style 5 makes straight lines and ignores the chain.
int RoutePro_GetGuideRouteEx(const ROADINFO* points, int count, int mode, RouteLinkNode* chain) {
  GuideRoute* r = NewRoute(points, count);
  if (r == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return 0;
  }
  if (g_kqNEGlobal.cRouteStyle == 5) {
    if (!RoutePro_Recover_Linear(r)) {
      RoutePro_ReleaseGuideData(r);
      return 0;
    }
  } else {
    // Bit 0 of the start's mesh number takes the direction bit of the first chain node: 46 with
    // code 0x11 becomes 47.
    if (chain != nullptr)
      r->RoadInfo[0].lMeshNo = static_cast<int32_t>(
          (static_cast<uint32_t>(r->RoadInfo[0].lMeshNo) & ~1u) | (chain->ulCode & 1));
    if (!RoutePro_RecoverEx(r, chain)) {
      kqnav::SetError(kqnav::kErrGuideBuildFailed);
      RoutePro_ReleaseGuideData(r);
      return 0;
    }
  }
  PutInPlace(r, mode, g_kqNEGlobal.cRouteStyle != 5);
  return 1;
}

// Builds a route without making it the guided one: PutInPlace is not called, and the caller owns
// the result. The route style is not consulted, so the roads come from the chain in every case.
GuideRoute* RoutePro_BuildRoute(const ROADINFO* points, int count, RouteLinkNode* chain) {
  GuideRoute* r = NewRoute(points, count);
  if (r == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return nullptr;
  }
  if (chain != nullptr)
    r->RoadInfo[0].lMeshNo = static_cast<int32_t>(
        (static_cast<uint32_t>(r->RoadInfo[0].lMeshNo) & ~1u) | (chain->ulCode & 1));
  if (!RoutePro_RecoverEx(r, chain)) {
    kqnav::SetError(kqnav::kErrGuideBuildFailed);
    RoutePro_ReleaseGuideData(r);
    return nullptr;
  }
  RoutePro_GetMinRect(r);
  RoadLengthStatistics(r);
  return r;
}

// Same order as RoutePro_GetGuideRouteEx, but the chain is an array whose first number carries the
// direction bit, and the start mode is fixed at 0.
int RoutePro_GetGuideRoute(const ROADINFO* points, int count, const int32_t* chain) {
  GuideRoute* r = NewRoute(points, count);
  if (r == nullptr) {
    kqnav::SetError(kqnav::kErrGuideNoMemory);
    return 0;
  }
  if (g_kqNEGlobal.cRouteStyle == 5) {
    if (!RoutePro_Recover_Linear(r)) {
      RoutePro_ReleaseGuideData(r);
      return 0;
    }
  } else {
    if (chain != nullptr)
      r->RoadInfo[0].lMeshNo =
          static_cast<int32_t>((static_cast<uint32_t>(r->RoadInfo[0].lMeshNo) & ~1u) |
                               (static_cast<uint32_t>(chain[0]) & 1));
    if (!RoutePro_Recover(r, chain)) {
      kqnav::SetError(kqnav::kErrGuideBuildFailed);
      RoutePro_ReleaseGuideData(r);
      return 0;
    }
  }
  PutInPlace(r, 0, g_kqNEGlobal.cRouteStyle != 5);
  return 1;
}

// Links each road to the first table entry with its number. A road without an entry keeps index 0,
// the same as a match on the first entry, so the index alone does not prove a match.
int RoutePro_CreateTrafficMapTable(GuideRoute* route) {
  EventSDT* table = nullptr;
  int32_t n = 0;
  const int got = MAP_GetEventSDT(&table, &n);
  if (got != 1) return got;
  if (route == nullptr || route->pGuideRoad == nullptr) return got;
  for (int i = 0; i < route->lTotalRoad; ++i) {
    GuideRoad& r = route->pGuideRoad[i];
    r.lEventIdx = 0;
    for (int32_t k = 0; table != nullptr && k < n; ++k) {
      if (table[k].ulRoadId == static_cast<uint32_t>(r.lGuideNo)) {
        r.lEventIdx = static_cast<uint32_t>(k);
        break;
      }
    }
  }
  return got;
}

int RoutePro_GetTrafficEvent(uint32_t location, int index) {
  EventSDT* table = nullptr;
  int32_t n = 0;
  if (MAP_GetEventSDT(&table, &n) != 1 || table == nullptr || index < 0 || index >= n) return 0;
  // Compares the road number again, which turns an index left at 0 for lack of a match into state
  // 0.
  return table[index].ulRoadId == location ? table[index].lState : 0;
}
