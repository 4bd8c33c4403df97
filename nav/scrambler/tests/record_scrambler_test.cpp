#include "record_scrambler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(RecordScrambler, RoundTripsEveryLengthAndChangesTheBytes) {
  for (size_t n = 1; n <= 200; ++n) {
    const auto original = RandomBytes(n, static_cast<uint32_t>(n));
    auto buf = original;
    Global_EncryptCode(buf.data(), static_cast<int32_t>(n));
    if (n >= 8) {
      EXPECT_NE(buf, original) << "length " << n;
    }
    Global_UnEncryptCode(buf.data(), static_cast<int32_t>(n));
    EXPECT_EQ(buf, original) << "length " << n;
  }
}

TEST(RecordScrambler, DirectionIsTestedAsSixteenBits) {
  const auto original = RandomBytes(48, 7);
  auto a = original, b = original;
  Global_Code(a.data(), 48, 0);
  Global_Code(b.data(), 48, 0x10000);  // low 16 bits zero: scrambles too
  EXPECT_EQ(a, b);
  Global_Code(a.data(), 48, -1);
  Global_Code(b.data(), 48, 1);
  EXPECT_EQ(a, original);
  EXPECT_EQ(b, original);
}

TEST(RecordScrambler, EmptyNegativeAndNullLeaveEverythingAlone) {
  auto buf = RandomBytes(32, 3);
  const auto copy = buf;
  EXPECT_EQ(Global_Code(buf.data(), 0, 0), 0);
  EXPECT_EQ(Global_Code(buf.data(), -5, 1), 0);
  EXPECT_EQ(Global_Code(nullptr, 32, 0), 0);
  EXPECT_EQ(buf, copy);
  uint8_t key[kScramblerBlock] = {};
  Global_Encrypt(buf.data(), 33, key);  // longer than a block: refused
  EXPECT_EQ(buf, copy);
}

TEST(RecordScrambler, EachCallRestartsFromTheInitialKey) {
  // 16-byte road records: a record scrambles the same wherever it sits, and
  // it equals the first 16 bytes of a longer buffer with the same start.
  const auto rec = RandomBytes(16, 11);
  auto alone = rec;
  Global_EncryptCode(alone.data(), 16);
  auto again = rec;
  Global_EncryptCode(again.data(), 16);
  EXPECT_EQ(alone, again);
  auto longer = rec;
  longer.resize(31, 0x55);
  Global_EncryptCode(longer.data(), 31);
  EXPECT_TRUE(std::equal(alone.begin(), alone.end(), longer.begin()));
}

TEST(RecordScrambler, FullBlockChainsItsScrambledBytesIntoTheNextKey) {
  auto a = RandomBytes(64, 21);
  auto b = a;
  b[5] ^= 0xFF;  // differ only in the first block
  auto c = a;
  c[40] ^= 0xFF;  // differ only in the second block
  auto sa = a, sb = b, sc = c;
  Global_EncryptCode(sa.data(), 64);
  Global_EncryptCode(sb.data(), 64);
  Global_EncryptCode(sc.data(), 64);
  // Same first block -> same first scrambled block and same second key.
  EXPECT_TRUE(std::equal(sa.begin(), sa.begin() + 32, sc.begin()));
  for (int i = 32; i < 64; ++i) EXPECT_EQ(sa[i] == sc[i], i != 40) << i;
  // A change in block one changes the key of block two at the mirrored byte.
  for (int i = 32; i < 64; ++i) EXPECT_EQ(sa[i] == sb[i], i != 32 + (31 - 5)) << i;

  // The key of block two is block one's scrambled bytes reversed.
  uint8_t key[kScramblerBlock];
  for (int i = 0; i < kScramblerBlock; ++i) key[i] = sa[31 - i];
  std::vector<uint8_t> second(a.begin() + 32, a.end());
  Global_Encrypt(second.data(), 32, key);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), sa.begin() + 32));
  for (int i = 0; i < kScramblerBlock; ++i) EXPECT_EQ(key[i], second[31 - i]);
}

TEST(RecordScrambler, OutputIsStableForStoredFiles) {
  // Stored route data and camera files were written with these exact bytes.
  std::vector<uint8_t> rec(40);
  for (size_t i = 0; i < rec.size(); ++i) rec[i] = static_cast<uint8_t>(i);
  Global_EncryptCode(rec.data(), 40);
  const std::vector<uint8_t> expected = {
      0xD3, 0xEE, 0x39, 0xA6, 0xBA, 0x06, 0x4D, 0x3D, 0x7D, 0xD0, 0x34, 0x4F, 0x03, 0xBA,
      0xFA, 0x38, 0x10, 0xD9, 0xC0, 0xEB, 0xE8, 0xA4, 0x9D, 0x0F, 0xB4, 0x15, 0xF2, 0x22,
      0xF1, 0x34, 0x1F, 0xAE, 0xEA, 0x25, 0x1D, 0xD1, 0xE9, 0xF2, 0xF2, 0x49};
  EXPECT_EQ(rec, expected);
}

}  // namespace
