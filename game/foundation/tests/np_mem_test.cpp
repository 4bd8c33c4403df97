/*
 * Checks the np_ memory wrappers and the tracking allocator under them by calling them directly
 * and reading back contents, counters and the record list. The counter and the tracking state are
 * global and outlive a test, so results are taken as differences from a value read at the start.
 * The tracker tests also clear the list first, which makes their own blocks the only records in
 * it. Blocks whose records were dropped are released with plain free.
 */
#include <gtest/gtest.h>

#include <string.h>

#include "memtrack.h"
#include "np_mem.h"

TEST(NpMem, EmptyAndBadRequestsAnswerNull) {
  EXPECT_EQ(np_malloc(0), nullptr);
  EXPECT_EQ(np_malloc(-1), nullptr);
  EXPECT_EQ(np_calloc(0, 8), nullptr);
  EXPECT_EQ(np_calloc(8, 0), nullptr);
  EXPECT_EQ(np_calloc(-2, 8), nullptr);
  np_free(nullptr);
  void* keep = np_malloc(16);
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(np_realloc(keep, -5), nullptr);  // block left alone
  np_free(keep);
}

TEST(NpMem, CallocZeroesAndReallocKeepsContent) {
  unsigned char* p = static_cast<unsigned char*>(np_calloc(4, 16));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0) << i;
  np_memset(p, 0x5A, 64);
  p = static_cast<unsigned char*>(np_realloc(p, 4096));
  ASSERT_NE(p, nullptr);
  // No zero among the first 64 bytes, together with a match at the first byte, shows that the fill
  // survived the move to a larger block.
  EXPECT_EQ(np_memchr(p, 0x00, 64), nullptr);
  EXPECT_EQ(np_memchr(p, 0x5A, 64), p);
  // Source and target overlap by 7 bytes, which memmove allows and memcpy does not.
  np_memmove(p + 1, p, 8);
  np_memcpy(p + 100, "abc", 3);
  EXPECT_EQ(np_memcmp(p + 100, "abc", 3), 0);
  EXPECT_LT(np_memcmp("abc", "abd", 3), 0);
  np_free(p);
}

TEST(NpMem, AllocCountCountsEveryAllocatingCall) {
  const uint64_t before = np_get_alloc_count();
  void* a = np_malloc(8);
  void* b = np_calloc(2, 8);
  a = np_realloc(a, 32);
  void* c = np_malloc_dbg(4, __FILE__, __LINE__);
  EXPECT_EQ(np_malloc(0), nullptr);  // refused requests are still calls
  np_free(a);
  np_free(b);
  np_free_dbg(c, __FILE__, __LINE__);
  // Five calls count: two np_malloc, one np_calloc, one np_realloc and one np_malloc_dbg. The
  // frees add nothing.
  EXPECT_EQ(np_get_alloc_count() - before, 5u);
}

TEST(MemTrack, TotalsListOrderAndGuardBytes) {
  memtrack_clearTrackingList();
  // Clearing the list does not reset the total, so sizes are measured from this base.
  const int32_t base = memtrack_getTotalMemUsage();
  const int32_t id0 = memtrack_getChunkID();

  unsigned char* b100 = static_cast<unsigned char*>(memtrack_allocMem(100, __FILE__));
  unsigned char* b50 = static_cast<unsigned char*>(memtrack_allocMem(50, __FILE__));
  ASSERT_NE(b100, nullptr);
  ASSERT_NE(b50, nullptr);
  EXPECT_EQ(memtrack_getTotalMemUsage() - base, 150);
  // The four guard bytes sit directly behind the requested size and are left out of the total: 100
  // + 50 stays 150.
  const unsigned char guard[4] = {0xAA, 0xCC, 0xAA, 0xCC};
  EXPECT_EQ(memcmp(b100 + 100, guard, 4), 0);
  EXPECT_EQ(memcmp(b50 + 50, guard, 4), 0);

  const MemTrackRecord* head = memtrack_getChunkList();
  ASSERT_NE(head, nullptr);
  // New records go to the front, so the block allocated last is the head and carries the higher
  // id.
  EXPECT_EQ(head->block, b50);
  EXPECT_EQ(head->size, 50);
  EXPECT_EQ(head->id, id0 + 2);
  ASSERT_NE(head->next, nullptr);
  EXPECT_EQ(head->next->block, b100);
  EXPECT_EQ(head->next->next, nullptr);

  memtrack_freeMem(b100, __FILE__);
  EXPECT_EQ(memtrack_getTotalMemUsage() - base, 50);
  EXPECT_EQ(memtrack_getChunkList()->block, b50);
  EXPECT_EQ(memtrack_getChunkList()->next, nullptr);

  // A block it never tracked is freed; list and total stay.
  memtrack_freeMem(malloc(10), __FILE__);
  EXPECT_EQ(memtrack_getTotalMemUsage() - base, 50);
  EXPECT_EQ(memtrack_getChunkList()->block, b50);

  // Forgetting the entry leaves the block to the caller.
  memtrack_freeTrackingEntry(b50, __FILE__);
  EXPECT_EQ(memtrack_getChunkList(), nullptr);
  EXPECT_EQ(memtrack_getTotalMemUsage(), base);
  free(b50);

  EXPECT_EQ(memtrack_allocMem(0, __FILE__), nullptr);
  EXPECT_EQ(memtrack_getChunkID(), id0 + 2);  // size 0 is not numbered
  EXPECT_EQ(memtrack_allocMem(-3, __FILE__), nullptr);
  EXPECT_EQ(memtrack_getChunkID(), id0 + 3);  // a failed one is
}

TEST(MemTrack, ClearForgetsRecordsButKeepsTotal) {
  memtrack_clearTrackingList();
  const int32_t base = memtrack_getTotalMemUsage();
  void* a = memtrack_allocMem(10, __FILE__);
  void* b = memtrack_allocMem(20, __FILE__);
  memtrack_clearTrackingList();
  EXPECT_EQ(memtrack_getChunkList(), nullptr);
  EXPECT_EQ(memtrack_getTotalMemUsage() - base, 30);
  // With the records gone, the blocks still belong to the caller. The total stays 30 higher for
  // the rest of the process.
  free(a);
  free(b);
}
