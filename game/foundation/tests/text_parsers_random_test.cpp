// Random, truncated and bit-flipped bytes through every text parser (run
// under the sanitizer build, where a bad read or write fails the suite).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../fuzz/text_parsers.h"

namespace {

TEST(TextParsers, RandomAndDamagedBytesNeverFault) {
  std::mt19937 rng(20261217);
  const std::string good =
      "Zemra-Softkey-Offset: 12\r\nname=\xE2\x82\xAC "
      "value\n#c\n\x00\x05hello\xC3\xA9\xF0\x9F\x98\x80";
  std::vector<std::vector<uint8_t>> inputs;
  for (size_t cut = 0; cut <= good.size(); ++cut)
    inputs.emplace_back(good.begin(), good.begin() + cut);
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> bytes(good.begin(), good.end());
    if (i % 2 == 0) {
      bytes.resize(rng() % 200);
      for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    } else {
      bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
    }
    inputs.push_back(bytes);
  }
  for (const auto& in : inputs) RunTextParsers(in.data(), in.size());
  SUCCEED();
}

}  // namespace
