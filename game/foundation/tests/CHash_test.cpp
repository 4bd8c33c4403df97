/*
 * Checks a chained hash table whose nodes come from a pool. Init sets the bucket count, the nodes
 * in the first block and whether the pool may grow; until it succeeds, Insert and Find simply
 * fail. Tests look inside by taking a bucket's first node from GetTableEntry and following
 * m_pNext.
 */
#include <gtest/gtest.h>

#include <set>

#include "CHash.h"
#include "CStringToKey.h"
#include "np_mem.h"

TEST(CHash, BucketCounts) {
  // The request is rounded up to an odd prime, with 1 for both 0 and 1. So 2 gives 3, 8 skips 9
  // and gives 11, and 168 skips 169 (13 * 13) and 171 to give 173.
  const struct {
    unsigned int asked, buckets;
  } cases[] = {{0, 1},   {1, 1},     {2, 3},     {3, 3},     {4, 5},      {6, 7},
               {7, 7},   {8, 11},    {9, 11},    {10, 11},   {20, 23},    {25, 29},
               {50, 53}, {100, 101}, {150, 151}, {168, 173}, {1000, 1009}};
  for (const auto& c : cases) {
    CHash h;
    ASSERT_EQ(h.Init(c.asked, 4, 1), 1);
    EXPECT_EQ(h.GetTableSize(), c.buckets) << "asked " << c.asked;
  }
  CHash tooBig;
  EXPECT_EQ(tooBig.Init(0xFFFFFFFFu, 4, 1), 0);
  EXPECT_EQ(tooBig.GetTableSize(), 0u);
}

TEST(CHash, NewestValueHidesOlderUntilRemoved) {
  CHash h;
  int a = 1, b = 2;
  void* out = nullptr;
  EXPECT_EQ(h.Find(7, &out), 0);  // before Init
  EXPECT_EQ(h.Insert(7, &a), nullptr);
  // Asking for 25 gives 29 buckets, so key 36 shares bucket 7 with key 7 (36 % 29 = 7).
  ASSERT_EQ(h.Init(25, 20, 1), 1);
  ASSERT_NE(h.Insert(7, &a), nullptr);
  ASSERT_NE(h.Insert(7, &b), nullptr);
  ASSERT_NE(h.Insert(7 + 29, &a), nullptr);  // same bucket, other key
  EXPECT_EQ(h.Find(7, &out), 1);
  EXPECT_EQ(out, &b);
  // Remove takes out one node, the newest for the key, which uncovers the older value.
  h.Remove(7);
  EXPECT_EQ(h.Find(7, &out), 1);
  EXPECT_EQ(out, &a);
  h.Remove(7);
  out = nullptr;
  EXPECT_EQ(h.Find(7, &out), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(h.Find(36, nullptr), 1);
  h.Remove(7);  // absent: nothing

  CHashNode* n = h.GetTableEntry(7);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->m_key, 36u);
  // The argument is a bucket index, valid from 0 to 28 here, not a key.
  EXPECT_EQ(h.GetTableEntry(-1), nullptr);
  EXPECT_EQ(h.GetTableEntry(29), nullptr);
}

TEST(CHash, ManyKeysWalkAndRemoveAll) {
  CHash h;
  ASSERT_EQ(h.Init(20, 20, 1), 1);
  // 500 keys outgrow the first block of 20 nodes and form long chains in 23 buckets. Values start
  // at 1 so that none is null.
  for (unsigned int k = 0; k < 500; ++k)
    ASSERT_NE(h.Insert(k * 7919u, reinterpret_cast<void*>(uintptr_t(k + 1))), nullptr);
  std::set<unsigned int> seen;
  for (int i = 0; i < static_cast<int>(h.GetTableSize()); ++i)
    for (CHashNode* n = h.GetTableEntry(i); n != nullptr; n = n->m_pNext) {
      EXPECT_EQ(n->m_key % h.GetTableSize(), static_cast<unsigned int>(i));
      seen.insert(n->m_key);
    }
  EXPECT_EQ(seen.size(), 500u);
  void* v = nullptr;
  ASSERT_EQ(h.Find(123 * 7919u, &v), 1);
  EXPECT_EQ(v, reinterpret_cast<void*>(uintptr_t(124)));
  h.RemoveAll();
  for (int i = 0; i < static_cast<int>(h.GetTableSize()); ++i)
    EXPECT_EQ(h.GetTableEntry(i), nullptr);

  // Nodes come back to the first block: refilling it allocates nothing.
  const uint64_t before = np_get_alloc_count();
  for (unsigned int k = 0; k < 20; ++k) ASSERT_NE(h.Insert(k, nullptr), nullptr);
  EXPECT_EQ(np_get_alloc_count(), before);
  h.Destroy();
  EXPECT_EQ(h.Find(1, nullptr), 0);
}

TEST(CHash, PoolWithoutGrowthLimitsInserts) {
  CHash h;
  // The third insert fails for want of a node, not of a bucket: two nodes, no growth.
  ASSERT_EQ(h.Init(5, 2, 0), 1);
  EXPECT_NE(h.Insert(1, nullptr), nullptr);
  EXPECT_NE(h.Insert(2, nullptr), nullptr);
  EXPECT_EQ(h.Insert(3, nullptr), nullptr);
  EXPECT_EQ(h.Find(3, nullptr), 0);
}

TEST(CHash, NamedInsertAndKeys) {
  EXPECT_EQ(CStringToKey("", 0), 0u);
  EXPECT_EQ(CStringToKey("abc", 0), 0x5743u);
  // A second argument of 1 makes the key ignore case.
  EXPECT_EQ(CStringToKey("GameApp", 1), CStringToKey("gameapp", 0));
  EXPECT_NE(CStringToKey("GameApp", 0), CStringToKey("gameapp", 0));
  CHash h;
  ASSERT_EQ(h.Init(10, 4, 1), 1);
  int x = 0;
  unsigned int key = 0;
  ASSERT_NE(h.Insert("abc", &x, &key), nullptr);
  EXPECT_EQ(key, 0x5743u);
  void* out = nullptr;
  EXPECT_EQ(h.Find(0x5743u, &out), 1);
  EXPECT_EQ(out, &x);
}
