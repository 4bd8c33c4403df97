// Guide route geometry and statistics: the route cut at its start and destination and split at
// its way points, the lines from the points to the route, bounds, totals by road class and the
// per-point cumulative distances, filled in portions as guidance advances.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "geometry.h"
#include "guide_decode_util.h"
#include "guide_errors.h"
#include "guide_format.h"
#include "guide_route.h"
#include "pub_error.h"
#include "sys_param.h"

using kqroute::guidefmt::Sat32;

namespace {

// Shapes a route's geometry and measures it. RoutePro_GetVertLine trims the first road at the foot
// of the start point, lets RoutePro_GetWayPointVertLine split roads at the way points, then cuts
// the last road at the destination. RoutePro_GetMinRect derives the box from points and road
// boxes, and the statistics functions total the lengths by class. Per-point distances run on from
// road to road, so they are filled in route order. The shared g_lCalcDisRoad marks how many
// leading roads have them: RoutePro_NeedCalcDis tests it and RoutePro_CalcRoadDis advances it.
constexpr int32_t kNoFootDist = 200000000;
constexpr int kWorkEntrySize = 24;

// An entry with a zero or negative coordinate counts as empty.
bool UsedSlot(const ROADINFO& p) { return p.lLon > 0 && p.lLat > 0; }

int32_t Dist(MAPPOINT a, MAPPOINT b) { return PUB_CalcDistance(a.x, a.y, b.x, b.y); }

// The upper bound takes in the way-point codes 86 to 92, which are 85 plus slots 1 to 7.
bool IsManeuver(uint8_t code, int lowest) { return code >= lowest && code <= 92; }

// Announced signs among the roads [from, to), judged by the class of road `judge`.
int CountSigns(const GuideRoute* route, int judge, int from, int to) {
  // 13 is above the limits of 3 and 4 that the callers test, so on other classes only maneuvers
  // and distance decide.
  if (route->pGuideRoad[judge].cRoadType != 10) return 13;
  const uint8_t opt = g_kqNEGlobal.cGuideSignOption;
  int signs = 0;
  for (int k = from; k < to; ++k) {
    const uint8_t c = route->pGuideRoad[k].cSoundType;
    // Each option bit switches on its own codes: with option 5, codes 6 and 9 count while 7 and 8
    // do not.
    if ((c == 6 && (opt & 1)) || ((c == 7 || c == 8) && (opt & 2)) || (c == 9 && (opt & 4)))
      ++signs;
  }
  return signs;
}

// Gives 0 for a road without distances, so a road that follows it starts counting from 0.
int32_t LastDistance(const GuideRoad& r) {
  return r.pDistance != nullptr && r.lPointNum > 0 ? r.pDistance[r.lPointNum - 1] : 0;
}

// Drops the first `k` points (and stored distances) of a road.
void DropLeading(GuideRoad* r, int k) {
  if (k <= 0) return;
  // The ranges overlap, hence memmove. k must stay below lPointNum so that at least one point is
  // left.
  std::memmove(r->pPoint, r->pPoint + k, sizeof(MAPPOINT) * static_cast<size_t>(r->lPointNum - k));
  if (r->pDistance != nullptr)
    std::memmove(r->pDistance, r->pDistance + k,
                 sizeof(int32_t) * static_cast<size_t>(r->lPointNum - k));
  r->lPointNum -= k;
  r->lTurnPoint -= k;
  // nJoinPoint is unsigned, so it stops at 0 instead of wrapping. lTurnPoint may drop below 1,
  // which RoutePro_GetVertLine repairs.
  r->nJoinPoint = static_cast<uint16_t>(r->nJoinPoint > k ? r->nJoinPoint - k : 0);
}

template <typename T>
T* CopyArray(const T* src, int n) {
  // At least one element is allocated, so a null result means that memory ran out and not that n
  // was 0.
  auto* d = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(n > 0 ? n : 1)));
  if (d != nullptr && src != nullptr && n > 0)
    std::memcpy(d, src, sizeof(T) * static_cast<size_t>(n));
  return d;
}

// A copy of a road's text block (its length and the two zero bytes); false when memory runs out.
template <typename T>
bool CopyBlock(T** block, uint8_t len) {
  if (*block == nullptr) return true;
  *block =
      reinterpret_cast<T*>(kqroute::guide::CopyText(reinterpret_cast<const uint8_t*>(*block), len));
  return *block != nullptr;
}

// Splits road r of the route at the foot on segment (or vertex) idx, for way-point slot i.
bool SplitRoad(GuideRoute* route, int r, int idx, MAPPOINT foot, int slot) {
  GuideRoad* roads = route->pGuideRoad;
  GuideRoad whole = roads[r];
  // With 6 points and idx 2, restN is 4: the second part becomes foot, 3, 4, 5 and the first 0, 1,
  // 2, foot. The caller ensures idx + 1 < lPointNum, so both parts have at least two points.
  const int restN = whole.lPointNum - idx;
  GuideRoad second = whole;
  second.pPoint = CopyArray(whole.pPoint + idx, restN);
  second.pDistance = whole.pDistance != nullptr ? CopyArray(whole.pDistance + idx, restN) : nullptr;
  // The first part keeps the point buffer and gets copies of the texts, while the second keeps the
  // original texts. No block ends up shared between the two roads.
  GuideRoad first = whole;
  bool ok = second.pPoint != nullptr && (whole.pDistance == nullptr || second.pDistance != nullptr);
  ok = ok && CopyBlock(&first.szLane, whole.cLaneLen) && CopyBlock(&first.pName, whole.cNameLen) &&
       CopyBlock(&first.szEName, whole.cENameLen) && CopyBlock(&first.pSign, whole.cSignLen) &&
       CopyBlock(&first.szESign, whole.cESignLen);
  if (ok && whole.pDistance != nullptr) {
    first.pDistance = CopyArray(whole.pDistance, idx + 2);
    ok = first.pDistance != nullptr;
  } else {
    first.pDistance = nullptr;
  }
  // roads[r] is still unchanged here, so only the copies need freeing. After one failed copy the
  // later ones are not tried, and their pointers still equal the whole road's, which must survive.
  if (!ok) {
    std::free(second.pPoint);
    std::free(second.pDistance);
    for (void* p : {static_cast<void*>(first.szLane), static_cast<void*>(first.pName),
                    static_cast<void*>(first.szEName), static_cast<void*>(first.pSign),
                    static_cast<void*>(first.szESign), static_cast<void*>(first.pDistance)}) {
      if (p != whole.szLane && p != whole.pName && p != whole.szEName && p != whole.pSign &&
          p != whole.szESign && p != whole.pDistance)
        std::free(p);
    }
    return false;
  }
  second.pPoint[0] = foot;
  second.nJoinPoint = static_cast<uint16_t>(second.nJoinPoint > idx ? second.nJoinPoint - idx : 0);
  second.lTurnPoint -= idx;
  second.lPointNum = restN;
  second.lLength = RoutePro_GetRoadLength(&second);
  // The whole road's own distance array went to neither part.
  std::free(whole.pDistance);
  // Point idx + 1 of the old buffer may be overwritten only because the second part already has
  // its own copy.
  first.lPointNum = idx + 2;
  first.pPoint[idx + 1] = foot;
  first.lTurnPoint = idx + 1;
  first.cSoundType = static_cast<uint8_t>(85 + slot);
  first.nJoinPoint = 0;
  first.lArrNo = first.lPicNo = 0;
  first.cFlag &= kGuideRoadTextName;  // its name stays what it was
  first.lLength = RoutePro_GetRoadLength(&first);
  // The road array must already have room for one more entry, since it is not grown here.
  std::memmove(&roads[r + 1], &roads[r],
               sizeof(GuideRoad) * static_cast<size_t>(route->lTotalRoad - r));
  roads[r] = first;
  roads[r + 1] = second;
  ++route->lTotalRoad;
  return true;
}

}  // namespace

int32_t RoutePro_GetRoadLength(const GuideRoad* road) {
  if (road == nullptr || road->pPoint == nullptr) return 0;
  // Summed in 64 bits and clamped, so a very long road cannot wrap to a negative length.
  int64_t sum = 0;
  for (int i = 1; i < road->lPointNum; ++i) sum += Dist(road->pPoint[i - 1], road->pPoint[i]);
  return static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : sum);
}

// Returns the segment with the nearest perpendicular foot, index i meaning between points i and i
// + 1. Vertices are searched only when no segment yields a foot, even if one lies nearer; the
// index is then that vertex and isVertex is 1. On -1 the foot stays as the caller set it.
int RoutePro_GetVertPoint(int32_t x, int32_t y, const MAPPOINT* pts, int n, MAPPOINT* foot,
                          int* isVertex) {
  int32_t best = kNoFootDist;
  int index = -1;
  if (isVertex != nullptr) *isVertex = 0;
  if (pts == nullptr || n < 1 || foot == nullptr) return -1;
  for (int i = 0; i + 1 < n; ++i) {
    int32_t fx = x, fy = y;
    if (PUB_AddPoint(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, &fx, &fy) == kNoFoot) continue;
    const int32_t d = PUB_CalcDistance(x, y, fx, fy);
    if (d < best) {
      best = d;
      index = i;
      *foot = MAPPOINT{fx, fy};
    }
  }
  if (index >= 0) return index;
  for (int i = 0; i < n; ++i) {
    const int32_t d = PUB_CalcDistance(x, y, pts[i].x, pts[i].y);
    // On a tie the later vertex wins.
    if (d <= best) {
      best = d;
      index = i;
    }
  }
  // Points further than any distance on the earth (from a damaged file) are out of reach.
  if (index < 0) return -1;
  *foot = pts[index];
  if (isVertex != nullptr) *isVertex = 1;
  return index;
}

// Way points have to be in route order, because each search starts after the road found for the
// previous one. A split leaves the second half at r + 1 with the same mesh key and road number, so
// two way points on one road can both be found. Earlier lPointRoad values stay valid, as later
// splits happen further on.
int RoutePro_GetWayPointVertLine(GuideRoute* route) {
  int from = 0;
  for (int i = 1; i <= route->lRoadInfoNum - 2; ++i) {
    const ROADINFO& s = route->RoadInfo[i];
    if (!UsedSlot(s)) continue;
    int r = from;
    for (; r < route->lTotalRoad; ++r) {
      const GuideRoad& g = route->pGuideRoad[r];
      if (g.ulMeshKey == (static_cast<uint32_t>(s.lMeshNo) >> 1) &&
          g.nRoadID == static_cast<int16_t>(s.lRoadID))
        break;
    }
    if (r >= route->lTotalRoad) continue;
    GuideRoad& g = route->pGuideRoad[r];
    // Only points up to the turn point are searched, capped for a turn point at or past the end.
    const int n = g.lTurnPoint + 1 < g.lPointNum ? g.lTurnPoint + 1 : g.lPointNum;
    MAPPOINT foot{};
    int isVertex = 0;
    const int idx = RoutePro_GetVertPoint(s.lLon, s.lLat, g.pPoint, n, &foot, &isVertex);
    if (idx < 0) continue;
    route->stVertLine[i][0] = MAPPOINT{s.lLon, s.lLat};
    route->stVertLine[i][1] = foot;
    route->lPointRoad[i] = r;
    // The road already turns at the way point, so marking it is enough and no split is needed.
    if (isVertex && idx == g.lTurnPoint) {
      g.cSoundType = static_cast<uint8_t>(85 + i);
    } else if (idx + 1 < g.lPointNum) {
      if (!SplitRoad(route, r, idx, foot, i)) {
        kqnav::SetError(kqnav::kErrGuideNoMemory);
        return 0;
      }
    }
    from = r + 1;
  }
  return 1;
}

int RoutePro_GetVertLine(GuideRoute* route) {
  if (route == nullptr || route->pGuideRoad == nullptr || route->lTotalRoad <= 0) return 1;
  const ROADINFO& st = route->RoadInfo[0];
  GuideRoad& r0 = route->pGuideRoad[0];
  // Preset to the point itself, so a search without a result gives a line from the point to
  // itself.
  MAPPOINT foot{st.lLon, st.lLat};
  int isVertex = 0;
  const int n0 = r0.lTurnPoint + 1 < r0.lPointNum ? r0.lTurnPoint + 1 : r0.lPointNum;
  const int idx = RoutePro_GetVertPoint(st.lLon, st.lLat, r0.pPoint, n0, &foot, &isVertex);
  if (idx >= 0) {
    r0.pPoint[idx] = foot;
    if (!isVertex) {
      // A foot on segment 2 has replaced point 2, so points 0 and 1 go and the road begins at the
      // foot.
      DropLeading(&r0, idx);
    } else if (idx == r0.lPointNum - 1 && r0.lPointNum >= 2) {
      // Cutting at the last vertex would leave a single point. Two are kept, both at the foot,
      // which makes a road of no length and without a prompt.
      DropLeading(&r0, r0.lPointNum - 2);
      r0.pPoint[0] = foot;
      r0.cSoundType = 0;
    } else {
      DropLeading(&r0, idx);
    }
    // When the cut takes the turn point away, the road runs to its last point without a prompt.
    if (r0.lTurnPoint < 1) {
      r0.lTurnPoint = r0.lPointNum - 1;
      r0.cSoundType = 0;
    }
    r0.lLength = RoutePro_GetRoadLength(&r0);
  }
  route->stVertLine[0][0] = MAPPOINT{st.lLon, st.lLat};
  route->stVertLine[0][1] = foot;
  route->lPointRoad[0] = -1;

  // This can insert roads, so it must run before the last road and its index are taken below.
  RoutePro_GetWayPointVertLine(route);

  const int d = route->lRoadInfoNum - 1;
  const ROADINFO& dest = route->RoadInfo[d];
  GuideRoad& rl = route->pGuideRoad[route->lTotalRoad - 1];
  MAPPOINT dfoot{dest.lLon, dest.lLat};
  const int di =
      RoutePro_GetVertPoint(dest.lLon, dest.lLat, rl.pPoint, rl.lPointNum, &dfoot, &isVertex);
  if (di >= 0 && rl.lPointNum >= 2) {
    // A foot on segment 3 replaces point 4 and leaves 5 points. The clamps keep at least two, as
    // the side test below needs a last segment.
    int use = isVertex ? di : di + 1;
    if (use < 1) use = 1;
    if (use > rl.lPointNum - 1) use = rl.lPointNum - 1;
    rl.pPoint[use] = dfoot;
    rl.lPointNum = use + 1;
    rl.lTurnPoint = use;
    if (rl.nJoinPoint >= use) rl.nJoinPoint = 0;
    rl.lLength = RoutePro_GetRoadLength(&rl);
    route->lDestSide = PUB_PosSideDir(rl.pPoint[use - 1].x, rl.pPoint[use - 1].y, rl.pPoint[use].x,
                                      rl.pPoint[use].y, dest.lLon, dest.lLat);
  }
  // This line runs from the route to the point, the reverse of the start and way-point lines.
  route->stVertLine[d][0] = dfoot;
  route->stVertLine[d][1] = MAPPOINT{dest.lLon, dest.lLat};
  route->lPointRoad[d] = route->lTotalRoad - 1;
  for (int i = 0; i < route->lRoadInfoNum; ++i)
    route->lVertDis[i] = Dist(route->stVertLine[i][0], route->stVertLine[i][1]);
  return 1;
}

int RoutePro_GetMinRect(GuideRoute* route) {
  if (route == nullptr) return 0;
  const ROADINFO& st = route->RoadInfo[0];
  // Beginning with the start point instead of zeros keeps the origin out of the box. lTop holds
  // the largest latitude.
  route->lLeft = route->lRight = st.lLon;
  route->lTop = route->lBottom = st.lLat;
  auto widen = [route](int32_t x, int32_t y) {
    if (x < route->lLeft) route->lLeft = x;
    if (x > route->lRight) route->lRight = x;
    if (y > route->lTop) route->lTop = y;
    if (y < route->lBottom) route->lBottom = y;
  };
  for (int i = 1; i < route->lRoadInfoNum; ++i)
    if (UsedSlot(route->RoadInfo[i])) widen(route->RoadInfo[i].lLon, route->RoadInfo[i].lLat);
  route->lMaxPointNum = 0;
  for (int i = 0; route->pGuideRoad != nullptr && i < route->lTotalRoad; ++i) {
    GuideRoad& r = route->pGuideRoad[i];
    // A lMinX of 0 is taken as a road without a box. An existing box is used as it stands, even if
    // the road has been cut.
    if (r.lMinX == 0 && r.lPointNum > 0 && r.pPoint != nullptr) {
      r.lMinX = r.lMaxX = r.pPoint[0].x;
      r.lMinY = r.lMaxY = r.pPoint[0].y;
      for (int k = 1; k < r.lPointNum; ++k) kqroute::guide::WidenBox(&r, r.pPoint[k]);
    }
    if (r.lPointNum > route->lMaxPointNum) route->lMaxPointNum = r.lPointNum;
    if (r.lPointNum > 0) {
      widen(r.lMinX, r.lMaxY);
      widen(r.lMaxX, r.lMinY);
    }
  }
  std::free(route->pWorkBuf);
  // Needs the final lMaxPointNum from the loop above: 300 points give 620 entries, while 50 would
  // give 120 and are raised to 200.
  const int entries = 2 * route->lMaxPointNum + 20 > 200 ? 2 * route->lMaxPointNum + 20 : 200;
  route->pWorkBuf = std::calloc(static_cast<size_t>(entries), kWorkEntrySize);
  return 0;
}

// A length enters the grand total and one class total, so the class totals add up to lTotalDis
// unless a sum saturates.
int RoutePro_RoadDis(PATHSTATISTICINFO* s, int32_t m, int cls) {
  auto add = [m](int32_t* total) { *total = Sat32(int64_t{*total} + m); };
  add(&s->lTotalDis);
  if (cls == 10)
    add(&s->lTotalHighwayDis);
  else if (cls == 11)
    add(&s->lTotalCircleDis);
  else if (cls == 12 || cls == 13)
    add(&s->lTotalHighDis);
  else if (cls == 14 || cls == 15)
    add(&s->lTotalMidDis);
  else
    add(&s->lTotalLowDis);
  return 0;
}

namespace {

void CountAndCopy(GuideRoute* route) {
  PATHSTATISTICINFO& s = route->stStat;
  int maneuvers = 0;
  for (int i = 0; i < route->lTotalRoad; ++i) {
    const uint8_t c = route->pGuideRoad[i].cSoundType;
    // Code 85 also lies between 21 and 92, so a toll gate counts as a maneuver too.
    if (c == 85) ++s.lTotalTollGate;
    if (IsManeuver(c, 21)) ++maneuvers;
  }
  route->lManeuverNum = maneuvers + 1;
  // The totals must be complete by now, because the remaining values start as copies of them.
  s.lRemainDis = s.lTotalDis;
  s.lRemainChargeDis = s.lTotalChargeDis;
  s.lRemainHighwayDis = s.lTotalHighwayDis;
  s.lRemainCircleDis = s.lTotalCircleDis;
  s.lRemainHighDis = s.lTotalHighDis;
  s.lRemainMidDis = s.lTotalMidDis;
  s.lRemainLowDis = s.lTotalLowDis;
  s.lRemainCharge = s.lTotalCharge;
  s.lRemainTollGate = s.lTotalTollGate;
}

}  // namespace

// Stored distances are read as steps from point to point and overwritten with running totals: 0,
// 40, 60 on the first road become 0, 40, 100. Run it once on such values, because a second pass
// would add up totals.
int RoutePro_GetStatInfo(GuideRoute* route) {
  if (route == nullptr) return 0;
  std::memset(&route->stStat, 0, sizeof route->stStat);
  PATHSTATISTICINFO& s = route->stStat;
  bool havePrev = false;
  MAPPOINT prev{};
  for (int i = 0; route->pGuideRoad != nullptr && i < route->lTotalRoad; ++i) {
    GuideRoad& r = route->pGuideRoad[i];
    if (r.lPointNum <= 0 || r.pPoint == nullptr) continue;
    // prev lives on across roads, so without stored distances a gap between two roads counts
    // toward the later one.
    if (!havePrev) {
      prev = r.pPoint[0];
      havePrev = true;
    }
    if (r.pDistance == nullptr) {
      r.pDistance =
          static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(r.lPointNum)));
      if (r.pDistance == nullptr) {
        kqnav::SetError(kqnav::kErrGuideNoMemory);
        return 0;
      }
      for (int k = 0; k < r.lPointNum; ++k) {
        RoutePro_RoadDis(&s, Dist(prev, r.pPoint[k]), r.cRoadType);
        r.pDistance[k] = s.lTotalDis;
        prev = r.pPoint[k];
      }
    } else {
      for (int k = 0; k < r.lPointNum; ++k) {
        RoutePro_RoadDis(&s, r.pDistance[k], r.cRoadType);
        r.pDistance[k] = s.lTotalDis;
        prev = r.pPoint[k];
      }
    }
  }
  CountAndCopy(route);
  if (route == g_pGuideData) g_lCalcDisRoad = route->lTotalRoad;
  return 1;
}

// Works from the stored road lengths and leaves the per-point distances and g_lCalcDisRoad alone.
int RoutePro_GetStatInfo2(GuideRoute* route) {
  if (route == nullptr) return 0;
  std::memset(&route->stStat, 0, sizeof route->stStat);
  for (int i = 0; route->pGuideRoad != nullptr && i < route->lTotalRoad; ++i)
    RoutePro_RoadDis(&route->stStat, route->pGuideRoad[i].lLength, route->pGuideRoad[i].cRoadType);
  CountAndCopy(route);
  return 1;
}

// Roads before `first` need their distances already, since each road starts at the last value of
// the one before it. Existing arrays are kept.
int RoutePro_CalcRoadDis(GuideRoute* route, int first, int portion) {
  if (route == nullptr || route->pGuideRoad == nullptr || first < 0) return 0;
  GuideRoad* roads = route->pGuideRoad;
  int maneuvers = 0;
  for (int r = first; r < route->lTotalRoad; ++r) {
    GuideRoad& g = roads[r];
    if (g.pDistance == nullptr && g.lPointNum > 0) {
      g.pDistance =
          static_cast<int32_t*>(std::malloc(sizeof(int32_t) * static_cast<size_t>(g.lPointNum)));
      if (g.pDistance == nullptr) {
        kqnav::SetError(kqnav::kErrGuideNoMemory);
        // Road r is the next one to fill, so a later call can resume there.
        g_lCalcDisRoad = r;
        return 0;
      }
      const int32_t d0 = r > 0 ? LastDistance(roads[r - 1]) : 0;
      g.pDistance[0] = d0;
      for (int l = 1; l <= g.lPointNum - 2; ++l)
        g.pDistance[l] = Sat32(int64_t{g.pDistance[l - 1]} + Dist(g.pPoint[l - 1], g.pPoint[l]));
      // The last point takes the stored road length, not the summed steps: with d0 1000 and
      // lLength 250 it gets 1250.
      if (g.lPointNum >= 2) g.pDistance[g.lPointNum - 1] = Sat32(int64_t{d0} + g.lLength);
    }
    if (IsManeuver(g.cSoundType, 22)) ++maneuvers;
    // A portion ends once it holds five maneuvers and enough signs and reaches more than 50000
    // past the end of road `first`. If that road ends at 2000, this one must start above 52000.
    if (portion == 1 && maneuvers > 4 && CountSigns(route, first, first, r + 1) > 3 &&
        g.pDistance != nullptr &&
        static_cast<int64_t>(g.pDistance[0]) >
            static_cast<int64_t>(LastDistance(roads[first])) + 50000) {
      g_lCalcDisRoad = r + 1;
      return 1;
    }
  }
  g_lCalcDisRoad = route->lTotalRoad;
  return 1;
}

int RoutePro_NeedCalcDis(const GuideRoute* route, int road) {
  if (route == nullptr || route->pGuideRoad == nullptr || g_lCalcDisRoad >= route->lTotalRoad)
    return 0;
  if (g_lCalcDisRoad < road || road < 0 || route->pGuideRoad[0].pDistance == nullptr) return 1;
  int maneuvers = 0;
  for (int k = road + 1; k < g_lCalcDisRoad; ++k)
    if (IsManeuver(route->pGuideRoad[k].cSoundType, 22)) ++maneuvers;
  const int signs = CountSigns(route, road, road + 1, g_lCalcDisRoad);
  // With no road filled, the index below would be -1.
  if (g_lCalcDisRoad < 1) return 1;
  const int64_t ahead = static_cast<int64_t>(LastDistance(route->pGuideRoad[g_lCalcDisRoad - 1])) -
                        LastDistance(route->pGuideRoad[road]);
  // The distance limit is below the 50000 that ends a portion, so the next one is not due at once.
  return maneuvers < 4 || signs < 4 || ahead < 30000 ? 1 : 0;
}

// Portion 0 fills the rest of the route in one go. A result of 0 means that nothing was needed or
// that filling failed.
int GUIDE_CalcRoadDisToStart(int road) {
  if (RoutePro_NeedCalcDis(g_pGuideData, road) == 1)
    return RoutePro_CalcRoadDis(g_pGuideData, g_lCalcDisRoad, 0);
  return 0;
}
