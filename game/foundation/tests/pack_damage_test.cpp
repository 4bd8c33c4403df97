// Truncated and bit-flipped generated packs through the pack reader and the
// resource manager (the fuzz harness); the sanitizer build fails on any bad
// read, write or leak.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../fuzz/pack_harness.h"
#include "PackWriter.h"

namespace {

TEST(PackDamage, TruncatedAndBitFlippedPacksNeverFault) {
  std::vector<packwriter::Bytes> goods = {packwriter::BuildPack(packwriter::SamplePack(false)),
                                          packwriter::BuildPack(packwriter::SamplePack(true))};
  std::mt19937 rng(27);
  for (const packwriter::Bytes& good : goods) {
    pack_harness::Run(good.data(), good.size());
    for (size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 97)
      pack_harness::Run(good.data(), cut);
    for (int i = 0; i < 400; ++i) {
      packwriter::Bytes bad = good;
      int flips = 1 + static_cast<int>(rng() % 4);
      for (int f = 0; f < flips; ++f)
        bad[rng() % bad.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
      pack_harness::Run(bad.data(), bad.size());
    }
  }
  SUCCEED();
}

}  // namespace
