// Object indexes of a mesh read into the cache or by itself: the boxes of one object table (roads,
// or detail lines) under a binary tree of union boxes, leaf by leaf in table order. A search that
// walks a table in its order asks for the next object whose box can pass its test; subtrees whose
// union box fails are passed over whole, so a search over a dense mesh looks only at the objects
// near its point, and still meets them in the order the table gives them.
//
// An index is built with its table when a mesh is read and freed with it; a table without one
// (no memory for it) is walked object by object with the same tests.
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

}  // namespace kqnav::mesh
