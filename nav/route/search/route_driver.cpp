// Bidirectional search of one leg: loading the end meshes, the same-road and direct-reach cases,
// seeding both ends, the level search and climbing to the coarser levels through up-nodes.
#include <cstdlib>

#include "geometry.h"
#include "pub_error.h"
#include "route_search.h"
#include "sys_param.h"

using namespace kqroute::fmt;

RoutePointInfo* m_pstBRoadinfo;
RoutePointInfo* m_pstERoadinfo;
uint32_t g_ulSettled[2];

namespace {

// The error word a leg ends with: memory and a level past its mesh positions come before the
// word of the step that failed.
uint32_t LegWord(uint32_t word) {
  return m_bRouteNoMem ? kqnav::kErrRouteNoMemory : m_bRouteFull ? kqnav::kErrRouteMeshLoad : word;
}

int HeadingDegrees(const uint8_t* r) { return Get16(r + kRoadOffHeading) % 360; }

int Fail(uint32_t word) {
  kqnav::SetError(LegWord(word));
  Route_FreeMeshInfo();
  return 0;
}

int HandOut(RouteLinkNode* chain, RouteLinkNode** out) {
  Route_FreeMeshInfo();
  if (m_bRouteNoMem || m_bRouteFull) {
    kqnav::SetError(LegWord(0));
    return 0;
  }
  *out = chain;
  return chain != nullptr ? 1 : 0;
}

// The road and node of a point lie inside its mesh.
bool PointFits(const RouteMesh& m, const SearchPoint& p) {
  return p.usRoad > 0 && p.usRoad < m.head.usCount[kRoad] && Route_Road(m, p.usRoad) != nullptr &&
         (p.usNode == 0xFFFF || p.usNode < m.head.usCount[kNode]);
}

// One end of a leg as its mesh gives it.
struct LegEnd {
  uint16_t pos;         // of the end's mesh on the start level
  uint16_t start, end;  // the end road's start and end nodes
  bool twoWay;          // the end road can be driven both ways
  int heading;          // of the end road from its start node toward its end node
  uint32_t inside;      // the end road's inside id
};

// Loads and checks one end of a leg on the start level: dir 0 the start, 1 the destination. The
// end's mesh is loaded unless it is already at `loadedPos` (the destination in the start's
// mesh); the point's road and node must lie inside it. Sets the direction's small-mesh flag,
// makes its neighbour list when the mesh is large and the leg long (not for a mesh already
// loaded) and writes the road's guide-road number into the request record. Returns 0, or the
// error word the leg ends with.
uint32_t LoadLegEnd(int dir, int level, const SearchPoint& p, uint16_t loadedPos, LegEnd* out) {
  const uint32_t meshNo = p.ulMeshField >> 1;
  uint16_t pos = loadedPos;
  if (pos == 0xFFFF) {
    pos = Route_LoadMeshData(level, meshNo, dir);
    if (pos == 0xFFFF) return dir == 0 ? kqnav::kErrRouteStartMesh : kqnav::kErrRouteDestMesh;
  }
  const RouteMesh* m = Route_Mesh(level, pos);
  if (!PointFits(*m, p)) return dir == 0 ? kqnav::kErrRouteStartRoad : kqnav::kErrRouteDestRoad;
  const bool large = m->head.usCount[kRoad] >= kLargeMeshRoads;
  (dir == 0 ? m_ucBSearch : m_ucESearch) = large ? 0 : 1;
  if (loadedPos == 0xFFFF && large && g_ulLineDis >= kNeighbourListMinDist &&
      !Route_MakeNeighbours(dir, meshNo)) {
    m_bRouteNoMem = true;
    return kqnav::kErrRouteNoMemory;
  }
  const uint8_t* R = Route_Road(*m, p.usRoad);
  RoutePointInfo* info = dir == 0 ? m_pstBRoadinfo : m_pstERoadinfo;
  if (info != nullptr) info->lChinaID = Get32(R + kRoadOffGuide);
  *out = LegEnd{pos,
                Get16(R + kRoadOffStart),
                Get16(R + kRoadOffEnd),
                (R[kRoadOffTravel] & (kOneWay | kTwoWay)) == kTwoWay,
                HeadingDegrees(R),
                Get16(R + kRoadOffInside)};
  return 0;
}

uint32_t Quota(int level, int s) { return g_stRouteParam.ulQuota[level + 2 * s]; }

uint32_t RoadsOfLevel(int level, int fromMesh) {
  uint32_t n = 0;
  const RouteLevel& lv = g_stLevelInfo[level];
  for (int i = fromMesh; i < lv.usCount; ++i) n += lv.pMeshes[i].head.usCount[kRoad];
  return n;
}

// Seeds level L from the up-node entries of one direction on level L - 1.
bool SeedFromUpNodes(int level, int dir) {
  const UpNode* tab = dir == 0 ? m_stBUpNode[level - 1] : m_stEUpNode[level - 1];
  const int n = dir == 0 ? m_ucBUpNodeNum[level - 1] : m_ucEUpNodeNum[level - 1];
  uint32_t lastMesh = 0;
  uint16_t lastPos = 0xFFFF;
  for (int i = 0; tab != nullptr && i < n; ++i) {
    if (dir == 1 && g_ucFindRoute) break;  // the 20th meeting was evaluated
    const UpNode& u = tab[i];
    uint16_t pos = 0xFFFF;
    if (lastPos != 0xFFFF && u.ulUpMesh == lastMesh) {
      pos = lastPos;
    } else {
      const RouteLevel& lv = g_stLevelInfo[level];
      for (uint16_t k = 0; k < lv.usCount; ++k)
        if (lv.pMeshes[k].head.ulMeshNo == u.ulUpMesh) {
          pos = k;
          break;
        }
      if (pos == 0xFFFF) pos = Route_LoadMeshData(level, u.ulUpMesh, dir);
      if (pos == 0xFFFF) return false;
      lastMesh = u.ulUpMesh;
      lastPos = pos;
    }
    SearchLink* e = Route_GetNewDJRoadLink();
    if (e == nullptr) return false;
    *e = SearchLink{static_cast<uint8_t>(dir),
                    static_cast<uint8_t>(u.usMeshEnd & 7),
                    static_cast<uint16_t>(0xFFFF - i),
                    u.usUpNode,
                    pos,
                    u.ulCost,
                    0};
    Route_GetNodeLinkInfo(e, level, 0, u.usHeading, 0, 0xFFFFFFFFu);
    Route_DeleteDJ(e);
  }
  return true;
}

}  // namespace

int Route_CalcUpNodeNum(const RouteMesh& m) {
  int n = 0;
  for (int i = 0; m.pTable[kBorder] != nullptr && i < m.head.usCount[kBorder]; ++i)
    n += Get16(m.pTable[kBorder] + 16 * i + kBorderOffUpNode) != 0;
  return n;
}

int Route_GetDjHead(const SearchPoint& pt, int dir, int level, int heading) {
  RouteMesh* m = Route_Mesh(level, pt.usMeshEnd >> 3);
  if (!Route_MeshReady(m, level, pt.usMeshEnd >> 3)) return 0;
  const uint8_t* R = Route_Road(*m, pt.usRoad);
  if (R == nullptr) return 0;
  const int style = g_ucLeadStyle < kRouteStyles ? g_ucLeadStyle : 0;
  int cls = R[kRoadOffClassRank] >> 4;
  if (style == 4 && Get16(R + kRoadOffInside) != 0 && cls == 6) cls = 1;
  SearchLink* e = Route_GetNewDJRoadLink();
  if (e == nullptr) return 0;
  const RoutePointInfo* info = dir == 0 ? m_pstBRoadinfo : m_pstERoadinfo;
  const int64_t dist = info != nullptr ? 10LL * info->lDistFromSt : 0;
  const int64_t len = Get32(R + kRoadOffLength);
  int64_t base;
  int end;
  if (pt.usNode == Get16(R + kRoadOffEnd)) {
    end = dir == 0 ? 2 : 3;
    base = len - dist;
    if (base < 0) base = len;
  } else {
    end = dir == 0 ? 3 : 2;
    base = dist;
  }
  if (base < 0) base = 0;  // a point before the road's start
  if (base > len) base = len;
  const double v = static_cast<double>(base) * g_dRoadPara[style * kRouteClasses + cls];
  *e = SearchLink{static_cast<uint8_t>(dir),
                  static_cast<uint8_t>(end),
                  pt.usRoad,
                  pt.usNode,
                  static_cast<uint16_t>(pt.usMeshEnd >> 3),
                  v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v),
                  static_cast<uint32_t>(base)};
  const uint8_t* node = Route_Node(*m, pt.usNode);
  if (node != nullptr && (node[kNodeOffFlags] & kNodeBorder)) {
    const uint16_t bi = Get16(node + kNodeOffIndex);
    if (m->pTable[kBorder] != nullptr && bi < m->head.usCount[kBorder]) {
      const uint8_t* b = m->pTable[kBorder] + 16 * bi;
      if (Get16(b + kBorderOffUpNode) != 0) Route_GetUpLevelPoint(e->usRoad, e, b, level);
    }
  }
  const int n = Route_GetNodeLinkInfo(e, level, pt.usRoad, heading, 0, 0xFFFFFFFFu);
  Route_DeleteDJ(e);
  return n;
}

int Route_DealSameRoad(uint16_t road, RouteLinkNode** out) {
  *out = nullptr;
  RouteMesh* m = Route_Mesh(0, g_usBMeshsub);
  const uint8_t* R = m != nullptr ? Route_Road(*m, road) : nullptr;
  if (R == nullptr || m_pstBRoadinfo == nullptr || m_pstERoadinfo == nullptr) return 0;
  const RoutePointInfo& b = *m_pstBRoadinfo;
  const RoutePointInfo& e = *m_pstERoadinfo;
  bool destFirst;
  if (b.nPtNo == e.nPtNo) {
    if (b.bVtct == 0 && e.bVtct == 0) {
      kqnav::SetError(kqnav::kErrRouteSamePoint);
      return 1;
    }
    if (b.bVtct == 0) {
      destFirst = false;
    } else if (e.bVtct == 0) {
      destFirst = true;
    } else {
      const int32_t db = PUB_CalcDistance(b.lStartLon, b.lStartLat, b.lVtctLon, b.lVtctLat);
      const int32_t de = PUB_CalcDistance(e.lStartLon, e.lStartLat, e.lVtctLon, e.lVtctLat);
      if (db == de) {
        kqnav::SetError(kqnav::kErrRouteSamePoint);
        return 1;
      }
      destFirst = db > de;
    }
  } else {
    destFirst = b.nPtNo > e.nPtNo;
  }
  if (destFirst && (R[kRoadOffTravel] & kOneWay)) return 0;
  const int64_t gap = static_cast<int64_t>(b.lDistFromSt) - e.lDistFromSt;
  if (gap > 20 || gap < -20) {
    auto* n = static_cast<RouteLinkNode*>(Route_GetNewElement(&m_stRoadLinkMem));
    if (n == nullptr) {
      m_bRouteNoMem = true;
      return 1;
    }
    n->ulCode = Get32(R + kRoadOffGuide) << 4 | (destFirst ? 1u : 0u);
    n->lFurther = Get16(R + kRoadOffFurther);
    n->pNext = nullptr;
    *out = n;
  } else {
    kqnav::SetError(kqnav::kErrRouteSamePoint);
  }
  return 1;
}

int Route_ForbiddenTurn(uint16_t mesh, uint16_t road) {
  SearchQueue* q = &m_stRoadHeap[0];
  for (SearchLink* e = Route_FirstDj(q); e != nullptr; e = Route_NextDj(q)) {
    if (e->usRoad != road || e->usMesh != mesh) continue;
    Route_RemoveCurrentDj(q);
    const int64_t pen = static_cast<int64_t>(g_kqNEGlobal.lTurnValue) * 10;
    e->ulCost = SatAdd(e->ulCost, static_cast<uint64_t>(pen > 0 ? pen : 0));
    Route_DjInsert(q, e);
    break;
  }
  return 1;
}

namespace {

// The functions below are always inlined: out of line, a function that only asks for memory
// reads as one without effects to the compiler, and its calls are dropped.
//
// What the settle loop reads first of an element it takes: its road's slot (state and road
// fields), its node's mark and its node.
[[gnu::always_inline]] inline void PrefetchElement(int level, const SearchLink* n) {
  const RouteMesh* m = Route_Mesh(level, n->usMesh);
  if (m == nullptr || m->pState == nullptr) return;
  const uint8_t* road = Route_Road(*m, n->usRoad);
  const uint8_t* node = Route_Node(*m, n->usNode);
  if (road == nullptr || node == nullptr) return;
  __builtin_prefetch(&m->pState[n->usRoad]);
  __builtin_prefetch(node);
  if (m->pMark != nullptr) __builtin_prefetch(&Route_MarkOf(*m, n->usNode, n->cDir));
}

// The road list of a plain node of element n (none for a border or cross node, or a list
// outside its table), and its length.
[[gnu::always_inline]] inline const uint8_t* PlainList(const RouteMesh& m, const SearchLink* n,
                                                       int* count) {
  const uint8_t* node = Route_Node(m, n->usNode);
  if (node == nullptr || (node[kNodeOffFlags] & (kNodeBorder | kNodeCross)) != 0) return nullptr;
  *count = node[kNodeOffCounts] & 0xF;
  const uint32_t first = Get16(node + kNodeOffIndex);
  if (*count == 0 || m.pTable[kRoadList] == nullptr || first + *count > m.head.usCount[kRoadList])
    return nullptr;
  return m.pTable[kRoadList] + 2 * first;
}

// The second step for an element asked for two turns before: its node has come, so its road
// list is asked for.
[[gnu::always_inline]] inline void PrefetchList(int level, const SearchLink* n) {
  const RouteMesh* m = Route_Mesh(level, n->usMesh);
  if (m == nullptr) return;
  int count = 0;
  const uint8_t* list = PlainList(*m, n, &count);
  if (list == nullptr) return;
  __builtin_prefetch(list);
  __builtin_prefetch(list + 2 * count - 1);
}

// The third step: its road list has come, so the slots of the roads it names are asked for
// (what the expansion scans).
[[gnu::always_inline]] inline void PrefetchListSlots(int level, const SearchLink* n) {
  const RouteMesh* m = Route_Mesh(level, n->usMesh);
  if (m == nullptr || m->pState == nullptr) return;
  int count = 0;
  const uint8_t* list = PlainList(*m, n, &count);
  if (list == nullptr) return;
  const uint16_t nR = m->head.usCount[kRoad];
  for (int i = 0; i < count; ++i) {
    const uint16_t q = Get16(list + 2 * i);
    if (q < nR) __builtin_prefetch(&m->pState[q]);
  }
}

// Asks for what the next turns of the settle loop read, from the other direction's ring (the
// next turn's), in steps that each read what the step before asked for a few turns earlier (a
// direction's ring moves on by one element every second turn): the element itself kAheadLine
// places on, what PrefetchElement names kAheadElement places on, the road list of the element
// kAheadList places on, and the slots of its list's roads for the element kAheadSlots places on.
// Memory is slow to answer here: each step leaves the one before it two turns at least. A cheaper
// element inserted meanwhile only makes a request useless.
constexpr int kAheadLine = 8, kAheadElement = 6, kAheadList = 3, kAheadSlots = 1;
[[gnu::always_inline]] inline void PrefetchNextTurn(int level, int dir) {
  const SearchQueue& q = m_stRoadHeap[1 - dir];
  if (q.nRingCount == 0) return;
  const auto at = [&q](int i) { return q.ppRing[static_cast<unsigned>(q.nHead + i) % kRingSize]; };
  if (q.nRingCount > kAheadLine) __builtin_prefetch(at(kAheadLine));
  if (q.nRingCount > kAheadElement) PrefetchElement(level, at(kAheadElement));
  if (q.nRingCount > kAheadList) PrefetchList(level, at(kAheadList));
  if (q.nRingCount > kAheadSlots) PrefetchListSlots(level, at(kAheadSlots));
  PrefetchElement(level, at(0));
}

}  // namespace

int Route_DJMesh(int level) {
  g_ucFindRoute = 0;
  uint32_t settledCount[2] = {0, 0};
  int dir = 0;
  const uint32_t quota[2] = {level <= 1 ? Quota(level, m_ucBSearch) : 0,
                             level <= 1 ? Quota(level, m_ucESearch) : 0};
  Route_HoldScanSettings(true);
  Route_NewSearchStamp();
  while (!m_bRouteNoMem && !m_bRouteFull) {
    SearchLink* e = Route_DjDeleteMin(&m_stRoadHeap[dir]);
    if (e == nullptr) break;
    PrefetchNextTurn(level, dir);
    bool stop = false;
    if (g_ucTmpRouteNum == 0 && level <= 1) {
      const int nb = m_ucBUpNodeNum[level], ne = m_ucEUpNodeNum[level];
      stop = (nb >= kUpNodes && ne >= kUpNodes) ||
             (nb >= 1 && ne >= 1 && settledCount[0] >= quota[0] && settledCount[1] >= quota[1]);
    }
    if (g_ucTmpRouteNum > 0 && e->ulCost >= g_ulOptimalDis) stop = true;
    if (g_ulMeetDis != 0 && e->ulCost > g_ulMeetDis) stop = true;
    if (stop) {
      Route_DeleteDJ(e);
      break;
    }
    uint32_t& counter = dir == 0 ? g_ulBLinkNum : g_ulELinkNum;
    if (counter > 0) --counter;
    RouteMesh* m = Route_Mesh(level, e->usMesh);
    const uint8_t* R = Route_MeshReady(m, level, e->usMesh) ? Route_Road(*m, e->usRoad) : nullptr;
    if (R == nullptr) {
      Route_DeleteDJ(e);
      continue;
    }
    RoadSlot& s = m->pState[e->usRoad];
    const bool backward = e->usNode == (dir == 0 ? s.usStart : s.usEnd);
    const uint16_t bit = backward ? 2 : 1;
    if (s.usWord1 & bit) {
      Route_DeleteDJ(e);
      continue;
    }
    s.usWord1 |= bit;
    ++settledCount[dir];
    ++g_ulSettled[dir];
    if (!Route_NodeAnswered(*m, *e)) {
      const int h = s.usHeading % 360;
      const int heading = e->cEnd == 3 ? RouteReverseHeading(h) : h;
      Route_ExpandElement(e, m, level, e->usRoad, heading, settledCount[0], 60000);
    }
    Route_DeleteDJ(e);
    if (g_ucFindRoute) break;  // the 20th meeting
    dir = 1 - dir;
  }
  Route_HoldScanSettings(false);
  Route_DjFree();
  if (g_ulOptimalDis != 0xFFFFFFFFu && !m_bRouteNoMem && !m_bRouteFull) {
    g_ucTwoDirflag = g_ucOptimalTwoDir;
    g_ucMidBerverd = g_ucOptimalBerverd;
    g_stMidPoint = g_stOptimalPoint;
    const int ol = g_ucOptimalLevel;
    RouteMesh* mm = Route_Mesh(ol, g_stMidPoint.usMeshEnd >> 3);
    if (mm != nullptr && g_stMidPoint.usRoad < mm->head.usCount[kRoad])
      static_cast<RoadSearchState&>(mm->pState[g_stMidPoint.usRoad]) = g_stOptimalFrom1;
    g_stMidFrom = g_stOptimalFrom2;
    if (g_kqNEGlobal.cMemMode == 1 && level > 0) Route_FreeMeshData(level);
    const int n = Route_GetRoadLinkHead(ol, &g_pstTmpSRoute);
    g_ulOptimalDis = static_cast<uint32_t>(n);
    if (n == 0) {
      g_pstTmpSRoute = nullptr;
      g_ucTmpRouteNum = 0;
      kqnav::SetError(kqnav::kErrRouteNoChain);
    } else {
      g_ucFindRoute = 1;
    }
  }
  return 1;
}

int Route_GetUpData(int level) {
  if (level < 1 || level > 2) return 0;
  if (!SeedFromUpNodes(level, 0)) return 0;
  const uint16_t noted = g_stLevelInfo[level].usCount;
  if (level == 1 && g_ulLineDis < kQuotaRaiseMaxDist) {
    const uint32_t x = static_cast<uint32_t>(static_cast<uint64_t>(RoadsOfLevel(1, 0)) * 4 / 5);
    uint32_t& q = g_stRouteParam.ulQuota[1 + 2 * m_ucBSearch];
    if (q < x) q = x;
  }
  if (!SeedFromUpNodes(level, 1)) return 0;
  if (m_ucESearch < m_ucBSearch && level == 1 && g_ulLineDis < kQuotaRaiseMaxDist) {
    const uint32_t y = RoadsOfLevel(1, noted);
    uint32_t& q = g_stRouteParam.ulQuota[1 + 2 * m_ucESearch];
    if (q < y) q = y;
  }
  return 1;
}

int Route_DJStart(SearchPoint start, SearchPoint dest, RouteLinkNode** out) {
  *out = nullptr;
  const int startLevel = (g_ucCurLevel >> 2) > 2 ? 2 : g_ucCurLevel >> 2;
  const bool replan = (g_ucCurLevel & 1) != 0;
  const bool sameMesh = (start.ulMeshField >> 1) == (dest.ulMeshField >> 1);
  Route_ResetVal();
  Route_CheckKeptBlocks();
  g_ulSettled[0] = g_ulSettled[1] = 0;
  m_bRouteNoMem = false;
  m_bRouteFull = false;
  if (!Route_InitDJMem() || !Route_DjInit()) {
    m_bRouteNoMem = true;
    return Fail(kqnav::kErrRouteNoMemory);
  }
  m_ulBMeshNo = start.ulMeshField >> 1;
  m_ulEMeshNo = dest.ulMeshField >> 1;
  LegEnd b{}, d{};
  if (const uint32_t word = LoadLegEnd(0, startLevel, start, 0xFFFF, &b)) return Fail(word);
  // The search from the start leaves the start road toward the end its direction bit names.
  const bool dirBit = (start.ulMeshField & 1) != 0;
  start.usNode = dirBit ? b.start : b.end;
  const int heading = dirBit ? RouteReverseHeading(b.heading) : b.heading;
  start.usMeshEnd = static_cast<uint16_t>(b.pos << 3 | 1);
  g_stBeginPoint = start;
  g_usBMeshsub = b.pos;
  m_ulBInsideId = b.inside;

  if (const uint32_t word = LoadLegEnd(1, startLevel, dest, sameMesh ? b.pos : 0xFFFF, &d))
    return Fail(word);
  dest.usNode = d.start;
  dest.usMeshEnd = static_cast<uint16_t>(d.pos << 3 | 1);
  g_stEndPoint = dest;

  if (sameMesh && start.usRoad == dest.usRoad) {
    RouteLinkNode* chain = nullptr;
    if (Route_DealSameRoad(start.usRoad, &chain)) return HandOut(chain, out);
  }
  g_usEMeshsub = d.pos;
  m_ulEInsideId = d.inside;

  const int n1 = Route_GetDjHead(g_stBeginPoint, 0, startLevel, heading);
  if (!replan && start.usOrigin != 0 && b.twoWay) {
    SearchPoint other = g_stBeginPoint;
    other.usNode = dirBit ? b.end : b.start;
    const int h2 = dirBit ? b.heading : RouteReverseHeading(b.heading);
    if (n1 == 0) {
      if (Route_GetDjHead(other, 0, startLevel, h2) == 0) return Fail(kqnav::kErrRouteStartDeadEnd);
      g_stBeginPoint.usNode = other.usNode;
    } else {
      Route_GetDjHead(other, 0, startLevel, h2);
    }
  }
  if (m_bRouteNoMem) return Fail(kqnav::kErrRouteNoMemory);

  // The destination road reached straight from the start road.
  SearchQueue* q0 = &m_stRoadHeap[0];
  for (SearchLink* e = Route_FirstDj(q0); e != nullptr; e = Route_NextDj(q0)) {
    if (e->usRoad != dest.usRoad || e->usMesh != d.pos || e->ulCost >= g_stRouteParam.ulBanPenalty)
      continue;
    RouteLinkNode* chain = nullptr;
    if (Route_GetRoadIDList(g_stBeginPoint, g_stEndPoint, 0, startLevel, &chain, 1) <= 0) {
      chain = nullptr;
      kqnav::SetError(kqnav::kErrRouteNoChain);
    }
    return HandOut(chain, out);
  }

  if (replan && g_ulLineDis > g_stRouteParam.ulReplanDist) Route_ForbiddenTurn(b.pos, start.usRoad);

  int ne = Route_GetDjHead(g_stEndPoint, 1, startLevel, d.heading);
  if (!g_ucFindRoute) {
    // Only a two-way destination road is also reached from its end node: a one-way road entered
    // there would be driven against its direction.
    if (d.twoWay) {
      SearchPoint other = g_stEndPoint;
      other.usNode = d.end;
      ne += Route_GetDjHead(other, 1, startLevel, RouteReverseHeading(d.heading));
    }
    if (ne == 0) return Fail(kqnav::kErrRouteDestUnreachable);
  }
  if (m_bRouteNoMem) return Fail(kqnav::kErrRouteNoMemory);

  RouteLinkNode* chain = nullptr;
  if (g_ucFindRoute) {
    if (Route_GetRoadLinkHead(startLevel, &chain) == 0) {
      chain = nullptr;
      kqnav::SetError(kqnav::kErrRouteNoChain);
    }
  }
  if (chain != nullptr) return HandOut(chain, out);

  for (int level = startLevel; level <= 2 && !m_bRouteNoMem && !m_bRouteFull; ++level) {
    if (level > startLevel) {
      g_ulBLinkNum = g_ulELinkNum = 0;
      if (!Route_DjInit() || !Route_GetUpData(level)) break;
    }
    Route_DJMesh(level);
    if (level == 2 || g_pstTmpSRoute != nullptr) break;
    if (m_ucBUpNodeNum[level] == 0 || m_ucEUpNodeNum[level] == 0) break;
    Route_FreeMeshData(level);
  }
  if (m_bRouteNoMem || m_bRouteFull) return Fail(kqnav::kErrRouteNotFound);
  if (g_ucTmpRouteNum == 0) {
    kqnav::SetError(kqnav::kErrRouteNotFound);
  } else {
    chain = g_pstTmpSRoute;
  }
  g_pstTmpSRoute = nullptr;
  g_ucTmpRouteNum = 0;
  return HandOut(chain, out);
}
