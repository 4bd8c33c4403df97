// Route search internals: mesh cache, search memory, queue, expansion, leg driver and chains.
// Everything here is module state of the route module (hidden in the library).
#pragma once
#include <cstdint>
#include <cstdio>

#include "route_files.h"
#include "route_errors.h"
#include "route_format.h"

// ---- Parameters and cost factors ----
struct RouteParam {
  uint32_t ulReplanDist;   // 0
  uint16_t usCrossExtra;   // 1 low: extra length inside a complex crossing
  uint16_t usTurnBack;     // 1 high: turn of 160 to 310 degrees
  uint32_t ulBanPenalty;   // 2
  uint32_t ulBanLimit;     // 3
  uint32_t ulTurnPenalty;  // 4
  uint32_t ulQuota[4];     // 5..8: level 0 large, level 1 large, level 0 small, level 1 small
  uint32_t ulUnused[3];    // 9..11
};
constexpr int kRouteStyles = 5;
constexpr int kRouteClasses = 16;
extern RouteParam g_stRouteParam;
extern double g_dRoadPara[kRouteStyles * kRouteClasses];
extern uint8_t g_ucTime;       // half-hour slot of the day
extern uint8_t g_ucCurLevel;   // plan flags of the current plan
extern uint8_t g_ucLeadStyle;  // route style of the current search
extern uint32_t g_ulLineDis;   // straight-line distance of the leg, decimetres

// Meetings of the two search directions kept per leg.
constexpr int kRouteMaxMeetings = 20;
// The opposite of a heading in degrees (0..359).
inline int RouteReverseHeading(int h) { return h < 180 ? h + 180 : h - 180; }
// A leg end whose mesh holds at least this many roads is in a large mesh: its direction's
// level-0 search takes the larger settle quotas and may be kept to the meshes around it.
constexpr uint32_t kLargeMeshRoads = 5000;
// Legs at least this long (straight line, decimetres) keep the level-0 search from a leg end in
// a large mesh to the eight meshes around that mesh.
constexpr uint32_t kNeighbourListMinDist = 700000;
// Legs shorter than this (straight line, decimetres) raise the level-1 settle quotas to what the
// level-1 meshes loaded by the seeding hold.
constexpr uint32_t kQuotaRaiseMaxDist = 2000000;

// Level-0 pruning on long legs (Level0Pruned): from this straight-line distance (decimetres) a road
// of rank above 4 may be left out; in a leg end's large mesh unless the element is within the
// length limit and at most kPruneEndMeshSettled roads were settled; in any other mesh unless the
// mesh is small (at most kPruneSmallMeshRoads roads) or the element within one and a half length
// limits, and at most kPruneOtherMeshSettled were settled.
constexpr uint32_t kPruneMinDist = 200000;
constexpr uint32_t kPruneEndMeshSettled = 2000;
constexpr uint32_t kPruneSmallMeshRoads = 2000;
constexpr uint32_t kPruneOtherMeshSettled = 10000;
// Level 1 on a leg of at least kQuotaRaiseMaxDist: a road of rank above 3 costs an extra 100,000
// when its mesh has more than kDetourMeshRoads roads and more than kDetourMeshSettled were
// settled, or more than kDetourSettled were.
constexpr uint32_t kDetourMeshRoads = 2799;
constexpr uint32_t kDetourMeshSettled = 1000;
constexpr uint32_t kDetourSettled = 3000;

void Route_SetDefaultParam();
void Route_ResetQuotas();

// ---- Mesh cache ----
struct RouteMeshHead {
  uint32_t ulMeshNo;
  uint16_t usCount[kqroute::fmt::kTables];
};

struct RoadSearchState {
  uint16_t usWord1;  // settled bits 0-1, forward predecessor's mesh position << 3
  uint16_t usWord2;  // direction bits 0-1, banned bit 2, backward predecessor's mesh position << 3
  uint16_t usFwdPred;
  uint16_t usBwdPred;
  uint32_t ulCost;
};
static_assert(sizeof(RoadSearchState) == 12);

// A road's search state with, beside it, the fields of its road record that the settle loop and
// the scans read, copied from the road table when the mesh is loaded: the state and the road
// come in one cache line (two roads a line), and the 24-byte table entry is read only by the
// scans of the other route styles and the chain.
struct RoadSlot : RoadSearchState {
  uint16_t usStart, usEnd;
  uint32_t ulLength;
  uint8_t ucTravel, ucClassRank, ucKind;  // as the road record, the kind's 3 bits alone
  uint8_t ucSpare;
  uint16_t usInside, usHeading;
  uint32_t ulSpare;
};
static_assert(sizeof(RoadSlot) == 32);

// What a level search's settle loop keeps of the last expansion of a plain node in one direction
// (route_expand.cpp): the element's cost and the road-list positions whose scans that expansion
// answered for any element costing no more (bit 15: all of them), valid while the search stamp is
// the one it was made under.
struct NodeMark {
  uint32_t ulCost;
  uint16_t usStamp;
  uint16_t usCompared;
};
static_assert(sizeof(NodeMark) == 8);

// An inflated block kept between searches (route_block.cpp).
struct KeptBlock;

struct RouteMesh {
  RouteMeshHead head;
  uint8_t* pData;    // owned data part, none once dropped or when it lies in a kept block
  KeptBlock* pKept;  // the kept block the tables point into (held until the data is dropped)
  const uint8_t* pTable[kqroute::fmt::kTables];  // into the data part, none for empty tables
  RoadSlot* pState;  // one per road and one more, 64-byte aligned, kept when the data is dropped
  NodeMark* pMark;   // two per node, a run of them per direction (Route_MarkOf), as pState
};

struct RouteMeshKey {
  uint32_t ulMeshNo;
  uint16_t usPos;
  RouteMeshKey* pNext;
};

struct ChunkPool {
  int nTableSize;
  uint8_t** ppChunks;
  int nElemSize;
  uint32_t ulHanded;
  bool bLeg;  // chunks from the leg's arena (Route_LegAlloc)
};
constexpr int kChunkElems = 512;

constexpr int kBuckets = 512;
struct RouteLevel {
  uint16_t usCount;
  uint16_t usCapacity;
  RouteMesh* pMeshes;
  RouteMeshKey** ppBuckets;  // kBuckets lists
  ChunkPool keys;
};
extern RouteLevel g_stLevelInfo[3];
extern RouteLevel g_stDataBackup[3];

// Search element.
struct SearchLink {
  uint8_t cDir;
  uint8_t cEnd;
  uint16_t usRoad;
  uint16_t usNode;
  uint16_t usMesh;
  uint32_t ulCost;
  uint32_t ulLength;
};
static_assert(sizeof(SearchLink) == 16);

// Search point.
struct SearchPoint {
  uint16_t usOrigin;
  uint16_t usRoad;
  uint16_t usNode;
  uint16_t usMeshEnd;  // mesh position << 3 | end bits
  int32_t lLon;
  int32_t lLat;
  uint32_t ulMeshField;  // route mesh number * 2 + direction bit
};

// The request record fields of a leg end that the driver reads and writes (planning fills it from
// the bound road point).
struct RoutePointInfo {
  int32_t lDistFromSt;           // metres from the road's start node
  int32_t nPtNo;                 // shape segment of the point
  int32_t bVtct;                 // 0 = the point is the segment's first shape point
  int32_t lStartLon, lStartLat;  // pStart
  int32_t lVtctLon, lVtctLat;    // pVtct
  uint32_t lChinaID;             // written: the road's guide-road number
};
extern RoutePointInfo* m_pstBRoadinfo;
extern RoutePointInfo* m_pstERoadinfo;

// Chain element.
struct RouteLinkNode {
  uint32_t ulCode;  // guide-road number << 4 | level << 1 | reverse
  int32_t lFurther;
  RouteLinkNode* pNext;
};
extern RouteLinkNode* g_pstShortRouteHead[5];

// Up-node entry.
struct UpNode {
  uint16_t usHeading;
  uint16_t usMeshEnd;
  uint16_t usRoad;
  uint16_t usUpNode;
  uint32_t ulUpMesh;
  uint32_t ulCost;
  uint32_t ulZero;
};
constexpr int kUpNodes = 200;
extern UpNode* m_stBUpNode[2];
extern UpNode* m_stEUpNode[2];
extern uint8_t m_ucBUpNodeNum[2];
extern uint8_t m_ucEUpNodeNum[2];

// Traffic copy.
struct RouteEvent {
  uint32_t ulRoadId;
  int32_t lState;
  int32_t lX, lY;
};
extern RouteEvent* g_pstEventSDT;
extern int32_t g_lIdCnt;
struct AVOIDINFO;
extern AVOIDINFO* g_pstAvoidInfo;
extern int g_iAvoidInfo;

// Out-of-memory mark of the leg in progress (the leg fails with the memory error word).
extern bool m_bRouteNoMem;
// Set when a level of the leg in progress would need more meshes than its positions hold (the
// leg fails with the mesh load error word).
extern bool m_bRouteFull;

// ---- Block reader (route_block.cpp) ----
struct RouteBlock {
  uint8_t* pData;
  uint32_t ulSize;
  uint16_t usMeshes;
  KeptBlock* pKept;  // the block is a kept one (held until freed), else pData is owned
};
// Reads and inflates the block of a mesh; transit = the transit block of a level-0 mesh. Blocks
// read are kept between searches, within kKeptBudget bytes, and served from memory again.
bool Route_ReadBlock(int level, uint32_t meshNo, bool transit, RouteBlock* out);
void Route_FreeBlock(RouteBlock* b);
// The mesh's hold on its data part ends (the part is freed, or its kept block let go).
void Route_DropMeshPart(RouteMesh* m);
// Kept blocks and index entries: bounded by the engine's mesh memory cap, dropped when the route
// files are opened or closed, and when the files under the open handles are no longer the ones
// they were read from.
// The budget holds every block a level-0 search over a national network reads (4,096 meshes of
// 1,100 roads, end and transit blocks: 1,347 blocks, 147 MiB), so that the next search there
// reads nothing again. With less, a search that outgrows the budget inflates what did not fit
// again each time: on that network 227 to 1,052 blocks a search, a cost per settled road that
// grows with the part of the network beyond the budget.
constexpr uint64_t kKeptBudget = 160ull << 20;
// The budget in force (kKeptBudget; a test lowers it to see blocks let go on small networks).
extern uint64_t m_ullKeptBudget;
void Route_FreeKeptBlocks();
void Route_CheckKeptBlocks();
struct RouteKeptInfo {
  uint32_t ulBlocks;
  uint64_t ullBytes;  // block bytes and index entries held
  uint64_t ullReads;  // blocks read from the data file (a running count)
};
RouteKeptInfo Route_KeptInfo();
// File offsets of the kept blocks, in no particular order (what the searches since the last drop
// read).
int Route_KeptBlockList(int64_t* offsets, int max);
// Walks the heads of an inflated block: head i and its data part (sizes checked). Returns false
// when the block's tables do not fit in it.
struct BlockMesh {
  RouteMeshHead head;
  const uint8_t* pPart;
  uint32_t ulPartSize;
};
bool Route_BlockMesh(const RouteBlock& b, int i, BlockMesh* out);
int Route_ReadMeshHead(int level, uint32_t meshNo, int firstSlot, uint16_t* pos, int loadFlags);
int Route_RecoverMesh(int level, uint32_t meshNo, int slot);
int Route_ReadMeshToBackup();
// Restores the dropped tables of a mesh (route_block.cpp).
bool Route_RestoreMesh(RouteMesh* m, int level, int slot);
// The mesh is there with its tables in memory (restoring dropped ones).
inline bool Route_MeshReady(RouteMesh* m, int level, int slot) {
  if (m == nullptr) return false;
  return m->pData != nullptr || m->pKept != nullptr || Route_RestoreMesh(m, level, slot);
}

// ---- Memory (route_memory.cpp) ----
// The leg's search memory (road slots, node marks, mesh keys, search elements): zeroed blocks
// carved from mappings that start on a 2 MiB boundary and are advised for huge pages, as the
// search reads them all over a national network and with small pages waits on address
// translation. When the last block handed out is freed, the mappings are handed out again from
// their start; Route_LegRelease unmaps them (the route module's start-up and release), unless
// blocks are out.
void* Route_LegAlloc(size_t bytes);
void Route_LegFree(void* p);
void Route_LegRelease();
struct RouteLegArenaInfo {
  size_t ulLive;       // blocks handed out and not freed
  uint64_t ullUsed;    // bytes handed out since the arena was last emptied
  uint64_t ullMapped;  // bytes mapped
  int nMappings;
  bool bAligned;  // every mapping starts on a 2 MiB boundary
};
RouteLegArenaInfo Route_LegArenaInfo();
void Route_MemoryInit(ChunkPool* pool, int elemSize, bool leg = false);
void Route_MemoryFree(ChunkPool* pool);
void* Route_GetNewElement(ChunkPool* pool);
int Route_InitDJMem();
int Route_FreeDJMem();
uint16_t Route_LoadMeshData(int level, uint32_t meshNo, int loadFlags);
int Route_IsNeedLoad(uint32_t meshNo, int dir);
int Route_InitRoute();
int Route_FreeRoute();
int Route_ResetVal();
int Route_FreeOneMesh(RouteMesh* m);
int Route_FreeMeshData(int level);
int Route_FreeMeshInfo();
int Route_FreeBackupData();
uint16_t Route_FindMesh(int level, uint32_t meshNo);
bool Route_MakeNeighbours(int dir, uint32_t meshNo);
extern uint32_t* m_pBMeshNo;
extern uint32_t* m_pEMeshNo;
extern ChunkPool m_stRoadLinkMem;
extern ChunkPool m_stDJRoadMem;
struct DJRing {
  SearchLink** ppRing;
  uint32_t ulTake, ulReturn, ulSize;
  uint32_t ulCap;  // pointers allocated (the ring grows into them without copying)
};
extern DJRing m_stDJRing;
// The ring's growth when a take leaves no free element; returns the element taken, cleared.
SearchLink* Route_GrowDJRing(SearchLink* e);
constexpr uint32_t kTakeAhead = 4;  // fewer than the ring's smallest size
// A free search element as it was left (the caller fills every field), none without memory.
inline SearchLink* Route_TakeDJRoadLink() {
  DJRing& r = m_stDJRing;
  if (r.ppRing == nullptr || r.ulSize == 0) return nullptr;
  SearchLink* e = r.ppRing[r.ulTake];
  if (++r.ulTake == r.ulSize) r.ulTake = 0;
  // The ring hands its elements out in turn, each last written long ago: the one a few takes on
  // is asked for now, so that its write finds it in the cache.
  const uint32_t ahead = r.ulTake + kTakeAhead;
  __builtin_prefetch(r.ppRing[ahead < r.ulSize ? ahead : ahead - r.ulSize], 1);
  if (r.ulTake == r.ulReturn) return Route_GrowDJRing(e);
  return e;
}
// A free search element, cleared (none without memory).
inline SearchLink* Route_GetNewDJRoadLink() {
  SearchLink* e = Route_TakeDJRoadLink();
  if (e != nullptr) *e = SearchLink{};
  return e;
}
// Returns an element to the ring.
inline int Route_DeleteDJ(SearchLink* e) {
  DJRing& r = m_stDJRing;
  if (e == nullptr || r.ppRing == nullptr) return 1;
  r.ppRing[r.ulReturn] = e;
  if (++r.ulReturn == r.ulSize) r.ulReturn = 0;
  return 1;
}

// ---- Queue (route_queue.cpp) ----
struct QueueBlock {
  uint32_t ulKey;
  int nCount;
  SearchLink** ppList;
};
constexpr int kRingSize = 256;
constexpr int kListSize = 256;
struct SearchQueue {
  int nBlockCap;  // slots of the block array, nBlockOff of them before pBlocks
  int nBlockCount;
  QueueBlock* pBlocks;
  int nBlockOff;  // free slots before the first block: block 0 comes and goes without a move
  int nBlockTotal;
  SearchLink** ppRing;
  int nHead, nTail, nRingCount;
  int nCurBlock, nCurIdx;
};
extern SearchQueue m_stRoadHeap[2];
int Route_DjInit();
// The block an element of cost `cost` belongs to, blocks present and `cost` not below block 0's
// key: the last block when `cost` reaches its key, else the first block keyed `cost`, else the
// last block keyed below it.
inline int Route_FindBlockByLength(const SearchQueue* q, uint32_t cost) {
  const QueueBlock* b = q->pBlocks;
  const unsigned last = static_cast<unsigned>(q->nBlockCount - 1);
  if (cost >= b[last].ulKey) return static_cast<int>(last);
  // Below, blocks lo and hi bound the answer: lo keyed below `cost` or the first, hi keyed `cost`
  // or above. Most elements go to one of the first blocks (their costs lie a road beyond the
  // cheapest): blocks 8 and 16 narrow the bounds first.
  unsigned lo = 0, hi = last;
  if (last > 16) {
    const uint32_t k8 = b[8].ulKey, k16 = b[16].ulKey;
    hi = cost < k16 ? 16 : hi;
    lo = cost > k16 ? 16 : lo;
    hi = cost < k8 ? 8 : hi;
    lo = cost > k8 && cost < k16 ? 8 : lo;
  }
  while (hi - lo > 1) {  // without branches: the comparisons follow no pattern
    const unsigned mid = (lo + hi) / 2;
    const bool below = b[mid].ulKey < cost;
    lo = below ? mid : lo;
    hi = below ? hi : mid;
  }
  return static_cast<int>(cost < b[hi].ulKey ? lo : hi);
}
// The insertions that go to the ring or make the first block, and the split of a block grown too
// large; out of line, as Route_DjDeleteMin's refill of an empty ring from block 0 (false when
// the queue is empty).
void Route_DjInsertFront(SearchQueue* q, SearchLink* e);
void Route_DjSplitBlock(SearchQueue* q, int k);
bool Route_DjRefillRing(SearchQueue* q);
// Inline, as the settle loop and the expansion call them for every element.
inline void Route_DjInsert(SearchQueue* q, SearchLink* e) {
  if (q->ppRing == nullptr || e == nullptr) return;
  const uint32_t c = e->ulCost;
  if (q->nBlockCount == 0 || c < q->pBlocks[0].ulKey) {
    Route_DjInsertFront(q, e);
    return;
  }
  const int k = Route_FindBlockByLength(q, c);
  QueueBlock& b = q->pBlocks[k];
  b.ppList[b.nCount++] = e;
  ++q->nBlockTotal;
  if (q->nBlockTotal < 10 * b.nCount || b.nCount == kListSize) Route_DjSplitBlock(q, k);
}
inline SearchLink* Route_DjDeleteMin(SearchQueue* q) {
  if (q->ppRing == nullptr || (q->nRingCount == 0 && !Route_DjRefillRing(q))) return nullptr;
  SearchLink* e = q->ppRing[q->nHead];
  q->nHead = static_cast<int>(static_cast<unsigned>(q->nHead + 1) % kRingSize);
  --q->nRingCount;
  return e;
}
SearchLink* Route_FirstDj(SearchQueue* q);
SearchLink* Route_NextDj(SearchQueue* q);
void Route_RemoveCurrentDj(SearchQueue* q);
void Route_DjFree();
int Route_QueueSize(const SearchQueue* q);

// ---- Expansion (route_expand.cpp) ----
int Route_GetNodeLinkInfo(SearchLink* e, int level, uint16_t fromRoad, int heading,
                          uint32_t settled, uint32_t lengthLimit);
// The same for an element whose mesh `m` is at hand with its tables in memory. Both return how
// many roads they scanned; in a level search's settle loop the scans a node mark answers are not
// made (see route_expand.cpp) and not counted.
int Route_ExpandElement(SearchLink* e, RouteMesh* m, int level, uint16_t fromRoad, int heading,
                        uint32_t settled, uint32_t lengthLimit);
// Between Route_HoldScanSettings(true) and (false) the expansions take the settings they read
// (route style, avoided kinds, re-plan flag, the leg's ends and straight line) as they were at
// the first call instead of reading them each time: for a level search, which changes none.
void Route_HoldScanSettings(bool hold);
// Starts a new search stamp: the node marks made before it no longer count (a level search calls
// it before its settle loop).
void Route_NewSearchStamp();
// Whether the settle loop keeps and reads node marks (it does unless told otherwise): without
// them every expansion scans every road, with the same answers, for comparing the two.
void Route_UseNodeMarks(bool use);
extern bool g_bNodeMarks;
extern uint16_t g_usSearchStamp;         // the stamp the node marks count under
constexpr uint16_t kMarkWhole = 0x8000;  // beside the positions: the mark names the whole list
// The node marks a mesh holds: two per node, node numbers 0 to its node count.
inline size_t Route_MarkCount(const RouteMesh& m) {
  return 2u * (m.head.usCount[kqroute::fmt::kNode] + 1u);
}
// The mark of node n in direction dir: the marks of the start's direction first, then those of
// the destination's. Apart from where they meet, the two directions settle in different meshes,
// so a direction's search reads and writes only its own half of a mesh's marks.
inline NodeMark& Route_MarkOf(const RouteMesh& m, uint32_t n, int dir) {
  return m.pMark[(dir != 0 ? m.head.usCount[kqroute::fmt::kNode] + 1u : 0u) + n];
}
// True when mark k counts for an element of cost `cost`: made under the current stamp, by an
// element costing no more.
inline bool Route_MarkHolds(const NodeMark& k, uint32_t cost) {
  return k.usStamp == g_usSearchStamp && cost >= k.ulCost;
}
// True when the settle loop need not expand e: its node's mark in e's direction holds and names
// the whole road list (route_expand.cpp).
inline bool Route_NodeAnswered(const RouteMesh& m, const SearchLink& e) {
  if (!g_bNodeMarks || m.pMark == nullptr || e.usNode > m.head.usCount[kqroute::fmt::kNode])
    return false;
  const NodeMark& k = Route_MarkOf(m, e.usNode, e.cDir);
  return (k.usCompared & kMarkWhole) != 0 && Route_MarkHolds(k, e.ulCost);
}
// The search states of mesh m, zeroed: a slot per road (its state zeroed, its road's fields
// copied from the road table) and two node marks per node.
bool Route_AllocSearchState(RouteMesh* m);
int Route_ScanNewRoad(SearchLink* e, uint16_t q, uint32_t ident, uint16_t p, int level, bool cross,
                      int heading, uint32_t flags, uint32_t penalty);
int Route_InsertDJLink(uint16_t node, uint32_t cost, uint16_t road, uint16_t mesh, int dir, int end,
                       int level, uint32_t length);
int Route_CheckAvoid(const uint8_t* road);
int Route_GetUpLevelPoint(uint16_t road, const SearchLink* e, const uint8_t* border, int level);
int Route_GetBestRoute(SearchLink* e, int level);
int Route_CheckLimit2(uint16_t from, uint16_t to, const uint8_t* timed, const uint8_t* bans,
                      int nTimed, int nBans, int dir);

// Meeting and search records.
extern uint8_t g_ucFindRoute, g_ucMidBerverd, g_ucTwoDirflag, g_ucTmpRouteNum;
extern SearchPoint g_stMidPoint, g_stBeginPoint, g_stEndPoint, g_stTempPoint, g_stOptimalPoint;
extern RoadSearchState g_stMidFrom, g_stBakFrom, g_stOptimalFrom1, g_stOptimalFrom2;
extern uint32_t g_ulMeetWeight, g_ulOptimalDis, g_ulMeetDis, g_ulBLinkNum, g_ulELinkNum;
extern uint8_t g_ucOptimalLevel, g_ucOptimalTwoDir, g_ucOptimalBerverd;
extern uint16_t g_usBMeshsub, g_usEMeshsub;
extern uint32_t m_ulBInsideId, m_ulEInsideId, m_ulBMeshNo, m_ulEMeshNo;
extern uint8_t m_ucBSearch, m_ucESearch;
extern RouteLinkNode* g_pstTmpSRoute;
extern uint32_t g_ulRoadsLoaded;  // roads of all meshes loaded in the leg (bounds the chain walk)
extern uint32_t g_ulSettled[2];   // roads settled in the leg by each direction, all levels

// Table access with every reference checked; nullptr for a bad one.
inline const uint8_t* Route_TableEntry(const RouteMesh& m, int t, uint32_t i) {
  return m.pTable[t] != nullptr && i < m.head.usCount[t]
             ? m.pTable[t] + static_cast<size_t>(i) * kqroute::fmt::kElemSize[t]
             : nullptr;
}
inline const uint8_t* Route_Road(const RouteMesh& m, uint32_t r) {
  return Route_TableEntry(m, kqroute::fmt::kRoad, r);
}
inline const uint8_t* Route_Node(const RouteMesh& m, uint32_t n) {
  return Route_TableEntry(m, kqroute::fmt::kNode, n);
}
inline RouteMesh* Route_Mesh(int level, uint16_t pos) {
  RouteLevel& l = g_stLevelInfo[level];
  return pos < l.usCount && l.pMeshes != nullptr ? &l.pMeshes[pos] : nullptr;
}
uint32_t Route_Identity(const RouteMesh& m, uint32_t v, bool cross);
constexpr uint32_t kNoIdentity = 0xFFFFFFFFu;
inline uint32_t SatAdd(uint32_t a, uint64_t b) {
  const uint64_t s = static_cast<uint64_t>(a) + b;
  return s > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(s);
}

// ---- Driver and chains (route_driver.cpp, route_chain.cpp) ----
int Route_DJStart(SearchPoint start, SearchPoint dest, RouteLinkNode** out);
int Route_GetDjHead(const SearchPoint& pt, int dir, int level, int heading);
int Route_DealSameRoad(uint16_t road, RouteLinkNode** out);
int Route_ForbiddenTurn(uint16_t mesh, uint16_t road);
int Route_DJMesh(int level);
int Route_GetUpData(int level);
int Route_CalcUpNodeNum(const RouteMesh& m);
int Route_GetRoadIDList(const SearchPoint& from, const SearchPoint& to, int dir, int level,
                        RouteLinkNode** out, int emitFirst);
int Route_GetRoadLinkHead(int level, RouteLinkNode** out);
