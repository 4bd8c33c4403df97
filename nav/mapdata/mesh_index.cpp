#include "mesh_index.h"

#include <algorithm>
#include <cstdlib>

namespace kqnav::mesh {

namespace {
uint64_t m_indexBytes = 0;

std::size_t BytesOf(uint32_t leaves) {
  return sizeof(ObjectIndex) + sizeof(LocalBox) * 2 * static_cast<std::size_t>(leaves);
}

LocalBox Union(const LocalBox& a, const LocalBox& b) {
  if (Empty(a)) return b;
  if (Empty(b)) return a;
  return LocalBox{std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                  std::max(a.maxY, b.maxY)};
}
}  // namespace

ObjectIndex* BuildObjectIndex(const MeshObjRef* table, uint32_t count) {
  if (table == nullptr || count == 0) return nullptr;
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

uint64_t IndexBytesHeld() { return m_indexBytes; }

}  // namespace kqnav::mesh
