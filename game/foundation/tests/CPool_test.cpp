#include <gtest/gtest.h>

#include <vector>

#include "CManagedPool.h"
#include "CPool.h"

TEST(CPool, OverflowPoolComesAndGoes) {
  CPool pool(5, 24, 1);
  std::vector<CClass*> items;
  for (int i = 0; i < 5; ++i) {
    items.push_back(pool.New(24));
    ASSERT_NE(items.back(), nullptr);
  }
  EXPECT_EQ(pool.GetOverflow(), nullptr);
  CClass* sixth = pool.New(24);
  ASSERT_NE(sixth, nullptr);
  ASSERT_NE(pool.GetOverflow(), nullptr);
  EXPECT_EQ(pool.GetOverflow()->GetParent(), &pool);
  pool.Delete(sixth);
  EXPECT_EQ(pool.GetOverflow(), nullptr);  // all back: the overflow pool is gone
  CClass* again = pool.New(24);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(pool.GetOverflow(), nullptr);  // a new one while the first five stay out
  pool.Delete(again);
  for (CClass* it : items) pool.Delete(it);
  EXPECT_EQ(pool.GetFreeCount(), 5);
}

TEST(CPool, WithoutGrowthAndFreeStackOrder) {
  CPool pool(3, 16, 0);
  CClass* a = pool.New(0);
  CClass* b = pool.New(0);
  CClass* c = pool.New(0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(pool.New(0), nullptr);
  pool.Delete(b);
  pool.Delete(a);
  EXPECT_EQ(pool.New(0), a);  // most recently given back first
  EXPECT_EQ(pool.New(0), b);
  EXPECT_EQ(pool.New(0), nullptr);

  // Distinct, aligned items that do not overlap.
  const uintptr_t pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
  EXPECT_EQ(pa % alignof(max_align_t), 0u);
  EXPECT_GE(pb > pa ? pb - pa : pa - pb, 16u);

  // Foreign and misaligned storage, and a give-back that would overfill
  // the free stack, are refused.
  int foreign = 0;
  pool.Delete(reinterpret_cast<CClass*>(&foreign));
  pool.Delete(reinterpret_cast<CClass*>(reinterpret_cast<char*>(c) + 1));
  EXPECT_EQ(pool.GetFreeCount(), 0);
  pool.Delete(c);
  pool.Delete(a);
  pool.Delete(b);
  pool.Delete(b);
  EXPECT_EQ(pool.GetFreeCount(), 3);
  EXPECT_EQ(pool.New(0), b);
}

// An item given back twice while others are out must not be handed to two
// owners; neither may storage the pool never handed out.
TEST(CPool, DoubleGiveBackAndForeignPointersAreRefused) {
  for (const unsigned char growth : {0, 1}) {
    CPool pool(4, 32, growth);
    CClass* items[4];
    for (CClass*& it : items) it = pool.New(32);
    // With growth the last two come from an overflow pool's block.
    CClass* extra[2] = {pool.New(32), pool.New(32)};
    CClass* a = items[1];
    CClass* b = growth ? extra[0] : items[2];
    ASSERT_NE(b, nullptr);

    for (CClass* it : {a, b}) {
      pool.Delete(it);
      const int freeBefore = pool.GetFreeCount();
      pool.Delete(it);  // refused
      EXPECT_EQ(pool.GetFreeCount(), freeBefore) << int(growth);
      CClass* first = pool.New(32);
      CClass* second = pool.New(32);
      EXPECT_EQ(first, it) << int(growth);
      EXPECT_NE(second, first) << int(growth);
      pool.Delete(second);
    }

    // Outside every block, and inside one but off an item boundary.
    alignas(max_align_t) unsigned char outside[64];
    pool.Delete(reinterpret_cast<CClass*>(outside));
    pool.Delete(reinterpret_cast<CClass*>(reinterpret_cast<unsigned char*>(a) + 8));
    if (growth) pool.Delete(reinterpret_cast<CClass*>(reinterpret_cast<unsigned char*>(b) + 8));
    const int freeNow = pool.GetFreeCount();
    CClass* next = pool.New(32);
    EXPECT_TRUE(next != a && next != b) << int(growth);
    EXPECT_EQ(pool.GetFreeCount(), freeNow > 0 ? freeNow - 1 : 0) << int(growth);
  }
}

TEST(CPool, EmptyPoolsHandOutNothing) {
  CPool none;
  EXPECT_EQ(none.New(8), nullptr);
  CPool zero(0, 16, 1);
  EXPECT_EQ(zero.New(16), nullptr);
  EXPECT_EQ(zero.GetOverflow(), nullptr);
  CPool huge(0x40000000u, 64, 1);
  EXPECT_EQ(huge.New(64), nullptr);
}

namespace {
// A pooled object whose deleting destructor gives its storage back.
struct Pooled : CClass {
  explicit Pooled(int* counter) : CClass(0x1234), m_counter(counter) {}
  ~Pooled() override { ++*m_counter; }
  static void operator delete(void* p) { s_pool->Delete(static_cast<CClass*>(p)); }
  static void* operator new(size_t, void* place) noexcept { return place; }
  static CManagedPool* s_pool;
  int* m_counter;
};
CManagedPool* Pooled::s_pool = nullptr;
}  // namespace

TEST(CManagedPool, DeleteAllDestroysEveryOutstandingItem) {
  int destroyed = 0;
  {
    CManagedPool pool(7, 4, sizeof(Pooled), 1);
    Pooled::s_pool = &pool;
    std::vector<Pooled*> objs;
    for (int i = 0; i < 10; ++i) {  // spills into overflow pools
      CClass* raw = pool.New(sizeof(Pooled));
      ASSERT_NE(raw, nullptr);
      objs.push_back(new (raw) Pooled(&destroyed));
    }
    delete objs[3];  // back through the pool: record dropped
    EXPECT_EQ(destroyed, 1);
    void* found = nullptr;
    EXPECT_EQ(
        pool.CHash::Find(static_cast<unsigned int>(reinterpret_cast<uintptr_t>(objs[3])), &found) &&
            found == objs[3],
        false);
    pool.DeleteAll();
    EXPECT_EQ(destroyed, 10);
    for (int b = 0; b < static_cast<int>(pool.GetTableSize()); ++b)
      EXPECT_EQ(pool.GetTableEntry(b), nullptr);

    objs[0] = new (pool.New(0)) Pooled(&destroyed);
    // The destructor deletes what is still recorded.
  }
  EXPECT_EQ(destroyed, 11);
  Pooled::s_pool = nullptr;
}
