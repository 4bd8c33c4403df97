/*
 * Serves memory blocks out of one buffer supplied by the caller. The pool is a row of chunks
 * between two in-use markers; each chunk has its size in its first and last word, and a free one
 * is also linked into a circular list for its size range. Allocation unlinks a chunk, splits off
 * what it can spare and marks it in use; freeing merges it with free neighbours and links the
 * result again. Until the init call has set up the pool, allocation returns null and free does
 * nothing.
 */
#include "mem_pool.h"

#include <cstring>

void* g_pmalloc_pool_buffer_bak = nullptr;
uint8_t* g_pmalloc_pool_buffer = nullptr;
uint32_t g_uimalloc_pool_size = 0;
KQMEMBIN g_AMMav[kMemBinCount];
KQMEMBIN* g_pmalloc_maxbin = nullptr;
int32_t g_malloced_mem = 0;
int32_t g_freed_mem = 0;
int32_t g_n_mallocs = 0;
int32_t g_n_frees = 0;

namespace {

constexpr uint32_t kPoolMarker = 5;  // an in-use chunk of size 4 at both ends of the pool
constexpr uint32_t kMinChunk = 16;
constexpr uint32_t kInUse = 1;

uint32_t Word(uint32_t off) {
  uint32_t v;
  std::memcpy(&v, g_pmalloc_pool_buffer + off, 4);
  return v;
}
void SetWord(uint32_t off, uint32_t v) { std::memcpy(g_pmalloc_pool_buffer + off, &v, 4); }

uint32_t ChunkOff(const void* chunk) {
  return static_cast<uint32_t>(static_cast<const uint8_t*>(chunk) - g_pmalloc_pool_buffer);
}
uint32_t BinIndex(const KQMEMBIN* bin) { return static_cast<uint32_t>(bin - g_AMMav); }
// Links are 32-bit offsets into the pool; values from kMemBinLinkBase up stand for bin heads, so
// list ends need no special case.
uint32_t HeadLink(const KQMEMBIN* bin) { return kMemBinLinkBase + BinIndex(bin); }

// Next/previous fields of a node: a chunk's words 1 and 2, or the head's fields.
uint32_t NextOf(uint32_t link) {
  return link >= kMemBinLinkBase ? g_AMMav[link - kMemBinLinkBase].next : Word(link + 4);
}
uint32_t PrevOf(uint32_t link) {
  return link >= kMemBinLinkBase ? g_AMMav[link - kMemBinLinkBase].prev : Word(link + 8);
}
void SetNext(uint32_t link, uint32_t v) {
  if (link >= kMemBinLinkBase)
    g_AMMav[link - kMemBinLinkBase].next = v;
  else
    SetWord(link + 4, v);
}
void SetPrev(uint32_t link, uint32_t v) {
  if (link >= kMemBinLinkBase)
    g_AMMav[link - kMemBinLinkBase].prev = v;
  else
    SetWord(link + 8, v);
}

void Unlink(uint32_t off) {
  uint32_t next = NextOf(off);
  uint32_t prev = PrevOf(off);
  SetNext(prev, next);
  SetPrev(next, prev);
}

uint32_t SizeAt(uint32_t off) { return Word(off) & ~kInUse; }
bool FreeAt(uint32_t off) { return (Word(off) & kInUse) == 0; }

}  // namespace

uint32_t request2size(uint32_t n) {
  if (n == 0) return kMinChunk;
  // Adds 8 bytes for the two size words and rounds up to a multiple of 8: 8 bytes take a 16-byte
  // chunk, 9 take 24.
  uint64_t s = (static_cast<uint64_t>(n) + 15) & ~uint64_t{7};
  return s > 0xFFFFFFF8u ? 0xFFFFFFF8u : static_cast<uint32_t>(s);
}

// Four bins per doubling of size. For 100, two halvings give 25, so the index is 4 * 2 + (25 - 16)
// / 4 = 10, which sizes 96 to 111 share.
KQMEMBIN* size2bin(uint32_t chunkSize) {
  uint32_t r = chunkSize < kMinChunk ? kMinChunk : chunkSize;
  uint32_t h = 0;
  while (r >= 32) {
    r >>= 1;
    ++h;
  }
  return &g_AMMav[4 * h + (r - 16) / 4];
}

// Leaves the in-use bit clear, so a chunk tagged here counts as free until malloc sets the bit in
// its first word.
void set_size(void* chunk, uint32_t size) {
  uint32_t off = ChunkOff(chunk);
  SetWord(off, size);
  SetWord(off + size - 4, size);
}

void consollink(void* chunk) {
  uint32_t off = ChunkOff(chunk);
  KQMEMBIN* bin = size2bin(SizeAt(off));
  uint32_t head = HeadLink(bin);
  uint32_t tail = bin->prev;
  SetWord(off + 4, head);
  SetWord(off + 8, tail);
  SetNext(tail, off);
  bin->prev = off;
}

// The chunk must be off its list already. Taking 56 from 64 would leave 8 bytes, too few for tags
// and links, so all 64 go out.
void split(void* chunk, uint32_t size) {
  uint32_t off = ChunkOff(chunk);
  uint32_t whole = SizeAt(off);
  if (whole - size < kMinChunk) return;  // handed out whole
  set_size(g_pmalloc_pool_buffer + off + size, whole - size);
  consollink(g_pmalloc_pool_buffer + off + size);
  set_size(chunk, size);
}

void MEM_pelorin_init_memory(void* buffer, uint32_t size) {
  if (buffer == nullptr || size < kMemMinPool) return;
  uintptr_t addr = reinterpret_cast<uintptr_t>(buffer);
  uint32_t skip = static_cast<uint32_t>((8 - (addr & 7)) & 7);
  // Whole 8-byte units only, so that every chunk keeps its alignment; links need room for the
  // bin-head range.
  uint32_t usable = (size - skip) & ~7u;
  if (usable > (kMemBinLinkBase & ~7u)) usable = kMemBinLinkBase & ~7u;
  g_pmalloc_pool_buffer_bak = buffer;
  g_pmalloc_pool_buffer = static_cast<uint8_t*>(buffer) + skip;
  g_uimalloc_pool_size = usable;
  for (int i = 0; i < kMemBinCount; ++i) {
    uint32_t self = kMemBinLinkBase + static_cast<uint32_t>(i);
    g_AMMav[i] = KQMEMBIN{0, self, self, 0};
  }
  SetWord(0, kPoolMarker);
  // Starting at offset 4 puts the block itself at offset 8, and chunk sizes in multiples of 8 keep
  // later blocks aligned too.
  set_size(g_pmalloc_pool_buffer + 4, usable - 8);
  SetWord(usable - 4, kPoolMarker);
  // No chunk can outgrow the first one, so searches may stop at its bin.
  g_pmalloc_maxbin = size2bin(usable - 8);
  consollink(g_pmalloc_pool_buffer + 4);
  g_malloced_mem = 0;
  g_freed_mem = 0;
  g_n_mallocs = 0;
  g_n_frees = 0;
}

void* MEM_pelorin_malloc(uint32_t n) {
  if (g_pmalloc_pool_buffer == nullptr || n == 0) return nullptr;
  if (static_cast<uint64_t>(n) + 8 > g_uimalloc_pool_size) return nullptr;
  uint32_t s = request2size(n);
  KQMEMBIN* bin = size2bin(s);
  uint32_t head = HeadLink(bin);
  uint32_t found = head;
  for (uint32_t c = bin->next; c != head; c = Word(c + 4)) {
    if (SizeAt(c) >= s) {
      found = c;
      break;
    }
  }
  if (found == head) {
    for (KQMEMBIN* b = bin + 1;; ++b) {
      if (b > g_pmalloc_maxbin) return nullptr;
      // Sizes within the request's own bin vary and had to be compared; any chunk in a higher bin
      // is large enough.
      if (b->next != HeadLink(b)) {
        found = b->prev;
        break;
      }
    }
  }
  // The links lie inside the block the caller will overwrite, so the chunk must leave its list
  // first.
  Unlink(found);
  split(g_pmalloc_pool_buffer + found, s);
  uint32_t got = SizeAt(found);
  g_malloced_mem += static_cast<int32_t>(got);
  ++g_n_mallocs;
  SetWord(found, got | kInUse);
  return g_pmalloc_pool_buffer + found + 4;
}

void MEM_pelorin_free(void* p) {
  if (p == nullptr || g_pmalloc_pool_buffer == nullptr) return;
  uint32_t off = ChunkOff(p) - 4;
  uint32_t size = SizeAt(off);
  SetWord(off, size);
  ++g_n_frees;
  g_freed_mem += static_cast<int32_t>(size);
  // The word before a chunk is the tag of the chunk before it (in use or free: a block never
  // covers its chunk's last word); the start marker stops the walk.
  while (true) {
    uint32_t prevSize = Word(off - 4) & ~kInUse;
    if (prevSize == 0 || prevSize > off) break;
    uint32_t prev = off - prevSize;
    if (!FreeAt(prev)) break;
    // Unlinked before its size changes, as the merged chunk may belong in another bin.
    Unlink(prev);
    size += prevSize;
    off = prev;
    set_size(g_pmalloc_pool_buffer + off, size);
  }
  while (FreeAt(off + size)) {
    uint32_t next = off + size;
    uint32_t nextSize = SizeAt(next);
    Unlink(next);
    size += nextSize;
    set_size(g_pmalloc_pool_buffer + off, size);
  }
  set_size(g_pmalloc_pool_buffer + off, size);
  consollink(g_pmalloc_pool_buffer + off);
}

void* MEM_pelorin_calloc(uint32_t count, uint32_t size) {
  // Multiplied in 64 bits so that an oversized product fails instead of wrapping to a small block.
  uint64_t total = static_cast<uint64_t>(count) * size;
  if (total > 0xFFFFFFFFu) return nullptr;
  void* p = MEM_pelorin_malloc(static_cast<uint32_t>(total));
  if (p != nullptr) std::memset(p, 0, static_cast<size_t>(total));
  return p;
}

void* MEM_pelorin_realloc(void* p, uint32_t n) {
  if (g_pmalloc_pool_buffer == nullptr) return nullptr;
  if (p == nullptr) return MEM_pelorin_malloc(n);
  if (n == 0) {
    MEM_pelorin_free(p);
    return nullptr;
  }
  // The two size words are not usable: a 24-byte chunk holds 16. A smaller request keeps the whole
  // chunk.
  uint32_t usable = SizeAt(ChunkOff(p) - 4) - 8;
  if (usable >= n) return p;
  void* q = MEM_pelorin_malloc(n);
  if (q == nullptr) return nullptr;  // p stays the caller's
  std::memcpy(q, p, usable);
  MEM_pelorin_free(p);
  return q;
}

// The totals count whole chunks and the pool size includes both markers, so right after init this
// is 8 more than the first chunk's size.
int32_t MEM_pelorin_GetFreeMemSize(void) {
  return static_cast<int32_t>(g_uimalloc_pool_size) + g_freed_mem - g_malloced_mem;
}

void* PUB_Malloc(uint32_t n) { return MEM_pelorin_malloc(n); }
void PUB_Free(void* p) { MEM_pelorin_free(p); }
int32_t PUB_GetFreeMemSize(void) { return MEM_pelorin_GetFreeMemSize(); }
