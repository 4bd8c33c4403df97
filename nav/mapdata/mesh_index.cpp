/*
 * Builds two search aids for a loaded mesh, a tree of boxes over an object table and a grid over
 * the POI points, and keeps count of the memory both take. Each index is a single allocation with
 * its arrays behind the record, so one free releases it and its size can be worked out again from
 * the stored counts. Both builders return null when there is nothing to index or no memory. The
 * byte total is raised only after a successful build and lowered by the same formula on release,
 * so these counts must not change in between.
 */
#include "mesh_index.h"

#include <algorithm>
#include <cstdlib>

namespace kqnav::mesh {

namespace {
uint64_t m_indexBytes = 0;

std::size_t BytesOf(uint32_t leaves) {
  // A tree with this many leaves uses nodes 1 to 2 * leaves - 1; node 0 is spare, which keeps the
  // children of k at 2k and 2k + 1.
  return sizeof(ObjectIndex) + sizeof(LocalBox) * 2 * static_cast<std::size_t>(leaves);
}

LocalBox Union(const LocalBox& a, const LocalBox& b) {
  // An empty box has its minimum above its maximum, and its numbers would distort the result if
  // they were merged.
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return LocalBox{std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                  std::max(a.maxY, b.maxY)};
}
}  // namespace

ObjectIndex* BuildObjectIndex(const MeshObjRef* table, uint32_t count) {
  if (table == nullptr || count == 0) return nullptr;
  // Rounded up, then raised to a power of two. If a bucket held 8 objects, 20 objects would need 3
  // buckets and get 4 leaves, the last one empty.
  const uint32_t buckets = (count + kIndexBucket - 1) / kIndexBucket;
  uint32_t leaves = 1;
  while (leaves < buckets) leaves *= 2;
  // One allocation: the record, then the node boxes. A table whose index cannot be had is walked
  // object by object.
  auto* x = static_cast<ObjectIndex*>(std::malloc(BytesOf(leaves)));
  if (x == nullptr) return nullptr;
  x->count = count;
  x->leaves = leaves;
  x->nodes = reinterpret_cast<LocalBox*>(x + 1);
  constexpr LocalBox kEmpty{1, 1, 0, 0};
  for (uint32_t l = 0; l < leaves; ++l) {
    LocalBox b = kEmpty;
    for (uint32_t i = l * kIndexBucket; i < count && i < (l + 1) * kIndexBucket; ++i)
      b = Union(b, BoxOf(table[i]));
    x->nodes[leaves + l] = b;
  }
  // Runs downward so that both children are ready before their parent. With a single leaf the loop
  // is skipped, and node 1 is that leaf.
  for (uint32_t k = leaves - 1; k >= 1; --k)
    x->nodes[k] = Union(x->nodes[2 * k], x->nodes[2 * k + 1]);
  x->nodes[0] = kEmpty;
  m_indexBytes += BytesOf(leaves);
  return x;
}

void FreeObjectIndex(ObjectIndex* index) {
  if (index == nullptr) return;
  m_indexBytes -= BytesOf(index->leaves);
  std::free(index);
}

namespace {
constexpr uint32_t kPointsPerCell = 8;
constexpr uint32_t kMostCellsEachWay = 64;

std::size_t PointIndexBytes(uint32_t count, uint32_t grid) {
  // Must match the layout in BuildPointIndex term by term, including the extra cell entry that
  // closes the last run.
  return sizeof(PointIndex) + sizeof(uint32_t) * (static_cast<std::size_t>(grid) * grid + 1) +
         sizeof(uint64_t) * ((count + 63) / 64) + sizeof(uint16_t) * 2 * count +
         sizeof(uint16_t) * count;
}
}  // namespace

PointIndex* BuildPointIndex(const MapLaySlot& s) {
  const uint32_t count = s.nPointCount;
  if (s.pPointTable == nullptr || s.pDetailData == nullptr || count == 0) return nullptr;
  // The point of every entry, and the extent of those that have one.
  constexpr uint32_t kHead = 12, kOffX = 8, kOffY = 10;
  auto pointOf = [&](uint32_t i, uint16_t* px, uint16_t* py) {
    const uint32_t off = s.pPointTable[i].ulOffset;
    // Testing the offset first keeps the unsigned subtraction from wrapping. Entries whose 12-byte
    // head does not fit in the data count as having no point.
    if (off > s.ulDetailSize || s.ulDetailSize - off < kHead) return false;
    const unsigned char* h = s.pDetailData + off;
    *px = static_cast<uint16_t>(h[kOffX] | h[kOffX + 1] << 8);
    *py = static_cast<uint16_t>(h[kOffY] | h[kOffY + 1] << 8);
    return true;
  };
  uint32_t minX = 0xFFFF, minY = 0xFFFF, maxX = 0, maxY = 0, placed = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t px, py;
    if (!pointOf(i, &px, &py)) continue;
    minX = std::min<uint32_t>(minX, px);
    maxX = std::max<uint32_t>(maxX, px);
    minY = std::min<uint32_t>(minY, py);
    maxY = std::max<uint32_t>(maxY, py);
    ++placed;
  }
  // Takes the smallest grid that averages at most 8 points a cell, up to 64 each way: 100 points
  // give 4, since 3 * 3 * 8 is only 72.
  uint32_t grid = 1;
  while (grid < kMostCellsEachWay && grid * grid * kPointsPerCell < placed) ++grid;
  auto* x = static_cast<PointIndex*>(std::malloc(PointIndexBytes(count, grid)));
  if (x == nullptr) return nullptr;
  x->count = count;
  x->grid = grid;
  x->minX = placed == 0 ? 0 : minX;
  x->minY = placed == 0 ? 0 : minY;
  // The span is at least 1, so cellOf never divides by zero, and the largest coordinate still
  // falls in the last cell: offset 199 of span 200 in a grid of 4 gives 3.
  x->spanX = placed == 0 ? 1 : maxX - minX + 1;
  x->spanY = placed == 0 ? 1 : maxY - minY + 1;
  // Laid out by alignment: the 8-byte marks first, then the 4-byte, then the 2-byte arrays.
  x->marks = reinterpret_cast<uint64_t*>(x + 1);
  x->cellStart = reinterpret_cast<uint32_t*>(x->marks + (count + 63) / 64);
  x->xy = reinterpret_cast<uint16_t(*)[2]>(x->cellStart + grid * grid + 1);
  x->items = reinterpret_cast<uint16_t*>(x->xy + count);
  // Counting sort by cell: each cell's count summed into the end of its run, then the POIs set
  // from the last back, so that each cell lists its POIs in table order.
  const uint32_t cells = grid * grid;
  auto cellOf = [&](uint16_t px, uint16_t py) {
    const uint32_t c = static_cast<uint32_t>((uint64_t{px} - x->minX) * grid / x->spanX);
    const uint32_t r = static_cast<uint32_t>((uint64_t{py} - x->minY) * grid / x->spanY);
    return r * grid + c;
  };
  std::fill(x->cellStart, x->cellStart + cells + 1, 0u);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t px = 0, py = 0;
    // An entry without a point is stored as 0, 0 and enters no cell, so a search by cell does not
    // meet it.
    if (pointOf(i, &px, &py)) ++x->cellStart[cellOf(px, py)];
    x->xy[i][0] = px;
    x->xy[i][1] = py;
  }
  // Cell counts 2, 0, 1 become the ends 2, 2, 3, and the backward fill turns them into the starts
  // 0, 2, 2. The run of cell k then ends where that of k + 1 starts.
  for (uint32_t k = 1; k < cells; ++k) x->cellStart[k] += x->cellStart[k - 1];
  x->cellStart[cells] = placed;
  for (uint32_t i = count; i-- > 0;) {
    uint16_t px, py;
    if (pointOf(i, &px, &py)) x->items[--x->cellStart[cellOf(px, py)]] = static_cast<uint16_t>(i);
  }
  m_indexBytes += PointIndexBytes(count, grid);
  return x;
}

void FreePointIndex(PointIndex* index) {
  if (index == nullptr) return;
  m_indexBytes -= PointIndexBytes(index->count, index->grid);
  std::free(index);
}

uint64_t IndexBytesHeld() { return m_indexBytes; }

}  // namespace kqnav::mesh
