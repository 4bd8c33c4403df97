/*
 * Answers repeated searches of the same meshes from memory. After the loader has filled the shared
 * buffers in g_stPoiParams, KeepLoaded copies them, reads the matching location, address and
 * telephone records and sorts the places into a grid; FindKept then returns that mesh and
 * LoadKeptMesh puts its data back into the buffers. KeptMeshIdx does the same for the entry lists
 * of mesh numbers. Both kinds share one store and one byte budget, so a pointer to a kept mesh
 * holds only until the next call that keeps something or forgets everything.
 */
#include "poi_kept.h"

#include <cstring>
#include <memory>
#include <unordered_map>

#include "le_codec.h"
#include "poi_file_format.h"
#include "poi_io.h"
#include "poi_search.h"

namespace kqnav::poi {
namespace {

namespace fmt = kqnav::poifmt;

struct EntryList {
  int count = 0;
  POIMESHIDX e[KQPF_MESHIDX_MAX];
};
constexpr uint64_t kEntryListBytes = sizeof(EntryList) + 32;

// `bytes` is charged for both maps together. `clock` goes up by one at each find or keep of a
// mesh, so the lowest `used` marks the mesh untouched for longest.
struct Kept {
  std::unordered_map<uint64_t, std::unique_ptr<KeptMesh>> meshes;
  std::unordered_map<int32_t, EntryList> entries;
  uint64_t bytes = 0;
  uint64_t clock = 0;
  uint64_t budget = kKeptMeshBudget;
};
Kept& TheKept() {
  static Kept k;
  return k;
}

// Area in the high 32 bits, record offset in the low 32, so distinct pairs never collide: area 1
// with offset 0x20 gives 0x100000020.
uint64_t KeyOf(int32_t area, uint32_t recOff) {
  return static_cast<uint64_t>(static_cast<uint32_t>(area)) << 32 | recOff;
}

// Lets the least recently searched meshes go until `more` bytes fit the budget.
void MakeRoom(uint64_t more) {
  Kept& k = TheKept();
  if (k.bytes + more <= k.budget) return;
  // Down to three quarters of the budget, so that eviction is not paid at every keep.
  while (k.bytes + more > k.budget * 3 / 4 && !k.meshes.empty()) {
    auto oldest = k.meshes.begin();
    for (auto it = k.meshes.begin(); it != k.meshes.end(); ++it)
      if (it->second->used < oldest->second->used) oldest = it;
    k.bytes -= oldest->second->bytes;
    k.meshes.erase(oldest);
  }
  // Entry lists go only when dropping every mesh was not enough, and then all at once.
  if (k.bytes + more > k.budget) {
    k.bytes -= kEntryListBytes * k.entries.size();
    k.entries.clear();
  }
}

// An empty read succeeds whatever the offset, where ReadAt would still refuse one past the end of
// the file.
bool ReadBlock(FILE* fp, uint64_t off, void* out, std::size_t n) {
  return n == 0 || ReadAt(fp, off, out, n);
}

}  // namespace

KeptMesh* FindKept(int32_t area, uint32_t recOff) {
  Kept& k = TheKept();
  const auto it = k.meshes.find(KeyOf(area, recOff));
  if (it == k.meshes.end()) return nullptr;
  it->second->used = ++k.clock;
  return it->second.get();
}

KeptMesh* KeepLoaded(int32_t area, uint32_t recOff, const POIMESHINFO* rec) {
  POIPARAMS& p = g_stPoiParams;
  if (p.fpPdtFile == nullptr || p.pusIndex == nullptr || p.pstMeshList == nullptr) return nullptr;
  const int32_t* w = rec[0].alWord;
  const POIAREAHEAD& a = p.stAreaHead;
  const int64_t count = w[fmt::kMwCount] < p.iIndexCap ? w[fmt::kMwCount] : p.iIndexCap;
  // Place numbers and cell starts are stored as uint16_t, which bounds the count.
  if (count <= 0 || count > 0xFFFF) return nullptr;
  auto m = std::make_unique<KeptMesh>();
  m->area = area;
  m->recOff = recOff;
  std::memcpy(m->rec, rec, sizeof m->rec);
  m->head = a;
  m->count = static_cast<int32_t>(count);
  // What the loader read of the names (the same test as its own), and the following record.
  const int32_t next = rec[1].alWord[fmt::kMwFirst];
  const int32_t first = w[fmt::kMwFirst];
  int64_t names;
  // The next record follows on when its first place is this one's first plus count, such as 40 +
  // 10 = 50. The names then end where its names begin; otherwise they run to the end of the area's
  // name block.
  if (int64_t{next} == int64_t{first} + w[fmt::kMwCount] && next < a.iPoiCount && p.iMeshCap >= 2) {
    m->twoRecs = true;
    names = int64_t{rec[1].alWord[fmt::kMwNameOff]} - w[fmt::kMwNameOff];
  } else {
    names = int64_t{a.ulNameEnd} - w[fmt::kMwNameOff];
  }
  const int64_t from = w[fmt::kMwNameOff];
  if (!(names > 0 && names <= p.iDataBufSize && from >= a.ulNameOff &&
        from - a.ulNameOff + names <= p.iMaxDataSize) ||
      p.pDataBuf == nullptr)
    return nullptr;
  m->names.assign(p.pDataBuf, p.pDataBuf + names);
  // Every name, address and telephone of the mesh within what is read here.
  int64_t nameBytes = 0, addrUnits = 0, tels = 0;
  // Each index word packs a name length in 2-byte units, a 5-bit address length (0 to 31 units)
  // and a telephone flag. Their sums give the sizes of the blocks to read.
  for (int64_t l = 0; l < count; ++l) {
    const uint16_t word = p.pusIndex[l];
    nameBytes += 2 * (word & fmt::kIwNameMask);
    addrUnits += (word >> fmt::kIwAddrShift) & 0x1F;
    tels += (word & fmt::kIwTelBit) != 0 ? 1 : 0;
  }
  if (nameBytes > names) return nullptr;
  std::vector<unsigned char> loc(static_cast<std::size_t>(fmt::kLocSize * count));
  std::vector<unsigned char> addr(static_cast<std::size_t>(2 * addrUnits));
  std::vector<unsigned char> tel(static_cast<std::size_t>(4 * tels));
  // Location records come after the 2-byte index words of all the area's places, 8 bytes each:
  // with the index at 100, 10 places and first place 3, this is 100 + 20 + 24 = 144.
  const uint64_t locAt = uint64_t{a.ulIndexOff} + 2ull * static_cast<uint32_t>(a.iPoiCount) +
                         8ull * static_cast<uint32_t>(first);
  if (!ReadBlock(p.fpPdtFile, locAt, loc.data(), loc.size()) ||
      (addrUnits > 0 &&
       (w[fmt::kMwAddrOff] < 0 || !ReadBlock(p.fpPdtFile, static_cast<uint32_t>(w[fmt::kMwAddrOff]),
                                             addr.data(), addr.size()))) ||
      (tels > 0 &&
       (w[fmt::kMwTelOff] < 0 ||
        !ReadBlock(p.fpPdtFile, static_cast<uint32_t>(w[fmt::kMwTelOff]), tel.data(), tel.size()))))
    return nullptr;
  m->addr.resize(static_cast<std::size_t>(addrUnits));
  for (int64_t i = 0; i < addrUnits; ++i) m->addr[i] = kqnav::DecodeU16(addr.data() + 2 * i);
  m->places.resize(static_cast<std::size_t>(count));
  // Offsets are running sums of the lengths before, so places must be walked in record order:
  // names of 3 and 5 units start at bytes 0 and 6, and the next at 16.
  int64_t at = 0, au = 0, tk = 0;
  for (int64_t l = 0; l < count; ++l) {
    KeptPlace& pl = m->places[static_cast<std::size_t>(l)];
    const unsigned char* r = loc.data() + fmt::kLocSize * l;
    const uint16_t word = p.pusIndex[l];
    pl.roadNo = kqnav::DecodeU16(r);
    pl.code = kqnav::DecodeU16(r + 2);
    pl.x = kqnav::DecodeI16(r + 4);
    pl.y = kqnav::DecodeI16(r + 6);
    pl.word = word;
    pl.nameAt = static_cast<uint32_t>(at);
    at += 2 * (word & fmt::kIwNameMask);
    const int alen = (word >> fmt::kIwAddrShift) & 0x1F;
    pl.addrAt = alen != 0 ? static_cast<int32_t>(au) : -1;
    au += alen;
    pl.tel = 0;
    if ((word & fmt::kIwTelBit) != 0) pl.tel = kqnav::DecodeU32(tel.data() + 4 * tk++);
  }
  // The grid of cells over the places' extent.
  m->minX = m->maxX = m->places[0].x;
  m->minY = m->maxY = m->places[0].y;
  for (const KeptPlace& pl : m->places) {
    m->minX = pl.x < m->minX ? pl.x : m->minX;
    m->maxX = pl.x > m->maxX ? pl.x : m->maxX;
    m->minY = pl.y < m->minY ? pl.y : m->minY;
    m->maxY = pl.y > m->maxY ? pl.y : m->maxY;
  }
  // The + 1 keeps the farthest place in the last cell (offset 99 of span 100 gives 99 * 16 / 100 =
  // 15) and avoids dividing by zero when all places share a coordinate.
  const int64_t spanX = int64_t{m->maxX} - m->minX + 1, spanY = int64_t{m->maxY} - m->minY + 1;
  std::vector<uint16_t> cellOf(static_cast<std::size_t>(count));
  m->cellStart.assign(kKeptCells * kKeptCells + 1, 0);
  for (int64_t l = 0; l < count; ++l) {
    const KeptPlace& pl = m->places[static_cast<std::size_t>(l)];
    const int cx = static_cast<int>((pl.x - m->minX) * kKeptCells / spanX);
    const int cy = static_cast<int>((pl.y - m->minY) * kKeptCells / spanY);
    cellOf[l] = static_cast<uint16_t>(cy * kKeptCells + cx);
    ++m->cellStart[cellOf[l] + 1];
  }
  // Counts were put one slot up, so the running sum turns them into starts: cells holding 2, 0 and
  // 3 places start at 0, 2 and 2, and the last ends at 5.
  for (int c = 0; c < kKeptCells * kKeptCells; ++c) m->cellStart[c + 1] += m->cellStart[c];
  m->byCell.resize(static_cast<std::size_t>(count));
  std::vector<uint16_t> fill(m->cellStart.begin(), m->cellStart.end() - 1);
  for (int64_t l = 0; l < count; ++l) m->byCell[fill[cellOf[l]]++] = static_cast<uint16_t>(l);
  m->bytes = sizeof(KeptMesh) + sizeof(KeptPlace) * m->places.size() + m->names.size() +
             2 * m->addr.size() + 2 * m->cellStart.size() + 2 * m->byCell.size() + 64;
  // A mesh above a quarter of the budget (2 MiB of the default 8) is not kept, so that it cannot
  // push out most of the others.
  if (m->bytes > TheKept().budget / 4) return nullptr;
  // Room is made before the insertion, so the new mesh cannot be the one evicted.
  MakeRoom(m->bytes);
  Kept& k = TheKept();
  m->used = ++k.clock;
  k.bytes += m->bytes;
  KeptMesh* out = m.get();
  k.meshes[KeyOf(area, recOff)] = std::move(m);
  return out;
}

int KeptMeshIdx(int32_t m, POIMESHIDX* out) {
  Kept& k = TheKept();
  const auto it = k.entries.find(m);
  if (it != k.entries.end()) {
    std::memcpy(out, it->second.e, sizeof(POIMESHIDX) * static_cast<std::size_t>(it->second.count));
    return it->second.count;
  }
  EntryList l;
  l.count = KQPF_GetMeshIdxOff(m, l.e);
  // A negative count would turn into a huge size in the copy below.
  if (l.count < 0) l.count = 0;
  // This may clear the entry map, so the new list is held in a local and stored afterwards.
  MakeRoom(kEntryListBytes);
  k.entries[m] = l;
  k.bytes += kEntryListBytes;
  std::memcpy(out, l.e, sizeof(POIMESHIDX) * static_cast<std::size_t>(l.count));
  return l.count;
}

void ForgetKeptMeshes() {
  Kept& k = TheKept();
  k.meshes.clear();
  k.entries.clear();
  k.bytes = 0;
}

uint64_t KeptMeshBytes() { return TheKept().bytes; }

// Evicts nothing by itself; a smaller budget takes effect at the next keep.
void SetKeptMeshBudget(uint64_t bytes) { TheKept().budget = bytes != 0 ? bytes : kKeptMeshBudget; }

int LoadKeptMesh(const KeptMesh& m) {
  POIPARAMS& p = g_stPoiParams;
  if (p.iLibState < 1 || p.fpPdtFile == nullptr) return 0;
  std::memset(&p.stAreaHead, 0, sizeof p.stAreaHead);
  // Buffers of other sizes are released and allocated again at the sizes for a single mesh.
  if (p.iDataBufSize != p.iMeshDataSize || p.iIndexCap != p.iMeshPoiNum) {
    KQPF_AreaMemFree();
    p.iDataBufSize = p.iMeshDataSize;
    p.iIndexCap = p.iMeshPoiNum;
    p.iMeshCap = 16;
  }
  const int r = KQPF_AreaMemMalloc();
  if (r != 1) return r;
  // The copies below are unchecked, so the mesh must fit the buffers here.
  if (m.count > p.iIndexCap || p.iMeshCap < 1 ||
      static_cast<int64_t>(m.names.size()) > p.iDataBufSize)
    return 0;
  p.pstMeshList[0] = m.rec[0];
  p.stAreaHead = m.head;
  for (int32_t l = 0; l < m.count; ++l) p.pusIndex[l] = m.places[static_cast<std::size_t>(l)].word;
  if (m.twoRecs && p.iMeshCap >= 2) p.pstMeshList[1] = m.rec[1];
  std::memcpy(p.pDataBuf, m.names.data(), m.names.size());
  return 1;
}

}  // namespace kqnav::poi
