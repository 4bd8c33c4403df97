// Route chain building: walking the recorded predecessors back from the meeting road to both ends
// of the leg, level by level, into runs of guide-road numbers.
#include "pub_error.h"
#include "route_search.h"

using namespace kqroute::fmt;

// Turns the predecessors stored in the loaded meshes into one linked list in driving order, from
// the start to the destination. Route_GetRoadLinkHead calls Route_GetRoadIDList for the start half
// first and then for the destination half, going down one level at a time. A walk that ends at an
// up-node entry leaves its index in g_stTempPoint, and the next finer level goes on from there.
// Both halves read the same state slot of the meeting road, so its contents are exchanged between
// them.
RouteLinkNode* g_pstTmpSRoute;

namespace {

RouteLinkNode* NewLink(const uint8_t* road, int level, int reverse) {
  auto* n = static_cast<RouteLinkNode*>(Route_GetNewElement(&m_stRoadLinkMem));
  if (n == nullptr) {
    m_bRouteNoMem = true;
    return nullptr;
  }
  // Bit 0 holds the driving direction, the bits from 1 the level, and the guide number starts at
  // bit 4: guide 100, level 1, reversed gives 1600 + 2 + 1 = 1603.
  n->ulCode = Get32(road + kRoadOffGuide) << 4 | static_cast<uint32_t>(level) << 1 |
              static_cast<uint32_t>(reverse);
  n->lFurther = Get16(road + kRoadOffFurther);
  n->pNext = nullptr;
  return n;
}

RouteLinkNode* Tail(RouteLinkNode* h) {
  while (h != nullptr && h->pNext != nullptr) h = h->pNext;
  return h;
}

// Identity of the walk's node: cross record number (cross mode), the neighbour's node number
// behind a border, else the node itself.
bool WalkIdentity(const RouteMesh& m, uint16_t node, uint32_t* ident, bool* cross) {
  const uint8_t* n = Route_Node(m, node);
  if (n == nullptr) return false;
  *cross = false;
  if (n[kNodeOffFlags] & kNodeCross) {
    *ident = Get16(n + kNodeOffIndex);
    *cross = true;
  } else if (n[kNodeOffFlags] & kNodeBorder) {
    const uint16_t bi = Get16(n + kNodeOffIndex);
    // A border node without a usable record ends the walk, since its number means nothing in the
    // neighbour's mesh.
    if (m.pTable[kBorder] == nullptr || bi >= m.head.usCount[kBorder]) return false;
    *ident = Get16(m.pTable[kBorder] + 16 * bi + kBorderOffNode);
  } else {
    *ident = node;
  }
  return true;
}

// A border node keeps its own number here, because WalkIdentity has already put the walk's node
// into the neighbour's numbering.
uint32_t StartIdentity(const RouteMesh& m, uint16_t v) {
  const uint8_t* n = Route_Node(m, v);
  if (n == nullptr) return kNoIdentity;
  return (n[kNodeOffFlags] & kNodeCross) ? Get16(n + kNodeOffIndex) : v;
}

}  // namespace

// Returns the number of links, or -1 when the walk did not arrive. 0 is a valid result: with
// emitFirst 0 the first road may already be the end road.
int Route_GetRoadIDList(const SearchPoint& from, const SearchPoint& to, int dir, int level,
                        RouteLinkNode** out, int emitFirst) {
  *out = nullptr;
  const int t = to.usMeshEnd & 7;
  // The level sits above the two low bits and is capped at 2: a value of 5 means level 1 with the
  // replan bit set.
  const int startLevel = (g_ucCurLevel >> 2) > 2 ? 2 : g_ucCurLevel >> 2;
  const bool replan = (g_ucCurLevel & 1) != 0;
  bool banned = false, arrived = false, failed = false;
  RouteLinkNode* head = nullptr;
  int count = 0;
  const bool attempts[2] = {t == 3, true};  // backward traversal per attempt
  const int nAttempts = t == 1 ? 2 : 1;
  for (int a = 0; a < nAttempts && !arrived && !failed; ++a) {
    // End code 1 tries forward and then backward, 3 backward only, and other codes forward only.
    const bool backward = t == 1 ? a == 1 : attempts[0];
    count = 0;
    head = nullptr;
    RouteLinkNode* tail = nullptr;
    uint16_t mpos = to.usMeshEnd >> 3, road = to.usRoad;
    RouteMesh* m = Route_Mesh(level, mpos);
    if (!Route_MeshReady(m, level, mpos)) continue;
    const uint8_t* R = Route_Road(*m, road);
    if (R == nullptr) continue;
    bool trav = backward;
    // Picks the node shared with the predecessor: a road driven forward joins it at its start node
    // in the start half, at its end node in the destination half.
    uint16_t node = Get16(R + ((dir == 0) != backward ? kRoadOffStart : kRoadOffEnd));
    if (emitFirst) {
      head = tail = NewLink(R, level, backward);
      if (head == nullptr) continue;
      count = 1;
    }
    // A walk visits each loaded road at most once on an acyclic predecessor chain.
    uint64_t steps = 0;
    const uint64_t bound = g_ulRoadsLoaded > 0 ? g_ulRoadsLoaded - 1 : 0;
    while (true) {
      // On a replan the start road does not count as reached when the walk would go on through the
      // node that road is left by: it was then entered again from that node, and its predecessor
      // must still be followed.
      if (level == startLevel && road == from.usRoad && mpos == (from.usMeshEnd >> 3) &&
          !(g_stBeginPoint.usRoad == from.usRoad && replan && node == from.usNode)) {
        arrived = true;
        break;
      }
      if (steps++ >= bound) break;
      m = Route_Mesh(level, mpos);
      if (!Route_MeshReady(m, level, mpos)) {
        // Unlike a plain break, this also prevents the second attempt and forces -1.
        failed = true;
        break;
      }
      uint32_t ident = 0;
      bool cross = false;
      if (!WalkIdentity(*m, node, &ident, &cross) || road >= m->head.usCount[kRoad]) break;
      const RoadSearchState& s = m->pState[road];
      if (s.usWord2 & 4) banned = true;
      // A road keeps one predecessor per driving direction, each with its own mesh position.
      const uint16_t pred = trav ? s.usBwdPred : s.usFwdPred;
      const uint16_t ppos = (trav ? s.usWord2 : s.usWord1) >> 3;
      if (pred == 0) break;
      // Up-node entry i was seeded as road 0xFFFF - i, so 0xFFFD gives back index 2. The nonzero
      // usNode tells the caller to go on one level down.
      if (pred >= kFirstDummyRoad) {
        g_stTempPoint = SearchPoint{};
        g_stTempPoint.usRoad = static_cast<uint16_t>(0xFFFF - pred);
        g_stTempPoint.usNode = 0xFFFF;
        g_stTempPoint.usMeshEnd = static_cast<uint16_t>(ppos << 3);
        const RouteMesh* pm = Route_Mesh(level, ppos);
        g_stTempPoint.ulMeshField = pm != nullptr ? pm->head.ulMeshNo : 0;
        arrived = true;
        break;
      }
      RouteMesh* pm = Route_Mesh(level, ppos);
      if (!Route_MeshReady(pm, level, ppos)) {
        failed = true;
        break;
      }
      const uint8_t* P = Route_Road(*pm, pred);
      if (P == nullptr) break;
      const uint16_t ps = Get16(P + kRoadOffStart), pe = Get16(P + kRoadOffEnd);
      const bool atEnd = Route_Identity(*pm, pe, cross) == ident;
      const bool atStart = StartIdentity(*pm, ps) == ident;
      if (!atEnd && !atStart) break;
      bool viaEnd = atEnd;
      if (atEnd && atStart) {
        // A road inside a complex crossing touches the node at both ends: a one-way road was
        // driven forward, a two-way one the way the walk's search recorded its only predecessor
        // for (the end road's state does not tell how its seed was driven); otherwise the end
        // test decides.
        const RoadSearchState& q = pm->pState[pred];
        const bool oneWay = (P[kRoadOffTravel] & kOneWay) != 0;
        const bool seed = level == startLevel && pred == from.usRoad && ppos == from.usMeshEnd >> 3;
        const bool own =
            !seed && (q.usWord2 & 3) == dir && (q.usFwdPred != 0) != (q.usBwdPred != 0);
        // A predecessor driven forward touches the walk at its end node in the start half but at
        // its start node in the destination half.
        if (oneWay || own) viaEnd = (oneWay || q.usFwdPred != 0) == (dir == 0);
      }
      int reverse;
      if (viaEnd) {
        node = ps;
        reverse = dir == 1;
      } else {
        node = pe;
        reverse = dir == 0;
      }
      RouteLinkNode* link = NewLink(P, level, reverse);
      if (link == nullptr) break;
      ++count;
      if (head == nullptr) {
        head = tail = link;
      } else if (dir == 0) {
        // The start half walks against the driving order, so it prepends; the destination half
        // walks along it and appends.
        link->pNext = head;
        head = link;
      } else {
        tail->pNext = link;
        tail = link;
      }
      road = pred;
      mpos = ppos;
      // The direction just found selects which predecessor the next turn reads.
      trav = reverse != 0;
    }
  }
  // Sets the error word without making the walk fail.
  if (banned) kqnav::SetError(kqnav::kErrRouteBannedMoveTaken);
  if (!arrived || failed) return -1;
  *out = head;
  return count;
}

// Returns the number of links in the chain, or 0 when either half fails.
int Route_GetRoadLinkHead(int level, RouteLinkNode** out) {
  *out = nullptr;
  const int startLevel = (g_ucCurLevel >> 2) > 2 ? 2 : g_ucCurLevel >> 2;
  SearchPoint mid = g_stMidPoint;
  uint16_t ends = mid.usMeshEnd & 7;
  if (g_ucTwoDirflag != 0) {
    // The two halves take opposite end codes when the flag is 2 or 3: flag 3 with g_ucMidBerverd 0
    // gives 2 here and 3 for the destination half.
    if (g_ucMidBerverd == 0)
      ends = g_ucTwoDirflag == 3 ? 2 : (g_ucTwoDirflag == 2 ? 3 : ends);
    else
      ends = g_ucTwoDirflag;
  }
  mid.usMeshEnd = static_cast<uint16_t>((mid.usMeshEnd & ~7u) | ends);
  g_stTempPoint = SearchPoint{};
  RouteLinkNode* chain = nullptr;
  int n = Route_GetRoadIDList(g_stBeginPoint, mid, 0, level, &chain, 1);
  if (n < 0) return 0;
  int total = n;
  RouteLinkNode* tail = Tail(chain);
  for (int l = level; l > startLevel && g_stTempPoint.usNode != 0;) {
    --l;
    const uint16_t idx = g_stTempPoint.usRoad;
    if (l > 1 || m_stBUpNode[l] == nullptr || idx >= m_ucBUpNodeNum[l]) return 0;
    const UpNode& u = m_stBUpNode[l][idx];
    SearchPoint tp = g_stTempPoint;
    tp.usMeshEnd = u.usMeshEnd;
    tp.usRoad = u.usRoad;
    tp.usNode = 0;
    // Cleared so that the loop goes on only if the next walk stops at an up-node entry again.
    g_stTempPoint.usNode = 0;
    RouteLinkNode* list = nullptr;
    n = Route_GetRoadIDList(g_stBeginPoint, tp, 0, l, &list, 1);
    if (n < 0) return 0;
    total += n;
    RouteLinkNode* lt = Tail(list);
    if (lt != nullptr) {
      // The finer level lies nearer the start, so its list goes in front and the tail stays valid.
      lt->pNext = chain;
      chain = list;
      if (tail == nullptr) tail = lt;
    }
  }
  // The meeting road gets back the state the search from the destination left.
  RouteMesh* mm = Route_Mesh(level, g_stMidPoint.usMeshEnd >> 3);
  // Must follow all start-half walks, which still need the old predecessors. Only the
  // RoadSearchState part of the slot is replaced.
  if (mm != nullptr && g_stMidPoint.usRoad < mm->head.usCount[kRoad])
    static_cast<RoadSearchState&>(mm->pState[g_stMidPoint.usRoad]) = g_stMidFrom;
  g_stTempPoint = SearchPoint{};
  RouteLinkNode* back = nullptr;
  SearchPoint bm = g_stMidPoint;
  if (g_ucTwoDirflag == 0) {
    // The start half has already emitted the meeting road; with a two-direction flag it is emitted
    // again below.
    n = Route_GetRoadIDList(g_stEndPoint, bm, 1, level, &back, 0);
  } else {
    const uint16_t e = g_ucMidBerverd == 0 ? g_ucTwoDirflag : (g_ucTwoDirflag == 3 ? 2 : 3);
    bm.usMeshEnd = static_cast<uint16_t>((bm.usMeshEnd & ~7u) | e);
    n = Route_GetRoadIDList(g_stEndPoint, bm, 1, level, &back, 1);
  }
  if (n < 0) return 0;
  total += n;
  if (back != nullptr) {
    if (tail != nullptr)
      tail->pNext = back;
    else
      chain = back;
    tail = Tail(back);
  }
  // Mirrors the start half, but finer levels lie nearer the destination and are appended.
  for (int l = level; l > startLevel && g_stTempPoint.usNode != 0;) {
    --l;
    const uint16_t idx = g_stTempPoint.usRoad;
    if (l > 1 || m_stEUpNode[l] == nullptr || idx >= m_ucEUpNodeNum[l]) return 0;
    const UpNode& u = m_stEUpNode[l][idx];
    SearchPoint tp = g_stTempPoint;
    tp.usMeshEnd = u.usMeshEnd;
    tp.usRoad = u.usRoad;
    tp.usNode = 0;
    g_stTempPoint.usNode = 0;
    RouteLinkNode* list = nullptr;
    n = Route_GetRoadIDList(g_stEndPoint, tp, 1, l, &list, 1);
    if (n < 0) return 0;
    total += n;
    if (list != nullptr) {
      if (tail != nullptr)
        tail->pNext = list;
      else
        chain = list;
      tail = Tail(list);
    }
  }
  g_stMidPoint = SearchPoint{};
  *out = total > 0 ? chain : nullptr;
  return total;
}
