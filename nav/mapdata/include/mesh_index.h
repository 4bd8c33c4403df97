// Object indexes of a mesh read into the cache or by itself: the boxes of one object table (roads,
// or detail lines) under a binary tree of union boxes, leaf by leaf in table order. A search that
// walks a table in its order asks for the next object whose box can pass its test; subtrees whose
// union box fails are passed over whole, so a search over a dense mesh looks only at the objects
// near its point, and still meets them in the order the table gives them.
//
// An index is built with its table when a mesh is read and freed with it; a table without one
// (no memory for it) is walked object by object with the same tests.
//
// The POIs of a detail layer have an index of their own (PointIndex): their points by the cells of
// a grid over the points' extent, so that a view visits only the POIs of the cells it covers, in
// table order all the same.
#pragma once
#include <cstddef>
#include <cstdint>

#include "mesh_cache.h"

namespace kqnav::mesh {

// A box in mesh-local units (x eastward, y southward); empty when minX > maxX.
struct LocalBox {
  int16_t minX, minY, maxX, maxY;
};
inline bool Empty(const LocalBox& b) { return b.minX > b.maxX; }
inline LocalBox BoxOf(const MeshObjRef& r) {
  return LocalBox{r.nLeft, r.nTop, r.nRight, r.nBottom};
}

constexpr uint32_t kIndexBucket = 8;  // objects under one leaf

struct ObjectIndex {
  uint32_t count;   // objects of the table
  uint32_t leaves;  // leaf nodes (a power of two); node 1 is the root, node k's children 2k, 2k+1
  LocalBox* nodes;  // 2 * leaves union boxes, node 0 unused
};

// The index of `count` table entries; null for an empty table or when there is no memory.
ObjectIndex* BuildObjectIndex(const MeshObjRef* table, uint32_t count);
void FreeObjectIndex(ObjectIndex* index);
// Bytes held by every index now (the engine's own count, for the memory figures).
uint64_t IndexBytesHeld();

// The first object from `from` on whose box passes `test` (a predicate of a LocalBox that also
// holds for every box containing one that passes), or `count` when there is none.
template <class Test>
uint32_t NextObject(const ObjectIndex* x, const MeshObjRef* table, uint32_t count, uint32_t from,
                    const Test& test) {
  if (x == nullptr || x->count != count) {
    for (uint32_t i = from; i < count; ++i)
      if (test(BoxOf(table[i]))) return i;
    return count;
  }
  if (from >= count) return count;
  uint32_t node = x->leaves + from / kIndexBucket;
  uint32_t start = from;
  for (;;) {
    const LocalBox& b = x->nodes[node];
    if (!Empty(b) && test(b)) {
      if (node < x->leaves) {
        node *= 2;
        continue;
      }
      const uint32_t first = (node - x->leaves) * kIndexBucket;
      const uint32_t end = first + kIndexBucket < count ? first + kIndexBucket : count;
      for (uint32_t i = first > start ? first : start; i < end; ++i)
        if (test(BoxOf(table[i]))) return i;
    }
    // The next subtree to the right: up past every right child, then across.
    while (node & 1) node >>= 1;
    if (node == 0) return count;
    ++node;
    start = 0;
  }
}

// Depth-first over the index, the nearer child first. `key(box)` gives a box's key (smaller is
// nearer) or a negative value when nothing in it can matter; `keep(key)` says whether a subtree
// met earlier with that key still can (the searches tighten as `visit(i)` is called).
template <class Key, class Keep, class Visit>
void VisitNear(const ObjectIndex* x, const MeshObjRef* table, uint32_t count, const Key& key,
               const Keep& keep, const Visit& visit) {
  if (x == nullptr || x->count != count) {
    for (uint32_t i = 0; i < count; ++i) {
      const double k = key(BoxOf(table[i]));
      if (k >= 0 && keep(k)) visit(i);
    }
    return;
  }
  struct Frame {
    uint32_t node;
    double key;
  };
  Frame stack[64];  // two frames a level at most: 2 x log2 of 65536 / kIndexBucket levels
  int top = 0;
  if (!Empty(x->nodes[1])) {
    const double k = key(x->nodes[1]);
    if (k >= 0) stack[top++] = Frame{1, k};
  }
  while (top > 0) {
    const Frame f = stack[--top];
    if (!keep(f.key)) continue;
    if (f.node >= x->leaves) {
      const uint32_t first = (f.node - x->leaves) * kIndexBucket;
      const uint32_t end = first + kIndexBucket < count ? first + kIndexBucket : count;
      for (uint32_t i = first; i < end; ++i) {
        const double k = key(BoxOf(table[i]));
        if (k >= 0 && keep(k)) visit(i);
      }
      continue;
    }
    const uint32_t l = 2 * f.node, r = 2 * f.node + 1;
    const double kl = Empty(x->nodes[l]) ? -1 : key(x->nodes[l]);
    const double kr = Empty(x->nodes[r]) ? -1 : key(x->nodes[r]);
    // The nearer child goes on top, so that it is searched first.
    if (kl >= 0 && kr >= 0) {
      const bool leftFirst = kl <= kr;
      stack[top++] = leftFirst ? Frame{r, kr} : Frame{l, kl};
      stack[top++] = leftFirst ? Frame{l, kl} : Frame{r, kr};
    } else if (kl >= 0) {
      stack[top++] = Frame{l, kl};
    } else if (kr >= 0) {
      stack[top++] = Frame{r, kr};
    }
  }
}

// The POIs of a slot's point table by grid cell. Each cell lists its POIs in table order; `xy`
// holds every POI's point (x, y), and `marks` is the scratch of one window query. A POI whose
// object leaves the detail data has no point and is in no cell.
struct PointIndex {
  uint32_t count;         // entries of the point table
  uint32_t grid;          // cells each way
  uint32_t minX, minY;    // the points' extent
  uint32_t spanX, spanY;  // its width and height, at least 1
  uint32_t* cellStart;    // grid * grid + 1 starts into `items`
  uint16_t* items;        // table indices, cell by cell
  uint16_t (*xy)[2];      // point of each table entry
  uint64_t* marks;        // one bit per table entry
};

// The index of the point table of `slot` (its detail data read); null for an empty table or when
// there is no memory.
PointIndex* BuildPointIndex(const MapLaySlot& slot);
void FreePointIndex(PointIndex* index);

// Calls visit(i) for every POI i of first <= i < end whose point lies in the window (bounds
// included, in mesh units), in ascending order. Without an index that matches the table (`count`
// entries), every i of the range is visited and the caller tests it.
template <class Visit>
void ForEachPointIn(PointIndex* x, uint32_t count, uint32_t first, uint32_t end, int64_t xMin,
                    int64_t xMax, int64_t yMin, int64_t yMax, const Visit& visit) {
  if (end > count) end = count;
  if (x == nullptr || x->count != count) {
    for (uint32_t i = first; i < end; ++i) visit(i);
    return;
  }
  if (first >= end) return;
  // The window over the points' extent; nothing when they do not meet.
  const int64_t x0 = xMin > x->minX ? xMin : x->minX;
  const int64_t x1 = xMax < x->minX + x->spanX - 1 ? xMax : x->minX + x->spanX - 1;
  const int64_t y0 = yMin > x->minY ? yMin : x->minY;
  const int64_t y1 = yMax < x->minY + x->spanY - 1 ? yMax : x->minY + x->spanY - 1;
  if (x0 > x1 || y0 > y1) return;
  const uint64_t g = x->grid;
  const uint32_t c0 = static_cast<uint32_t>((static_cast<uint64_t>(x0 - x->minX) * g) / x->spanX);
  const uint32_t c1 = static_cast<uint32_t>((static_cast<uint64_t>(x1 - x->minX) * g) / x->spanX);
  const uint32_t r0 = static_cast<uint32_t>((static_cast<uint64_t>(y0 - x->minY) * g) / x->spanY);
  const uint32_t r1 = static_cast<uint32_t>((static_cast<uint64_t>(y1 - x->minY) * g) / x->spanY);
  const uint32_t w0 = first / 64, w1 = (end - 1) / 64;
  for (uint32_t w = w0; w <= w1; ++w) x->marks[w] = 0;
  for (uint32_t r = r0; r <= r1; ++r) {
    for (uint32_t c = c0; c <= c1; ++c) {
      const uint32_t cell = r * x->grid + c;
      for (uint32_t k = x->cellStart[cell]; k < x->cellStart[cell + 1]; ++k) {
        const uint32_t i = x->items[k];
        const uint16_t* p = x->xy[i];
        if (i >= first && i < end && p[0] >= x0 && p[0] <= x1 && p[1] >= y0 && p[1] <= y1)
          x->marks[i / 64] |= uint64_t{1} << (i % 64);
      }
    }
  }
  for (uint32_t w = w0; w <= w1; ++w) {
    for (uint64_t bits = x->marks[w]; bits != 0; bits &= bits - 1)
      visit(w * 64 + static_cast<uint32_t>(__builtin_ctzll(bits)));
  }
}

}  // namespace kqnav::mesh
