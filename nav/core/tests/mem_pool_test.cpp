/*
 * Exercises a first-fit allocator that carves blocks out of one caller-supplied buffer. Each chunk
 * carries a size tag just before the block, and free chunks hang in circular lists sorted into
 * bins by size. The tests read those tags and lists directly, so they depend on the pool's
 * internal layout as well as on its calls. Pool state is global: each test initialises it on its
 * own buffer, which must outlive the calls that use it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mem_pool.h"

namespace {

// An 8-byte aligned buffer; `shift` moves the pool start off the boundary.
struct PoolBuffer {
  // The two spare words leave room for the shift and the rounding down of the division. Both
  // initialisers read the parameter shift, which hides the member of that name.
  explicit PoolBuffer(size_t size, size_t shift = 0)
      : words((size + shift) / 8 + 2), shift(shift) {}
  uint8_t* data() { return reinterpret_cast<uint8_t*>(words.data()) + shift; }
  std::vector<uint64_t> words;
  size_t shift;
};

// Chunk sizes are multiples of 8, so the low three bits of the tag are free for flags and are
// masked off.
uint32_t ChunkSizeOf(const void* block) {
  uint32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(block) - 4, 4);
  return v & ~7u;
}

// Links are 32-bit values, not pointers: an offset from the pool start names a chunk, and
// kMemBinLinkBase + i names the head of bin i, which ends the walk. A free chunk keeps its next
// link 4 bytes in, where the caller's data begins when it is in use.
int FreeChunkCount() {
  int n = 0;
  for (int i = 0; i < kMemBinCount; ++i) {
    uint32_t self = kMemBinLinkBase + static_cast<uint32_t>(i);
    for (uint32_t c = g_AMMav[i].next; c != self;) {
      ++n;
      std::memcpy(&c, g_pmalloc_pool_buffer + c + 4, 4);
    }
  }
  return n;
}

TEST(MemPool, InitialisationNeedsOneKilobyte) {
  PoolBuffer small(1023);
  // Clears what an earlier test may have left, so the refusal of 1023 bytes is visible.
  g_pmalloc_pool_buffer = nullptr;
  MEM_pelorin_init_memory(small.data(), 1023);
  EXPECT_EQ(g_pmalloc_pool_buffer, nullptr);
  EXPECT_EQ(MEM_pelorin_malloc(8), nullptr) << "before initialisation";
  MEM_pelorin_free(small.data() + 8);  // ignored
  EXPECT_EQ(MEM_pelorin_realloc(nullptr, 8), nullptr);

  PoolBuffer buf(1024);
  MEM_pelorin_init_memory(buf.data(), 1024);
  ASSERT_EQ(g_pmalloc_pool_buffer, buf.data());
  EXPECT_EQ(g_uimalloc_pool_size, 1024u);
  EXPECT_EQ(MEM_pelorin_GetFreeMemSize(), 1024);
  EXPECT_EQ(PUB_GetFreeMemSize(), 1024);
  EXPECT_EQ(FreeChunkCount(), 1);
  EXPECT_EQ(g_pmalloc_maxbin, size2bin(1016));
  EXPECT_EQ(size2bin(1016)->prev, 4u) << "the one free chunk starts after the marker";
  EXPECT_EQ(ChunkSizeOf(buf.data() + 8), 1016u);

  // A second, smaller initialisation does nothing; an unaligned buffer is rounded up.
  MEM_pelorin_init_memory(small.data(), 1023);
  EXPECT_EQ(g_pmalloc_pool_buffer, buf.data());
  PoolBuffer odd(2048, 3);
  MEM_pelorin_init_memory(odd.data(), 2048);
  EXPECT_EQ(g_pmalloc_pool_buffer_bak, odd.data());
  // A start 3 bytes past the boundary moves up by 5; the remaining 2043 bytes are cut to 2040, a
  // multiple of 8.
  EXPECT_EQ(g_pmalloc_pool_buffer, odd.data() + 5);
  EXPECT_EQ(g_uimalloc_pool_size, 2040u);
}

TEST(MemPool, RequestSizesAndBins) {
  struct Case {
    uint32_t request, chunk;
  } const cases[] = {{0, 16}, {1, 16}, {8, 16}, {9, 24}, {16, 24}, {17, 32}, {1000, 1008}};
  // A chunk is the request plus 8, rounded up to a multiple of 8, and at least 16: 9 + 8 = 17
  // becomes 24.
  for (const Case& c : cases) EXPECT_EQ(request2size(c.request), c.chunk) << c.request;
  struct Bin {
    uint32_t size;
    int index;
  } const bins[] = {{16, 0}, {19, 0}, {20, 1}, {28, 3},    {31, 3},           {32, 4},
                    {40, 5}, {63, 7}, {64, 8}, {1016, 23}, {0xFFFFFFF8u, 111}};
  // Each power of two from 16 up is split into four bins. 1016 lies in 512..1023, the sixth range,
  // in its last quarter: 5 * 4 + 3 = 23.
  for (const Bin& b : bins) EXPECT_EQ(size2bin(b.size) - g_AMMav, b.index) << b.size;

  PoolBuffer buf(4096);
  MEM_pelorin_init_memory(buf.data(), 4096);
  EXPECT_EQ(MEM_pelorin_malloc(0), nullptr);
  for (const Case& c : cases) {
    if (c.request == 0) continue;
    int32_t before = g_malloced_mem;
    void* p = PUB_Malloc(c.request);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    EXPECT_EQ(ChunkSizeOf(p), c.chunk) << c.request;
    EXPECT_EQ(g_malloced_mem - before, static_cast<int32_t>(c.chunk));
  }
  EXPECT_EQ(MEM_pelorin_malloc(4096), nullptr) << "larger than the pool";
  // Adding the overhead to this request would wrap to a tiny size, so it has to be refused
  // beforehand.
  EXPECT_EQ(MEM_pelorin_malloc(0xFFFFFFFFu), nullptr);
}

TEST(MemPool, SmallRemainderIsHandedOutWhole) {
  PoolBuffer buf(1024);
  MEM_pelorin_init_memory(buf.data(), 1024);
  void* a = MEM_pelorin_malloc(32);  // chunk 40
  // The guard stays in use between the freed chunk and the tail; without it the two would merge
  // and no 40-byte hole would exist.
  void* guard = MEM_pelorin_malloc(8);
  ASSERT_NE(guard, nullptr);
  MEM_pelorin_free(a);
  // A free chunk of 40 asked for 32: the remainder 8 is too small to stand alone.
  int32_t before = g_malloced_mem;
  void* c = MEM_pelorin_malloc(24);  // chunk 32
  EXPECT_EQ(c, a) << "first fit takes the freed 40-byte chunk";
  EXPECT_EQ(ChunkSizeOf(c), 40u);
  EXPECT_EQ(g_malloced_mem - before, 40);
}

TEST(MemPool, NeighboursMergeInEitherOrder) {
  for (int order = 0; order < 2; ++order) {
    PoolBuffer buf(2048);
    MEM_pelorin_init_memory(buf.data(), 2048);
    const int32_t initial = MEM_pelorin_GetFreeMemSize();
    void* a = MEM_pelorin_malloc(100);
    void* b = MEM_pelorin_malloc(200);
    void* c = MEM_pelorin_malloc(50);
    ASSERT_TRUE(a && b && c);
    std::memset(a, 0xFF, 100);  // caller data must not disturb the tags
    std::memset(b, 0xFF, 200);
    std::memset(c, 0xFF, 50);
    const uint32_t sa = ChunkSizeOf(a), sb = ChunkSizeOf(b);
    // Freeing b second must merge backward into a, and freeing a second must merge forward into b.
    // Either way the result starts at a, with 112 + 208 = 320 bytes.
    if (order == 0) {
      MEM_pelorin_free(a);
      MEM_pelorin_free(b);
    } else {
      MEM_pelorin_free(b);
      MEM_pelorin_free(a);
    }
    EXPECT_EQ(FreeChunkCount(), 2) << "merged pair plus the tail, order " << order;
    EXPECT_EQ(ChunkSizeOf(a), sa + sb) << order;
    MEM_pelorin_free(c);
    EXPECT_EQ(FreeChunkCount(), 1);
    EXPECT_EQ(ChunkSizeOf(static_cast<uint8_t*>(buf.data()) + 8), 2040u);
    EXPECT_EQ(MEM_pelorin_GetFreeMemSize(), initial);
    // The counts are exact in both rounds because initialisation resets them.
    EXPECT_EQ(g_n_mallocs, 3);
    EXPECT_EQ(g_n_frees, 3);
  }
}

TEST(MemPool, ExhaustionAndHigherBins) {
  PoolBuffer buf(1024);
  MEM_pelorin_init_memory(buf.data(), 1024);
  std::vector<void*> blocks;
  while (void* p = MEM_pelorin_malloc(8)) blocks.push_back(p);
  // 62 blocks take 992 of the 1016 bytes; the last request gets the remaining 24, since a
  // remainder of 8 cannot stand alone.
  EXPECT_EQ(blocks.size(), 1016u / 16);
  EXPECT_EQ(MEM_pelorin_GetFreeMemSize(), 8);
  void* last = blocks.back();
  EXPECT_EQ(ChunkSizeOf(last), 24u) << "the last 24 bytes go out whole";
  blocks.pop_back();
  // Freeing alternate blocks leaves an allocated neighbour on each side, so no holes merge.
  for (size_t i = 0; i < blocks.size(); i += 2) MEM_pelorin_free(blocks[i]);
  EXPECT_EQ(MEM_pelorin_malloc(9), nullptr) << "only 16-byte holes";
  EXPECT_EQ(MEM_pelorin_malloc(8), blocks[0]) << "first hole of the bin";
  for (size_t i = 1; i < blocks.size(); i += 2) MEM_pelorin_free(blocks[i]);
  EXPECT_EQ(FreeChunkCount(), 1);
  EXPECT_EQ(MEM_pelorin_malloc(1000), nullptr) << "976 free bytes between two blocks";
  MEM_pelorin_free(last);
  MEM_pelorin_free(blocks[0]);
  EXPECT_EQ(FreeChunkCount(), 1);
  void* big = MEM_pelorin_malloc(1008);
  EXPECT_NE(big, nullptr) << "the whole chunk from the highest bin";
}

TEST(MemPool, CallocAndRealloc) {
  PoolBuffer buf(4096);
  MEM_pelorin_init_memory(buf.data(), 4096);
  auto* z = static_cast<uint8_t*>(MEM_pelorin_calloc(10, 12));
  ASSERT_NE(z, nullptr);
  for (int i = 0; i < 120; ++i) ASSERT_EQ(z[i], 0);
  EXPECT_EQ(MEM_pelorin_calloc(0x10000, 0x10001), nullptr) << "count x size overflows";

  auto* p = static_cast<uint8_t*>(MEM_pelorin_realloc(nullptr, 40));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 40; ++i) p[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(MEM_pelorin_realloc(p, 10), p) << "never shrinks";
  auto* q = static_cast<uint8_t*>(MEM_pelorin_realloc(p, 400));
  ASSERT_NE(q, nullptr);
  // The block moves even though the space behind it is free: growth allocates, copies and then
  // frees the old block.
  EXPECT_NE(q, p);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(q[i], i);
  // Growing beyond the pool fails and leaves the block to the caller, contents intact.
  EXPECT_EQ(MEM_pelorin_realloc(q, 8000), nullptr);
  EXPECT_EQ(q[39], 39);
  EXPECT_EQ(g_n_frees, 1);
  // Size 0 frees the block, which the single free chunk counted below confirms once z is released
  // too.
  EXPECT_EQ(MEM_pelorin_realloc(q, 0), nullptr);
  MEM_pelorin_free(z);
  EXPECT_EQ(FreeChunkCount(), 1);
  PUB_Free(nullptr);
}

}  // namespace
