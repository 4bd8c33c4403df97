// 3D block index and the cache of 64 loaded blocks: block queries, block loading, the coverage
// test and the engine's 3D block mode.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "block3d_format.h"
#include "kq/user_file.h"
#include "le_codec.h"
#include "map_block3d.h"
#include "map_errors.h"
#include "map_files.h"
#include "map_mesh_format.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"

using namespace kqnav::block3d;

BlockLaySlot g_stBlckLay[kBlockSlots];

namespace {

constexpr int32_t kMargin = 10000;  // a rectangle is widened by 0.01 degree on every side
constexpr int32_t kGridWest = kqnav::mesh::kWestLon;
constexpr int32_t kGridNorth = kqnav::mesh::kNorthLat;
constexpr int kGridCols = 576, kGridRows = 576;
constexpr int kMaxExamined = 63;     // the coverage test looks at no more sub-blocks
constexpr double kCoverShare = 0.7;  // covered share that makes a view 3D-capable
constexpr int kViewModeBlocks = 2;   // perspective view
constexpr int kMinLevel = 8, kMinLevelStepless = 35;
constexpr size_t kFirstRead = 4096;  // bytes of a block's first read: its head and stream

struct GridRange {
  int col0, col1, row0, row1;
};

int Trunc(double v) {
  // Far outside the grid either way: clamping follows.
  if (v > 1e6) return 1000000;
  if (v < -1e6) return -1000000;
  return static_cast<int>(v);
}

GridRange MeshRange(int32_t west, int32_t north, int32_t east, int32_t south) {
  const double w = g_dLonWid0, h = g_dLatWid0;
  GridRange g{};
  g.col0 = Trunc((double(west) - kGridWest - kMargin) / w / 1000000 * 60) + 1;
  g.col1 = Trunc((double(east) - kGridWest + kMargin) / w / 1000000 * 60) + 1;
  g.row0 = Trunc((double(kGridNorth) - north - kMargin) / h / 1000000 * 60);
  g.row1 = Trunc((double(kGridNorth) - south + kMargin) / h / 1000000 * 60);
  g.col0 = std::clamp(g.col0, 1, kGridCols);
  g.col1 = std::clamp(g.col1, 1, kGridCols);
  g.row0 = std::clamp(g.row0, 0, kGridRows - 1);
  g.row1 = std::clamp(g.row1, 0, kGridRows - 1);
  if (g.col1 - g.col0 > 1) g.col1 = g.col0 + 1;
  if (g.row1 - g.row0 > 1) g.row1 = g.row0 + 1;
  return g;
}

// Sub-block ranges of a mesh with west edge x0 and north edge y0; false when none is in the mesh.
bool SubRange(int32_t west, int32_t north, int32_t east, int32_t south, int32_t x0, int32_t y0,
              GridRange* g) {
  const double w = g_dLonWid0 / kSubSide, h = g_dLatWid0 / kSubSide;
  g->col0 = Trunc((double(west) - x0 - kMargin) / w / 1000000 * 60) + 1;
  g->col1 = Trunc((double(east) - x0 + kMargin) / w / 1000000 * 60) + 1;
  g->row0 = Trunc((double(y0) - north - kMargin) / h / 1000000 * 60);
  g->row1 = Trunc((double(y0) - south + kMargin) / h / 1000000 * 60);
  if (g->col0 > kSubSide || g->col1 < 1 || g->row0 > kSubSide - 1 || g->row1 < 0) return false;
  g->col0 = std::max(g->col0, 1);
  g->col1 = std::min(g->col1, kSubSide);
  g->row0 = std::max(g->row0, 0);
  g->row1 = std::min(g->row1, kSubSide - 1);
  return true;
}

// Reads exactly n bytes at offset with positioned reads (the stream's own position is not used).
bool PreadAll(int fd, int64_t offset, unsigned char* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    const ssize_t r = pread(fd, buf + got, n - got, static_cast<off_t>(offset) + got);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

// One positioned read of a small record of an index file.
bool ReadAt(FILE* fp, int64_t offset, unsigned char* buf, size_t n) {
  return fp != nullptr && offset >= 0 && PreadAll(fileno(fp), offset, buf, n);
}

bool ReadIdxRecord(FILE* fp, int meshNo, Block3dIdxRecord* out) {
  unsigned char b[kIdxRecordSize];
  if (!ReadAt(fp, kIdxRecordBase + int64_t{kIdxRecordSize} * meshNo, b, sizeof b)) return false;
  out->lWest = kqnav::DecodeI32(b + kIdxOffWest);
  out->lNorth = kqnav::DecodeI32(b + kIdxOffNorth);
  out->ulTable = kqnav::DecodeU32(b + kIdxOffTable);
  std::memcpy(out->szDir, b + kIdxOffDir, kIdxDirLen);
  return true;
}

// Entry of a sub-block table; 0 when it cannot be read (no block).
uint32_t TableEntry(FILE* fp, uint32_t table, int subBlock) {
  unsigned char b[4];
  if (table == 0 || !ReadAt(fp, int64_t{table} + int64_t{4} * (subBlock - 1), b, sizeof b))
    return 0;
  return kqnav::DecodeU32(b);
}

void ClearSlot(BlockLaySlot* s) {
  *s = BlockLaySlot{};
  s->lMeshNo = -1;
}

// What the open block file was when it was opened: the file at its path is still that file while
// device, inode, length and modification time agree.
struct FileMark {
  const FILE* fp = nullptr;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  int64_t mtime = 0;
};
FileMark g_mark;

FileMark MarkOf(const struct stat& st) {
  FileMark m;
  m.dev = st.st_dev;
  m.ino = st.st_ino;
  m.size = st.st_size;
  m.mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return m;
}

bool SameFile(const FileMark& a, const FileMark& b) {
  return a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime == b.mtime;
}

void CloseBlockFile() {
  if (g_p3Dfp != nullptr) std::fclose(g_p3Dfp);
  g_p3Dfp = nullptr;
  g_mark = FileMark{};
}

// Length of the open block file, taken when it was opened.
int64_t BlockFileSize() {
  if (g_p3Dfp == nullptr) return -1;
  if (g_mark.fp != g_p3Dfp) {
    struct stat st {};
    if (fstat(fileno(g_p3Dfp), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    g_mark = MarkOf(st);
    g_mark.fp = g_p3Dfp;
  }
  return static_cast<int64_t>(g_mark.size);
}

// The block file is kept open between frames while the file at its path stays the same one;
// a file replaced or changed is opened afresh. False (and the file closed) when it cannot be.
bool KeepBlockFile() {
  char path[KQ_MAX_PATH];
  if (g_pMapDir == nullptr ||
      !kqnav::FormatPath(path, sizeof path, "%s%s%c3dmap.dat", g_pMapDir, "china", g_chSlash)) {
    CloseBlockFile();
    return false;
  }
  if (g_p3Dfp != nullptr && g_mark.fp == g_p3Dfp) {
    struct stat st {};
    if (lstat(path, &st) == 0 && S_ISREG(st.st_mode) && SameFile(MarkOf(st), g_mark)) return true;
  }
  CloseBlockFile();
  g_p3Dfp = kq::userfile::OpenReadStream(path);
  if (g_p3Dfp == nullptr) return false;
  if (BlockFileSize() < 0) {
    CloseBlockFile();
    return false;
  }
  return true;
}

// Walks `count` records from `*pos` and fills their table entries; false when a record leaves the
// data or a triangle names a point beyond its record.
bool BuildTable(const uint8_t* data, uint32_t size, uint32_t* pos, uint32_t count, bool areas,
                int version, BlockObjEntry* tab) {
  const uint32_t head = areas ? kAreaHeadSize : kLineHeadSize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = *pos;
    if (at > size || size - at < head) return false;
    const uint8_t* h = data + at;
    const uint32_t attrLen = h[1];
    const uint32_t n = kqnav::DecodeU16(h + 2);
    const uint16_t triWord = areas ? kqnav::DecodeU16(h + 6) : 0;
    const uint32_t tris = triWord & kTriCountMask;
    const uint32_t triBytes = areas ? static_cast<uint32_t>(TriangleBytes(version, triWord)) : 0;
    const uint64_t len =
        uint64_t{head} + uint64_t{kPointSize} * n + uint64_t{tris} * triBytes + attrLen;
    if (len > size - at) return false;
    BlockObjEntry& e = tab[i];
    e.nPtNum = static_cast<uint16_t>(n);
    e.nTriNum = static_cast<uint16_t>(tris);
    e.ulPos = at;
    int32_t minX = 180000000, maxY = 0, maxX = 0, minY = 90000000;
    const uint8_t* p = h + head;
    for (uint32_t k = 0; k < n; ++k, p += kPointSize) {
      const int32_t x = kqnav::DecodeI16(p), y = kqnav::DecodeI16(p + 2);
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    if (n == 0) minX = maxX = minY = maxY = 0;
    e.nMinX = static_cast<int16_t>(minX);
    e.nMaxY = static_cast<int16_t>(maxY);
    e.nMaxX = static_cast<int16_t>(maxX);
    e.nMinY = static_cast<int16_t>(minY);
    // Every roof triangle must name points of its own record.
    for (uint32_t t = 0; t < tris; ++t) {
      const uint8_t* tp = p + size_t{t} * triBytes;
      for (int v = 0; v < 3; ++v) {
        const uint32_t idx = triBytes == 6 ? kqnav::DecodeU16(tp + 2 * v) : tp[v];
        if (idx >= n) return false;
      }
    }
    *pos = static_cast<uint32_t>(at + len);
  }
  return true;
}

}  // namespace

int Map3dBlock_Init(void) {
  for (BlockLaySlot& s : g_stBlckLay) ClearSlot(&s);
  Global_SetBuildDataProbe(&MAP_CheckCurPosBuildData);
  return 1;
}

int Map3dBlock_Final(void) {
  for (int i = 0; i < kBlockSlots; ++i) Map3dBlock_MapFree(i);
  CloseBlockFile();
  return 1;
}

void Map3dBlock_MapFree(int slot) {
  if (slot < 0 || slot >= kBlockSlots) return;
  BlockLaySlot& s = g_stBlckLay[slot];
  if (s.lMeshNo < 0) return;
  std::free(s.pData);
  std::free(s.pLineTab);
  std::free(s.pAreaTab);
  s.pData = nullptr;
  s.pLineTab = s.pAreaTab = nullptr;
  s.ulDataSize = 0;
  s.lLineNum = s.lAreaNum = 0;
  s.lMeshNo = -1;
}

int Map3dblock_layRead(int slot, uint32_t offset) {
  if (g_p3Dfp == nullptr || slot < 0 || slot >= kBlockSlots) return 0;
  BlockLaySlot& s = g_stBlckLay[slot];
  // Any refusal: the file is closed, nothing stays allocated, the slot is empty.
  auto fail = [&](uint32_t word) {
    std::free(s.pData);
    std::free(s.pLineTab);
    std::free(s.pAreaTab);
    s.pData = nullptr;
    s.pLineTab = s.pAreaTab = nullptr;
    s.ulDataSize = 0;
    s.lLineNum = s.lAreaNum = 0;
    s.lMeshNo = -1;
    CloseBlockFile();
    kqnav::SetError(word);
    return 0;
  };
  const int64_t fileSize = BlockFileSize();
  if (fileSize < 0 || int64_t{offset} > fileSize - kBlockHeadSize)
    return fail(kqnav::kErrMapNoData);
  // One read takes the head and, for a block of usual size, its whole stream.
  unsigned char first[kFirstRead];
  const size_t firstLen =
      static_cast<size_t>(std::min<int64_t>(sizeof first, fileSize - int64_t{offset}));
  const int fd = fileno(g_p3Dfp);
  if (!PreadAll(fd, offset, first, firstLen)) return fail(kqnav::kErrMapNoData);
  const uint32_t c = kqnav::DecodeU32(first), u = kqnav::DecodeU32(first + 4);
  if (c > kMaxBlockBytes || u > kMaxBlockBytes || int64_t{c} > fileSize - offset - kBlockHeadSize)
    return fail(kqnav::kErrMapNoData);
  s.pData = static_cast<uint8_t*>(std::calloc(size_t{std::max(c, u)} + 1, 1));
  if (s.pData == nullptr) return fail(kqnav::kErrMapNoMemory);
  if (c == 0) return 1;  // an empty block
  const unsigned char* stream = first + kBlockHeadSize;
  std::unique_ptr<unsigned char, decltype(&std::free)> packed(nullptr, &std::free);
  const size_t have = firstLen - kBlockHeadSize;
  if (c > have) {  // a large block: the rest of its stream in a second read
    packed.reset(static_cast<unsigned char*>(std::malloc(size_t{c} + 1)));
    if (!packed) return fail(kqnav::kErrMapNoMemory);
    std::memcpy(packed.get(), stream, have);
    if (!PreadAll(fd, int64_t{offset} + kBlockHeadSize + static_cast<int64_t>(have),
                  packed.get() + have, c - have))
      return fail(kqnav::kErrMapNoData);
    stream = packed.get();
  }
  unsigned long got = u;
  // The stream must inflate to exactly u bytes.
  if (PUB_uncompress(s.pData, &got, stream, c) != 0 || got != u) return fail(kqnav::kErrMapNoData);
  packed.reset();
  s.ulDataSize = u;
  if (u < kBodyHeadSize) return fail(kqnav::kErrMapNoData);
  const uint32_t lines = kqnav::DecodeU32(s.pData), areas = kqnav::DecodeU32(s.pData + 4);
  // A record takes at least its head: counts beyond that cannot be real.
  if (lines > u / kLineHeadSize || areas > u / kAreaHeadSize) return fail(kqnav::kErrMapNoData);
  if (lines > 0) {
    s.pLineTab = static_cast<BlockObjEntry*>(std::calloc(lines, sizeof(BlockObjEntry)));
    if (s.pLineTab == nullptr) return fail(kqnav::kErrMapNoMemory);
  }
  if (areas > 0) {
    s.pAreaTab = static_cast<BlockObjEntry*>(std::calloc(areas, sizeof(BlockObjEntry)));
    if (s.pAreaTab == nullptr) return fail(kqnav::kErrMapNoMemory);
  }
  s.lVersion = g_BlockVer;
  uint32_t pos = kBodyHeadSize;
  if (!BuildTable(s.pData, u, &pos, lines, false, s.lVersion, s.pLineTab) ||
      !BuildTable(s.pData, u, &pos, areas, true, s.lVersion, s.pAreaTab))
    return fail(kqnav::kErrMapNoData);
  s.lLineNum = static_cast<int32_t>(lines);
  s.lAreaNum = static_cast<int32_t>(areas);
  return 1;
}

int Map3dload_MapBlockParse(BlockRef* refs, int32_t west, int32_t north, int32_t east,
                            int32_t south) {
  if (g_p3dIdx == nullptr || m_MutexRead == 1) return 0;
  m_MutexRead = 1;
  for (BlockLaySlot& s : g_stBlckLay) s.cInUse = 0;

  BlockRef found[kBlockSlots];
  Block3dIdxRecord recs[kBlockSlots];
  int n = 0;
  const GridRange g = MeshRange(west, north, east, south);
  for (int row = g.row0; row <= g.row1 && n < kBlockSlots; ++row) {
    for (int col = g.col0; col <= g.col1 && n < kBlockSlots; ++col) {
      const int meshNo = row * kGridCols + col;
      Block3dIdxRecord rec{};
      if (!ReadIdxRecord(g_p3dIdx, meshNo, &rec) || rec.ulTable == 0) continue;
      GridRange sub{};
      if (!SubRange(west, north, east, south, rec.lWest, rec.lNorth, &sub)) continue;
      for (int sr = sub.row0; sr <= sub.row1 && n < kBlockSlots; ++sr) {
        for (int sc = sub.col0; sc <= sub.col1 && n < kBlockSlots; ++sc) {
          const int blockNo = sr * kSubSide + sc;
          int16_t slot = -1;
          for (int i = 0; i < kBlockSlots; ++i) {
            if (g_stBlckLay[i].lMeshNo == meshNo && g_stBlckLay[i].lBlockNo == blockNo) {
              g_stBlckLay[i].cInUse = 1;
              slot = static_cast<int16_t>(i);
              break;
            }
          }
          found[n] = {slot, blockNo, meshNo};
          recs[n++] = rec;
        }
      }
    }
  }
  // The block file is looked at once a query, and only when a block must be read; a block
  // refused as damaged closes it, and the next block opens it again.
  bool fileLooked = false, fileReady = false;
  for (int k = 0; k < n; ++k) {
    if (found[k].nSlot != -1) continue;
    int free = -1;
    for (int i = 0; i < kBlockSlots && free < 0; ++i)
      if (g_stBlckLay[i].cInUse != 1) free = i;
    if (free < 0) continue;
    Map3dBlock_MapFree(free);
    BlockLaySlot& s = g_stBlckLay[free];
    s.stIdx = recs[k];
    const uint32_t at = TableEntry(g_p3dIdx, recs[k].ulTable, found[k].lBlockNo);
    if (at == 0) continue;
    if (!fileLooked || g_p3Dfp == nullptr) {
      fileLooked = true;
      fileReady = KeepBlockFile();
    }
    if (!fileReady) {
      kqnav::SetError(kqnav::kErrMapOpenFailed);
      continue;
    }
    if (Map3dblock_layRead(free, at) == 1) {
      found[k].nSlot = static_cast<int16_t>(free);
      s.cInUse = 1;
      s.lMeshNo = found[k].lMeshNo;
      s.lBlockNo = found[k].lBlockNo;
    }
  }
  m_MutexRead = 0;
  if (refs != nullptr) std::copy(found, found + n, refs);
  return n;
}

int Map3dload_MapBlockJudge(int32_t west, int32_t north, int32_t east, int32_t south) {
  if (g_p3dIdx1 == nullptr || g_pIdx0 == nullptr) return 0;
  int examined = 0, covered = 0;
  const GridRange g = MeshRange(west, north, east, south);
  for (int row = g.row0; row <= g.row1; ++row) {
    for (int col = g.col0; col <= g.col1; ++col) {
      const int meshNo = row * kGridCols + col;
      Block3dIdxRecord rec{};
      if (!ReadIdxRecord(g_p3dIdx1, meshNo, &rec)) rec = {};
      unsigned char m[kqnav::mesh::kIndexRecordSize];
      if (!ReadAt(g_pIdx0,
                  kqnav::mesh::kIndexHeadSize + int64_t{kqnav::mesh::kIndexRecordSize} * meshNo, m,
                  sizeof m))
        continue;
      const int32_t x0 = kqnav::DecodeI32(m + kqnav::mesh::kRecOffWestLon);
      const int32_t y0 = kqnav::DecodeI32(m + kqnav::mesh::kRecOffNorthLat);
      if (x0 == 0) continue;
      GridRange sub{};
      if (!SubRange(west, north, east, south, x0, y0, &sub)) continue;
      for (int sr = sub.row0; sr <= sub.row1; ++sr) {
        for (int sc = sub.col0; sc <= sub.col1; ++sc) {
          if (examined >= kMaxExamined) continue;
          ++examined;
          if (rec.ulTable != 0 && TableEntry(g_p3dIdx1, rec.ulTable, sr * kSubSide + sc) != 0)
            ++covered;
        }
      }
    }
  }
  if (examined == 0) return 0;
  return double(covered) / double(examined) >= kCoverShare ? 1 : 0;
}

int Map3dblock_DataJudge(MAPOBJ view) {
  const bool stepless = g_kqNEGlobal.lSteplessZoom == 1;
  if ((!stepless && view.nScaleLevel < kMinLevel) ||
      (stepless && view.nScaleLevel < kMinLevelStepless))
    return 0;
  const RECT& r = view.rcWorld;
  const int v = Map3dload_MapBlockJudge(r.left, r.top, r.right, r.bottom);
  g_kqNEGlobal.l3DBlockJudge = v;
  return v;
}

int MAP_CheckCurPosBuildData(MAPOBJ view) { return Map3dblock_DataJudge(view); }

int Map3dblock_MashJudge(const MAPOBJ&) {
  if (g_MainMap.cViewMode == kViewModeBlocks && g_kqNEGlobal.l3DBuilding == 1 &&
      g_p3dIdx != nullptr)
    return g_kqNEGlobal.l3DBlockJudge;
  return 0;
}
