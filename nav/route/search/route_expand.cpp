// Road expansion: the roads a settled element's node leads to, their costs, turn bans, avoided
// kinds and pruning, the meetings of the two search directions and the up-nodes.
#include <algorithm>
#include <cstring>

#include "nav_modules.h"
#include "route_search.h"
#include "sys_param.h"

using namespace kqroute::fmt;

uint8_t g_ucFindRoute, g_ucMidBerverd, g_ucTwoDirflag, g_ucTmpRouteNum;
SearchPoint g_stMidPoint, g_stBeginPoint, g_stEndPoint, g_stTempPoint, g_stOptimalPoint;
RoadSearchState g_stMidFrom, g_stBakFrom, g_stOptimalFrom1, g_stOptimalFrom2;
uint32_t g_ulMeetWeight, g_ulOptimalDis, g_ulMeetDis, g_ulBLinkNum, g_ulELinkNum;
uint8_t g_ucOptimalLevel, g_ucOptimalTwoDir, g_ucOptimalBerverd;
uint16_t g_usBMeshsub, g_usEMeshsub;
uint32_t m_ulBInsideId, m_ulEInsideId, m_ulBMeshNo, m_ulEMeshNo;
uint8_t m_ucBSearch, m_ucESearch;
uint16_t g_usSearchStamp = 1;
bool g_bNodeMarks = true;

namespace {

// Turns, in degrees from the heading of arrival to that of departure (0 to 359): a turn back of
// 160 to 310 and a side turn of 50 to 130 cost the turn terms of styles 0 to 2; at a turn-delay
// node the delay term stays unless the turn is a side turn of 51 to 129; on a re-plan a turn of
// 160 to 230 is a U-turn.
constexpr int kTurnBackMin = 160, kTurnBackMax = 310;
constexpr int kSideTurnMin = 50, kSideTurnMax = 130;
constexpr int kDelaySideMin = 51, kDelaySideMax = 129;
constexpr int kUTurnMin = 160, kUTurnMax = 230;
// The search from the destination takes the re-plan U-turn term only beyond this cost.
constexpr uint32_t kUTurnFromDestCost = 70000;
// Entering a road of kind 1 from another kind (or, searching from the destination, leaving one),
// styles 0 to 2.
constexpr uint32_t kKindOnePenalty = 150000;
// Roads of form 1 and class 8 shorter than this (decimetres) take the short-ramp adjustments.
constexpr uint32_t kShortRampLength = 20000;
// Entering a road of kind 2 or 3 from a road of another kind, styles 0 to 2.
constexpr uint32_t kKindChangePenalty = 5000;
// Moving from a road of the other class group into group one (classes 0, 6, 12 to 15) searching
// from the start, or out of it searching from the destination: in style 3, in styles 0 to 2.
constexpr uint32_t kClassGroupPenaltyStyle3 = 1000;
constexpr uint32_t kClassGroupPenalty = 10000;
// The extra of a meeting met at opposite ends beside the turn back, every style but 4.
constexpr uint32_t kMeetOppositeExtra = 2000;
// Every kept traffic record on a road entered.
constexpr uint32_t kTrafficPenalty = 50000;
// Level 0: entering an enclosed group (a road with an inside id) from a road outside any, unless
// the group is a leg end's; a meeting inside the group of the element's road gets it back.
constexpr uint32_t kEnclosedGroupPenalty = 1000000;
// Level 1: a road of rank above 3 once the search has settled many roads.
constexpr uint32_t kLevel1RankPenalty = 100000;

const uint8_t* TableEntry(const RouteMesh& m, int t, uint32_t i) {
  return Route_TableEntry(m, t, i);
}
// A run of n entries from index i lies inside the table.
bool RunFits(const RouteMesh& m, int t, uint32_t i, uint32_t n) {
  return n == 0 || (m.pTable[t] != nullptr && i + n <= m.head.usCount[t]);
}

int Kind(const uint8_t* r) { return r[kRoadOffKind] & 7; }
int Class(const uint8_t* r) { return r[kRoadOffClassRank] >> 4; }
uint16_t Inside(const uint8_t* r) { return Get16(r + kRoadOffInside); }
uint32_t Length(const uint8_t* r) { return Get32(r + kRoadOffLength); }
int Heading(const uint8_t* r) { return Get16(r + kRoadOffHeading); }
bool GroupOne(int cls) { return cls == 0 || cls == 6 || cls >= 12; }

// Road of e in e's mesh, or none (seeds of a higher level carry dummy road numbers).
const uint8_t* RoadOfElement(const SearchLink* e, int level) {
  const RouteMesh* m = Route_Mesh(level, e->usMesh);
  return m == nullptr ? nullptr : Route_Road(*m, e->usRoad);
}

// length * factor truncated toward zero, kept within u32.
uint32_t Scaled(uint64_t length, double f) {
  const double v = static_cast<double>(length) * f;
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

uint32_t QuotaOf(int level, int s) { return g_stRouteParam.ulQuota[level + 2 * s]; }

// The set avoid bit of a road's kind under the avoided-kinds setting, 0 when not avoided.
inline int AvoidKindBit(uint32_t mask, int kind) {
  if ((mask & 0xF) == 0) return 0;
  switch (kind) {
    case 1:
      return mask & 1;
    case 2:
      return mask & 2;
    case 3:
      return mask & 4;
    case 4:
      return mask & 8;
    default:
      return 0;
  }
}
inline int AvoidBit(uint32_t mask, const uint8_t* road) {
  return (mask & 0xF) == 0 ? 0 : AvoidKindBit(mask, Kind(road));
}

}  // namespace

uint32_t Route_Identity(const RouteMesh& m, uint32_t v, bool cross) {
  const uint8_t* n = Route_Node(m, v);
  if (n == nullptr) return kNoIdentity;
  const bool isCross = (n[kNodeOffFlags] & kNodeCross) != 0;
  if (cross) return isCross ? Get16(n + kNodeOffIndex) : 0;
  return isCross ? 0 : v;
}

int Route_CheckAvoid(const uint8_t* road) {
  return road != nullptr ? AvoidBit(static_cast<uint32_t>(g_kqNEGlobal.lAvoidPlanValue), road) : 0;
}

int Route_CheckLimit2(uint16_t from, uint16_t to, const uint8_t* timed, const uint8_t* bans,
                      int nTimed, int nBans, int dir) {
  const uint16_t a = dir == 0 ? from : to, b = dir == 0 ? to : from;
  for (int i = 0; bans != nullptr && i < nBans; ++i)
    if (Get16(bans + 4 * i) == a && Get16(bans + 4 * i + 2) == b) return 1;
  for (int i = 0; timed != nullptr && i < nTimed; ++i) {
    const uint8_t* t = timed + 16 * i;
    if (Get16(t) != a || Get16(t + 2) != b) continue;
    const int windows = std::min<int>(t[kTimedOffWindows], kMaxWindows);
    for (int w = 0; w < windows; ++w) {
      const uint16_t win = Get16(t + kTimedOffWindow0 + 2 * w);
      const int first = win & 0xFF, num = win >> 8;
      if (first <= g_ucTime && g_ucTime < first + num) return 1;
    }
  }
  return 0;
}

namespace {

// Route_InsertDJLink, inlined into the scan.
[[gnu::always_inline]] inline int InsertLink(uint16_t node, uint32_t cost, uint16_t road,
                                             uint16_t mesh, int dir, int end, uint32_t length) {
  SearchLink* e = Route_TakeDJRoadLink();
  if (e == nullptr) {
    m_bRouteNoMem = true;
    return 0;
  }
  *e = SearchLink{
      static_cast<uint8_t>(dir), static_cast<uint8_t>(end), road, node, mesh, cost, length};
  Route_DjInsert(&m_stRoadHeap[dir], e);
  ++(dir == 0 ? g_ulBLinkNum : g_ulELinkNum);
  return 1;
}

}  // namespace

int Route_InsertDJLink(uint16_t node, uint32_t cost, uint16_t road, uint16_t mesh, int dir, int end,
                       int /*level*/, uint32_t length) {
  return InsertLink(node, cost, road, mesh, dir, end, length);
}

int Route_GetUpLevelPoint(uint16_t road, const SearchLink* e, const uint8_t* border, int level) {
  if (level < 0 || level > 1) return 0;
  UpNode* tab = e->cDir == 0 ? m_stBUpNode[level] : m_stEUpNode[level];
  uint8_t& n = e->cDir == 0 ? m_ucBUpNodeNum[level] : m_ucEUpNodeNum[level];
  if (tab == nullptr || n >= kUpNodes) return 0;
  const uint16_t upNode = Get16(border + kBorderOffUpNode);
  const uint32_t upMesh = Get32(border + kBorderOffUpMesh);
  for (int i = 0; i < n; ++i)
    if (tab[i].usUpNode == upNode && tab[i].ulUpMesh == upMesh) return 0;
  const uint8_t* r = RoadOfElement(e, level);
  int heading = r != nullptr ? Heading(r) % 360 : 0;
  if (e->cEnd == 3) heading = RouteReverseHeading(heading);
  tab[n++] = UpNode{static_cast<uint16_t>(heading),
                    static_cast<uint16_t>(e->usMesh << 3 | e->cEnd),
                    road,
                    upNode,
                    upMesh,
                    e->ulCost,
                    0};
  return 1;
}

int Route_GetBestRoute(SearchLink* e, int level) {
  RouteMesh* mm = Route_Mesh(level, g_stMidPoint.usMeshEnd >> 3);
  RoadSearchState* s = mm != nullptr && g_stMidPoint.usRoad < mm->head.usCount[kRoad]
                           ? &mm->pState[g_stMidPoint.usRoad]
                           : nullptr;
  if (g_stBakFrom.ulCost != 0) {
    uint32_t cand = SatAdd(SatAdd(g_stBakFrom.ulCost, e->ulCost), g_ulMeetWeight);
    ++g_ucTmpRouteNum;
    const uint8_t* mid = mm != nullptr ? Route_Road(*mm, g_stMidPoint.usRoad) : nullptr;
    const uint8_t* er = RoadOfElement(e, level);
    if (mid != nullptr && er != nullptr) {
      const uint16_t in = Inside(mid);
      if (in != 0 && in != m_ulBInsideId && in != m_ulEInsideId && in == Inside(er) &&
          cand >= kEnclosedGroupPenalty)
        cand -= kEnclosedGroupPenalty;
    }
    if (cand < g_ulOptimalDis) {
      g_ulOptimalDis = cand;
      g_ucOptimalLevel = static_cast<uint8_t>(level);
      g_ucOptimalTwoDir = g_ucTwoDirflag;
      g_ucOptimalBerverd = g_ucMidBerverd;
      g_stOptimalFrom1 = s != nullptr ? *s : RoadSearchState{};
      g_stOptimalFrom2 = g_stMidFrom;
      g_stOptimalPoint = g_stMidPoint;
    }
  }
  if (s != nullptr && (g_stBakFrom.usFwdPred != 0 || g_stBakFrom.usBwdPred != 0)) *s = g_stBakFrom;
  if (g_ucTmpRouteNum < kRouteMaxMeetings) {
    g_ucFindRoute = 0;
    return 0;
  }
  return 1;
}

namespace {

// The settings every expansion reads (the engine's, the plan's and the leg's): the route style
// with its row of cost factors, the avoided kinds, whether avoided roads or traffic records are
// to be looked up, the re-plan flag, the leg's straight line, end inside ids and end meshes, and
// the banned-turn limit. None of them changes while a level search runs.
struct ScanSettings {
  int style;
  const double* factor;
  uint32_t avoidMask;
  bool extras;  // avoided roads or traffic records to look up
  bool replan;
  uint32_t lineDis, bInside, eInside;
  uint16_t bMesh, eMesh;
  uint32_t banLimit;
};

ScanSettings ReadScanSettings() {
  ScanSettings s{};
  s.style = g_ucLeadStyle < kRouteStyles ? g_ucLeadStyle : 0;
  s.factor = g_dRoadPara + s.style * kRouteClasses;
  s.avoidMask = static_cast<uint32_t>(g_kqNEGlobal.lAvoidPlanValue);
  s.extras =
      (g_pstAvoidInfo != nullptr && g_iAvoidInfo > 0) || (g_pstEventSDT != nullptr && g_lIdCnt > 0);
  s.replan = (g_ucCurLevel & 1) != 0;
  s.lineDis = g_ulLineDis;
  s.bInside = m_ulBInsideId;
  s.eInside = m_ulEInsideId;
  s.bMesh = g_usBMeshsub;
  s.eMesh = g_usEMeshsub;
  s.banLimit = g_stRouteParam.ulBanLimit;
  return s;
}

// The settings read once for a level search (Route_HoldScanSettings), else none.
ScanSettings m_stHeldSettings;
bool m_bSettingsHeld;

// The search stamp (g_usSearchStamp) is what the node marks are checked against. A mark says that,
// for each road-list position it names, either the road cannot be driven away from the node in the
// mark's direction (a scan of it writes nothing, a meeting it would open included), or a scan from
// the node reached the cost comparison with the mark's cost and no term beyond the road's own, and
// left the road's traversal with a predecessor and a cost at most that scan's. That stays true
// while the states only gain predecessors, settled bits and lower costs; the stamp moves on
// wherever they could lose them: a meeting and the clearing of what a banned move left. Once the
// stamp has gone round, every mark is cleared: no old mark can carry the new stamp.
void NewStamp() {
  if (++g_usSearchStamp != 0) return;
  for (RouteLevel* levels : {g_stLevelInfo, g_stDataBackup})
    for (int l = 0; l < 3; ++l)
      for (int i = 0; levels[l].pMeshes != nullptr && i < levels[l].usCount; ++i) {
        RouteMesh& m = levels[l].pMeshes[i];
        if (m.pMark != nullptr) std::memset(m.pMark, 0, sizeof(NodeMark) * Route_MarkCount(m));
      }
  g_usSearchStamp = 1;
}

// What every road scanned from one element shares: the element, its level, the settings, and the
// element's own road when it is a road of the element's mesh (seeds of a higher level carry dummy
// numbers).
struct Expansion {
  SearchLink* e;
  int level;
  int dir;
  int style;
  const double* factor;
  uint32_t avoidMask;
  const uint8_t* ER;
  int eKind;
  bool eGroupOne;
  bool extras;  // avoided roads or traffic records to look up
  bool replan;
};

// `em` is e's mesh (its data part does not move while the expansion runs).
[[gnu::always_inline]] inline Expansion MakeExpansion(SearchLink* e, int level, const RouteMesh* em,
                                                      const ScanSettings& s) {
  Expansion x;
  x.e = e;
  x.level = level;
  x.dir = e->cDir;
  x.style = s.style;
  x.factor = s.factor;
  x.avoidMask = s.avoidMask;
  x.ER = em != nullptr ? Route_Road(*em, e->usRoad) : nullptr;
  // The road's slot, read by the settle loop already, rather than its table entry (a loaded mesh
  // always has its slots).
  const RoadSlot* es = x.ER != nullptr ? &em->pState[e->usRoad] : nullptr;
  x.eKind = es != nullptr ? es->ucKind : 0;
  x.eGroupOne = es != nullptr && GroupOne(es->ucClassRank >> 4);
  x.extras = s.extras;
  x.replan = s.replan;
  return x;
}

// The adjustments and penalties of styles 0 to 3 for entering road R (class cls, kind kind) from
// the element's road: the factor adjustment into *adj, the penalties into *pen. kDir is the
// element's direction.
template <int kDir>
void StyleTerms(const Expansion& x, const uint8_t* R, uint16_t q, uint16_t p, int cls, int kind,
                uint8_t travel, uint32_t len, int turn, double* adj, uint64_t* pen) {
  const RouteParam& P = g_stRouteParam;
  constexpr int dir = kDir;
  const int style = x.style, eKind = x.eKind;
  if (kind == 1) {
    if (style <= 2) {
      *adj = 1.5;
      if (dir == 0 && eKind != 1) *pen += kKindOnePenalty;
    }
  } else {
    if (dir == 1 && style <= 2 && eKind == 1) *pen += kKindOnePenalty;
    if ((R[kRoadOffForm] >> 4) == 1) {
      *adj = static_cast<double>(0.05f);
      if (cls == 8 && len < kShortRampLength) {
        const int width = R[kRoadOffWidth];
        if (width >= 4)
          *adj = static_cast<double>(0.2f);
        else
          *adj = (travel & kOneWay) ? static_cast<double>(0.1f) : 1.5;
      }
    }
  }
  if (style <= 2) {
    const int width = R[kRoadOffWidth];
    const int lanes = (travel & kOneWay) ? width : width / 2;
    if (cls == 2 && lanes >= 12)
      *adj += static_cast<double>(-0.3f);
    else if (cls == 2 && lanes >= 9)
      *adj += static_cast<double>(-0.2f);
    else if ((cls == 3 || cls == 8) && lanes >= 9)
      *adj += -0.5;
    else if (cls == 7 && lanes >= 12)
      *adj += static_cast<double>(-0.2f);
    else if (cls == 7 && lanes >= 9)
      *adj += static_cast<double>(-0.1f);
    if (cls != 0) {
      if (turn >= kTurnBackMin && turn <= kTurnBackMax) {
        *pen += P.usTurnBack;
        if (q == x.e->usRoad && p == x.e->usMesh) *pen += P.usTurnBack;
      } else if (turn >= kSideTurnMin && turn <= kSideTurnMax) {
        *pen += P.ulTurnPenalty;
      }
    }
    if (dir == 0 && (kind == 2 || kind == 3) && eKind != kind) *pen += kKindChangePenalty;
    if (dir == 1 && (eKind == 2 || eKind == 3) && eKind != kind) *pen += kKindChangePenalty;
  }
  if (x.ER != nullptr) {
    const bool g1 = GroupOne(cls), eg1 = x.eGroupOne;
    if ((dir == 0 && g1 && !eg1) || (dir == 1 && !g1 && eg1))
      *pen += style == 3 ? kClassGroupPenaltyStyle3 : kClassGroupPenalty;
  }
}

// The avoided-road and traffic terms of entering road R on level L.
uint32_t ExtraTerms(const uint8_t* R, int level, uint32_t c) {
  const uint32_t first = Get32(R + kRoadOffGuide);
  const uint64_t last = static_cast<uint64_t>(first) + Get16(R + kRoadOffFurther);
  for (int i = 0; g_pstAvoidInfo != nullptr && i < g_iAvoidInfo; ++i) {
    const int64_t id = g_pstAvoidInfo[i].lChinaRoadID;
    if (id >= first && static_cast<uint64_t>(id) <= last) {
      const int64_t v = static_cast<int64_t>(g_kqNEGlobal.lReplanDistance) * 10 * (level + 1);
      c = SatAdd(c, static_cast<uint64_t>(std::max<int64_t>(v, 0)));
      break;
    }
  }
  for (int32_t i = 0; g_pstEventSDT != nullptr && i < g_lIdCnt; ++i)
    if (g_pstEventSDT[i].ulRoadId >= first && g_pstEventSDT[i].ulRoadId <= last)
      c = SatAdd(c, kTrafficPenalty);
  return c;
}

// The identity of a road end compared with the node identity, reading the end's node only when
// the answer depends on it: outside cross mode an end other than a non-zero identity differs from
// it whatever its flags, and the expanded node itself (`plain`: a plain node of this mesh) is its
// own identity.
inline bool SameIdentity(const RouteMesh& m, uint16_t v, bool cross, uint32_t ident, bool plain) {
  if (!cross && ident != 0 && v != ident) return false;
  if (plain && v == ident) return true;
  return Route_Identity(m, v, cross) == ident;
}

// Scans road q of mesh rm (position p) from the element's node: see Route_ScanNewRoad.
// R is road q of rm, or none; kDir is the element's direction.
template <int kDir>
[[gnu::always_inline]] inline int ScanRoad(const Expansion& x, uint16_t q, const uint8_t* R,
                                           uint32_t ident, RouteMesh* rm, uint16_t p, bool cross,
                                           int heading, uint32_t flags, uint32_t penalty,
                                           bool plain = false) {
  if (R == nullptr || q == 0) return 0;
  const uint8_t travel = R[kRoadOffTravel];
  if ((travel & (kOneWay | kTwoWay)) == 0) return 0;
  SearchLink* e = x.e;
  const RouteParam& P = g_stRouteParam;
  constexpr int dir = kDir;
  const int style = x.style;
  RoadSearchState* S = &rm->pState[q];
  RoadSearchState saved = *S;
  const int reach = S->usWord2 & 3;
  const bool marked = (S->usWord2 & 4) != 0;
  const uint32_t banned = flags & 1;
  const bool hasPred = S->usFwdPred != 0 || S->usBwdPred != 0;
  if (hasPred && reach == dir && !marked && banned) return 0;
  if (hasPred && reach != dir) NewStamp();
  RoadSearchState* T = S;
  if (hasPred && reach != dir) {
    g_ucFindRoute = 1;
    g_ucMidBerverd = static_cast<uint8_t>(dir);
    g_ucTwoDirflag = S->usFwdPred != 0 && S->usBwdPred == 0
                         ? 2
                         : (S->usFwdPred == 0 && S->usBwdPred != 0 ? 3 : 0);
    g_stMidPoint = SearchPoint{};
    g_stMidPoint.usRoad = q;
    g_stMidPoint.usMeshEnd = static_cast<uint16_t>(p << 3 | 1);
    g_stMidPoint.ulMeshField = rm->head.ulMeshNo;
    g_stMidFrom = RoadSearchState{};
    g_stBakFrom = *S;
    if (dir == 0) {
      g_stMidFrom = *S;
      *S = RoadSearchState{};
    } else {
      T = &g_stMidFrom;
    }
  }
  auto undo = [&] {
    if (g_ucFindRoute) {
      *T = saved;
      g_ucFindRoute = 0;
    }
  };
  const uint32_t settled = T->usWord1 & 7;
  int end = 2;
  uint32_t extra = 0;
  bool isNew = false;
  const uint16_t rs = Get16(R + kRoadOffStart), re = Get16(R + kRoadOffEnd);
  const uint16_t entry = dir == 0 ? rs : re;
  uint16_t exit = 0;
  auto recordFwd = [&] {
    RoadSearchState* w = T->usFwdPred == 0 ? T : &saved;
    isNew = w == T;
    w->usFwdPred = e->usRoad;
    w->usWord1 = static_cast<uint16_t>(e->usMesh << 3 | settled);
    w->usWord2 = static_cast<uint16_t>((w->usWord2 & ~7u) | dir | banned << 2);
  };
  auto recordBwd = [&] {
    RoadSearchState* w = T->usBwdPred == 0 ? T : &saved;
    isNew = w == T;
    w->usBwdPred = e->usRoad;
    w->usWord2 = static_cast<uint16_t>(e->usMesh << 3 | dir | banned << 2);
  };
  if (travel & kOneWay) {
    if (!SameIdentity(*rm, entry, cross, ident, plain)) {
      undo();
      return 0;
    }
    if (settled == 1) return 0;
    extra = cross && entry != e->usNode ? P.usCrossExtra : 0;
    exit = dir == 0 ? re : rs;
    recordFwd();
  } else {
    if (settled == 3) return 0;
    if (SameIdentity(*rm, entry, cross, ident, plain)) {
      if (settled == 1) return 0;
      extra = cross && entry != e->usNode ? P.usCrossExtra : 0;
      exit = dir == 0 ? re : rs;
      recordFwd();
    } else {
      const uint16_t entry2 = dir == 0 ? re : rs;
      if (!SameIdentity(*rm, entry2, cross, ident, plain)) {
        undo();
        return 0;
      }
      if (settled == 2) return 0;
      extra = cross && entry2 != e->usNode ? P.usCrossExtra : 0;
      exit = dir == 0 ? rs : re;
      recordBwd();
      end = 3;
    }
  }
  const int d = end == 2 ? Heading(R) : RouteReverseHeading(Heading(R));
  int turn = dir == 0 ? heading - d : d - heading;
  if (turn < 0) turn += 360;
  const bool delay =
      (flags & 0x100) != 0 && style <= 2 && (turn < kDelaySideMin || turn > kDelaySideMax);

  const uint8_t* ER = x.ER;
  const int avoidNew = AvoidBit(x.avoidMask, R);
  const int avoidFrom = avoidNew != 0 && ER != nullptr ? AvoidBit(x.avoidMask, ER) : 0;
  int cls = Class(R);
  uint64_t pen = 0;
  double adj = 0.0;
  const uint32_t len = Length(R);
  if (style == 4) {
    if (cls == 6 && Inside(R) != 0) cls = 1;
  } else {
    StyleTerms<kDir>(x, R, q, p, cls, Kind(R), travel, len, turn, &adj, &pen);
  }
  if (delay) pen += P.ulTurnPenalty;
  const double f = x.factor[cls] + adj;

  if (g_ucFindRoute) {
    const uint32_t mix = banned << 2 | (marked ? 1 : 0);
    g_ulMeetWeight = static_cast<uint32_t>(std::min<uint64_t>(pen, 0xFFFFFFFFu));
    const bool sameEnd = end == g_ucTwoDirflag;
    if (sameEnd) g_ucTwoDirflag = 0;
    g_stMidPoint.usNode = exit;
    g_stMidPoint.usMeshEnd = static_cast<uint16_t>((g_stMidPoint.usMeshEnd & ~7u) | end);
    if (e->ulCost > P.ulBanPenalty || mix == 0) {
      // Only lower the cost by what it holds: an unsigned cost must not wrap.
      if (avoidNew != 0 && avoidNew == avoidFrom && e->ulCost >= P.ulBanPenalty)
        e->ulCost -= P.ulBanPenalty;
      if (sameEnd) {
        g_ulMeetWeight = SatAdd(g_ulMeetWeight, Scaled(extra, f));
      } else {
        g_ulMeetWeight = SatAdd(g_ulMeetWeight, Scaled(static_cast<uint64_t>(len) + extra, f));
        if (style != 4)
          g_ulMeetWeight =
              SatAdd(g_ulMeetWeight, static_cast<uint64_t>(P.usTurnBack) + kMeetOppositeExtra);
      }
      return 1;
    }
    g_ulMeetWeight = SatAdd(g_ulMeetWeight, P.ulBanPenalty);
    if (g_ulMeetDis == 0)
      g_ulMeetDis = g_ulLineDis < 2ull * P.ulBanLimit ? SatAdd(0, 6ull * P.ulBanLimit)
                                                      : SatAdd(e->ulCost, P.ulBanLimit);
    if (banned) return 1;
    if (dir == 0) {
      const uint32_t c = g_stBakFrom.ulCost;
      g_stBakFrom = RoadSearchState{};
      g_stBakFrom.ulCost = c;
    } else {
      g_stBakFrom = g_stMidFrom;
    }
  }

  // Every term is at least 0, so the sum held in 64 bits and kept within u32 once is what
  // keeping it within u32 after each addition gives.
  uint64_t sum = static_cast<uint64_t>(e->ulCost) + Scaled(static_cast<uint64_t>(len) + extra, f);
  if (banned) sum += P.ulBanPenalty;
  if (avoidNew != 0 && avoidNew != avoidFrom) sum += P.ulBanPenalty;
  sum += std::min<uint64_t>(pen, 0xFFFFFFFFu);
  sum += penalty;
  uint32_t c = SatAdd(0, sum);
  if (x.extras) c = ExtraTerms(R, x.level, c);
  if (x.replan && (dir == 0 || e->ulCost > kUTurnFromDestCost) && turn >= kUTurnMin &&
      turn <= kUTurnMax)
    c = SatAdd(c, static_cast<uint64_t>(
                      std::max<int64_t>(static_cast<int64_t>(g_kqNEGlobal.lTurnValue) * 10, 0)));

  if (isNew || c < T->ulCost) {
    InsertLink(exit, c, q, p, dir, end, SatAdd(e->ulLength, len));
    if (!isNew) *T = saved;
    if (marked && !banned) {
      NewStamp();
      if (end == 2) {
        if ((T->usWord1 & 2) == 0) {
          T->usWord2 &= 3;
          T->usBwdPred = 0;
        }
      } else if ((T->usWord1 & 1) == 0) {
        T->usWord1 = 0;
        T->usFwdPred = 0;
        T->usWord2 &= static_cast<uint16_t>(~4u);
      }
    }
    if (T->ulCost == 0 || T->ulCost > c) T->ulCost = c;
  }
  return 1;
}

// ScanRoad for the common case of style 4 at a plain node (identity: its own non-zero number) of
// the element's mesh, a move that is no banned turn and no meeting pending: the same answers
// with the terms that cannot apply left out, and -1 for a road that cannot be driven at all or a
// one-way road that does not leave the node in this direction. A road the other direction reached
// first (a meeting) goes to ScanRoad, before anything is written.
template <int kDir>
[[gnu::always_inline]] inline int ScanPlainStyle4(const Expansion& x, uint16_t q, const uint8_t* R,
                                                  uint16_t node, RouteMesh* rm, uint16_t p,
                                                  int heading, uint32_t penalty) {
  RoadSlot* S = &rm->pState[q];
  const uint8_t travel = S->ucTravel;
  if ((travel & (kOneWay | kTwoWay)) == 0) return -1;
  constexpr int dir = kDir;
  const uint16_t w1 = S->usWord1, w2 = S->usWord2;
  const bool hasPred = (S->usFwdPred | S->usBwdPred) != 0;
  if (hasPred && (w2 & 3) != dir)
    return ScanRoad<kDir>(x, q, R, node, rm, p, false, heading, 0, penalty, true);
  SearchLink* e = x.e;
  const uint32_t settled = w1 & 7;
  const uint16_t rs = S->usStart, re = S->usEnd;
  const uint16_t entry = dir == 0 ? rs : re;
  bool fwd;
  if (travel & kOneWay) {
    if (entry != node) return -1;
    if (settled == 1) return 0;
    fwd = true;
  } else {
    if (settled == 3) return 0;
    fwd = entry == node;
    if (fwd) {
      if (settled == 1) return 0;
    } else if ((dir == 0 ? re : rs) != node || settled == 2) {
      return 0;
    }
  }
  const uint16_t exit = fwd == (dir == 0) ? re : rs;
  const int end = fwd ? 2 : 3;

  const int avoidNew = AvoidKindBit(x.avoidMask, S->ucKind);
  const int avoidFrom = avoidNew != 0 && x.ER != nullptr ? AvoidBit(x.avoidMask, x.ER) : 0;
  int cls = S->ucClassRank >> 4;
  if (cls == 6 && S->usInside != 0) cls = 1;
  const uint32_t len = S->ulLength;
  uint64_t sum = static_cast<uint64_t>(e->ulCost) + Scaled(len, x.factor[cls]);
  if (avoidNew != 0 && avoidNew != avoidFrom) sum += g_stRouteParam.ulBanPenalty;
  sum += penalty;
  uint32_t c = SatAdd(0, sum);
  if (x.extras) c = ExtraTerms(R, x.level, c);
  if (x.replan) {
    const int d = fwd ? S->usHeading : RouteReverseHeading(S->usHeading);
    int turn = dir == 0 ? heading - d : d - heading;
    if (turn < 0) turn += 360;
    if ((dir == 0 || e->ulCost > kUTurnFromDestCost) && turn >= kUTurnMin && turn <= kUTurnMax)
      c = SatAdd(c, static_cast<uint64_t>(
                        std::max<int64_t>(static_cast<int64_t>(g_kqNEGlobal.lTurnValue) * 10, 0)));
  }

  const bool isNew = (fwd ? S->usFwdPred : S->usBwdPred) == 0;
  if (!isNew && c >= S->ulCost) return 1;
  InsertLink(exit, c, q, p, dir, end, SatAdd(e->ulLength, len));
  // The predecessor of the traversal, then what a banned-turn mark left of the other one.
  const bool marked = (w2 & 4) != 0;
  if (marked) NewStamp();
  if (fwd) {
    S->usFwdPred = e->usRoad;
    S->usWord1 = static_cast<uint16_t>(e->usMesh << 3 | settled);
    S->usWord2 = static_cast<uint16_t>((w2 & ~7u) | dir);
    if (marked && (settled & 2) == 0) {
      S->usWord2 &= 3;
      S->usBwdPred = 0;
    }
  } else {
    S->usBwdPred = e->usRoad;
    S->usWord2 = static_cast<uint16_t>(e->usMesh << 3 | dir);
    if (marked && (settled & 1) == 0) {
      S->usWord1 = 0;
      S->usFwdPred = 0;
    }
  }
  if (S->ulCost == 0 || S->ulCost > c) S->ulCost = c;
  return 1;
}

}  // namespace

int Route_ScanNewRoad(SearchLink* e, uint16_t q, uint32_t ident, uint16_t p, int level, bool cross,
                      int heading, uint32_t flags, uint32_t penalty) {
  RouteMesh* rm = Route_Mesh(level, p);
  const Expansion x = MakeExpansion(e, level, Route_Mesh(level, e->usMesh), ReadScanSettings());
  const uint8_t* R = rm != nullptr ? Route_Road(*rm, q) : nullptr;
  return x.dir == 0 ? ScanRoad<0>(x, q, R, ident, rm, p, cross, heading, flags, penalty)
                    : ScanRoad<1>(x, q, R, ident, rm, p, cross, heading, flags, penalty);
}

int Route_GetNodeLinkInfo(SearchLink* e, int level, uint16_t fromRoad, int heading,
                          uint32_t settled, uint32_t lengthLimit) {
  RouteMesh* m = Route_Mesh(level, e->usMesh);
  if (!Route_MeshReady(m, level, e->usMesh)) return 0;
  return Route_ExpandElement(e, m, level, fromRoad, heading, settled, lengthLimit);
}

namespace {

// Level 0 on a long leg: a road of rank above 4 in mesh p (nR roads) is left out, in the leg's end
// meshes when they are large and element e has come far or many elements were settled, in the
// other meshes when they are not small and e has come farther, or when very many were.
[[gnu::always_inline]] inline bool Level0Pruned(int rank, uint16_t p, uint16_t nR,
                                                const SearchLink* e, uint32_t settled,
                                                uint32_t lengthLimit, uint32_t lineDis,
                                                uint16_t bMesh, uint16_t eMesh) {
  if (rank <= 4 || lineDis < kPruneMinDist) return false;
  if (p == bMesh || p == eMesh)
    return !(nR < kLargeMeshRoads ||
             (e->ulLength <= lengthLimit && settled <= kPruneEndMeshSettled));
  return !(
      (nR <= kPruneSmallMeshRoads || e->ulLength <= static_cast<uint64_t>(lengthLimit) * 3 / 2) &&
      settled <= kPruneOtherMeshSettled);
}

// Route_ExpandElement for an element of direction kDir.
template <int kDir>
int ExpandNode(SearchLink* e, RouteMesh* m, int level, uint16_t fromRoad, int heading,
               uint32_t settled, uint32_t lengthLimit) {
  const uint8_t* node = Route_Node(*m, e->usNode);
  if (node == nullptr) return 0;
  const uint16_t nRoad = m->head.usCount[kRoad];
  ScanSettings read;
  const ScanSettings& ss = m_bSettingsHeld ? m_stHeldSettings : (read = ReadScanSettings());
  const Expansion x = MakeExpansion(e, level, m, ss);  // before a load can move the mesh array
  bool fromKind5 = false;
  uint32_t fromInside = 0;
  if (fromRoad > 0 && fromRoad < nRoad) {
    // A settled element's from-road is its own road, whose slot was read already.
    fromKind5 = m->pState[fromRoad].ucKind == 5;
    fromInside = m->pState[fromRoad].usInside;
  }
  const uint8_t nodeFlags = node[kNodeOffFlags];
  const uint32_t delay = (nodeFlags & kNodeDelay) ? 0x100 : 0;
  const uint8_t *list = nullptr, *timed = nullptr, *bans = nullptr;
  int nList = 0, nTimed = 0, nBans = 0;
  uint32_t ident;
  bool cross = false, crossed = false;
  uint16_t p = e->usMesh, single = 0;
  const uint8_t* counts = node;
  if (nodeFlags & kNodeBorder) {
    const uint8_t* b = TableEntry(*m, kBorder, Get16(node + kNodeOffIndex));
    if (b == nullptr) return 0;
    if (Get16(b + kBorderOffUpNode) != 0 && level <= 1 && e->usRoad < nRoad)
      Route_GetUpLevelPoint(e->usRoad, e, b, level);
    const uint32_t nb = Get32(b + kBorderOffMesh);
    const uint16_t bNode = Get16(b + kBorderOffNode);
    uint16_t pos = Route_FindMesh(level, nb);
    if (pos == 0xFFFF) {
      if (level == 0) {
        if (!Route_IsNeedLoad(nb, e->cDir)) return 0;
        pos = Route_LoadMeshData(0, nb, e->cDir | 0x100);
      } else {
        pos = Route_LoadMeshData(level, nb, e->cDir);
      }
      if (pos == 0xFFFF) return 0;
    }
    RouteMesh* nm = Route_Mesh(level, pos);  // the mesh array may have moved
    if (!Route_MeshReady(nm, level, pos)) return 0;
    const uint8_t* nn = Route_Node(*nm, bNode);
    if (nn == nullptr || !(nn[kNodeOffFlags] & kNodeBorder)) return 0;
    const uint8_t* nbb = TableEntry(*nm, kBorder, Get16(nn + kNodeOffIndex));
    if (nbb == nullptr) return 0;
    single = Get16(nbb + kBorderOffRoad);
    ident = bNode;
    p = pos;
    crossed = true;
    nList = 1;
  } else {
    uint16_t listIdx, timedIdx, banIdx;
    if (nodeFlags & kNodeCross) {
      const uint16_t ci = Get16(node + kNodeOffIndex);
      counts = TableEntry(*m, kCross, ci);
      if (counts == nullptr) return 0;
      ident = ci;
      cross = true;
      nBans = counts[1];
    } else {
      ident = e->usNode;
      nBans = nodeFlags & 0x1F;
    }
    nList = counts[kNodeOffCounts] & 0xF;
    nTimed = counts[kNodeOffCounts] >> 4;
    listIdx = Get16(counts + kNodeOffIndex);
    timedIdx = Get16(counts + kNodeOffTimed);
    banIdx = Get16(counts + kNodeOffBan);
    // A reference outside its table makes the node a dead end.
    if (!RunFits(*m, kRoadList, listIdx, nList) || !RunFits(*m, kTimedBan, timedIdx, nTimed) ||
        !RunFits(*m, kBan, banIdx, nBans))
      return 0;
    list = nList > 0 ? TableEntry(*m, kRoadList, listIdx) : nullptr;
    timed = nTimed > 0 ? TableEntry(*m, kTimedBan, timedIdx) : nullptr;
    bans = nBans > 0 ? TableEntry(*m, kBan, banIdx) : nullptr;
  }
  int count = 0;
  // No mesh is loaded from here on: the mesh of the roads stays where it is.
  RouteMesh* pm = Route_Mesh(level, p);
  // The scans below write the search states, which the compiler cannot tell apart from these.
  const bool style4 = ss.style == 4;
  const uint32_t lineDis = ss.lineDis, bInside = ss.bInside, eInside = ss.eInside;
  const uint16_t bMesh = ss.bMesh, eMesh = ss.eMesh;
  const uint32_t banLimit = ss.banLimit;
  // Style 4 at a plain node of this mesh with no meeting pending: the short scan.
  const bool plain4 = style4 && !crossed && !cross && ident != 0 && g_ucFindRoute == 0;
  // In a level search's settle loop, a plain node with no banned turns, under settings that add
  // nothing to a road's own cost, keeps a mark of its expansion in this direction. An element
  // costing no more than the mark's finds, at each position the mark names, a traversal whose
  // cost is at most the mark's scan's and so at most its own: that scan would change nothing and
  // is left out.
  NodeMark* mark = nullptr;
  uint32_t skip = 0, compared = 0;
  const uint16_t stamp = g_usSearchStamp;
  if (plain4 && m_bSettingsHeld && g_bNodeMarks && nBans + nTimed == 0 && ss.avoidMask == 0 &&
      !ss.extras && !ss.replan && e->usRoad != 0 && pm->pMark != nullptr) {
    mark = &Route_MarkOf(*pm, e->usNode, kDir);
    if (Route_MarkHolds(*mark, e->ulCost)) skip = mark->usCompared & ~kMarkWhole;
  }
  // The slots of the list's roads are scattered over the mesh's slots: asking for all of them
  // before the scans lets their misses overlap instead of following one another.
  if (!crossed && pm != nullptr && pm->pTable[kRoad] != nullptr) {
    const uint16_t nR = pm->head.usCount[kRoad];
    for (int i = 0; i < nList; ++i) {
      const uint16_t q = Get16(list + 2 * i);
      if ((skip >> i & 1) != 0 || q >= nR) continue;
      __builtin_prefetch(&pm->pState[q]);
    }
  }
  for (int i = 0; i < nList; ++i) {
    if (skip >> i & 1) continue;
    const uint16_t q = crossed ? single : Get16(list + 2 * i);
    const uint8_t* Q = pm != nullptr ? Route_Road(*pm, q) : nullptr;
    if (Q == nullptr || q == 0) continue;
    uint32_t t = 0, fl = 0;
    if (!crossed) {
      const RoadSlot& qs = pm->pState[q];
      if (q == e->usRoad && (qs.ucTravel & kOneWay)) continue;
      if (qs.ucKind == 5 && !fromKind5 && !style4) continue;
      fl = delay;
      const uint16_t nR = pm->head.usCount[kRoad];
      const int rank = qs.ucClassRank & 0xF;
      if (level == 0) {
        const uint16_t in = qs.usInside;
        if (in != 0 && fromInside == 0 && in != bInside && in != eInside) t = kEnclosedGroupPenalty;
        if (Level0Pruned(rank, p, nR, e, settled, lengthLimit, lineDis, bMesh, eMesh)) continue;
      } else if (level == 1 && rank > 3) {
        if (lineDis < kQuotaRaiseMaxDist) {
          const uint32_t mx = std::max(QuotaOf(1, m_ucBSearch), QuotaOf(1, m_ucESearch));
          if (static_cast<uint64_t>(mx) * 3 / 4 < settled) t = kLevel1RankPenalty;
        } else if ((nR > kDetourMeshRoads && settled > kDetourMeshSettled) ||
                   settled > kDetourSettled) {
          t = kLevel1RankPenalty;
        }
      }
      if ((nBans + nTimed) > 0 &&
          Route_CheckLimit2(fromRoad, q, timed, bans, nTimed, nBans, kDir)) {
        if (e->ulCost > banLimit) continue;
        fl |= 1;
      }
    }
    if (plain4 && (fl & 1) == 0) {
      const int scanned = ScanPlainStyle4<kDir>(x, q, Q, e->usNode, pm, p, heading, t);
      // A cost of 0 is what a state without one holds: a later scan may set it higher.
      if (scanned < 0 || (scanned > 0 && t == 0 && pm->pState[q].ulCost != 0)) compared |= 1u << i;
      count += scanned > 0;
    } else {
      count += ScanRoad<kDir>(x, q, Q, ident, pm, p, cross, heading, fl, t, !crossed && !cross);
    }
    if (g_ucFindRoute && Route_GetBestRoute(e, level)) return count;
  }
  // No mark is made when the stamp moved on meanwhile: it may have gone round and cleared them.
  if (mark != nullptr && skip == 0 && g_usSearchStamp == stamp) {
    const uint32_t whole = compared == (1u << nList) - 1 ? kMarkWhole : 0;
    *mark = NodeMark{e->ulCost, stamp, static_cast<uint16_t>(compared | whole)};
  }
  return count;
}

}  // namespace

void Route_NewSearchStamp() { NewStamp(); }

void Route_UseNodeMarks(bool use) { g_bNodeMarks = use; }

void Route_HoldScanSettings(bool hold) {
  m_bSettingsHeld = hold;
  if (hold) m_stHeldSettings = ReadScanSettings();
}

int Route_ExpandElement(SearchLink* e, RouteMesh* m, int level, uint16_t fromRoad, int heading,
                        uint32_t settled, uint32_t lengthLimit) {
  return e->cDir == 0 ? ExpandNode<0>(e, m, level, fromRoad, heading, settled, lengthLimit)
                      : ExpandNode<1>(e, m, level, fromRoad, heading, settled, lengthLimit);
}
