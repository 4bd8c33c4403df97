// Route network files: reading and inflating a mesh block, loading its meshes into a level,
// restoring dropped tables, the level-2 preload block and the guide-road number lookup.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "pub_error.h"
#include "pub_path.h"
#include "route_api.h"
#include "route_search.h"
#include "version_check.h"

using namespace kqroute::fmt;

namespace {

// Largest inflated block we accept whatever the stream claims.
constexpr uint32_t kMaxBlock = 64u << 20;

bool ReadAt(FILE* f, int64_t off, uint8_t* buf, size_t n) {
  if (off < 0 || fseeko(f, off, SEEK_SET) != 0) return false;
  return std::fread(buf, 1, n, f) == n;
}

int64_t FileSize(FILE* f) {
  struct stat st {};
  return fstat(fileno(f), &st) == 0 ? st.st_size : -1;
}

// Reads the inflated block at a biased data-file offset.
bool ReadBlockAt(uint32_t biased, RouteBlock* out) {
  if (g_pRouteDataFp == nullptr) {
    kqnav::SetError(kqnav::kErrRouteNoDataFile);
    return false;
  }
  const int64_t off = static_cast<int64_t>(biased) - g_lDataoff;
  const int64_t size = FileSize(g_pRouteDataFp);
  uint8_t h[kBlockHeadSize];
  if (off < 0 || size < 0 || off + kBlockHeadSize > size ||
      !ReadAt(g_pRouteDataFp, off, h, sizeof h))
    return false;
  const uint32_t c = Get32(h), u = Get32(h + 4);
  if (c == 0 || u == 0) return false;
  // The stream must lie in the file and be able to inflate to u bytes.
  if (static_cast<int64_t>(c) > size - off - kBlockHeadSize) return false;
  if (u > kMaxBlock || u > static_cast<uint64_t>(c) * kMaxInflateRatio) return false;
  auto* packed = static_cast<uint8_t*>(std::malloc(c));
  if (packed == nullptr) return false;
  if (std::fread(packed, 1, c, g_pRouteDataFp) != c) {
    std::free(packed);
    return false;
  }
  auto* data = static_cast<uint8_t*>(std::malloc(u));
  if (data == nullptr) {
    std::free(packed);
    return false;
  }
  unsigned long len = u;
  const int rc = PUB_uncompress(data, &len, packed, c);
  std::free(packed);
  if (rc != 0 || len != u || u < 2) {
    std::free(data);
    return false;
  }
  const uint16_t n = Get16(data);
  if (n == 0 || 2u + static_cast<uint64_t>(kMeshHeadSize) * n > u) {
    std::free(data);
    return false;
  }
  *out = RouteBlock{data, u, n, nullptr};
  return true;
}

// The heads and data parts of a block, each part checked to lie inside it.
bool ParseBlock(const RouteBlock& b, std::vector<BlockMesh>* out) {
  out->clear();
  uint64_t pos = 2 + static_cast<uint64_t>(kMeshHeadSize) * b.usMeshes;
  for (int i = 0; i < b.usMeshes; ++i) {
    const uint8_t* h = b.pData + 2 + kMeshHeadSize * i;
    BlockMesh m{};
    m.head.ulMeshNo = Get32(h + kHeadOffMeshNo);
    uint64_t part = 0;
    for (int t = 0; t < kTables; ++t) {
      m.head.usCount[t] = Get16(h + kHeadOffCounts + 2 * t);
      part += static_cast<uint64_t>(m.head.usCount[t]) * kElemSize[t];
    }
    if (pos + part > b.ulSize) return false;
    m.pPart = b.pData + pos;
    m.ulPartSize = static_cast<uint32_t>(part);
    pos += part;
    out->push_back(m);
  }
  return true;
}

}  // namespace

// An inflated block kept between searches, with its parsed heads. Meshes loaded from it point
// their tables into it and hold it; a held block is never let go.
struct KeptBlock {
  int64_t llOffset;  // of the block in the data file
  uint8_t* pData;
  uint32_t ulSize;
  uint16_t usMeshes;
  bool bParsed;  // the tables of every head lie inside the block
  std::vector<BlockMesh> heads;
  uint32_t ulHolds;
  uint64_t ullLastUse;
  bool bDetached;  // dropped from the store while held: freed at the last let-go
};

uint64_t m_ullKeptBudget = kKeptBudget;

namespace {

// Index entries of a mesh held in memory: an entry costs about this much.
constexpr uint64_t kEntryBytes = 48;
constexpr size_t kMaxEntries = 32768;
// Blocks kept at most, whatever their sizes: finding the block to let go stays a short walk.
constexpr size_t kMaxKeptBlocks = 2048;

struct FileMark {
  FILE* fp;
  dev_t dev;
  ino_t ino;
  off_t size;
  int64_t mtime, ctime;
  bool operator==(const FileMark&) const = default;
};

FileMark MarkOf(FILE* f) {
  FileMark m{f, 0, 0, 0, 0, 0};
  struct stat st {};
  if (f != nullptr && fstat(fileno(f), &st) == 0) {
    m.dev = st.st_dev;
    m.ino = st.st_ino;
    m.size = st.st_size;
    m.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    m.ctime = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  }
  return m;
}

struct LevelRecord {
  bool bRead;
  uint32_t ulCount, ulTable;
};

void FreeKept(KeptBlock* k);

// A hash of this file's own, so that the map below is an instantiation of this file alone and is
// not exported from the library with the standard library's default visibility.
struct EntryHash {
  size_t operator()(uint64_t key) const noexcept { return std::hash<uint64_t>{}(key); }
};

// What the route files gave, kept between searches.
struct KeptStore {
  std::unordered_map<int64_t, KeptBlock*> blocks;  // by file offset
  std::unordered_map<uint64_t, uint64_t, EntryHash>
      entries;  // level << 32 | mesh -> end | transit << 32
  LevelRecord levels[kLevels];
  uint64_t ullBytes;  // blocks and entries
  uint64_t ullClock;
  uint64_t ullReads;  // blocks read from the file
  bool bMarked;       // the files' marks below were taken
  FileMark idx, data;
  // Lets every block go: those held by a mesh when the last mesh lets go of them.
  void Clear() {
    for (auto& [off, k] : blocks) {
      if (k->ulHolds == 0)
        FreeKept(k);
      else
        k->bDetached = true;
    }
    blocks.clear();
    entries.clear();
    std::memset(levels, 0, sizeof levels);
    ullBytes = 0;
    bMarked = false;
  }
  // A process that ends without releasing the route module leaves nothing behind.
  ~KeptStore() { Clear(); }
};
KeptStore m_stKept;

uint64_t BlockBytes(const KeptBlock& k) {
  return k.ulSize + k.heads.capacity() * sizeof(BlockMesh) + sizeof(KeptBlock);
}

void FreeKept(KeptBlock* k) {
  std::free(k->pData);
  delete k;
}

void Unhold(KeptBlock* k) {
  if (k->ulHolds > 0) --k->ulHolds;
  if (k->ulHolds == 0 && k->bDetached) FreeKept(k);
}

void MarkFiles() {
  if (m_stKept.bMarked) return;
  m_stKept.idx = MarkOf(g_pRouteIdxFp);
  m_stKept.data = MarkOf(g_pRouteDataFp);
  m_stKept.bMarked = true;
}

// Lets the least recently used blocks that no mesh holds go until `need` more bytes (and, for a
// block, one more block) fit.
bool MakeRoom(uint64_t need, bool block = false) {
  while (m_stKept.ullBytes + need > m_ullKeptBudget ||
         (block && m_stKept.blocks.size() >= kMaxKeptBlocks)) {
    KeptBlock* oldest = nullptr;
    for (auto& [off, k] : m_stKept.blocks)
      if (k->ulHolds == 0 && (oldest == nullptr || k->ullLastUse < oldest->ullLastUse)) oldest = k;
    if (oldest == nullptr) return false;
    m_stKept.ullBytes -= BlockBytes(*oldest);
    m_stKept.blocks.erase(oldest->llOffset);
    FreeKept(oldest);
  }
  return true;
}

// The level record of the index file (read once while the files stay the same).
bool ReadLevelRecord(int level, uint32_t* count, uint32_t* table) {
  LevelRecord& r = m_stKept.levels[level];
  if (!r.bRead) {
    uint8_t rec[kLevelRecSize];
    if (!ReadAt(g_pRouteIdxFp, kLevelRecOff + kLevelRecSize * level, rec, sizeof rec)) return false;
    MarkFiles();
    r = LevelRecord{true, Get32(rec + kLevelOffCount), Get32(rec + kLevelOffTable)};
  }
  *count = r.ulCount;
  *table = r.ulTable;
  return true;
}

// The two biased block offsets of a mesh entry.
bool ReadMeshEntry(int level, uint32_t meshNo, uint32_t table, uint32_t* end, uint32_t* transit) {
  const uint64_t key = static_cast<uint64_t>(level) << 32 | meshNo;
  auto it = m_stKept.entries.find(key);
  if (it != m_stKept.entries.end()) {
    *end = static_cast<uint32_t>(it->second);
    *transit = static_cast<uint32_t>(it->second >> 32);
    return true;
  }
  uint8_t entry[kMeshEntrySize];
  if (!ReadAt(g_pRouteIdxFp,
              static_cast<int64_t>(table) + static_cast<int64_t>(kMeshEntrySize) * (meshNo - 1),
              entry, sizeof entry))
    return false;
  *end = Get32(entry);
  *transit = Get32(entry + 4);
  if (m_stKept.entries.size() >= kMaxEntries) {
    m_stKept.ullBytes -= kEntryBytes * m_stKept.entries.size();
    m_stKept.entries.clear();
  }
  if (MakeRoom(kEntryBytes)) {
    MarkFiles();
    m_stKept.entries.emplace(key, *end | static_cast<uint64_t>(*transit) << 32);
    m_stKept.ullBytes += kEntryBytes;
  }
  return true;
}

// The block at a biased offset, from the kept blocks or read from the file (and kept when it
// fits in the budget).
bool KeptOrRead(uint32_t biased, RouteBlock* out) {
  if (g_pRouteDataFp == nullptr) {
    kqnav::SetError(kqnav::kErrRouteNoDataFile);
    return false;
  }
  const int64_t off = static_cast<int64_t>(biased) - g_lDataoff;
  auto it = m_stKept.blocks.find(off);
  if (it != m_stKept.blocks.end()) {
    KeptBlock* k = it->second;
    ++k->ulHolds;
    k->ullLastUse = ++m_stKept.ullClock;
    *out = RouteBlock{k->pData, k->ulSize, k->usMeshes, k};
    return true;
  }
  if (!ReadBlockAt(biased, out)) return false;
  ++m_stKept.ullReads;
  auto* k = new (std::nothrow) KeptBlock{off, out->pData, out->ulSize,         out->usMeshes, false,
                                         {},  1,          ++m_stKept.ullClock, false};
  if (k == nullptr) return true;
  k->bParsed = ParseBlock(*out, &k->heads);
  k->heads.shrink_to_fit();
  if (!MakeRoom(BlockBytes(*k), true)) {
    delete k;  // the caller owns the block
    return true;
  }
  MarkFiles();
  m_stKept.blocks.emplace(off, k);
  m_stKept.ullBytes += BlockBytes(*k);
  out->pKept = k;
  return true;
}

// The parsed heads of a block: the kept ones, or parsed into `scratch`; none when the tables do
// not fit in the block.
const std::vector<BlockMesh>* HeadsOf(const RouteBlock& b, std::vector<BlockMesh>* scratch) {
  if (b.pKept != nullptr) return b.pKept->bParsed ? &b.pKept->heads : nullptr;
  return ParseBlock(b, scratch) ? scratch : nullptr;
}

// Points a slot's tables at a mesh's data part: inside the kept block (held), or in a copy.
bool FillMesh(RouteMesh* slot, const BlockMesh& bm, KeptBlock* kept) {
  uint8_t* data = nullptr;
  const uint8_t* part = bm.pPart;
  if (kept != nullptr) {
    ++kept->ulHolds;
    slot->pKept = kept;
  } else if (bm.ulPartSize > 0) {
    data = static_cast<uint8_t*>(std::malloc(bm.ulPartSize));
    if (data == nullptr) return false;
    std::memcpy(data, bm.pPart, bm.ulPartSize);
    part = data;
  }
  slot->pData = data;
  uint32_t off = 0;
  for (int t = 0; t < kTables; ++t) {
    const uint32_t n = static_cast<uint32_t>(slot->head.usCount[t]) * kElemSize[t];
    slot->pTable[t] = n > 0 ? part + off : nullptr;
    off += n;
  }
  return true;
}

bool IsEndMesh(uint32_t meshNo) { return meshNo == m_ulBMeshNo || meshNo == m_ulEMeshNo; }

}  // namespace

bool Route_ReadBlock(int level, uint32_t meshNo, bool transit, RouteBlock* out) {
  if (g_pRouteIdxFp == nullptr) {
    kqnav::SetError(kqnav::kErrRouteNoIndexFile);
    return false;
  }
  if (level < 0 || level >= kLevels) return false;
  uint32_t count = 0, table = 0;
  if (!ReadLevelRecord(level, &count, &table)) return false;
  if (table == 0 || meshNo == 0 || meshNo > count) return false;
  uint32_t end = 0, trans = 0;
  if (!ReadMeshEntry(level, meshNo, table, &end, &trans)) return false;
  const uint32_t chosen = transit ? trans : end;
  if (static_cast<int64_t>(chosen) < g_lDataoff) return false;  // the offset actually read
  return KeptOrRead(chosen, out);
}

void Route_FreeBlock(RouteBlock* b) {
  if (b->pKept != nullptr)
    Unhold(b->pKept);
  else
    std::free(b->pData);
  *b = RouteBlock{};
}

void Route_DropMeshPart(RouteMesh* m) {
  std::free(m->pData);
  if (m->pKept != nullptr) Unhold(m->pKept);
  m->pData = nullptr;
  m->pKept = nullptr;
  std::memset(m->pTable, 0, sizeof m->pTable);
}

void Route_FreeKeptBlocks() { m_stKept.Clear(); }

void Route_CheckKeptBlocks() {
  if (m_stKept.bMarked &&
      (!(MarkOf(g_pRouteIdxFp) == m_stKept.idx) || !(MarkOf(g_pRouteDataFp) == m_stKept.data)))
    Route_FreeKeptBlocks();
}

RouteKeptInfo Route_KeptInfo() {
  return RouteKeptInfo{static_cast<uint32_t>(m_stKept.blocks.size()), m_stKept.ullBytes,
                       m_stKept.ullReads};
}

int Route_KeptBlockList(int64_t* offsets, int max) {
  int n = 0;
  for (const auto& [off, k] : m_stKept.blocks)
    if (n < max) offsets[n++] = off;
  return n;
}

bool Route_BlockMesh(const RouteBlock& b, int i, BlockMesh* out) {
  std::vector<BlockMesh> scratch;
  const std::vector<BlockMesh>* all = HeadsOf(b, &scratch);
  if (all == nullptr || i < 0 || i >= static_cast<int>(all->size())) return false;
  *out = (*all)[i];
  return true;
}

int Route_ReadMeshHead(int level, uint32_t meshNo, int firstSlot, uint16_t* pos, int loadFlags) {
  const int dir = loadFlags & 0xFF;
  const bool neighbour = (loadFlags & 0x100) != 0;
  RouteBlock b{};
  if (!Route_ReadBlock(level, meshNo, level == 0 && neighbour, &b)) return 0;
  std::vector<BlockMesh> scratch;
  const std::vector<BlockMesh>* heads = HeadsOf(b, &scratch);
  RouteLevel& lv = g_stLevelInfo[level];
  if (heads == nullptr) {
    Route_FreeBlock(&b);
    return 0;
  }
  const bool alone = level == 0 && !neighbour && IsEndMesh(meshNo);
  std::vector<const BlockMesh*> wanted;
  for (const BlockMesh& bm : *heads) {
    const uint32_t no = bm.head.ulMeshNo;
    bool load;
    if (no == meshNo) {
      load = true;
    } else if (Route_FindMesh(level, no) != 0xFFFF) {
      load = false;  // already in the level from another block
    } else if (level > 0) {
      load = true;
    } else if (!neighbour) {
      load = !alone;
    } else {
      load = !IsEndMesh(no) && Route_IsNeedLoad(no, dir) != 0;
    }
    // A mesh whose road numbers would reach the dummy numbers cannot be searched.
    if (load && bm.head.usCount[kRoad] <= kFirstDummyRoad) wanted.push_back(&bm);
  }
  // Mesh positions live in 13 bits of the search state: a level holds at most 8191 meshes. A leg
  // that needs more cannot be searched whole, and ends (a mesh refused here would turn its
  // borders into dead ends and let a longer route pass for the best one).
  if (firstSlot + wanted.size() > kMaxMeshesPerLevel) {
    m_bRouteFull = true;
    Route_FreeBlock(&b);
    return 0;
  }
  // Room for the whole block as the level array always grew, or for the meshes taken from a block
  // too large for the positions.
  const int slots = b.usMeshes <= kMaxMeshesPerLevel ? b.usMeshes : static_cast<int>(wanted.size());
  if (lv.usCapacity <= firstSlot + slots) {
    // At least doubled (up to what the positions can address): a search that loads thousands of
    // meshes a block at a time copies the array a few times, not at every few blocks.
    const int need = firstSlot + slots + 20;
    const int cap = std::max(need, std::min(2 * static_cast<int>(lv.usCapacity),
                                            static_cast<int>(kMaxMeshesPerLevel) + 20));
    auto* grown = static_cast<RouteMesh*>(std::calloc(cap, sizeof(RouteMesh)));
    if (grown == nullptr) {
      kqnav::SetError(kqnav::kErrRouteNoMemory);
      Route_FreeBlock(&b);
      return 0;
    }
    if (lv.pMeshes != nullptr) std::memcpy(grown, lv.pMeshes, sizeof(RouteMesh) * lv.usCount);
    std::free(lv.pMeshes);
    lv.pMeshes = grown;
    lv.usCapacity = static_cast<uint16_t>(cap);
  }
  std::memset(lv.pMeshes + firstSlot, 0, sizeof(RouteMesh) * slots);
  int loaded = 0;
  for (const BlockMesh* bmp : wanted) {
    const BlockMesh& bm = *bmp;
    const uint32_t no = bm.head.ulMeshNo;
    RouteMesh* slot = &lv.pMeshes[firstSlot + loaded];
    slot->head = bm.head;
    if (!FillMesh(slot, bm, b.pKept)) {
      kqnav::SetError(kqnav::kErrRouteNoMemory);
      for (int i = 0; i < loaded; ++i) Route_DropMeshPart(&lv.pMeshes[firstSlot + i]);
      std::memset(lv.pMeshes + firstSlot, 0, sizeof(RouteMesh) * slots);
      Route_FreeBlock(&b);
      return 0;
    }
    if (no == meshNo && pos != nullptr) *pos = static_cast<uint16_t>(firstSlot + loaded);
    ++loaded;
  }
  Route_FreeBlock(&b);
  return loaded;
}

int Route_RecoverMesh(int level, uint32_t meshNo, int slot) {
  RouteMesh* m = Route_Mesh(level, static_cast<uint16_t>(slot));
  if (m == nullptr) return 0;
  RouteBlock b{};
  if (!Route_ReadBlock(level, meshNo, level == 0 && !IsEndMesh(meshNo), &b)) return 0;
  std::vector<BlockMesh> scratch;
  const std::vector<BlockMesh>* heads = HeadsOf(b, &scratch);
  int ok = 0;
  if (heads != nullptr) {
    for (const BlockMesh& bm : *heads) {
      if (bm.head.ulMeshNo != meshNo) continue;
      // The head must still describe the same tables.
      if (std::memcmp(bm.head.usCount, m->head.usCount, sizeof m->head.usCount) != 0) break;
      Route_DropMeshPart(m);
      if (!FillMesh(m, bm, b.pKept)) {
        kqnav::SetError(kqnav::kErrRouteNoMemory);
        break;
      }
      ok = 1;
      break;
    }
  }
  Route_FreeBlock(&b);
  return ok;
}

bool Route_RestoreMesh(RouteMesh* m, int level, int slot) {
  if (m == nullptr) return false;
  if (m->pData != nullptr || m->pKept != nullptr) return true;
  bool empty = true;
  for (int t = 0; t < kTables; ++t) empty = empty && m->head.usCount[t] == 0;
  return empty || Route_RecoverMesh(level, m->head.ulMeshNo, slot) == 1;
}

int Route_ReadMeshToBackup() {
  if (g_pRouteIdxFp == nullptr) {
    kqnav::SetError(kqnav::kErrRouteNoIndexFile);
    return 0;
  }
  uint8_t w[4];
  if (!ReadAt(g_pRouteIdxFp, kPreloadOff, w, sizeof w)) return 0;
  RouteBlock b{};
  if (!ReadBlockAt(Get32(w), &b)) return 0;
  std::vector<BlockMesh> heads;  // the preload store owns copies of its meshes
  RouteLevel& store = g_stDataBackup[2];
  int n = 0;
  if (ParseBlock(b, &heads) && store.pMeshes == nullptr && b.usMeshes <= kMaxMeshesPerLevel) {
    store.pMeshes = static_cast<RouteMesh*>(std::calloc(b.usMeshes, sizeof(RouteMesh)));
    bool memFail = store.pMeshes == nullptr, bad = false;
    for (int i = 0; !memFail && !bad && i < b.usMeshes; ++i) {
      bad = heads[i].head.usCount[kRoad] > kFirstDummyRoad;
      if (bad) break;
      store.pMeshes[i].head = heads[i].head;
      memFail = !FillMesh(&store.pMeshes[i], heads[i], nullptr);
    }
    store.usCount = store.usCapacity = b.usMeshes;
    if (memFail || bad) {
      if (memFail) kqnav::SetError(kqnav::kErrRouteNoMemory);
      Route_FreeBackupData();
    } else {
      n = b.usMeshes;
    }
  }
  Route_FreeBlock(&b);
  return n;
}

uint32_t ROUTE_GetLinkID(int meshNo, int roadNo) {
  if (meshNo <= 0 || roadNo < 0) {
    if (g_pRouteIdxFp == nullptr) kqnav::SetError(kqnav::kErrRouteNoIndexFile);
    return 0;
  }
  Route_CheckKeptBlocks();
  RouteBlock b{};
  if (!Route_ReadBlock(0, static_cast<uint32_t>(meshNo), false, &b)) return 0;
  std::vector<BlockMesh> scratch;
  const std::vector<BlockMesh>* heads = HeadsOf(b, &scratch);
  uint32_t id = 0;
  if (heads != nullptr) {
    for (const BlockMesh& bm : *heads) {
      if (bm.head.ulMeshNo != static_cast<uint32_t>(meshNo)) continue;
      if (static_cast<uint32_t>(roadNo) < bm.head.usCount[kRoad]) {
        uint64_t off = 0;
        for (int t = 0; t < kRoad; ++t)
          off += static_cast<uint64_t>(bm.head.usCount[t]) * kElemSize[t];
        id = Get32(bm.pPart + off + static_cast<uint64_t>(kElemSize[kRoad]) * roadNo +
                   kRoadOffGuide);
      }
      break;
    }
  }
  Route_FreeBlock(&b);
  return id;
}
