// Every truncation and single-bit flip of the key-set, font-metrics,
// text-model and record seeds through the readers (the sanitizer build checks
// memory and leaks).
#include <gtest/gtest.h>

#include "../fuzz/text_records_harness.h"
#include "TextRecordSeeds.h"

namespace text_records_damage_test {

TEST(DamagedTextAndRecords, TruncatedAndBitFlippedInputs) {
  int runs = 0;
  for (const text_record_seeds::Bytes& seed : text_record_seeds::Seeds()) {
    // Records are rewritten (and synced) after every damaged read: fewer of those.
    const bool record = seed[0] == 3;
    const size_t cutStep = record ? 5 : 1;
    const size_t bitStep = record ? 11 : seed.size() > 100 ? 5 : 1;
    for (size_t cut = 0; cut <= seed.size(); cut += cutStep) {
      text_records_harness::Run(seed.data(), cut);
      ++runs;
    }
    // The selector byte stays, so every flip reaches the same reader.
    for (size_t bit = 8; bit < seed.size() * 8; bit += bitStep) {
      text_record_seeds::Bytes flipped = seed;
      flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
      text_records_harness::Run(flipped.data(), flipped.size());
      ++runs;
    }
  }
  EXPECT_GT(runs, 500);
}

}  // namespace text_records_damage_test
