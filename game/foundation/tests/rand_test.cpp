// The Mersenne Twister singleton against the standard library's MT19937, and
// the seed-driven sample stream.
#include <gtest/gtest.h>

#include <random>

#include "CRandGen.h"
#include "CSingleton.h"
#include "event_test_app.h"

namespace rand_test {

TEST(CRandGen, MatchesStandardMt19937) {
  CRandGen r;
  r.Seed(5489);
  std::mt19937 peer(5489);
  uint32_t last = 0;
  for (int i = 0; i < 10000; ++i) {
    last = r.Generate();
    if (i == 0) {
      EXPECT_EQ(last, 3499211612u);
    }
    ASSERT_EQ(last, peer()) << "output " << i;
  }
  EXPECT_EQ(last, 4123659995u);
}

TEST(CRandGen, RangesAndTheSingletonTable) {
  ScopedEventTestApp scope;
  {
    CRandGen r;
    EXPECT_EQ(CSingleton::GetFromSingletonTable(CRandGen::kClassId), &r);
    r.Seed(1);
    int low = 100, high = -100;
    for (int i = 0; i < 2000; ++i) {
      const int v = r.GetRandRange(-3, 3);
      ASSERT_GE(v, -3);
      ASSERT_LE(v, 3);
      low = v < low ? v : low;
      high = v > high ? v : high;
    }
    EXPECT_EQ(low, -3);
    EXPECT_EQ(high, 3);
    EXPECT_EQ(r.GetRand(0), 0u);  // no division by zero
    for (int i = 0; i < 100; ++i) ASSERT_LT(r.GetRand(10), 10u);

    // The whole 32-bit range: the number unreduced.
    CRandGen twin;
    twin.Seed(77);
    r.Seed(77);
    EXPECT_EQ(static_cast<uint32_t>(r.GetRandRange(0, 0xFFFFFFFFu)), twin.Generate());
  }
  EXPECT_EQ(CSingleton::GetFromSingletonTable(CRandGen::kClassId), nullptr);
}

TEST(CSyncRand, SamplesFromTheSeedRing) {
  unsigned char a5[] = {0xA5};
  CSyncRand s;
  ASSERT_EQ(s.SetSeed(a5, 1, 4), 1);
  EXPECT_EQ(s.m_range, 16);
  EXPECT_EQ(s.GetNextSample(), 5);
  EXPECT_EQ(s.GetNextSample(), 10);
  EXPECT_EQ(s.GetNextSample(), 5);  // the ring wraps

  // Chunks never cross a byte; the first chunk read is most significant.
  unsigned char two[] = {0xA5, 0x3C};
  ASSERT_EQ(s.SetSeed(two, 2, 12), 1);
  EXPECT_EQ(s.GetNextSample(), 0xA5C);
  EXPECT_EQ(s.GetNextSample(), 0x3A5);

  // Two parties with one seed and one position draw alike.
  unsigned char seed[] = {0x12, 0x9F, 0xE4, 0x07, 0x5B};
  CSyncRand p, q;
  ASSERT_EQ(p.SetSeed(seed, 5, 3), 1);
  ASSERT_EQ(q.SetSeed(seed, 5, 3), 1);
  p.SetBitPos(11);
  q.SetBitPos(11);
  for (int i = 0; i < 50; ++i) {
    const int v = p.GetValue(5);
    ASSERT_EQ(v, q.GetValue(5));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
  }
  p.SetBitPos(1000);  // past the ring: wraps into it
  EXPECT_GE(p.GetNextSample(), 0);
}

TEST(CSyncRand, RefusesWhatWouldHangOrDivideByZero) {
  unsigned char seed[] = {0xFF};
  CSyncRand s;
  EXPECT_EQ(s.GetNextSample(), 0);  // no seed
  EXPECT_EQ(s.GetValue(3), 0);
  EXPECT_EQ(s.SetSeed(seed, 1, 0), 0);
  EXPECT_EQ(s.SetSeed(seed, 1, 17), 0);
  EXPECT_EQ(s.SetSeed(seed, 1, 32), 0);
  EXPECT_EQ(s.SetSeed(seed, 0, 4), 0);
  EXPECT_EQ(s.GetNextSample(), 0);

  ASSERT_EQ(s.SetSeed(seed, 1, 2), 1);
  EXPECT_EQ(s.GetValue(0), 0);
  EXPECT_EQ(s.GetValue(-2), 0);
  EXPECT_EQ(s.GetValue(5), 0);  // above the range of 4
  EXPECT_EQ(s.GetValue(4), 3);
  // Every sample is 255, never below 255 * (256 / 255): given up after one turn.
  ASSERT_EQ(s.SetSeed(seed, 1, 8), 1);
  EXPECT_EQ(s.GetValue(255), 0);
  unsigned char wide[] = {0x34, 0x12};
  ASSERT_EQ(s.SetSeed(wide, 2, 16), 1);
  EXPECT_EQ(s.GetValue(1000), 0x3412 % 1000);
}

}  // namespace rand_test
