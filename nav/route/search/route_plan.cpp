// Route planning entry points and settling: one route through two to six points, and the
// alternative routes of styles 0 to 3.
#include <cstring>

#include "geometry.h"
#include "guide_facade.h"
#include "mesh_cache.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "route_search.h"
#include "sys_param.h"

namespace {

// In metres: the legs multiply the same distance by 10 to get decimetres, so the limit is 4,500 km
// summed over the straight lines between the points.
constexpr int64_t kPlanMaxLine = 4500000;
// Sizes the point arrays below. ROUTE_GetRoutePlan writes the last slot out as slots[5], so a
// change here must be carried there too.
constexpr int kPlanSlots = 6;
static_assert(kPlanSlots <= static_cast<int>(kqnav::kRouteErrorPoints),
              "every point of a request has its bad-point word");

// An empty entry is told by its longitude alone; the latitude is not looked at.
bool Present(const ROADINFO& p) { return p.lLon > 0; }

// Bounds are inclusive. Mesh and road numbers must be at least 1, so a point has to be bound to a
// road before it can be settled.
bool ValidPoint(const ROADINFO& p) {
  return p.lLon >= 70000000 && p.lLon <= 140000000 && p.lLat >= 15000000 && p.lLat <= 60000000 &&
         p.lMeshNo >= 1 && p.lRoadID >= 1;
}

// Gives 0 for fewer than two points, which then pass the length limit and are refused by the count
// check in the settling.
int64_t LineLength(const ROADINFO* pts, int n) {
  int64_t sum = 0;
  for (int i = 1; i < n; ++i)
    sum += PUB_CalcDistance(pts[i - 1].lLon, pts[i - 1].lLat, pts[i].lLon, pts[i].lLat);
  return sum;
}

int TimeSlot() {
  const int h = g_RouteGPSDRInfo.Gps.cHour, m = g_RouteGPSDRInfo.Gps.cMinute;
  // 14:45 gives 14 * 2 + 45 / 30 = 29. A clock reading outside the day falls back to slot 0.
  const int slot = h * 2 + m / 30;
  return slot >= 0 && slot < 48 ? slot : 0;
}

void FreeForSearch() {
  POI_FreeAllPOI(1);
  MAP_FreeLayersInMap();
}

SearchPoint ToSearchPoint(const ROADINFO& p, bool origin) {
  SearchPoint s{};
  s.usOrigin = origin ? 1 : 0;
  s.usRoad = static_cast<uint16_t>(p.lRoadID);
  s.usNode = 0xFFFF;
  s.lLon = p.lLon;
  s.lLat = p.lLat;
  // lMeshNo is taken over unchanged, so it must already hold the mesh number doubled plus the
  // direction bit.
  s.ulMeshField = static_cast<uint32_t>(p.lMeshNo);
  return s;
}

// lChinaID stays 0 here; the leg driver writes it.
RoutePointInfo ToPointInfo(const ROADINFO& p) {
  RoutePointInfo r{};
  r.lDistFromSt = p.lDistFromSt;
  r.nPtNo = p.nPtNo;
  r.bVtct = p.bVtct;
  r.lStartLon = p.pStart.x;
  r.lStartLat = p.pStart.y;
  r.lVtctLon = p.pVtct.x;
  r.lVtctLat = p.pVtct.y;
  return r;
}

// Chain of one style across the legs of a plan.
struct StyleChain {
  RouteLinkNode* tail = nullptr;
  uint32_t cont = 0;  // reverse bit of the last run
};

// Appends a leg to the style's chain and moves the tail to its end. A null leg leaves the chain
// and its continuation bit as they were.
void Join(int style, RouteLinkNode* leg, StyleChain* sc) {
  if (leg == nullptr) return;
  RouteLinkNode*& head = g_pstShortRouteHead[style];
  if (head == nullptr) {
    head = leg;
    sc->tail = leg;
  } else {
    // A leg starting on the road, level and direction the previous one ended on holds it once.
    sc->tail->pNext = sc->tail->ulCode == leg->ulCode ? leg->pNext : leg;
  }
  // The chain is bounded by the roads the leg loaded; walk to its end.
  for (uint32_t guard = 0; sc->tail->pNext != nullptr && guard < 0x1000000u; ++guard)
    sc->tail = sc->tail->pNext;
  // Bit 0 of ulCode is the reverse flag; the next leg's start point takes it over.
  sc->cont = sc->tail->ulCode & 1;
}

}  // namespace

// Builds two views of the request: compact, without the empty entries, for the search, and slots,
// with the start in slot 0 and the destination in slot 5, for the guide. Returns 0 when refused.
int ROUTE_GetRoutePlan(int count, const ROADINFO* points, int flags, int /*reserved*/) {
  if (points == nullptr || count <= 0) return 0;
  // The request holds six points at most; more is refused.
  if (count > kPlanSlots) return 0;
  ROADINFO compact[kPlanSlots], slots[kPlanSlots];
  std::memset(compact, 0, sizeof compact);
  std::memset(slots, 0, sizeof slots);
  int n = 0;
  for (int i = 0; i < count; ++i) {
    if (!Present(points[i])) continue;
    // Compares with the last point kept, so A, empty, A is refused while A, B, A passes.
    if (n > 0 && compact[n - 1].lLon == points[i].lLon && compact[n - 1].lLat == points[i].lLat) {
      kqnav::SetError(kqnav::kErrRouteSamePoint);
      return 0;
    }
    compact[n++] = points[i];
  }
  if (n < 2) return 0;
  std::memcpy(slots, points, sizeof(ROADINFO) * static_cast<size_t>(count));
  // Without a start, the first filled slot moves up to slot 0 and its old place is cleared, so the
  // point is not listed twice.
  if (slots[0].lLon == 0 || slots[0].lLat == 0) {
    for (int i = 1; i < count; ++i)
      if (slots[i].lLon > 0 && slots[i].lLat > 0) {
        slots[0] = slots[i];
        std::memset(&slots[i], 0, sizeof slots[i]);
        break;
      }
  }
  // With A, B, C in slots 0 to 2, C moves to slot 5 and slot 2 is cleared. The scan ends at slot
  // 1, so the start is not taken as the destination.
  if (slots[5].lLon == 0 || slots[5].lLat == 0) {
    for (int i = count - 1; i >= 1; --i)
      if (slots[i].lLon > 0 && slots[i].lLat > 0) {
        slots[5] = slots[i];
        std::memset(&slots[i], 0, sizeof slots[i]);
        break;
      }
  }
  if (LineLength(compact, n) > kPlanMaxLine) {
    kqnav::SetError(kqnav::kErrRouteTooLong);
    return 0;
  }
  // Comes after the checks, so a request they refuse does not cost the loaded POI and map layers.
  FreeForSearch();
  return Route_Settle(kPlanSlots, slots, 0, n, compact, g_kqNEGlobal.cRouteStyle, flags,
                      TimeSlot());
}

// Unlike ROUTE_GetRoutePlan, it neither refuses repeated points nor arranges slots; the compact
// points serve both search and guide.
int ROUTE_GetMultiRoutePlan(int count, const ROADINFO* points, int flags) {
  if (points == nullptr || count <= 0 || count > kPlanSlots) return 0;
  ROADINFO compact[kPlanSlots];
  std::memset(compact, 0, sizeof compact);
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (Present(points[i])) compact[n++] = points[i];
  if (LineLength(compact, n) > kPlanMaxLine) {
    kqnav::SetError(kqnav::kErrRouteTooLong);
    return 0;
  }
  FreeForSearch();
  return Route_MultiSettle(0, n, compact, flags, TimeSlot());
}

// Searches the legs in order, joins them into one chain under the style's head and has the guide
// route built from it. A bad point or a failed leg ends the whole plan with 0. Style 5 goes
// straight to the guide module without a search.
int Route_Settle(int slotCount, const ROADINFO* slots, int /*reserved*/, int count,
                 const ROADINFO* points, int style, int flags, int timeSlot) {
  g_ucCurLevel = static_cast<uint8_t>(flags);
  if (style == 5) return GUIDE_GetRouteProEx(slots, slotCount, flags, nullptr);
  if (style < 0 || style > 4) {
    kqnav::SetError(kqnav::kErrRouteBadStyle);
    return 0;
  }
  if (count < 2 || count > kPlanSlots) return 0;
  Route_InitRoute();
  g_ucTime = static_cast<uint8_t>(timeSlot);
  // Join takes a null head as the sign of the first leg, so this must precede the loop.
  g_pstShortRouteHead[style] = nullptr;
  // Declared outside the loop because m_pstBRoadinfo and m_pstERoadinfo point into it from one leg
  // to the next.
  RoutePointInfo info[kPlanSlots];
  StyleChain sc;
  SearchPoint start{}, dest{};
  bool haveStart = false, haveDest = false;
  int legs = 0;
  for (int i = 0; i < count; ++i) {
    const ROADINFO& p = points[i];
    if (!ValidPoint(p)) {
      // The index counts the compact points: in A, empty, B a bad B is reported as 1, not 2.
      kqnav::SetError(kqnav::kErrRouteBadPoint + static_cast<uint32_t>(i));
      Route_FreeRoute();
      return 0;
    }
    info[i] = ToPointInfo(p);
    if (!haveStart) {
      start = ToSearchPoint(p, true);
      m_pstBRoadinfo = &info[i];
      haveStart = true;
      continue;
    }
    if (haveDest) {
      // A via point ends one leg and starts the next. Its record pointer must move to the start
      // side before the new destination overwrites m_pstERoadinfo.
      start = dest;
      m_pstBRoadinfo = m_pstERoadinfo;
    }
    dest = ToSearchPoint(p, false);
    m_pstERoadinfo = &info[i];
    haveDest = true;
    g_ucLeadStyle = static_cast<uint8_t>(style);
    g_ulLineDis =
        static_cast<uint32_t>(10 * PUB_CalcDistance(start.lLon, start.lLat, dest.lLon, dest.lLat));
    // Carries the direction in which the last leg arrived over to the new start. On the first leg
    // cont is 0 and the request's own bit stands.
    if (sc.cont) start.ulMeshField |= 1;
    RouteLinkNode* leg = nullptr;
    if (Route_DJStart(start, dest, &leg) != 1) {
      Route_FreeRoute();
      return 0;
    }
    ++legs;
    Join(style, leg, &sc);
  }
  int result = 0;
  if (legs == 0) kqnav::SetError(kqnav::kErrRouteNoLeg);
  if (g_pstShortRouteHead[style] != nullptr) {
    // The guide build reads the chain, so it has to run before Route_FreeRoute.
    result = GUIDE_GetMultGuideRouteEx(slots, slotCount, flags, g_pstShortRouteHead[style], style);
    if (result == 0) kqnav::SetError(kqnav::kErrRouteGuideBuild);
  }
  Route_FreeRoute();
  g_pstShortRouteHead[style] = nullptr;
  return result;
}

// Searches every leg once per style and keeps a separate chain for each. Invalid points are
// skipped instead of failing the plan: with a bad middle point of three, one leg runs from the
// first to the third.
int Route_MultiSettle(int /*reserved*/, int count, const ROADINFO* points, int flags,
                      int timeSlot) {
  if (count < 2 || count > kPlanSlots) return 0;
  g_ucCurLevel = static_cast<uint8_t>(flags);
  g_ucTime = static_cast<uint8_t>(timeSlot);
  // While guiding, the style in use is not searched and its chain head is left untouched. With -1,
  // or a style above 3, no index matches and all four are searched.
  const int kept = (g_kqNEGlobal.ulFlags & KQFLAG_GUIDING) ? g_kqNEGlobal.cRouteStyle : -1;
  for (int s = 0; s < 4; ++s)
    if (s != kept) g_pstShortRouteHead[s] = nullptr;
  Route_InitRoute();
  RoutePointInfo info[kPlanSlots];
  StyleChain sc[4];
  SearchPoint start{}, dest{};
  bool haveStart = false, haveDest = false;
  int legNo = 0;
  for (int i = 0; i < count; ++i) {
    const ROADINFO& p = points[i];
    if (!ValidPoint(p)) continue;
    info[i] = ToPointInfo(p);
    if (!haveStart) {
      start = ToSearchPoint(p, true);
      m_pstBRoadinfo = &info[i];
      haveStart = true;
      continue;
    }
    if (haveDest) {
      start = dest;
      m_pstBRoadinfo = m_pstERoadinfo;
    }
    dest = ToSearchPoint(p, false);
    m_pstERoadinfo = &info[i];
    haveDest = true;
    g_ulLineDis =
        static_cast<uint32_t>(10 * PUB_CalcDistance(start.lLon, start.lLat, dest.lLon, dest.lLat));
    for (int s = 0; s < 4; ++s) {
      if (s == kept) continue;
      // A copy for each style, as the styles may reach the via point in different directions and
      // one style's bit must not reach the next.
      SearchPoint st = start;
      // Replaces the direction bit: a field of 2469 with cont 0 becomes 2468. The first leg keeps
      // the bit from the request.
      if (legNo > 0) st.ulMeshField = (st.ulMeshField & ~1u) | sc[s].cont;
      g_ucLeadStyle = static_cast<uint8_t>(s);
      RouteLinkNode* leg = nullptr;
      if (Route_DJStart(st, dest, &leg) != 1) {
        Route_FreeRoute();
        // One failed style discards the chains of the others too, so the caller gets all the
        // searched styles or none.
        for (int k = 0; k < 4; ++k)
          if (k != kept) g_pstShortRouteHead[k] = nullptr;
        return 0;
      }
      Join(s, leg, &sc[s]);
    }
    ++legNo;
  }
  RouteLinkNode* chains[4];
  // The kept style is passed as null, since it has no newly searched chain.
  for (int s = 0; s < 4; ++s) chains[s] = s == kept ? nullptr : g_pstShortRouteHead[s];
  const int result = GUIDE_GetMultRouteProEx(points, count, flags, chains);
  if (result == 0) kqnav::SetError(kqnav::kErrRouteGuideBuild);
  Route_FreeRoute();
  for (int s = 0; s < 4; ++s)
    if (s != kept) g_pstShortRouteHead[s] = nullptr;
  return result;
}
