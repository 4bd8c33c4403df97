// Growable arrays and the string map.
#include "my_containers.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(MyVectorTest, AppendsGrowFromTenByDoublingAndKeepElements) {
  MyVector v;
  VECTOR_Initialize(&v, sizeof(int32_t));
  for (int32_t i = 0; i < 11; ++i) {
    ASSERT_EQ(PushBackMyVector(&v, &i), 0);
    EXPECT_EQ(v.capacity, i < 10 ? 10 : 20);
  }
  ASSERT_EQ(GetSizeMyVector(&v), 11);
  for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(*static_cast<int32_t*>(GetValueMyVector(&v, i)), i);
  EXPECT_EQ(GetValueMyVector(&v, 11), nullptr);
  EXPECT_EQ(GetValueMyVector(&v, -1), nullptr);
  // The element size survives finalising: appends work again without a new initialisation.
  VECTOR_Finalize(&v);
  EXPECT_EQ(v.count, 0);
  EXPECT_EQ(v.capacity, 0);
  const int32_t seven = 7;
  ASSERT_EQ(PushBackMyVector(&v, &seven), 0);
  EXPECT_EQ(*static_cast<int32_t*>(GetValueMyVector(&v, 0)), 7);
  VECTOR_Finalize(&v);
}

TEST(MyVectorTest, IndexedWriteGrowsToTwiceTheIndexPlusOneWithZeroedGap) {
  MyVector v;
  VECTOR_Initialize(&v, sizeof(int32_t));
  const int32_t x = 42;
  ASSERT_EQ(SetValueMyVector(&v, &x, 5), 0);
  EXPECT_EQ(v.capacity, 11);
  EXPECT_EQ(v.count, 6);
  for (int32_t i = 0; i < 5; ++i)
    EXPECT_EQ(*static_cast<int32_t*>(GetValueMyVector(&v, i)), 0) << i;
  EXPECT_EQ(*static_cast<int32_t*>(GetValueMyVector(&v, 5)), 42);
  // A write below the count changes neither count nor capacity.
  ASSERT_EQ(SetValueMyVector(&v, &x, 2), 0);
  EXPECT_EQ(v.count, 6);
  EXPECT_EQ(v.capacity, 11);
  VECTOR_Finalize(&v);
}

TEST(MyVectorTest, ResizingKeepsTruncatesOrOnlyRelabelsTheCapacity) {
  MyVector v;
  VECTOR_Initialize(&v, sizeof(int32_t));
  for (int32_t i = 0; i < 6; ++i) PushBackMyVector(&v, &i);
  ASSERT_EQ(SetSizeMyVector(&v, 30), 0);  // above the count: kept
  EXPECT_EQ(v.count, 6);
  EXPECT_EQ(v.capacity, 30);
  ASSERT_EQ(SetSizeMyVector(&v, 4), 0);  // below the count: truncated
  EXPECT_EQ(v.count, 4);
  EXPECT_EQ(v.capacity, 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(*static_cast<int32_t*>(GetValueMyVector(&v, i)), i);
  EXPECT_EQ(GetValueMyVector(&v, 4), nullptr);
  ASSERT_EQ(SetSizeMyVector(&v, 4), 0);  // equal: nothing moves
  EXPECT_EQ(v.count, 4);
  // Resizing an empty vector to 0 leaves nothing to leak.
  VECTOR_Finalize(&v);
  ASSERT_EQ(SetSizeMyVector(&v, 0), 0);
  VECTOR_Finalize(&v);
}

TEST(MyVectorTest, GrowthThatCannotBeHeldIsReportedAndChangesNothing) {
  MyVector v;
  VECTOR_Initialize(&v, sizeof(int32_t));
  const int32_t x = 1;
  PushBackMyVector(&v, &x);
  EXPECT_EQ(SetValueMyVector(&v, &x, INT32_MAX), -1);  // 2 * index + 1 does not fit
  EXPECT_EQ(SetValueMyVector(&v, &x, -1), -1);
  EXPECT_EQ(SetSizeMyVector(&v, -3), -1);
  EXPECT_EQ(v.count, 1);
  EXPECT_EQ(v.capacity, 10);
  VECTOR_Finalize(&v);
}

TEST(MyVectorAddrTest, OwnsItsVectorsAndFollowsTheVectorGrowthRules) {
  MyVectorAddr a;
  InitMyVectorAddr(&a);
  for (int i = 0; i < 11; ++i) {
    MyVector* v = static_cast<MyVector*>(malloc(sizeof(MyVector)));
    VECTOR_Initialize(v, sizeof(int32_t));
    PushBackMyVector(v, &i);
    ASSERT_EQ(PushBackMyVectorAddr(&a, v), 0);
  }
  EXPECT_EQ(a.capacity, 20);
  EXPECT_EQ(GetSizeMyVectorAddr(&a), 11);
  EXPECT_EQ(*static_cast<int*>(GetValueMyVector(GetValueMyVectorAddr(&a, 10), 0)), 10);
  EXPECT_EQ(GetValueMyVectorAddr(&a, 11), nullptr);
  MyVector* extra = static_cast<MyVector*>(malloc(sizeof(MyVector)));
  VECTOR_Initialize(extra, 4);
  ASSERT_EQ(SetValueMyVectorAddr(&a, extra, 25), 0);
  EXPECT_EQ(a.capacity, 51);
  EXPECT_EQ(a.count, 26);
  EXPECT_EQ(GetValueMyVectorAddr(&a, 20), nullptr);
  ClearMyVectorAddr(&a);  // frees every held vector (the sanitizer build checks)
  EXPECT_EQ(a.count, 0);
  EXPECT_EQ(a.capacity, 0);
}

TEST(MyMapTest, MapsForFewerThanTwoEntriesStillHoldKeys) {
  for (int32_t n : {0, 1}) {
    MyMap m;
    InitMyMap(&m);
    ASSERT_EQ(AllocateMyMap(&m, n), 0);
    EXPECT_EQ(m.bucketCount, 1);
    ASSERT_EQ(InsertMyMap(&m, "sp1", 7), 0);
    EXPECT_EQ(SearchMyMap(&m, "sp1"), 7);
    ClearMyMap(&m);
  }
}

TEST(MyMapTest, WholeNamesUpToThirtyOneBytesAreToldApart) {
  MyMap m;
  InitMyMap(&m);
  ASSERT_EQ(AllocateMyMap(&m, 8), 0);
  const std::string a = "prev_word=abcdefghij", b = "prev_word=abcdefghik";  // same first 15 bytes
  const std::string longest(31, 'q');
  ASSERT_EQ(InsertMyMap(&m, a.c_str(), 1), 0);
  ASSERT_EQ(InsertMyMap(&m, b.c_str(), 2), 0);
  ASSERT_EQ(InsertMyMap(&m, longest.c_str(), 3), 0);
  EXPECT_EQ(SearchMyMap(&m, a.c_str()), 1);
  EXPECT_EQ(SearchMyMap(&m, b.c_str()), 2);
  EXPECT_EQ(SearchMyMap(&m, longest.c_str()), 3);
  EXPECT_EQ(SearchMyMap(&m, "prev_word=abcdefghi"), -1);  // a prefix is another key
  const std::string tooLong(32, 'q');
  EXPECT_EQ(InsertMyMap(&m, tooLong.c_str(), 4), -1);
  EXPECT_EQ(SearchMyMap(&m, tooLong.c_str()), -1);
  EXPECT_EQ(InsertMyMap(&m, "", 5), -1);
  // A key inserted twice is stored twice; the first entry answers.
  ASSERT_EQ(InsertMyMap(&m, "dup", 10), 0);
  ASSERT_EQ(InsertMyMap(&m, "dup", 11), 0);
  EXPECT_EQ(SearchMyMap(&m, "dup"), 10);
  ClearMyMap(&m);
}

TEST(MyMapTest, FullBucketsSpillOverAndAFullMapRefusesAndAnswersAbsent) {
  // 40 buckets, 3 slots each: every key is found, whatever bucket it starts at.
  MyMap m;
  InitMyMap(&m);
  ASSERT_EQ(AllocateMyMap(&m, 80), 0);
  for (int i = 0; i < 120; ++i)
    ASSERT_EQ(InsertMyMap(&m, ("k" + std::to_string(i)).c_str(), i), 0) << i;
  EXPECT_EQ(InsertMyMap(&m, "one more", 1), -1);
  for (int i = 0; i < 120; ++i) EXPECT_EQ(SearchMyMap(&m, ("k" + std::to_string(i)).c_str()), i);
  EXPECT_EQ(SearchMyMap(&m, "absent"), -1);
  ClearMyMap(&m);
  EXPECT_EQ(SearchMyMap(&m, "k1"), -1);  // no buckets
  EXPECT_EQ(InsertMyMap(&m, "k1", 1), -1);
}

// The map as a plain list of buckets that every search scans through all 257 probes: the answers
// the map must give, however it finds them.
class FullScanMap {
 public:
  explicit FullScanMap(int32_t n) : buckets_(size_t(n / 2 > 0 ? n / 2 : 1)) {}
  static uint32_t Hash(const std::string& k) {
    uint32_t h = 0;
    for (unsigned char c : k) h = h * 257u + c;
    return h;
  }
  int Insert(const std::string& k, int32_t v) {
    if (k.empty() || k.size() > MYMAP_KEY_MAX) return -1;
    for (uint32_t p = 0; p < MYMAP_PROBES; ++p) {
      auto& b = buckets_[(Hash(k) + p) % buckets_.size()];
      if (b.size() < MYMAP_SLOTS) {
        b.emplace_back(k, v);
        return 0;
      }
    }
    return -1;
  }
  int32_t Search(const std::string& k) const {
    if (k.size() > MYMAP_KEY_MAX) return -1;
    for (uint32_t p = 0; p < MYMAP_PROBES; ++p)
      for (const auto& [key, value] : buckets_[(Hash(k) + p) % buckets_.size()])
        if (key == k) return value;
    return -1;
  }

 private:
  std::vector<std::vector<std::pair<std::string, int32_t>>> buckets_;
};

TEST(MyMapTest, AnswersAsAScanOfEveryProbe) {
  // Short keys of three letters (many repeats and shared buckets), keys piled onto the first
  // buckets of a map wider than the probe run (a run of 257 full buckets refuses a key although
  // later buckets are free), maps smaller than the run (probes wrap round), and maps filled past
  // their slots.
  struct Case {
    int32_t entries;  // AllocateMyMap's n
    int keys;         // inserts tried
    bool piled;       // every key starts in the first 8 buckets
  };
  const Case cases[] = {{2, 10, false},    {7, 12, false},   {80, 150, false},
                        {600, 700, false}, {600, 820, true}, {5000, 7600, false}};
  std::mt19937 rng(91);
  for (const Case& c : cases) {
    MyMap m;
    InitMyMap(&m);
    ASSERT_EQ(AllocateMyMap(&m, c.entries), 0);
    FullScanMap want(c.entries);
    const uint32_t buckets = uint32_t(m.bucketCount);
    std::vector<std::string> keys;
    while (int(keys.size()) < c.keys) {
      std::string k;
      for (int i = 0; i < 3; ++i) k += char('a' + rng() % 26);
      if (c.piled && FullScanMap::Hash(k) % buckets >= 8) continue;
      keys.push_back(k);
    }
    int refused = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
      const int got = InsertMyMap(&m, keys[i].c_str(), int32_t(i));
      ASSERT_EQ(got, want.Insert(keys[i], int32_t(i))) << c.entries << " " << keys[i];
      refused += got != 0;
    }
    if (c.piled) {
      EXPECT_GT(refused, 0);
    }
    for (int i = 0; i < 3000; ++i) {
      std::string k;
      for (int j = 0, n = 1 + int(rng() % 4); j < n; ++j) k += char('a' + rng() % 26);
      ASSERT_EQ(SearchMyMap(&m, k.c_str()), want.Search(k)) << c.entries << " " << k;
    }
    ClearMyMap(&m);
  }
}

}  // namespace
