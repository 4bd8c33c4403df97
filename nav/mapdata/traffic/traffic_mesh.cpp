// Traffic road meshes: level-0 cell blocks of tmcmap0.dat through tmcidx0.dat, the common block,
// and the whole-city files tmcmap1.dat and tmcmap2.dat, cached in seven slots with road boxes.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "le_codec.h"
#include "map_errors.h"
#include "map_files.h"
#include "pub_error.h"
#include "traffic_tables.h"
#include "version_check.h"

// Loads traffic road meshes into seven cache slots and indexes each road with its bounding box and
// data position. Maptraffic_Mapload fills a list of slot references: level 0 gives the cells
// around the view and the common block, levels 1 and 2 a whole-city file. The layer code then
// reads single roads through TmcReadRoad. The streams must have been opened by a city selection,
// and the slots must be emptied when the city changes, since they are matched by cell number
// alone.
TmcLaySlot g_stTmcMapLay[kTmcSlots];
int32_t g_lTmcBlockReads;

namespace {

using kqnav::DecodeI32;
using kqnav::DecodeU16;
using kqnav::DecodeU32;
using kqnav::SetError;

// Slots 0 to 3 hold cells, 4 the common block, 5 and 6 the files of levels 1 and 2.
constexpr int kCommonSlot = 4;
constexpr int32_t kGridCells = 576;
// One 4-byte offset per cell number; entry 0 belongs to the common block, so cell 1 is at 118.
constexpr long kOffsetTable = 114;
// zlib cannot expand a stream by more than about 1,032 times.
constexpr uint64_t kMaxInflateRatio = 1032;

// Must stay the same limit as in LayerBuild::Alloc, whose point buffers are filled without a
// further check.
int32_t PointLimit() { return g_MaxPtNum > 0 ? g_MaxPtNum : KQ_MAX_PT_NUM; }

bool ReadAt(FILE* fp, long offset, unsigned char* out, size_t n) {
  return fp != nullptr && std::fseek(fp, offset, SEEK_SET) == 0 && std::fread(out, 1, n, fp) == n;
}

long FileLength(FILE* fp) {
  if (fp == nullptr || std::fseek(fp, 0, SEEK_END) != 0) return -1;
  return std::ftell(fp);
}

// Indexes the roads of the slot's data; false (slot left for the caller to empty) on bad data.
bool IndexRoads(TmcLaySlot& s) {
  if (s.ulDataLen < 4) return false;
  const uint32_t n = DecodeU32(s.pData);
  if (n == 0) return true;
  // Larger blocks overflow the 16-bit road index of the layer build.
  if (n > static_cast<uint32_t>(kTmcMaxRoads) || n > (s.ulDataLen - 4) / 6) {
    SetError(kqnav::kErrMapBadSeek);
    return false;
  }
  s.pObj = static_cast<TmcObjEntry*>(std::malloc(sizeof(TmcObjEntry) * n));
  if (s.pObj == nullptr) {
    SetError(kqnav::kErrMapNoMemory);
    return false;
  }
  uint32_t at = 4;
  for (uint32_t i = 0; i < n; ++i) {
    // The checks keep at within ulDataLen, so this unsigned subtraction cannot wrap.
    if (s.ulDataLen - at < 6) {
      SetError(kqnav::kErrMapBadSeek);
      return false;
    }
    const uint16_t m = DecodeU16(s.pData + at + 4);
    if (m > PointLimit() || (s.ulDataLen - at - 6) / 8 < m) {
      SetError(kqnav::kErrMapBadSeek);
      return false;
    }
    // The box starts inverted, so that the first point sets both its minimum and its maximum.
    TmcObjEntry e{180000000, 0, 0, 90000000, at};
    for (uint16_t k = 0; k < m; ++k) {
      const int32_t x = DecodeI32(s.pData + at + 6 + 8 * k);
      const int32_t y = DecodeI32(s.pData + at + 10 + 8 * k);
      e.lMinX = std::min(e.lMinX, x);
      e.lMaxX = std::max(e.lMaxX, x);
      e.lMinY = std::min(e.lMinY, y);
      e.lMaxY = std::max(e.lMaxY, y);
    }
    s.pObj[i] = e;
    at += 6 + 8U * m;
  }
  // Set only after all roads have passed, so a slot that failed halfway shows no roads.
  s.lRoadCnt = static_cast<int32_t>(n);
  return true;
}

// Loads the packed block at ulOffset, which the caller sets first. The block starts with its
// packed and unpacked sizes; both zero means an empty block and returns false without setting an
// error. On failure the buffers stay in the slot for the caller's Maptraffic_tmcFree.
bool TmcRead(int slot) {
  TmcLaySlot& s = g_stTmcMapLay[slot];
  const long length = FileLength(g_ptmcmap0);
  unsigned char head[8];
  if (length < 0 || s.ulOffset > static_cast<uint64_t>(length) ||
      !ReadAt(g_ptmcmap0, s.ulOffset, head, 8)) {
    SetError(kqnav::kErrMapBadSeek);
    return false;
  }
  ++g_lTmcBlockReads;
  const uint32_t c = DecodeU32(head);
  const uint32_t u = DecodeU32(head + 4);
  if (c == 0 && u == 0) return false;
  // Rejects sizes the file or zlib could not produce before allocating: 100 packed bytes allow at
  // most 100 * 1032 + 64 = 103264 unpacked ones.
  if (c == 0 || u < 4 || c > static_cast<uint64_t>(length) - s.ulOffset - 8 ||
      u > c * kMaxInflateRatio + 64) {
    SetError(kqnav::kErrMapBadSeek);
    return false;
  }
  s.pData = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(std::max(c, u)) + 1));
  auto* packed = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(c) + 1));
  if (s.pData == nullptr || packed == nullptr) {
    std::free(packed);
    SetError(kqnav::kErrMapNoMemory);
    return false;
  }
  unsigned long got = u;
  const bool ok = ReadAt(g_ptmcmap0, static_cast<long>(s.ulOffset) + 8, packed, c) &&
                  PUB_uncompress(s.pData, &got, packed, c) == 0 && got == u;
  std::free(packed);
  if (!ok) {
    SetError(kqnav::kErrMapBadSeek);
    return false;
  }
  s.ulDataLen = u;
  return IndexRoads(s);
}

// Reads the whole file behind g_ptmcmap, which Level12 has to set first. The data is not packed,
// and an empty file counts as loaded without roads.
bool TmcRead12(int slot) {
  TmcLaySlot& s = g_stTmcMapLay[slot];
  const long length = FileLength(g_ptmcmap);
  if (length < 0 || length > 0x7FFFFFF0L) {
    SetError(kqnav::kErrMapBadSeek);
    return false;
  }
  s.pData = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (s.pData == nullptr) {
    SetError(kqnav::kErrMapNoMemory);
    return false;
  }
  ++g_lTmcBlockReads;
  if (length == 0) return true;
  if (!ReadAt(g_ptmcmap, 0, s.pData, static_cast<size_t>(length))) {
    SetError(kqnav::kErrMapBadSeek);
    return false;
  }
  s.ulDataLen = static_cast<uint32_t>(length);
  return IndexRoads(s);
}

// Columns count from 1 and are 7500000 / 60 = 125000 units wide: x = 116400000 gives 355.2, hence
// column 356. Positions outside the grid go to its edge column.
int32_t CellCol(int32_t x, int32_t widen) {
  const int32_t c =
      static_cast<int32_t>((static_cast<double>(x) - 72000000.0 + widen) / 7.5 / 1000000.0 * 60) +
      1;
  return std::clamp(c, 1, kGridCells);
}

// Rows count from 0 downwards from y = 56000000: y = 39900000 gives 193.2, hence row 193.
int32_t CellRow(int32_t y, int32_t widen) {
  const int32_t r =
      static_cast<int32_t>((56000000.0 - static_cast<double>(y) + widen) / 5.0 / 1000000.0 * 60);
  return std::clamp(r, 0, kGridCells - 1);
}

bool ReadCellOffset(int32_t mesh, uint32_t* out) {
  unsigned char b[4];
  if (!ReadAt(g_ptmcIdx0, kOffsetTable + 4L * mesh, b, 4)) return false;
  *out = DecodeU32(b);
  return true;
}

int Level0(TmcLayRef* refs, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (g_ptmcIdx0 == nullptr || g_ptmcmap0 == nullptr) return 0;
  Maptraffic_tmcFree(5);
  Maptraffic_tmcFree(6);
  g_siMapRowLon = g_siMapColLat = kGridCells;
  const int32_t c0 = CellCol(left, -10000);
  int32_t c1 = CellCol(right, 10000);
  const int32_t r0 = CellRow(top, -10000);
  int32_t r1 = CellRow(bottom, 10000);
  // At most two by two cells are taken, matching the four cell slots; a larger view gets only its
  // upper left cells.
  if (c1 - c0 > 1) c1 = c0 + 1;
  if (r1 - r0 > 1) r1 = r0 + 1;
  // The mark holds for one query. Cells found again are marked below, and the unmarked slots may
  // then be overwritten.
  for (int i = 0; i < 4; ++i) g_stTmcMapLay[i].cInUse = 0;
  int32_t n = 0;
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c) {
      const int32_t mesh = r * kGridCells + c;
      refs[n] = TmcLayRef{-1, mesh};
      for (int i = 0; i < 4; ++i)
        if (g_stTmcMapLay[i].lMeshNo == mesh) {  // cell numbers start at 1: an empty slot holds 0
          refs[n].nSlot = static_cast<int16_t>(i);
          g_stTmcMapLay[i].cInUse = 1;
          break;
        }
      ++n;
    }
  for (int32_t k = 0; k < n; ++k) {
    if (refs[k].nSlot != -1) continue;
    int slot = -1;
    for (int i = 0; i < 4 && slot < 0; ++i)
      if (g_stTmcMapLay[i].cInUse == 0) slot = i;
    if (slot < 0) return 0;
    refs[k].nSlot = static_cast<int16_t>(slot);
    Maptraffic_tmcFree(slot);
    TmcLaySlot& s = g_stTmcMapLay[slot];
    s.cInUse = 1;  // claimed: no later reference of this query takes it
    s.lMeshNo = refs[k].lMeshNo;
    TmcLaySlot& common = g_stTmcMapLay[kCommonSlot];
    // Tried only when a cell was missing from the cache, and again at the next such miss if it
    // failed. Its failure does not end the query.
    if (common.ulOffset == 0 && common.cInUse == 0) {
      uint32_t off = 0;
      if (ReadCellOffset(0, &off) && off != 0) {
        common.ulOffset = off;
        if (TmcRead(kCommonSlot)) {
          common.cInUse = 1;
          common.lMeshNo = 0;
        } else {
          Maptraffic_tmcFree(kCommonSlot);
        }
      }
    }
    uint32_t off = 0;
    if (!ReadCellOffset(refs[k].lMeshNo, &off)) {
      SetError(kqnav::kErrMapBadSeek);
      Maptraffic_tmcFree(slot);
      return 0;
    }
    if (off == 0) continue;  // no traffic roads in this cell: the slot stays empty but claimed
    s.ulOffset = off;
    if (!TmcRead(slot)) {
      Maptraffic_tmcFree(slot);
      return 0;
    }
  }
  if (g_stTmcMapLay[kCommonSlot].cInUse != 0) refs[n++] = TmcLayRef{kCommonSlot, 0};
  return n;
}

// Frees the cell slots and the other whole-city slot, so only one level stays in memory apart from
// the common block. A file already loaded is reused.
int Level12(int32_t level, TmcLayRef* refs) {
  FILE* fp = level == 1 ? g_ptmcmap1 : g_ptmcmap2;
  const int slot = level == 1 ? 5 : 6;
  if (fp == nullptr) return 0;
  for (int i = 0; i < 4; ++i) Maptraffic_tmcFree(i);
  Maptraffic_tmcFree(level == 1 ? 6 : 5);
  g_ptmcmap = fp;
  TmcLaySlot& s = g_stTmcMapLay[slot];
  if (s.cInUse == 0) {
    if (!TmcRead12(slot)) {
      Maptraffic_tmcFree(slot);
      return 0;
    }
    s.cInUse = 1;
  }
  refs[0] = TmcLayRef{static_cast<int16_t>(slot), 0};
  return 1;
}

}  // namespace

void Maptraffic_tmcFree(int slot) {
  if (slot < 0 || slot >= kTmcSlots) return;
  TmcLaySlot& s = g_stTmcMapLay[slot];
  std::free(s.pData);
  std::free(s.pObj);
  s = {};
}

int Maptraffic_Mapload(int32_t level, TmcLayRef* refs, int32_t left, int32_t top, int32_t right,
                       int32_t bottom) {
  if (refs == nullptr) return 0;
  if (level == 0) return Level0(refs, left, top, right, bottom);
  if (level == 1 || level == 2) return Level12(level, refs);
  return 0;
}

// The points lead into the slot's own buffer, 8 bytes for each x and y, and are valid only until
// that slot is freed.
bool kqnav::TmcReadRoad(const TmcLaySlot& slot, int32_t road, TmcRoadView* out) {
  if (slot.pObj == nullptr || road < 0 || road >= slot.lRoadCnt) return false;
  const uint32_t at = slot.pObj[road].ulPos;  // checked when the slot was indexed
  out->key = DecodeI32(slot.pData + at);
  out->count = DecodeU16(slot.pData + at + 4);
  out->points = slot.pData + at + 6;
  return true;
}
