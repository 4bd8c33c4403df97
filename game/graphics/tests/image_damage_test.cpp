// Every image reader over truncated and bit-flipped fixtures: no fault, no
// leak (the sanitizer build checks), and the intact fixtures still load.
#include <gtest/gtest.h>

#include "../fuzz/image_harness.h"
#include "AppScope.h"
#include "ImageFixtures.h"

namespace image_damage_test {

TEST(ImageDamage, TruncatedAndFlippedFixtures) {
  AppScope scope;
  image_harness::RegisterOps();
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  const auto fixtures = imagewriters::Fixtures();
  ASSERT_GE(fixtures.size(), 12u);
  for (const auto& [name, bytes] : fixtures) {
    SCOPED_TRACE(name);
    image_harness::Run(bytes.data(), bytes.size());
    for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 40)
      image_harness::Run(bytes.data(), cut);
    for (int round = 0; round < 60; ++round) {
      imagewriters::Bytes damaged = bytes;
      const int flips = 1 + static_cast<int>(next() % 4);
      for (int i = 0; i < flips; ++i)
        damaged[next() % damaged.size()] ^= static_cast<uint8_t>(1u << (next() % 8));
      image_harness::Run(damaged.data(), damaged.size());
    }
  }
}

}  // namespace image_damage_test
