// Reading one mesh record into a cache slot: inflate the road and detail blocks, select the detail
// parts, and index every object with its bounding box. Everything read from the file is checked
// against the block it lies in before use.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kq/user_file.h"
#include "le_codec.h"
#include "map_errors.h"
#include "map_files.h"
#include "mesh_cache.h"
#include "mesh_index.h"
#include "mesh_io.h"
#include "pub_error.h"
#include "pub_path.h"
#include "sys_param.h"
#include "version_check.h"

namespace mf = kqnav::mesh;

namespace kqnav::mesh {
namespace {
// Counts the allocations that still succeed before one is made to fail. Negative means none fails;
// after SetAllocFailure(2) two calls succeed and the third returns null.
int m_allocFailIn = -1;
}
void SetAllocFailure(int n) { m_allocFailIn = n; }

// A request for 0 bytes is raised to 1, so a null result means failure and not an empty block.
void* MeshAlloc(std::size_t size) {
  // The decrement happens in the same test that fires, so the counter goes from 0 to -1 and just
  // one allocation fails until it is set again.
  if (m_allocFailIn >= 0 && m_allocFailIn-- == 0) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
}  // namespace kqnav::mesh

namespace {

// Blocks come from malloc, so they must go back through free. The same holds after release(): the
// slot then owns the raw pointer, and Mapload_MapFreeSingle or Mapload_MapFreeBack frees it.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<unsigned char, FreeDeleter>;

Buffer Alloc(std::size_t size) { return Buffer(static_cast<unsigned char*>(mf::MeshAlloc(size))); }

// The entries are uninitialised. The loops that index the objects must fill each one before it is
// read, and the caller stores the pointer in the slot, which owns it from then on.
template <typename T>
T* AllocTable(uint32_t count) {
  return static_cast<T*>(mf::MeshAlloc(sizeof(T) * count));
}

// A short read counts as failure. A position can be negative because ReadIndexRecord subtracts the
// bias from the stored value, hence the test before the seek.
bool ReadAt(FILE* fp, int64_t pos, unsigned char* buf, std::size_t len) {
  if (pos < 0 || std::fseek(fp, static_cast<long>(pos), SEEK_SET) != 0) return false;
  return std::fread(buf, 1, len, fp) == len;
}

enum class ObjKind { kLine, kArea, kPoint };

// Size of the object at `pos` of `data` (len bytes) and its box; 0 when it does not fit or its
// point count is 0 or above the point buffers.
uint32_t ObjectSize(const unsigned char* data, uint32_t len, uint32_t pos, ObjKind kind,
                    MeshObjRef* box) {
  const uint32_t headSize = kind == ObjKind::kLine   ? mf::kLineHeadSize
                            : kind == ObjKind::kArea ? mf::kAreaHeadSize
                                                     : mf::kPointHeadSize;
  // The first test must come before the subtraction: with pos 12 and len 10, the unsigned len -
  // pos would wrap to a huge number and pass.
  if (pos > len || len - pos < headSize) return 0;
  const unsigned char* h = data + pos;
  // Point objects have no shape points, only a head and the attribute bytes it announces, so `box`
  // is left untouched and may be null.
  if (kind == ObjKind::kPoint) {
    const uint32_t size = headSize + h[mf::kPointOffAttrLen];
    return len - pos < size ? 0 : size;
  }
  uint32_t count, attr;
  bool wide;
  if (kind == ObjKind::kLine) {
    count = kqnav::DecodeU16(h + mf::kLineOffPointCount);
    attr = h[mf::kLineOffAttrLen];
    wide = h[mf::kLineOffCoding] == mf::kCodingWide;
  } else {
    count = kqnav::DecodeU16(h + mf::kAreaOffPointCount);
    attr = h[mf::kAreaOffAttrLen];
    // Areas carry the coding in the lowest bit alone and the other bits are ignored, whereas for
    // lines the whole byte is compared.
    wide = (h[mf::kAreaOffCoding] & 1) == mf::kCodingWide;
  }
  if (count == 0 || count > mf::kMaxObjectPoints) return 0;
  const uint32_t size = headSize + mf::PointBytes(count, wide) + attr;
  // This must stay ahead of the point loop: it proves that all `count` points lie in the block
  // before they are decoded.
  if (len - pos < size) return 0;
  if (box != nullptr) {
    // The first point sets all four sides, because a zeroed box would otherwise keep 0 as a limit.
    // Points (5,7) and (9,3) give left 5, right 9, top 3, bottom 7.
    bool first = true;
    mf::ForEachMeshPoint(h + headSize, count, wide, [&](int16_t x, int16_t y) {
      if (first || x < box->nLeft) box->nLeft = x;
      if (first || x > box->nRight) box->nRight = x;
      if (first || y < box->nTop) box->nTop = y;
      if (first || y > box->nBottom) box->nBottom = y;
      first = false;
    });
  }
  return size;
}

// Both helpers only set the error word, so callers can write `return RefuseData(), 0` and report
// and leave in one statement.
void RefuseData() { kqnav::SetError(kqnav::kErrMapNoData); }
void RefuseMemory() { kqnav::SetError(kqnav::kErrMapNoMemory); }

// Inflates `packed` bytes read at `pos` into a new buffer of exactly `size` bytes (+1).
Buffer InflateAt(FILE* fp, int64_t pos, uint32_t packed, uint32_t size, unsigned char* readBuf,
                 bool* memFail) {
  *memFail = false;
  // `readBuf` belongs to the caller and must hold at least `packed` bytes; both callers size it
  // from the lengths in the mesh head.
  if (!ReadAt(fp, pos, readBuf, packed)) return nullptr;
  Buffer out = Alloc(static_cast<std::size_t>(size) + 1);
  if (!out) {
    *memFail = true;
    return nullptr;
  }
  // `got` goes in as the room available and is compared afterwards, so a stream that does not
  // yield exactly the size announced in the head is refused.
  unsigned long got = size;
  if (PUB_uncompress(out.get(), &got, readBuf, packed) != 0 || got != size) return nullptr;
  return out;
}

// Road table of an inflated road block; false when an object does not fit (or no memory).
bool BuildRoadTable(MapLaySlot* s, bool* memFail) {
  *memFail = false;
  if (s->ulRoadSize < mf::kRoadBlockHeadSize) return false;
  const uint16_t count = kqnav::DecodeU16(s->pRoadData);
  s->nRoadCount = 0;
  // A block that announces no roads is valid: it stays held by the slot, without table or index.
  if (count == 0) return true;
  s->pRoadTable = AllocTable<MeshObjRef>(count);
  if (s->pRoadTable == nullptr) {
    *memFail = true;
    return false;
  }
  s->lBytesHeld += static_cast<int32_t>(sizeof(MeshObjRef) * count);
  // From here the count covers entries not yet filled. If an object is refused below, the table is
  // only partly set, so the road layer must be freed and not used.
  s->nRoadCount = count;
  uint32_t pos = mf::kRoadBlockHeadSize;
  for (uint32_t i = 0; i < count; ++i) {
    MeshObjRef& r = s->pRoadTable[i];
    r = MeshObjRef{};
    r.ulOffset = pos;
    // No offsets are stored. Objects lie back to back, so the size of each one gives the start of
    // the next, and one bad object makes all later ones unreachable.
    const uint32_t size = ObjectSize(s->pRoadData, s->ulRoadSize, pos, ObjKind::kLine, &r);
    if (size == 0) return false;
    pos += size;
  }
  // The index is built from the boxes, so it has to wait until the loop has filled them all.
  s->pRoadIndex = mf::BuildObjectIndex(s->pRoadTable, count);
  return true;
}

// Reads and indexes the road layer of the record at `pos` of `fp` into `s`.
// Result 1, or 0 with the slot's road layer left for the caller to free.
int ReadRoadLayer(MapLaySlot* s, FILE* fp, int64_t pos, uint32_t c1, uint32_t u1,
                  unsigned char* readBuf) {
  // An unpacked size of 0 means the mesh has no road layer, which is a success and leaves the
  // slot's road fields alone.
  if (u1 == 0) return 1;
  bool memFail = false;
  if (c1 == 0) {
    // Stored length without a stream: nothing to inflate.
    RefuseData();
    return 0;
  }
  // The road stream follows the mesh head directly; the detail stream starts `c1` bytes later, as
  // Mapload_layRead computes.
  Buffer road = InflateAt(fp, pos + mf::kMeshHeadSize, c1, u1, readBuf, &memFail);
  if (!road) {
    memFail ? RefuseMemory() : RefuseData();
    return 0;
  }
  // The slot takes ownership before the table is built, so after a failure below the block is
  // released by freeing the slot.
  s->pRoadData = road.release();
  s->ulRoadSize = u1;
  s->lBytesHeld += static_cast<int32_t>(u1);
  if (!BuildRoadTable(s, &memFail)) {
    memFail ? RefuseMemory() : RefuseData();
    return 0;
  }
  return 1;
}

// One part of the detail block: its length in bytes and how many lines, areas and points it holds,
// stored in that order in its data.
struct PartEntry {
  uint32_t length;
  uint16_t lines, areas, points;
};

PartEntry ReadPartEntry(const unsigned char* e) {
  return {kqnav::DecodeU32(e + mf::kPartOffLength), kqnav::DecodeU16(e + mf::kPartOffLines),
          kqnav::DecodeU16(e + mf::kPartOffAreas), kqnav::DecodeU16(e + mf::kPartOffPoints)};
}

// Expects a slot without detail tables and counts of at most 65535, since the fields have 16 bits.
// The counts are set first, so after a failure they may exceed what is allocated and the slot must
// be freed. A count of 0 leaves its pointer as it was.
bool AllocDetailTables(MapLaySlot* s, uint32_t lines, uint32_t areas, uint32_t points) {
  s->nLineCount = static_cast<uint16_t>(lines);
  s->nAreaCount = static_cast<uint16_t>(areas);
  s->nPointCount = static_cast<uint16_t>(points);
  if (lines > 0) {
    if ((s->pLineTable = AllocTable<MeshObjRef>(lines)) == nullptr) return false;
    s->lBytesHeld += static_cast<int32_t>(sizeof(MeshObjRef) * lines);
  }
  if (areas > 0) {
    if ((s->pAreaTable = AllocTable<MeshObjRef>(areas)) == nullptr) return false;
    s->lBytesHeld += static_cast<int32_t>(sizeof(MeshObjRef) * areas);
  }
  if (points > 0) {
    if ((s->pPointTable = AllocTable<MeshPointRef>(points)) == nullptr) return false;
    s->lBytesHeld += static_cast<int32_t>(sizeof(MeshPointRef) * points);
  }
  return true;
}

// Selects the parts of an inflated detail block into the slot. 1, or 0 with the error word set.
int LoadDetail(MapLaySlot* s, const unsigned char* blk, uint32_t len, int16_t level) {
  if (len < 1) return RefuseData(), 0;
  // In memory mode 1 only the quarters named in the slot's ulPartSet are kept; otherwise all four
  // are.
  const bool small = g_kqNEGlobal.cMemMode == 1;
  if (blk[mf::kDetailOffParts] == mf::kQuarteredParts) {
    if (len < static_cast<uint32_t>(mf::kQuarterDataOff)) return RefuseData(), 0;
    PartEntry e[4];
    uint64_t start[4];
    // Summed in 64 bits so that the check against `len` holds: four lengths of 0x40000000 would
    // add up to 0 in 32 bits and seem to fit.
    uint64_t at = mf::kQuarterDataOff;
    for (int q = 0; q < 4; ++q) {
      e[q] = ReadPartEntry(blk + mf::kFirstPartEntry + q * mf::kPartEntrySize);
      start[q] = at;
      at += e[q].length;
    }
    if (at > len) return RefuseData(), 0;  // the parts run past the block
    int32_t sel[4];
    // The selection holds quarter numbers from 1 to 4, hence the `- 1` wherever it indexes the
    // entries, the starts or stQuarter.
    const int n = Mapload_GetMapDetail(small ? s->ulPartSet : 0xF, sel);
    uint32_t lines = 0, areas = 0, points = 0, bytes = 0;
    for (int i = 0; i < n; ++i) {
      const PartEntry& p = e[sel[i] - 1];
      if (!small && level == 0) {
        MeshQuarter& mq = s->stQuarter[sel[i] - 1];
        mq.nFirstLine = static_cast<uint16_t>(lines);
        mq.nLineCount = p.lines;
        mq.nFirstArea = static_cast<uint16_t>(areas);
        mq.nAreaCount = p.areas;
        mq.nFirstPoint = static_cast<uint16_t>(points);
        mq.nPointCount = p.points;
      }
      lines += p.lines;
      areas += p.areas;
      points += p.points;
      bytes += p.length;
    }
    if (lines > 0xFFFF || areas > 0xFFFF || points > 0xFFFF) return RefuseData(), 0;
    // The tables are sized for all selected quarters together, before any is indexed, because
    // Mapload_MapBackData checks its ranges against the counts set here.
    if (!AllocDetailTables(s, lines, areas, points)) return RefuseMemory(), 0;
    // With no quarter selected the load succeeds with empty tables and no detail data.
    if (n == 0) return 1;
    Buffer data = Alloc(static_cast<std::size_t>(bytes) + 1);
    if (!data) return RefuseMemory(), 0;
    s->pDetailData = data.release();
    s->ulDetailSize = bytes;
    uint32_t run = 0, l = 0, a = 0, pt = 0;
    for (int i = 0; i < n; ++i) {
      const PartEntry& p = e[sel[i] - 1];
      // Selected quarters are packed without gaps: if only 1 and 3 are kept, 3 starts where 1
      // ends. Passing `run` as the base makes the stored offsets count from the start of
      // pDetailData, not from the inflated block.
      std::memcpy(s->pDetailData + run, blk + start[sel[i] - 1], p.length);
      // The slot number is recovered from the pointer, so `s` must be an element of g_stMapLay and
      // not a caller's own record.
      if (!Mapload_MapBackData(static_cast<int16_t>(s - g_stMapLay), s->pDetailData + run, p.length,
                               0, run, l, a, pt, p.lines, p.areas, p.points)) {
        return 0;
      }
      run += p.length;
      l += p.lines;
      a += p.areas;
      pt += p.points;
    }
    return 1;
  }
  // One whole part.
  if (len < static_cast<uint32_t>(mf::kWholeDataOff)) return RefuseData(), 0;
  const PartEntry p = ReadPartEntry(blk + mf::kFirstPartEntry);
  // The check above guarantees that this subtraction cannot wrap.
  if (p.length > len - mf::kWholeDataOff) return RefuseData(), 0;
  // An undivided mesh overrides whatever quarters were asked for: its single part is kept in every
  // memory mode.
  s->ulPartSet = mf::kPartSetWhole;
  Buffer data = Alloc(static_cast<std::size_t>(p.length) + 1);
  if (!data) return RefuseMemory(), 0;
  s->pDetailData = data.release();
  s->ulDetailSize = p.length;
  std::memcpy(s->pDetailData, blk + mf::kWholeDataOff, p.length);
  if (!AllocDetailTables(s, p.lines, p.areas, p.points)) return RefuseMemory(), 0;
  return Mapload_MapBackData(static_cast<int16_t>(s - g_stMapLay), s->pDetailData, p.length, 0, 0,
                             0, 0, 0, p.lines, p.areas, p.points);
}

}  // namespace

// Largest of the four lengths in a mesh head. One value then serves both for the size limit and
// for a buffer that fits either stream.
uint32_t Mapload_CalCulate(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t m = a;
  if (b > m) m = b;
  if (c > m) m = c;
  if (d > m) m = d;
  return m;
}

// Writes the selected quarter numbers in ascending order and returns how many. `quarters` needs
// room for four; with quarters 1 and 3 selected it receives 1, 3 and the result is 2.
int Mapload_GetMapDetail(uint32_t partSet, int32_t* quarters) {
  int n = 0;
  for (int q = 1; q <= 4; ++q) {
    if (partSet & g_ulBit[q - 1]) quarters[n++] = q;
  }
  return n;
}

// Returns 1 when the held quarters cover all those wanted, also when none is wanted. Wanting 1 and
// 2 while holding 1 and 3 gives 0; extra held quarters do not matter.
int Mapload_CampMapDetail(uint32_t newSet, uint32_t heldSet) {
  for (int q = 1; q <= 4; ++q) {
    if ((newSet & g_ulBit[q - 1]) && !(heldSet & g_ulBit[q - 1])) return 0;
  }
  return 1;
}

// Indexes one part by walking its lines, then areas, then points from `start`. The tables must
// already be allocated, and `firstLine`, `firstArea` and `firstPoint` say where this part's
// entries go. A null source or bad slot returns 0 without touching the error word; other refusals
// set it.
int Mapload_MapBackData(int16_t slot, const unsigned char* src, uint32_t srcLen, uint32_t start,
                        uint32_t base, uint32_t firstLine, uint32_t firstArea, uint32_t firstPoint,
                        uint32_t lineCount, uint32_t areaCount, uint32_t pointCount) {
  if (src == nullptr) return 0;
  if (slot < 0 || slot >= kMapLaySlots) return 0;
  MapLaySlot* s = &g_stMapLay[slot];
  if (firstLine + lineCount > s->nLineCount || firstArea + areaCount > s->nAreaCount ||
      firstPoint + pointCount > s->nPointCount) {
    RefuseData();
    return 0;
  }
  uint32_t pos = start;
  for (uint32_t i = 0; i < lineCount; ++i) {
    MeshObjRef& r = s->pLineTable[firstLine + i];
    r = MeshObjRef{};
    // `pos` counts within this part while `base` is the part's place in the slot's data, so a part
    // at 500 with an object at 40 stores 540.
    r.ulOffset = base + pos;
    const uint32_t size = ObjectSize(src, srcLen, pos, ObjKind::kLine, &r);
    if (size == 0) return RefuseData(), 0;
    pos += size;
  }
  for (uint32_t i = 0; i < areaCount; ++i) {
    MeshObjRef& r = s->pAreaTable[firstArea + i];
    r = MeshObjRef{};
    r.ulOffset = base + pos;
    const uint32_t size = ObjectSize(src, srcLen, pos, ObjKind::kArea, &r);
    if (size == 0) return RefuseData(), 0;
    pos += size;
  }
  for (uint32_t i = 0; i < pointCount; ++i) {
    MeshPointRef& r = s->pPointTable[firstPoint + i];
    // The table comes from malloc and holds arbitrary bytes, so the shown mark has to be cleared
    // explicitly.
    r.ulShown = 0;
    r.ulOffset = base + pos;
    const uint32_t size = ObjectSize(src, srcLen, pos, ObjKind::kPoint, nullptr);
    if (size == 0) return RefuseData(), 0;
    pos += size;
  }
  return 1;
}

// Needs g_pMaplayfp open and the slot's stIndex filled beforehand. On success the file is closed
// here; on failure it stays open and the slot may be partly filled, both left to the caller. A
// busy reader, a bad slot or a missing file returns 0 without setting the error word.
int Mapload_layRead(int16_t slot, int16_t readRoads, int16_t level) {
  if (m_MutexmapRead == 1) return 0;
  if (slot < 0 || slot >= kMapLaySlots) return 0;
  m_MutexmapRead = 1;
  // Clears the busy flag on every return below, so an early exit cannot block later reads.
  struct Release {
    ~Release() { m_MutexmapRead = 0; }
  } release;
  MapLaySlot* s = &g_stMapLay[slot];
  // A kept road layer (block and table) stays counted: the cache limit sums these.
  s->lBytesHeld = readRoads == 1 || s->pRoadData == nullptr
                      ? 0
                      : static_cast<int32_t>(s->ulRoadSize + sizeof(MeshObjRef) * s->nRoadCount);
  if (g_pMaplayfp == nullptr) return 0;
  FILE* fp = g_pMaplayfp;
  const int64_t pos = s->stIndex.llPosition;
  unsigned char head[mf::kMeshHeadSize];
  if (!ReadAt(fp, pos, head, sizeof head)) return RefuseData(), 0;
  const uint32_t c1 = kqnav::DecodeU32(head + mf::kMeshOffRoadPacked);
  const uint32_t u1 = kqnav::DecodeU32(head + mf::kMeshOffRoadSize);
  const uint32_t c2 = kqnav::DecodeU32(head + mf::kMeshOffDetailPacked);
  const uint32_t u2 = kqnav::DecodeU32(head + mf::kMeshOffDetailSize);
  // The lengths come from the file, so they are limited before any of them sizes an allocation.
  if (Mapload_CalCulate(c1, u1, c2, u2) > mf::kMaxBlockSize) return RefuseData(), 0;
  Buffer readBuf = Alloc(static_cast<std::size_t>(Mapload_CalCulate(c1, u1, c2, u2)) + 1);
  if (!readBuf) return RefuseMemory(), 0;
  // When roads are not requested their stream is skipped, yet `c1` is still needed to find the
  // detail stream behind it.
  if (readRoads == 1 && !ReadRoadLayer(s, fp, pos, c1, u1, readBuf.get())) return 0;
  if (u2 > 0) {
    if (c2 == 0) return RefuseData(), 0;
    bool memFail = false;
    Buffer detail = InflateAt(fp, pos + mf::kMeshHeadSize + c1, c2, u2, readBuf.get(), &memFail);
    if (!detail) return memFail ? RefuseMemory() : RefuseData(), 0;
    // The whole inflated block counts toward the cache limit, whatever part of it is kept.
    s->lBytesHeld += static_cast<int32_t>(u2);
    // The packed bytes are no longer needed; freeing them before the parts are copied lowers the
    // peak memory use.
    readBuf.reset();
    if (!LoadDetail(s, detail.get(), u2, level)) return 0;
    s->pLineIndex = mf::BuildObjectIndex(s->pLineTable, s->nLineCount);
    // The new point index is built from the slot itself, so it must follow LoadDetail, and the old
    // one is freed before its pointer is overwritten.
    mf::FreePointIndex(s->pPointIndex);
    s->pPointIndex = mf::BuildPointIndex(*s);
  }
  std::fclose(g_pMaplayfp);
  g_pMaplayfp = nullptr;
  return 1;
}

// Works on cache slots and on callers' own records alike. The record must be zeroed or loaded
// before, since every pointer in it is freed.
void Mapload_MapFreeSingle(MapLaySlot* rec) {
  if (rec == nullptr) return;
  std::free(rec->pRoadData);
  std::free(rec->pDetailData);
  std::free(rec->pRoadTable);
  std::free(rec->pLineTable);
  std::free(rec->pAreaTable);
  std::free(rec->pPointTable);
  mf::FreeObjectIndex(rec->pRoadIndex);
  mf::FreeObjectIndex(rec->pLineIndex);
  mf::FreePointIndex(rec->pPointIndex);
  // Clears stIndex as well, so callers that reload a record must set the index after this call.
  // The null pointers also make a repeated free harmless.
  std::memset(rec, 0, sizeof *rec);
}

void Mapload_MapFree(int16_t slot) {
  if (slot < 0 || slot >= kMapLaySlots) return;
  Mapload_MapFreeSingle(&g_stMapLay[slot]);
}

// Drops the detail layer but keeps the roads and stIndex, so the parts can be read again without
// the road layer. lBytesHeld is not adjusted here; Mapload_layRead recounts it from the kept
// roads.
void Mapload_MapFreeBack(int16_t slot) {
  if (slot < 0 || slot >= kMapLaySlots) return;
  MapLaySlot* s = &g_stMapLay[slot];
  std::free(s->pDetailData);
  std::free(s->pLineTable);
  std::free(s->pAreaTable);
  std::free(s->pPointTable);
  mf::FreeObjectIndex(s->pLineIndex);
  s->pLineIndex = nullptr;
  mf::FreePointIndex(s->pPointIndex);
  s->pPointIndex = nullptr;
  s->pDetailData = nullptr;
  s->pLineTable = s->pAreaTable = nullptr;
  s->pPointTable = nullptr;
  s->ulDetailSize = 0;
  s->nLineCount = s->nAreaCount = s->nPointCount = 0;
  s->ulPartSet = 0;
  std::memset(s->stQuarter, 0, sizeof s->stQuarter);
}

namespace kqnav::mesh {

namespace {
// A record as stored (its position not yet reduced by the bias, which may change).
struct KeptRecord {
  int32_t meshNo;  // 0: empty
  int level;
  bool read;  // false: the file does not hold it whole
  unsigned char bytes[kIndexRecordSize];
};
// Each mesh and level maps to one fixed entry, and a newcomer replaces whatever is there, so no
// search or ageing is needed.
constexpr int kKeptRecords = 256;
KeptRecord m_keptRecords[kKeptRecords];
}  // namespace

// Zeroing gives every entry mesh number 0, which ReadIndexRecord refuses to look up, so a cleared
// entry cannot match.
void ForgetIndexRecords() { std::memset(m_keptRecords, 0, sizeof m_keptRecords); }

// Reads the index record of mesh `meshNo` of `level`; false when the index is not open or short.
bool ReadIndexRecord(int level, int32_t meshNo, MeshIndexRecord* rec) {
  *rec = MeshIndexRecord{};
  FILE* idx = level == 0 ? g_pIdx0 : level == 1 ? g_pIdx1 : level == 2 ? g_pIdx2 : nullptr;
  if (idx == nullptr || meshNo <= 0) return false;
  // The levels of one mesh fall into neighbouring entries. Mesh 100 of level 1 gives 301 and so
  // entry 45; mesh 356 of level 1 gives 1069, also 45, and the two displace each other.
  KeptRecord& kept = m_keptRecords[(static_cast<uint32_t>(meshNo) * 3u + level) % kKeptRecords];
  if (kept.meshNo != meshNo || kept.level != level) {
    // The key is stored even when the read then fails, so a mesh the index lacks is remembered too
    // and costs one read.
    kept.meshNo = meshNo;
    kept.level = level;
    kept.read = ReadAt(idx, kIndexHeadSize + static_cast<int64_t>(kIndexRecordSize) * meshNo,
                       kept.bytes, sizeof kept.bytes);
  }
  // A record the file does not hold whole comes back zeroed: no mesh.
  if (!kept.read) return true;
  const unsigned char* b = kept.bytes;
  rec->lWestLon = kqnav::DecodeI32(b + kRecOffWestLon);
  rec->lNorthLat = kqnav::DecodeI32(b + kRecOffNorthLat);
  // Widened to 64 bits before the subtraction, so a bias above the stored position gives a
  // negative value, which ReadAt refuses, and not a wrapped one.
  rec->llPosition = static_cast<int64_t>(kqnav::DecodeU32(b + kRecOffPosition)) - g_lDataoff;
  rec->ulWord3 = kqnav::DecodeU32(b + 12);
  std::memcpy(rec->szRegion, b + kRecOffRegion, kRegionLen);  // szRegion[8] stays 0
  return true;
}

// Opens the region's mesh file of `level` for the record; null when the path does not fit or the
// region name would leave the map directory.
FILE* OpenMeshFile(int level, const MeshIndexRecord& rec) {
  if (g_pMapDir == nullptr) return nullptr;
  if (std::strchr(rec.szRegion, '/') != nullptr || std::strchr(rec.szRegion, '\\') != nullptr ||
      std::strcmp(rec.szRegion, "..") == 0 || std::strcmp(rec.szRegion, ".") == 0) {
    return nullptr;
  }
  // `level` indexes this table unchecked and must be below kLevels. Nothing is put between
  // directory and region, so g_pMapDir must end in a separator: "maps/" and "china" give
  // "maps/china/map0.dat".
  static const char* const kFormats[kLevels] = {"%s%s%cmap0.dat", "%s%s%cmap1.dat",
                                                "%s%s%cmap2.dat"};
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, kFormats[level], g_pMapDir, rec.szRegion, g_chSlash))
    return nullptr;
  return kq::userfile::OpenReadStream(path);
}

}  // namespace kqnav::mesh

namespace {

// Loads the road layer alone into a record. An owned file is closed on every path; a borrowed one
// stays open.
int ReadSingle(MapLaySlot* rec, int32_t meshNo, FILE* fp, bool ownFile) {
  auto done = [&](int r) {
    if (ownFile && fp != nullptr) std::fclose(fp);
    return r;
  };
  const int64_t pos = rec->stIndex.llPosition;
  unsigned char head[mf::kMeshHeadSize];
  if (!ReadAt(fp, pos, head, sizeof head)) return done(0);
  const uint32_t c1 = kqnav::DecodeU32(head + mf::kMeshOffRoadPacked);
  const uint32_t u1 = kqnav::DecodeU32(head + mf::kMeshOffRoadSize);
  // Lengths below 20 count as a mesh without usable roads: the result is 0 with the error word
  // left alone, and a borrowed file is rewound.
  if (c1 < 20 || u1 < 20) {
    if (!ownFile) std::rewind(fp);
    return done(0);
  }
  if (c1 > mf::kMaxBlockSize || u1 > mf::kMaxBlockSize) return RefuseData(), done(0);
  Buffer readBuf = Alloc(static_cast<std::size_t>(c1 > u1 ? c1 : u1) + 1);
  if (!readBuf) return RefuseMemory(), done(0);
  (void)meshNo;
  rec->lBytesHeld = 0;
  const int ok = ReadRoadLayer(rec, fp, pos, c1, u1, readBuf.get());
  // A mesh with no roads is reported like a failure. The record is emptied, stIndex included, so
  // nothing half loaded reaches the caller.
  if (!ok || rec->nRoadCount == 0) {
    Mapload_MapFreeSingle(rec);
    return done(0);
  }
  return done(1);
}

}  // namespace

// The index is looked up first, so when it is not open the record keeps its old content. After
// that the old content is gone, even if the mesh turns out not to exist.
int Mapload_layReadSingle(MapLaySlot* rec, int32_t meshNo) {
  if (rec == nullptr) return 0;
  MeshIndexRecord idx;
  if (!mf::ReadIndexRecord(0, meshNo, &idx)) return 0;
  Mapload_MapFreeSingle(rec);
  rec->stIndex = idx;
  if (idx.lWestLon == 0) return 0;
  FILE* fp = mf::OpenMeshFile(0, idx);
  if (fp == nullptr) return 0;
  return ReadSingle(rec, meshNo, fp, true);
}

// Takes a file the caller already has open, which must be the level-0 file of the mesh's region,
// as this is not checked. Reading seeks to absolute positions, so the file's current position does
// not matter.
int Mapload_layReadSingleEx(MapLaySlot* rec, int32_t meshNo, FILE* fp) {
  if (rec == nullptr || fp == nullptr) return 0;
  MeshIndexRecord idx;
  if (!mf::ReadIndexRecord(0, meshNo, &idx)) return 0;
  Mapload_MapFreeSingle(rec);
  rec->stIndex = idx;
  if (idx.lWestLon == 0) return 0;
  return ReadSingle(rec, meshNo, fp, false);
}
