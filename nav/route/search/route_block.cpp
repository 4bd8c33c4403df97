// Route network files: reading and inflating a mesh block, loading its meshes into a level,
// restoring dropped tables, the level-2 preload block and the guide-road number lookup.
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "pub_error.h"
#include "pub_path.h"
#include "route_api.h"
#include "route_search.h"
#include "version_check.h"

using namespace kqroute::fmt;

namespace {

constexpr uint32_t kErrIdx = kqnav::ErrorWord(kqnav::kModRoute, kqnav::kCatIO, 0x0A);
constexpr uint32_t kErrData = kqnav::ErrorWord(kqnav::kModRoute, kqnav::kCatIO, 0x09);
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
    kqnav::SetError(kErrData);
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
  *out = RouteBlock{data, u, n};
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

// Copies a mesh's data part into the slot and points its tables into it.
bool FillMesh(RouteMesh* slot, const BlockMesh& bm) {
  uint8_t* data = nullptr;
  if (bm.ulPartSize > 0) {
    data = static_cast<uint8_t*>(std::malloc(bm.ulPartSize));
    if (data == nullptr) return false;
    std::memcpy(data, bm.pPart, bm.ulPartSize);
  }
  slot->pData = data;
  uint32_t off = 0;
  for (int t = 0; t < kTables; ++t) {
    const uint32_t n = static_cast<uint32_t>(slot->head.usCount[t]) * kElemSize[t];
    slot->pTable[t] = n > 0 ? data + off : nullptr;
    off += n;
  }
  return true;
}

bool IsEndMesh(uint32_t meshNo) { return meshNo == m_ulBMeshNo || meshNo == m_ulEMeshNo; }

}  // namespace

bool Route_ReadBlock(int level, uint32_t meshNo, bool transit, RouteBlock* out) {
  if (g_pRouteIdxFp == nullptr) {
    kqnav::SetError(kErrIdx);
    return false;
  }
  if (level < 0 || level >= kLevels) return false;
  uint8_t rec[kLevelRecSize];
  if (!ReadAt(g_pRouteIdxFp, kLevelRecOff + kLevelRecSize * level, rec, sizeof rec)) return false;
  const uint32_t count = Get32(rec + kLevelOffCount), table = Get32(rec + kLevelOffTable);
  if (table == 0 || meshNo == 0 || meshNo > count) return false;
  uint8_t entry[kMeshEntrySize];
  if (!ReadAt(g_pRouteIdxFp,
              static_cast<int64_t>(table) + static_cast<int64_t>(kMeshEntrySize) * (meshNo - 1),
              entry, sizeof entry))
    return false;
  const uint32_t chosen = Get32(entry + (transit ? 4 : 0));
  if (static_cast<int64_t>(chosen) < g_lDataoff) return false;  // the offset actually read
  return ReadBlockAt(chosen, out);
}

void Route_FreeBlock(RouteBlock* b) {
  std::free(b->pData);
  *b = RouteBlock{};
}

bool Route_BlockMesh(const RouteBlock& b, int i, BlockMesh* out) {
  std::vector<BlockMesh> all;
  if (!ParseBlock(b, &all) || i < 0 || i >= static_cast<int>(all.size())) return false;
  *out = all[i];
  return true;
}

int Route_ReadMeshHead(int level, uint32_t meshNo, int firstSlot, uint16_t* pos, int loadFlags) {
  const int dir = loadFlags & 0xFF;
  const bool neighbour = (loadFlags & 0x100) != 0;
  RouteBlock b{};
  if (!Route_ReadBlock(level, meshNo, level == 0 && neighbour, &b)) return 0;
  std::vector<BlockMesh> heads;
  RouteLevel& lv = g_stLevelInfo[level];
  // Mesh positions live in 13 bits of the search state: a level holds at most 8191 meshes.
  if (!ParseBlock(b, &heads) || firstSlot + b.usMeshes > static_cast<int>(kMaxMeshesPerLevel)) {
    Route_FreeBlock(&b);
    return 0;
  }
  if (lv.usCapacity <= firstSlot + b.usMeshes) {
    const int cap = firstSlot + b.usMeshes + 20;
    auto* grown = static_cast<RouteMesh*>(std::calloc(cap, sizeof(RouteMesh)));
    if (grown == nullptr) {
      kqnav::SetError(kRouteErrMem);
      Route_FreeBlock(&b);
      return 0;
    }
    if (lv.pMeshes != nullptr) std::memcpy(grown, lv.pMeshes, sizeof(RouteMesh) * lv.usCount);
    std::free(lv.pMeshes);
    lv.pMeshes = grown;
    lv.usCapacity = static_cast<uint16_t>(cap);
  }
  std::memset(lv.pMeshes + firstSlot, 0, sizeof(RouteMesh) * b.usMeshes);
  const bool alone = level == 0 && !neighbour && IsEndMesh(meshNo);
  int loaded = 0;
  for (const BlockMesh& bm : heads) {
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
    if (!load || bm.head.usCount[kRoad] > kFirstDummyRoad) continue;
    RouteMesh* slot = &lv.pMeshes[firstSlot + loaded];
    slot->head = bm.head;
    if (!FillMesh(slot, bm)) {
      kqnav::SetError(kRouteErrMem);
      for (int i = 0; i < loaded; ++i) std::free(lv.pMeshes[firstSlot + i].pData);
      std::memset(lv.pMeshes + firstSlot, 0, sizeof(RouteMesh) * b.usMeshes);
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
  std::vector<BlockMesh> heads;
  int ok = 0;
  if (ParseBlock(b, &heads)) {
    for (const BlockMesh& bm : heads) {
      if (bm.head.ulMeshNo != meshNo) continue;
      // The head must still describe the same tables.
      if (std::memcmp(bm.head.usCount, m->head.usCount, sizeof m->head.usCount) != 0) break;
      std::free(m->pData);
      if (!FillMesh(m, bm)) {
        kqnav::SetError(kRouteErrMem);
        m->pData = nullptr;
        std::memset(m->pTable, 0, sizeof m->pTable);
        break;
      }
      ok = 1;
      break;
    }
  }
  Route_FreeBlock(&b);
  return ok;
}

bool Route_MeshReady(RouteMesh* m, int level, int slot) {
  if (m == nullptr) return false;
  if (m->pData != nullptr) return true;
  bool empty = true;
  for (int t = 0; t < kTables; ++t) empty = empty && m->head.usCount[t] == 0;
  return empty || Route_RecoverMesh(level, m->head.ulMeshNo, slot) == 1;
}

int Route_ReadMeshToBackup() {
  if (g_pRouteIdxFp == nullptr) {
    kqnav::SetError(kErrIdx);
    return 0;
  }
  uint8_t w[4];
  if (!ReadAt(g_pRouteIdxFp, kPreloadOff, w, sizeof w)) return 0;
  RouteBlock b{};
  if (!ReadBlockAt(Get32(w), &b)) return 0;
  std::vector<BlockMesh> heads;
  RouteLevel& store = g_stDataBackup[2];
  int n = 0;
  if (ParseBlock(b, &heads) && store.pMeshes == nullptr && b.usMeshes <= kMaxMeshesPerLevel) {
    store.pMeshes = static_cast<RouteMesh*>(std::calloc(b.usMeshes, sizeof(RouteMesh)));
    bool memFail = store.pMeshes == nullptr, bad = false;
    for (int i = 0; !memFail && !bad && i < b.usMeshes; ++i) {
      bad = heads[i].head.usCount[kRoad] > kFirstDummyRoad;
      if (bad) break;
      store.pMeshes[i].head = heads[i].head;
      memFail = !FillMesh(&store.pMeshes[i], heads[i]);
    }
    store.usCount = store.usCapacity = b.usMeshes;
    if (memFail || bad) {
      if (memFail) kqnav::SetError(kRouteErrMem);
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
    if (g_pRouteIdxFp == nullptr) kqnav::SetError(kErrIdx);
    return 0;
  }
  RouteBlock b{};
  if (!Route_ReadBlock(0, static_cast<uint32_t>(meshNo), false, &b)) return 0;
  std::vector<BlockMesh> heads;
  uint32_t id = 0;
  if (ParseBlock(b, &heads)) {
    for (const BlockMesh& bm : heads) {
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
