// Route mesh cache and search memory: level records, chunk pools, the element ring, neighbour
// lists, per-plan and per-leg set-up and release.
#include <sanitizer/asan_interface.h>  // its poisoning macros do nothing without the sanitizer
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "map_traffic.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "route_search.h"
#include "sys_param.h"

using namespace kqroute::fmt;

// Keeps the loaded meshes of three levels and hands out the memory a route search runs on.
// Route_LoadMeshData appends meshes to a level's array and files a key for each in a hash table,
// which Route_FindMesh walks to turn a mesh number into an array position. Search states, node
// marks, keys and search elements come from one arena that counts its live blocks and rewinds when
// the last is given back. Route_ResetVal blanks the level records without freeing them, so
// Route_FreeMeshInfo must have run on the leg before. The state is global and taken without a
// lock.
RouteLevel g_stLevelInfo[3];
// Meshes wait here until Route_LoadMeshData moves a whole record into g_stLevelInfo. The record
// left behind is blanked, so the arrays have one owner at a time.
RouteLevel g_stDataBackup[3];
ChunkPool m_stRoadLinkMem;
ChunkPool m_stDJRoadMem;
DJRing m_stDJRing;
uint32_t* m_pBMeshNo;
uint32_t* m_pEMeshNo;
UpNode* m_stBUpNode[2];
UpNode* m_stEUpNode[2];
uint8_t m_ucBUpNodeNum[2];
uint8_t m_ucEUpNodeNum[2];
uint16_t* m_pusDummyRoadId;
RouteEvent* g_pstEventSDT;
int32_t g_lIdCnt;
AVOIDINFO* g_pstAvoidInfo;
int g_iAvoidInfo;
// Raised when needed memory cannot be had. Route_InitRoute returns 1 even then, so its callers
// must test this flag.
bool m_bRouteNoMem;
bool m_bRouteFull;
uint32_t g_ulRoadsLoaded;

namespace {

// Also takes a blank or half-built level, since null arrays are skipped. The meshes go first
// because their blocks are reached through pMeshes, and the blank record left makes a second call
// harmless.
void FreeLevel(RouteLevel* lv) {
  for (int i = 0; lv->pMeshes != nullptr && i < lv->usCount; ++i)
    Route_FreeOneMesh(&lv->pMeshes[i]);
  std::free(lv->pMeshes);
  std::free(lv->ppBuckets);
  Route_MemoryFree(&lv->keys);
  *lv = RouteLevel{};
}

// Puts the key at the head of its chain, so of two keys with the same mesh number the later one is
// found first. On failure the chain is unchanged.
bool AddKey(RouteLevel* lv, uint32_t meshNo, uint16_t pos) {
  auto* k = static_cast<RouteMeshKey*>(Route_GetNewElement(&lv->keys));
  if (k == nullptr) return false;
  // The mask works as a remainder only while kBuckets is a power of two.
  RouteMeshKey*& bucket = lv->ppBuckets[meshNo & (kBuckets - 1)];
  *k = RouteMeshKey{meshNo, pos, bucket};
  bucket = k;
  return true;
}

bool MakeLevel(RouteLevel* lv) {
  Route_MemoryInit(&lv->keys, sizeof(RouteMeshKey), true);
  // Zeroed memory makes each chain start out empty.
  lv->ppBuckets = static_cast<RouteMeshKey**>(std::calloc(kBuckets, sizeof(RouteMeshKey*)));
  lv->pMeshes = static_cast<RouteMesh*>(std::calloc(20, sizeof(RouteMesh)));
  lv->usCapacity = 20;
  lv->usCount = 0;
  return lv->ppBuckets != nullptr && lv->pMeshes != nullptr;
}

}  // namespace

// ---- The leg's arena ----

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kArenaMapping = size_t{32} << 20;  // what one mapping holds at least
constexpr size_t kArenaLine = 64;                   // blocks start on a cache line

// At the start of each mapping.
struct ArenaMapping {
  ArenaMapping* pNext;
  size_t ulSize;   // bytes mapped, this head included
  size_t ulUsed;   // handed out since the arena was last emptied, from the mapping's start
  size_t ulDirty;  // handed out at some time since the mapping was made (beyond: still zero)
};
// Rounded up so that the first block starts on a cache line too: four 8-byte fields take 32 bytes,
// which gives 64.
constexpr size_t kArenaHead = (sizeof(ArenaMapping) + kArenaLine - 1) & ~(kArenaLine - 1);

struct LegArena {
  ArenaMapping* pFirst;
  ArenaMapping* pLast;
  // The search for room starts here and only moves forward. Space left in earlier mappings stays
  // unused until the arena is emptied.
  ArenaMapping* pCur;
  // Blocks handed out and not yet given back; the arena can only be rewound or unmapped at zero.
  size_t ulLive;
};
LegArena m_stLegArena;

ArenaMapping* MapArena(size_t bytes) {
  const size_t size = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  // The first test catches a wrap in the rounding, the second one in the extra huge page added for
  // mmap.
  if (size < bytes || size > SIZE_MAX - kHugePage) return nullptr;
  // Mapped a huge page longer and cut at both ends, so that it starts on one.
  void* m =
      mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return nullptr;
  const uintptr_t at = reinterpret_cast<uintptr_t>(m);
  // If mmap returns an address at 3 MiB, start is 4 MiB: 1 MiB is cut in front and 1 MiB behind.
  // On an address already aligned nothing is cut in front and a whole huge page behind.
  const uintptr_t start = (at + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
  if (start > at) munmap(m, start - at);
  munmap(reinterpret_cast<void*>(start + size), at + kHugePage - start);
  // Advice only: where the kernel gives no huge pages the arena works on small ones.
  madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
  auto* a = reinterpret_cast<ArenaMapping*>(start);
  *a = ArenaMapping{nullptr, size, kArenaHead, kArenaHead};
  ASAN_POISON_MEMORY_REGION(reinterpret_cast<uint8_t*>(a) + kArenaHead, size - kArenaHead);
  return a;
}

}  // namespace

// Returns a zeroed block on a 64-byte boundary, or null. Route_AllocSearchState and the chunk
// pools rely on the zeroes and do not clear new blocks themselves.
void* Route_LegAlloc(size_t bytes) {
  LegArena& a = m_stLegArena;
  // Keeps the rounding and the added mapping head below from wrapping.
  if (bytes > SIZE_MAX / 2) return nullptr;
  // Zero bytes still take one line, so each live block has its own address; 100 bytes become 128.
  const size_t n = (std::max<size_t>(bytes, 1) + kArenaLine - 1) & ~(kArenaLine - 1);
  ArenaMapping* m = a.pCur;
  while (m != nullptr && m->ulSize - m->ulUsed < n) m = m->pNext;
  if (m == nullptr) {
    // A block too large for the usual mapping gets one to its measure: 40 MiB plus the head is
    // rounded up to 42 MiB.
    m = MapArena(std::max(kArenaMapping, n + kArenaHead));
    if (m == nullptr) return nullptr;
    (a.pLast != nullptr ? a.pLast->pNext : a.pFirst) = m;
    a.pLast = m;
  }
  a.pCur = m;
  uint8_t* p = reinterpret_cast<uint8_t*>(m) + m->ulUsed;
  // Must come before the memset, which would otherwise write to poisoned memory.
  ASAN_UNPOISON_MEMORY_REGION(p, n);
  // Only the part used before needs clearing, as fresh pages are zero. With ulUsed 64, ulDirty
  // 1088 and a block of 2048, the first 1024 bytes are cleared.
  if (m->ulUsed < m->ulDirty) std::memset(p, 0, std::min(n, m->ulDirty - m->ulUsed));
  m->ulUsed += n;
  m->ulDirty = std::max(m->ulDirty, m->ulUsed);
  ++a.ulLive;
  return p;
}

// Single blocks are not reused; the call only counts down, and the last one empties all mappings
// at once. The pointer is tested for null only, so each block must be given back exactly once, or
// the count hits zero while others are in use.
void Route_LegFree(void* p) {
  LegArena& a = m_stLegArena;
  if (p == nullptr || a.ulLive == 0 || --a.ulLive > 0) return;
  for (ArenaMapping* m = a.pFirst; m != nullptr; m = m->pNext) {
    // ulDirty stays as it is, so that Route_LegAlloc knows what it must clear next time.
    m->ulUsed = kArenaHead;
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<uint8_t*>(m) + kArenaHead, m->ulSize - kArenaHead);
  }
  a.pCur = a.pFirst;
}

// Does nothing while a block is still out, so it belongs after the leg's memory has been freed.
void Route_LegRelease() {
  LegArena& a = m_stLegArena;
  if (a.ulLive > 0) return;
  for (ArenaMapping* m = a.pFirst; m != nullptr;) {
    // The link and the size lie inside the mapping and must be read before it goes.
    ArenaMapping* next = m->pNext;
    const size_t size = m->ulSize;
    ASAN_UNPOISON_MEMORY_REGION(m, size);
    munmap(m, size);
    m = next;
  }
  a = LegArena{};
}

RouteLegArenaInfo Route_LegArenaInfo() {
  RouteLegArenaInfo info{m_stLegArena.ulLive, 0, 0, 0, true};
  for (const ArenaMapping* m = m_stLegArena.pFirst; m != nullptr; m = m->pNext) {
    // Counts blocks at their rounded size, including those given back since the arena was last
    // emptied.
    info.ullUsed += m->ulUsed - kArenaHead;
    info.ullMapped += m->ulSize;
    ++info.nMappings;
    info.bAligned = info.bAligned && reinterpret_cast<uintptr_t>(m) % kHugePage == 0;
  }
  return info;
}

// ---- Chunk pools ----

void Route_MemoryInit(ChunkPool* pool, int elemSize, bool leg) {
  *pool = ChunkPool{8, static_cast<uint8_t**>(std::calloc(8, sizeof(uint8_t*))), elemSize, 0, leg};
  // With a table size of 0, the first Route_GetNewElement tries again to get the table.
  if (pool->ppChunks == nullptr) pool->nTableSize = 0;
}

void Route_MemoryFree(ChunkPool* pool) {
  for (int i = 0; pool->ppChunks != nullptr && i < pool->nTableSize; ++i)
    pool->bLeg ? Route_LegFree(pool->ppChunks[i]) : std::free(pool->ppChunks[i]);
  // The pointer table is from the heap in both kinds of pool; bLeg decides only where the chunks
  // come from.
  std::free(pool->ppChunks);
  *pool = ChunkPool{};
}

// Elements are handed out in order and cannot be given back singly. Growth moves only the pointer
// table, never a chunk, so element pointers stay valid until Route_MemoryFree.
void* Route_GetNewElement(ChunkPool* pool) {
  if (pool->nElemSize <= 0) return nullptr;
  const uint32_t k = pool->ulHanded;
  const uint32_t chunk = k / kChunkElems;
  // Only the first element of a chunk can need new memory; the others find their chunk in place.
  if (k % kChunkElems == 0) {
    if (chunk >= static_cast<uint32_t>(pool->nTableSize)) {
      auto* t =
          static_cast<uint8_t**>(std::realloc(pool->ppChunks, sizeof(uint8_t*) * (chunk + 1)));
      if (t == nullptr) return nullptr;
      pool->ppChunks = t;
      for (uint32_t i = pool->nTableSize; i <= chunk; ++i) t[i] = nullptr;
      pool->nTableSize = static_cast<int>(chunk + 1);
    }
    if (pool->ppChunks[chunk] == nullptr) {
      const size_t bytes = static_cast<size_t>(kChunkElems) * pool->nElemSize;
      pool->ppChunks[chunk] = static_cast<uint8_t*>(
          pool->bLeg ? Route_LegAlloc(bytes) : std::calloc(kChunkElems, pool->nElemSize));
      if (pool->ppChunks[chunk] == nullptr) return nullptr;
    }
  }
  // Counted only on success, so a call after a failure tries the same element again.
  ++pool->ulHanded;
  return pool->ppChunks[chunk] + static_cast<size_t>(k % kChunkElems) * pool->nElemSize;
}

// ---- Search elements ----

int Route_InitDJMem() {
  // When this returns 0 the ring and the pool may be partly filled; Route_FreeDJMem releases both.
  Route_MemoryInit(&m_stDJRoadMem, sizeof(SearchLink), true);
  m_stDJRing = DJRing{};
  m_stDJRing.ppRing = static_cast<SearchLink**>(std::calloc(kChunkElems, sizeof(SearchLink*)));
  if (m_stDJRing.ppRing == nullptr) return 0;
  for (int i = 0; i < kChunkElems; ++i) {
    m_stDJRing.ppRing[i] = static_cast<SearchLink*>(Route_GetNewElement(&m_stDJRoadMem));
    if (m_stDJRing.ppRing[i] == nullptr) return 0;
  }
  m_stDJRing.ulSize = m_stDJRing.ulCap = kChunkElems;
  return 1;
}

int Route_FreeDJMem() {
  std::free(m_stDJRing.ppRing);
  m_stDJRing = DJRing{};
  Route_MemoryFree(&m_stDJRoadMem);
  return 1;
}

SearchLink* Route_GrowDJRing(SearchLink* e) {
  // No free element left: a chunk more, its pointers behind the old ones. The pointer array
  // doubles when full, so that a long search does not copy it at every chunk.
  DJRing& r = m_stDJRing;
  const uint32_t size = r.ulSize + kChunkElems;
  if (size > r.ulCap) {
    // Starting from one chunk, the first growth makes room for two and the second for four, so the
    // third needs no realloc.
    const uint32_t cap = std::max(size, 2 * r.ulCap);
    auto* ring = static_cast<SearchLink**>(std::realloc(r.ppRing, sizeof(SearchLink*) * cap));
    if (ring == nullptr) {
      m_bRouteNoMem = true;
      return nullptr;
    }
    r.ppRing = ring;
    r.ulCap = cap;
  }
  for (uint32_t i = r.ulSize; i < size; ++i) {
    r.ppRing[i] = static_cast<SearchLink*>(Route_GetNewElement(&m_stDJRoadMem));
    if (r.ppRing[i] == nullptr) {
      m_bRouteNoMem = true;
      return nullptr;
    }
  }
  // Taking goes on at the first new slot and giving back restarts at slot 0. This needs the old
  // ulSize, so it comes before the update.
  r.ulTake = r.ulSize;
  r.ulReturn = 0;
  r.ulSize = size;
  *e = SearchLink{};
  return e;
}

// ---- Meshes ----

uint16_t Route_FindMesh(int level, uint32_t meshNo) {
  const RouteLevel& lv = g_stLevelInfo[level];
  // A level blanked by Route_ResetVal has no buckets yet; 0xFFFF means not found.
  if (lv.ppBuckets == nullptr) return 0xFFFF;
  for (const RouteMeshKey* k = lv.ppBuckets[meshNo & (kBuckets - 1)]; k != nullptr; k = k->pNext)
    if (k->ulMeshNo == meshNo) return k->usPos;
  return 0xFFFF;
}

int Route_IsNeedLoad(uint32_t meshNo, int dir) {
  const uint32_t* list = dir == 0 ? m_pBMeshNo : m_pEMeshNo;
  // Without a list nothing is ruled out. With one, only the eight neighbours pass, not the mesh in
  // their middle.
  if (list == nullptr) return 1;
  for (int i = 0; i < 8; ++i)
    if (list[i] == meshNo) return 1;
  return 0;
}

// Replaces the direction's earlier list. If memory fails the list is null, and Route_IsNeedLoad
// then accepts each mesh.
bool Route_MakeNeighbours(int dir, uint32_t n) {
  uint32_t*& list = dir == 0 ? m_pBMeshNo : m_pEMeshNo;
  std::free(list);
  list = static_cast<uint32_t*>(std::malloc(8 * sizeof(uint32_t)));
  if (list == nullptr) return false;
  const int64_t c = kGridColumns;
  // Mesh numbers run row by row. With 100 columns, say, mesh 505 gives 404, 405, 406, 504, 506,
  // 604, 605 and 606.
  const int64_t d[8] = {-c - 1, -c, -c + 1, -1, 1, c - 1, c, c + 1};
  for (int i = 0; i < 8; ++i) list[i] = static_cast<uint32_t>(static_cast<int64_t>(n) + d[i]);
  return true;
}

// Returns the mesh's position in the level, or 0xFFFF with an error set. It does not check whether
// the mesh is already in the level; Route_FindMesh answers that. One read may bring several
// meshes, and all of them get keys.
uint16_t Route_LoadMeshData(int level, uint32_t meshNo, int loadFlags) {
  RouteLevel& lv = g_stLevelInfo[level];
  RouteLevel& store = g_stDataBackup[level];
  if (store.usCount > 0 && lv.pMeshes == nullptr) {
    // Take the preload store over; its meshes get keys and fresh search states here.
    lv = store;
    // Blanked so that Route_FreeBackupData does not free arrays the live level now owns.
    store = RouteLevel{};
    Route_MemoryInit(&lv.keys, sizeof(RouteMeshKey), true);
    lv.ppBuckets = static_cast<RouteMeshKey**>(std::calloc(kBuckets, sizeof(RouteMeshKey*)));
    if (lv.ppBuckets == nullptr) {
      kqnav::SetError(kqnav::kErrRouteNoMemory);
      m_bRouteNoMem = true;
      return 0xFFFF;
    }
    uint16_t found = 0xFFFF;
    for (uint16_t i = 0; i < lv.usCount; ++i) {
      RouteMesh& m = lv.pMeshes[i];
      if (m.head.ulMeshNo == meshNo) found = i;
      if (!Route_AllocSearchState(&m) || !AddKey(&lv, m.head.ulMeshNo, i)) {
        kqnav::SetError(kqnav::kErrRouteNoMemory);
        m_bRouteNoMem = true;
        return 0xFFFF;
      }
      g_ulRoadsLoaded += m.head.usCount[kRoad];
    }
    // If the store did not hold the wanted mesh, it is read below and appended behind the ones
    // taken over.
    if (found != 0xFFFF) return found;
  }
  if (lv.pMeshes == nullptr && !MakeLevel(&lv)) {
    kqnav::SetError(kqnav::kErrRouteNoMemory);
    m_bRouteNoMem = true;
    return 0xFFFF;
  }
  uint16_t pos = 0xFFFF;
  const int first = lv.usCount;
  const int n = Route_ReadMeshHead(level, meshNo, first, &pos, loadFlags);
  if (n <= 0) {
    // An out-of-memory code already set is kept, not covered by the general load error.
    if (g_ul32ErrorCode == kqnav::kErrRouteNoMemory)
      m_bRouteNoMem = true;
    else
      kqnav::SetError(kqnav::kErrRouteMeshLoad);
    return 0xFFFF;
  }
  for (int i = first; i < first + n; ++i) {
    RouteMesh& m = lv.pMeshes[i];
    // The key comes last, so a mesh that fails here has none and no chain points at a dropped
    // position. With first 5, n 3 and a failure at 6, meshes 6 and 7 go, mesh 5 stays and usCount
    // becomes 6.
    if (!Route_AllocSearchState(&m) || !AddKey(&lv, m.head.ulMeshNo, static_cast<uint16_t>(i))) {
      // Meshes before this one stay; this one and the rest of the block are dropped.
      for (int j = i; j < first + n; ++j) Route_FreeOneMesh(&lv.pMeshes[j]);
      lv.usCount = static_cast<uint16_t>(i);
      kqnav::SetError(kqnav::kErrRouteNoMemory);
      m_bRouteNoMem = true;
      return 0xFFFF;
    }
    g_ulRoadsLoaded += m.head.usCount[kRoad];
  }
  lv.usCount = static_cast<uint16_t>(first + n);
  return pos;
}

// ---- Per plan ----

int Route_InitRoute() {
  g_ulLineDis = 0;
  Route_MemoryInit(&m_stRoadLinkMem, sizeof(RouteLinkNode));
  for (int l = 0; l < 2; ++l) {
    m_stBUpNode[l] = static_cast<UpNode*>(std::calloc(kUpNodes, sizeof(UpNode)));
    m_stEUpNode[l] = static_cast<UpNode*>(std::calloc(kUpNodes, sizeof(UpNode)));
    m_ucBUpNodeNum[l] = m_ucEUpNodeNum[l] = 0;
  }
  m_pusDummyRoadId = static_cast<uint16_t*>(std::malloc(kUpNodes * sizeof(uint16_t)));
  // Counts down from the top of the 16-bit range: slot 0 gets 65535, slot 3 gets 65532.
  for (int i = 0; m_pusDummyRoadId != nullptr && i < kUpNodes; ++i)
    m_pusDummyRoadId[i] = static_cast<uint16_t>(0xFFFF - i);
  g_pstAvoidInfo = nullptr;
  g_iAvoidInfo = MIS_GetAllAvoidInfo(&g_pstAvoidInfo, 1);
  if (g_pstAvoidInfo == nullptr || g_iAvoidInfo < 0) g_iAvoidInfo = 0;
  g_lIdCnt = 0;
  g_pstEventSDT = nullptr;
  EventSDT* table = nullptr;
  int32_t count = 0;
  if (g_kqNEGlobal.cRoutePlanOption == 1 && MAP_GetEventSDT(&table, &count) == 1 &&
      table != nullptr && count > 0) {
    int32_t kept = 0;
    // Counts first so that the copy gets its exact size. The test must match the one in the copy
    // loop, or that loop would run past the array; states 1, 2, 6 and 7 keep two entries.
    for (int32_t i = 0; i < count; ++i) kept += table[i].lState >= 2 && table[i].lState <= 6;
    if (kept > 0) {
      g_pstEventSDT = static_cast<RouteEvent*>(std::malloc(sizeof(RouteEvent) * kept));
      // Without this copy the plan goes on with no events, and m_bRouteNoMem is not raised.
      if (g_pstEventSDT != nullptr) {
        for (int32_t i = 0; i < count; ++i) {
          if (table[i].lState < 2 || table[i].lState > 6) continue;
          g_pstEventSDT[g_lIdCnt++] =
              RouteEvent{table[i].ulRoadId, table[i].lState, table[i].lX, table[i].lY};
        }
      }
    }
  }
  // Memory the plan cannot do without.
  bool ok = m_stRoadLinkMem.ppChunks != nullptr && m_pusDummyRoadId != nullptr;
  for (int l = 0; l < 2; ++l) ok = ok && m_stBUpNode[l] != nullptr && m_stEUpNode[l] != nullptr;
  if (!ok) m_bRouteNoMem = true;
  return 1;
}

// Pointers freed here are nulled, so a second call is harmless and Route_ResetVal skips the
// arrays.
int Route_FreeRoute() {
  Route_MemoryFree(&m_stRoadLinkMem);
  std::memset(g_pstShortRouteHead, 0, sizeof g_pstShortRouteHead);
  for (int l = 0; l < 2; ++l) {
    std::free(m_stBUpNode[l]);
    std::free(m_stEUpNode[l]);
    m_stBUpNode[l] = m_stEUpNode[l] = nullptr;
  }
  std::free(m_pusDummyRoadId);
  m_pusDummyRoadId = nullptr;
  std::free(g_pstEventSDT);
  g_pstEventSDT = nullptr;
  g_lIdCnt = 0;
  return 1;
}

// ---- Per leg ----

int Route_ResetVal() {
  g_ucFindRoute = 0;
  g_ucTmpRouteNum = 0;
  g_ulOptimalDis = 0xFFFFFFFFu;
  g_pstTmpSRoute = nullptr;
  Route_ResetQuotas();
  g_ucTwoDirflag = 0;
  g_ucMidBerverd = 0;
  g_ulBLinkNum = g_ulELinkNum = 0;
  g_ulMeetDis = 0;
  g_ulMeetWeight = 0;
  m_pBMeshNo = m_pEMeshNo = nullptr;
  g_stMidPoint = g_stBeginPoint = g_stEndPoint = g_stTempPoint = g_stOptimalPoint = SearchPoint{};
  g_stMidFrom = g_stBakFrom = g_stOptimalFrom1 = g_stOptimalFrom2 = RoadSearchState{};
  // Overwrites the records without freeing what they point to, as do the neighbour lists above.
  for (RouteLevel& lv : g_stLevelInfo) lv = RouteLevel{};
  for (int l = 0; l < 2; ++l) {
    // These arrays last for the whole plan, so each leg clears them instead of allocating anew.
    if (m_stBUpNode[l] != nullptr) std::memset(m_stBUpNode[l], 0, kUpNodes * sizeof(UpNode));
    if (m_stEUpNode[l] != nullptr) std::memset(m_stEUpNode[l], 0, kUpNodes * sizeof(UpNode));
    m_ucBUpNodeNum[l] = m_ucEUpNodeNum[l] = 0;
  }
  g_ulRoadsLoaded = 0;
  return 1;
}

// ---- Release ----

bool Route_AllocSearchState(RouteMesh* m) {
  // One slot more than there are roads, so a mesh without roads still gets a block. Blocks already
  // present are cleared and reused, which needs counts no larger than when they were made.
  const size_t roads = m->head.usCount[kRoad] + 1u, marks = Route_MarkCount(*m);
  // On whole lines (the arena's blocks start on one), so that no slot straddles two.
  if (m->pState == nullptr)
    m->pState = static_cast<RoadSlot*>(Route_LegAlloc(sizeof(RoadSlot) * roads));
  else
    std::memset(m->pState, 0, sizeof(RoadSlot) * roads);
  if (m->pState != nullptr) {
    const uint8_t* r = m->pTable[kRoad];
    // The extra slot at the end stays zero, as do all slots when the mesh has no road table.
    for (size_t i = 0; r != nullptr && i < m->head.usCount[kRoad]; ++i, r += kElemSize[kRoad]) {
      RoadSlot& s = m->pState[i];
      s.usStart = Get16(r + kRoadOffStart);
      s.usEnd = Get16(r + kRoadOffEnd);
      s.ulLength = Get32(r + kRoadOffLength);
      s.ucTravel = r[kRoadOffTravel];
      s.ucClassRank = r[kRoadOffClassRank];
      // Only the low three bits are kept: 0x2D becomes 5.
      s.ucKind = r[kRoadOffKind] & 7;
      s.usInside = Get16(r + kRoadOffInside);
      s.usHeading = Get16(r + kRoadOffHeading);
    }
  }
  if (m->pMark == nullptr)
    m->pMark = static_cast<NodeMark*>(Route_LegAlloc(marks * sizeof(NodeMark)));
  else
    std::memset(m->pMark, 0, sizeof(NodeMark) * marks);
  return m->pState != nullptr && m->pMark != nullptr;
}

// Does not take the mesh's key out of its chain, so it suits meshes without a key or a level that
// is freed whole.
int Route_FreeOneMesh(RouteMesh* m) {
  Route_DropMeshPart(m);
  Route_LegFree(m->pState);
  Route_LegFree(m->pMark);
  *m = RouteMesh{};
  return 1;
}

// Search states, marks, keys and usCount stay, so positions from Route_FindMesh still hold.
int Route_FreeMeshData(int level) {
  RouteLevel& lv = g_stLevelInfo[level];
  for (int i = 0; lv.pMeshes != nullptr && i < lv.usCount; ++i) Route_DropMeshPart(&lv.pMeshes[i]);
  return 1;
}

// Ends a leg. The preload store is left alone, and the arena keeps its mappings for the next leg
// until Route_LegRelease.
int Route_FreeMeshInfo() {
  for (RouteLevel& lv : g_stLevelInfo) FreeLevel(&lv);
  Route_DjFree();
  Route_FreeDJMem();
  std::free(m_pBMeshNo);
  std::free(m_pEMeshNo);
  m_pBMeshNo = m_pEMeshNo = nullptr;
  return 1;
}

// Levels already taken over by Route_LoadMeshData are blank here and cost nothing.
int Route_FreeBackupData() {
  for (RouteLevel& lv : g_stDataBackup) FreeLevel(&lv);
  return 1;
}
