// Search queue: a sorted front ring of up to 256 elements and behind it unsorted blocks, each
// keyed with a lower bound of its costs, sorted only when they move into the ring.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "route_search.h"

SearchQueue m_stRoadHeap[2];

namespace {

// Lists are made the first time one is wanted and kept for reuse until the queues are freed; the
// free ones wait on a stack, so the list last given back, still in the cache, is the next one out.
struct ListBlockPool {
  int nCapacity;  // entries of both arrays
  int nMade;      // lists made, all in pppLists
  int nFree;      // free lists, on top of pppFree
  SearchLink*** pppLists;
  SearchLink*** pppFree;
};
ListBlockPool m_stRoadBlockPool;

constexpr int kRingMinimum = 6;
constexpr int kInsertionSortMax = 32;  // lists sorted by insertion, not by radix

SearchLink** Route_GetListBlock(ListBlockPool* pool) {
  if (pool->nFree > 0) return pool->pppFree[--pool->nFree];
  if (pool->nMade == pool->nCapacity) {
    const int cap = std::max(pool->nCapacity * 2, 64);
    auto* lists =
        static_cast<SearchLink***>(std::realloc(pool->pppLists, sizeof(SearchLink**) * cap));
    if (lists == nullptr) return nullptr;
    pool->pppLists = lists;
    auto* stack =
        static_cast<SearchLink***>(std::realloc(pool->pppFree, sizeof(SearchLink**) * cap));
    if (stack == nullptr) return nullptr;
    pool->pppFree = stack;
    pool->nCapacity = cap;
  }
  auto* list = static_cast<SearchLink**>(std::malloc(sizeof(SearchLink*) * kListSize));
  if (list == nullptr) return nullptr;
  pool->pppLists[pool->nMade++] = list;
  return list;
}

// Only lists taken from the pool come back, so the stack has room for every one.
void Route_ReleaseListBlock(ListBlockPool* pool, SearchLink** list) {
  pool->pppFree[pool->nFree++] = list;
}

bool Route_InitListBlock(QueueBlock* b) {
  b->ulKey = 0;
  b->nCount = 0;
  b->ppList = Route_GetListBlock(&m_stRoadBlockPool);
  return b->ppList != nullptr;
}

// Lays the block array out again with an eighth of it free before the blocks, growing it to
// twice its size (at least 64 slots) when the blocks fill half of it.
bool LayOutBlocks(SearchQueue* q) {
  int cap = std::max(q->nBlockCap, 64);
  if (q->nBlockCount * 2 >= cap) cap *= 2;
  const int gap = cap / 8;
  auto* base = static_cast<QueueBlock*>(std::malloc(sizeof(QueueBlock) * cap));
  if (base == nullptr) return false;
  if (q->nBlockCount > 0) std::memcpy(base + gap, q->pBlocks, sizeof(QueueBlock) * q->nBlockCount);
  std::free(q->pBlocks - q->nBlockOff);
  q->pBlocks = base + gap;
  q->nBlockOff = gap;
  q->nBlockCap = cap;
  return true;
}

// Makes room for a block at index k.
bool InsertBlockAt(SearchQueue* q, int k, const QueueBlock& b) {
  if (k == 0 && q->nBlockOff > 0) {
    --q->pBlocks;
    --q->nBlockOff;
  } else {
    if ((q->nBlockOff + q->nBlockCount == q->nBlockCap || (k == 0 && q->nBlockOff == 0)) &&
        !LayOutBlocks(q))
      return false;
    if (k == 0) {
      --q->pBlocks;
      --q->nBlockOff;
    } else {
      std::memmove(q->pBlocks + k + 1, q->pBlocks + k, sizeof(QueueBlock) * (q->nBlockCount - k));
    }
  }
  q->pBlocks[k] = b;
  ++q->nBlockCount;
  return true;
}

void RemoveBlockAt(SearchQueue* q, int k) {
  if (k == 0) {
    ++q->pBlocks;
    ++q->nBlockOff;
  } else {
    std::memmove(q->pBlocks + k, q->pBlocks + k + 1, sizeof(QueueBlock) * (q->nBlockCount - k - 1));
  }
  --q->nBlockCount;
}

SearchLink*& RingAt(SearchQueue* q, int i) {
  return q->ppRing[static_cast<unsigned>(i) % kRingSize];
}

// Moves all but the cheapest n ring elements into a new block 0.
void SpillRing(SearchQueue* q) {
  int n = q->nBlockTotal / 10;
  if (n < 1) n = 1;
  if (n >= kRingSize) n = 128;
  const int moved = q->nRingCount - n;
  if (moved <= 0) return;
  QueueBlock b{};
  if (!Route_InitListBlock(&b)) {
    m_bRouteNoMem = true;
    return;
  }
  for (int i = 0; i < moved; ++i) b.ppList[i] = RingAt(q, q->nHead + n + i);
  b.nCount = moved;
  b.ulKey = b.ppList[0]->ulCost;
  if (!InsertBlockAt(q, 0, b)) {
    Route_ReleaseListBlock(&m_stRoadBlockPool, b.ppList);
    m_bRouteNoMem = true;
    return;
  }
  q->nRingCount = n;
  q->nTail = (q->nHead + n - 1) % kRingSize;
  q->nBlockTotal += moved;
}

}  // namespace

void Route_DjSplitBlock(SearchQueue* q, int k) {
  QueueBlock& b = q->pBlocks[k];
  if (b.nCount < 2) return;
  int first = -1;
  for (int i = 1; i < b.nCount; ++i) {
    if (b.ppList[i]->ulCost != b.ulKey) {
      first = i;
      break;
    }
  }
  QueueBlock nb{};
  if (!Route_InitListBlock(&nb)) {
    m_bRouteNoMem = true;
    return;
  }
  // Every element costing as much as the first one off the key or more moves to the new block,
  // in list order, and the kept ones close up (a block's list is unsorted); when nothing would
  // stay, or all cost the key, the upper half moves under the same key instead.
  bool halve = first < 0;
  if (!halve) {
    const uint32_t a = b.ppList[first]->ulCost;
    int w = 0;
    for (int i = 0; i < b.nCount; ++i) {
      SearchLink* e = b.ppList[i];
      if (e->ulCost >= a)
        nb.ppList[nb.nCount++] = e;
      else
        b.ppList[w++] = e;
    }
    if (w == 0) {
      std::memcpy(b.ppList, nb.ppList, sizeof(SearchLink*) * nb.nCount);  // as it was
      nb.nCount = 0;
      halve = true;
    } else {
      nb.ulKey = a;
      b.nCount = w;
    }
  }
  if (halve) {
    nb.ulKey = b.ulKey;
    const int half = b.nCount / 2;
    for (int i = half; i < b.nCount; ++i) nb.ppList[nb.nCount++] = b.ppList[i];
    b.nCount = half;
  }
  if (nb.nCount == 0 || !InsertBlockAt(q, k + 1, nb)) {
    if (nb.nCount > 0) m_bRouteNoMem = true;
    Route_ReleaseListBlock(&m_stRoadBlockPool, nb.ppList);
  }
}

namespace {

void FreeQueue(SearchQueue* q) {
  std::free(q->pBlocks - q->nBlockOff);
  std::free(q->ppRing);
  *q = SearchQueue{};
}

}  // namespace

int Route_DjInit() {
  Route_DjFree();
  for (SearchQueue& q : m_stRoadHeap) {
    q.ppRing = static_cast<SearchLink**>(std::calloc(kRingSize, sizeof(SearchLink*)));
    if (q.ppRing == nullptr) m_bRouteNoMem = true;
  }
  m_stRoadBlockPool = ListBlockPool{};
  return m_bRouteNoMem ? 0 : 1;
}

namespace {

// Puts an element into the sorted ring, before every element of equal cost.
void InsertIntoRing(SearchQueue* q, SearchLink* e) {
  const uint32_t c = e->ulCost;
  if (q->nRingCount == 0) {
    q->nHead = q->nTail = 0;
    q->ppRing[0] = e;
    q->nRingCount = 1;
  } else {
    const int tailU = q->nHead + q->nRingCount - 1;
    int pos;
    if (RingAt(q, tailU)->ulCost < c) {
      pos = tailU + 1;
    } else {
      int lo = q->nHead, hi = tailU;  // first position whose cost is at least c
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (RingAt(q, mid)->ulCost < c)
          lo = mid + 1;
        else
          hi = mid;
      }
      pos = lo;
    }
    for (int i = tailU + 1; i > pos; --i) RingAt(q, i) = RingAt(q, i - 1);
    RingAt(q, pos) = e;
    ++q->nRingCount;
    q->nTail = (q->nHead + q->nRingCount - 1) % kRingSize;
  }
  if (q->nRingCount == kRingSize ||
      (q->nRingCount >= kRingMinimum && q->nBlockTotal < 10 * q->nRingCount))
    SpillRing(q);
}

// Block 0's list into the ring by ascending cost, elements of equal cost in list order. A short
// list is sorted by insertion. The costs of a longer one lie close together, so a radix sort of
// their offsets from the cheapest, one pass a byte of the largest offset (one pass for most),
// orders them without the comparisons of close costs that go either way.
void SortIntoRing(SearchLink* const* list, int n, SearchLink** ring) {
  struct Entry {
    uint32_t off;
    SearchLink* e;
  };
  Entry a[kListSize], b[kListSize];
  uint32_t lo = 0xFFFFFFFFu, hi = 0;
  for (int i = 0; i < n; ++i) {
    lo = std::min(lo, list[i]->ulCost);
    hi = std::max(hi, list[i]->ulCost);
  }
  for (int i = 0; i < n; ++i) a[i] = Entry{list[i]->ulCost - lo, list[i]};
  if (n <= kInsertionSortMax) {
    for (int i = 1; i < n; ++i) {
      const Entry x = a[i];
      int j = i;
      for (; j > 0 && a[j - 1].off > x.off; --j) a[j] = a[j - 1];
      a[j] = x;
    }
    for (int i = 0; i < n; ++i) ring[i] = a[i].e;
    return;
  }
  const uint32_t span = hi - lo;
  Entry *from = a, *to = b;
  for (int shift = 0;; shift += 8) {
    // Digits above `top` do not occur in this pass.
    const uint32_t top = std::min<uint32_t>(255, span >> shift);
    uint16_t at[257];
    std::memset(at, 0, sizeof(uint16_t) * (top + 2));
    for (int i = 0; i < n; ++i) ++at[((from[i].off >> shift) & 0xFF) + 1];
    for (uint32_t v = 1; v <= top; ++v) at[v] = static_cast<uint16_t>(at[v] + at[v - 1]);
    if (shift == 24 || (span >> shift) < 256) {
      for (int i = 0; i < n; ++i) ring[at[(from[i].off >> shift) & 0xFF]++] = from[i].e;
      return;
    }
    for (int i = 0; i < n; ++i) to[at[(from[i].off >> shift) & 0xFF]++] = from[i];
    std::swap(from, to);
  }
}

}  // namespace

void Route_DjInsertFront(SearchQueue* q, SearchLink* e) {
  const uint32_t c = e->ulCost;
  if (q->nBlockCount > 0 || q->nRingCount < kRingMinimum || c < RingAt(q, q->nTail)->ulCost) {
    InsertIntoRing(q, e);
    return;
  }
  QueueBlock b{};
  if (!Route_InitListBlock(&b) || !InsertBlockAt(q, 0, b)) {
    if (b.ppList != nullptr) Route_ReleaseListBlock(&m_stRoadBlockPool, b.ppList);
    m_bRouteNoMem = true;
    return;
  }
  q->pBlocks[0].ulKey = c;
  q->pBlocks[0].ppList[0] = e;
  q->pBlocks[0].nCount = 1;
  ++q->nBlockTotal;
}

bool Route_DjRefillRing(SearchQueue* q) {
  while (q->nRingCount == 0) {
    if (q->nBlockTotal == 0 || q->nBlockCount == 0) return false;
    QueueBlock b = q->pBlocks[0];
    SortIntoRing(b.ppList, b.nCount, q->ppRing);
    q->nHead = 0;
    q->nRingCount = b.nCount;
    q->nTail = b.nCount > 0 ? b.nCount - 1 : 0;
    Route_ReleaseListBlock(&m_stRoadBlockPool, b.ppList);
    RemoveBlockAt(q, 0);
    q->nBlockTotal -= b.nCount;
  }
  return true;
}

namespace {

SearchLink* AtCursor(SearchQueue* q) {
  while (true) {
    if (q->nCurBlock == 0) {
      if (q->nCurIdx < q->nRingCount) return RingAt(q, q->nHead + q->nCurIdx);
      q->nCurBlock = 1;
      q->nCurIdx = 0;
      continue;
    }
    if (q->nCurBlock > q->nBlockCount) return nullptr;
    const QueueBlock& b = q->pBlocks[q->nCurBlock - 1];
    if (q->nCurIdx < b.nCount) return b.ppList[q->nCurIdx];
    ++q->nCurBlock;
    q->nCurIdx = 0;
  }
}

}  // namespace

SearchLink* Route_FirstDj(SearchQueue* q) {
  q->nCurBlock = 0;
  q->nCurIdx = 0;
  return q->ppRing == nullptr ? nullptr : AtCursor(q);
}

SearchLink* Route_NextDj(SearchQueue* q) {
  ++q->nCurIdx;
  return q->ppRing == nullptr ? nullptr : AtCursor(q);
}

void Route_RemoveCurrentDj(SearchQueue* q) {
  if (q->nCurBlock == 0) {
    if (q->nCurIdx >= q->nRingCount) return;
    if (q->nCurIdx == 0) {
      q->nHead = (q->nHead + 1) % kRingSize;
    } else {
      for (int i = q->nCurIdx; i < q->nRingCount - 1; ++i)
        RingAt(q, q->nHead + i) = RingAt(q, q->nHead + i + 1);
    }
    --q->nRingCount;
    q->nTail = (q->nHead + q->nRingCount + kRingSize - 1) % kRingSize;
    return;
  }
  const int k = q->nCurBlock - 1;
  if (k >= q->nBlockCount) return;
  QueueBlock& b = q->pBlocks[k];
  if (q->nCurIdx >= b.nCount) return;
  std::memmove(b.ppList + q->nCurIdx, b.ppList + q->nCurIdx + 1,
               sizeof(SearchLink*) * (b.nCount - q->nCurIdx - 1));
  --b.nCount;
  --q->nBlockTotal;
  if (b.nCount == 0) {
    Route_ReleaseListBlock(&m_stRoadBlockPool, b.ppList);
    RemoveBlockAt(q, k);
  }
}

int Route_QueueSize(const SearchQueue* q) { return q->nRingCount + q->nBlockTotal; }

void Route_DjFree() {
  for (SearchQueue& q : m_stRoadHeap) FreeQueue(&q);
  for (int i = 0; i < m_stRoadBlockPool.nMade; ++i) std::free(m_stRoadBlockPool.pppLists[i]);
  std::free(m_stRoadBlockPool.pppLists);
  std::free(m_stRoadBlockPool.pppFree);
  m_stRoadBlockPool = ListBlockPool{};
}
