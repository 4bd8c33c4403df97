/*
 * Exercises an integer vector through its return codes, contents and capacity. Calls return 0 on
 * success, 5 for a bad index, 6 for a value not found, 3 for a negative size and 2 when memory
 * cannot be had. Growth is checked by comparing the allocation counter before and after, and
 * contents are read back through Get, so its bounds are tested along the way.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CVector.h"
#include "np_mem.h"

namespace {
std::vector<int> Contents(const CVector& v) {
  std::vector<int> out;
  for (int i = 0; i < v.Size(); ++i) {
    int x = 0;
    EXPECT_EQ(v.Get(i, x), 0);
    out.push_back(x);
  }
  return out;
}
}  // namespace

// Capacity starts at 10 and doubles: 10, 20, 40 and so on to 10240, the first to hold 10000. That
// is 11 allocations, within the limit of 12.
TEST(CVector, GrowsGeometricallyOneElementAtATime) {
  CVector v;
  EXPECT_EQ(v.GetArrayPtr(), nullptr);
  EXPECT_EQ(v.Capacity(), 0);
  const uint64_t before = np_get_alloc_count();
  const int n = 10000;
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(v.Add(i * 3), 0);
    if (i < 10) {
      EXPECT_EQ(v.Capacity(), 10) << "size " << v.Size();
    }
    ASSERT_GE(v.Capacity(), v.Size());
  }
  // Doubling: about log2(n / 10) reallocations, not one per element.
  EXPECT_LE(np_get_alloc_count() - before, 12u);
  ASSERT_EQ(v.Size(), n);
  for (int i = 0; i < n; i += 997) {
    int x = -1;
    ASSERT_EQ(v.Get(i, x), 0);
    EXPECT_EQ(x, i * 3);
  }
  // Removing never reallocates.
  const uint64_t beforeRemove = np_get_alloc_count();
  int out = 0;
  while (v.Size() > 0) ASSERT_EQ(v.Remove(v.Size() - 1, out), 0);
  EXPECT_EQ(np_get_alloc_count(), beforeRemove);
}

// Add and Remove are overloaded: Add(1, 20) inserts 20 at index 1, Remove(10) searches for a
// value, and Remove(0, x) takes an index and returns the element in x.
TEST(CVector, InsertRemoveAndBadIndexes) {
  CVector v;
  int x = 0;
  EXPECT_EQ(v.Get(0, x), 5);
  EXPECT_EQ(v.Set(0, 1), 5);
  EXPECT_EQ(v.IsEmpty(), 1);
  ASSERT_EQ(v.Add(10), 0);
  ASSERT_EQ(v.Add(30), 0);
  ASSERT_EQ(v.Add(1, 20), 0);
  ASSERT_EQ(v.Add(0, 5), 0);
  EXPECT_EQ(Contents(v), (std::vector<int>{5, 10, 20, 30}));
  EXPECT_EQ(v.Add(v.Size() + 1, 99), 5);
  EXPECT_EQ(v.Add(-1, 99), 5);
  EXPECT_EQ(v.Get(-1, x), 5);
  EXPECT_EQ(v.Get(4, x), 5);
  // Rejected calls must leave the contents as they were.
  EXPECT_EQ(Contents(v), (std::vector<int>{5, 10, 20, 30}));

  ASSERT_EQ(v.Add(10), 0);
  EXPECT_EQ(v.Remove(10), 0);  // first occurrence only
  EXPECT_EQ(Contents(v), (std::vector<int>{5, 20, 30, 10}));
  EXPECT_EQ(v.Remove(77), 6);
  EXPECT_EQ(v.Remove(0, x), 0);
  EXPECT_EQ(x, 5);
  // Three elements remain, so index 3 equals the size and is already out of range.
  EXPECT_EQ(v.Remove(3, x), 5);
  EXPECT_EQ(v.Set(2, 11), 0);
  EXPECT_EQ(Contents(v), (std::vector<int>{20, 30, 11}));
  v.Clear();
  EXPECT_EQ(v.Size(), 0);
  EXPECT_EQ(v.Capacity(), 10);
}

// The two-argument searches take the start index first. LastIndexOf goes backward and pulls a
// start beyond the end back to the last element, so 50 still finds the 7 at index 4; IndexOf finds
// nothing from such a start.
TEST(CVector, Searches) {
  CVector v;
  for (int x : {4, 7, 4, 9, 7}) ASSERT_EQ(v.Add(x), 0);
  struct Case {
    const char* name;
    int got;
    int want;
  } cases[] = {
      {"IndexOf from 0", v.IndexOf(7), 1},
      {"IndexOf from 2", v.IndexOf(2, 7), 4},
      {"IndexOf absent", v.IndexOf(8), -1},
      {"IndexOf start at size", v.IndexOf(5, 4), -1},
      {"IndexOf negative start", v.IndexOf(-1, 4), -1},
      {"LastIndexOf", v.LastIndexOf(4), 2},
      {"LastIndexOf from 1", v.LastIndexOf(1, 4), 0},
      {"LastIndexOf start past end", v.LastIndexOf(50, 7), 4},
      {"LastIndexOf negative start", v.LastIndexOf(-1, 4), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(CVector, CapacityControl) {
  CVector v;
  EXPECT_EQ(v.EnsureCapacity(-1), 3);
  EXPECT_EQ(v.SetSize(-1), 3);
  EXPECT_EQ(v.TrimToSize(), 0);  // empty and never grown
  // Asking for 3 still gives the minimum array of 10.
  EXPECT_EQ(v.EnsureCapacity(3), 0);
  EXPECT_EQ(v.Capacity(), 10);
  EXPECT_EQ(v.TrimToSize(), 0);  // empty: frees the array
  EXPECT_EQ(v.Capacity(), 0);
  EXPECT_EQ(v.GetArrayPtr(), nullptr);

  ASSERT_EQ(v.SetSize(4), 0);  // fresh array: zeroed
  EXPECT_EQ(Contents(v), (std::vector<int>{0, 0, 0, 0}));
  ASSERT_EQ(v.Set(3, 8), 0);
  ASSERT_EQ(v.TrimToSize(), 0);
  EXPECT_EQ(v.Capacity(), 4);
  EXPECT_EQ(Contents(v), (std::vector<int>{0, 0, 0, 8}));
  ASSERT_EQ(v.SetSize(2), 0);
  ASSERT_EQ(v.SetSize(4), 0);  // no reallocation: earlier content shows again
  EXPECT_EQ(Contents(v), (std::vector<int>{0, 0, 0, 8}));

  // An exact shrink below the size keeps the size within the array.
  ASSERT_EQ(v.AdjustVectorCapacity(2, 1), 0);
  // Contents were 0, 0, 0, 8; cutting the array to 2 drops the last two, so the size must follow
  // or Get would read past the array.
  EXPECT_EQ(v.Capacity(), 2);
  EXPECT_EQ(v.Size(), 2);
  EXPECT_EQ(v.EnsureCapacity(0x7FFFFFFF), 2);  // cannot be had
  // The failed request keeps the old array and its contents.
  EXPECT_EQ(v.Capacity(), 2);
  EXPECT_EQ(Contents(v), (std::vector<int>{0, 0}));
}
