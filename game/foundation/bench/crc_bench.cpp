// CCrc32 against zlib's crc32 over the same data, on the sizes the game
// checks: its record files (high scores 168 bytes, options 20, saved game 8)
// carry a CRC-32 of everything after their first four bytes, so the sums run
// over 164, 16 and 4 bytes. CCrc32 is CRC-32/BZIP2 (most significant bit first); zlib
// computes the same polynomial least significant bit first, so zlib is fed
// the data with every byte's bits reversed (prepared before timing), and its
// result reversed must equal ours before anything is timed.
//
//   game_crc_bench [--quick] [rounds]   (at least 5; default 11)
//   --quick: fewer records, two rounds, sums checked, no goal.
#include <stdint.h>
#include <stdio.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "BenchRounds.h"
#include "CFileUtil.h"

namespace {

uint32_t Reflect32(uint32_t v) {
  uint32_t r = 0;
  for (int i = 0; i < 32; ++i) r |= ((v >> i) & 1u) << (31 - i);
  return r;
}

uint8_t Reflect8(uint8_t v) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | ((v >> i) & 1) << (7 - i));
  return r;
}

// Record-like bytes: small integers, names and zero padding.
std::vector<uint8_t> RecordBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t r = rng();
    out[i] = (i % 16) < 4 ? static_cast<uint8_t>(r) : (i % 16) < 10 ? 'a' + r % 26 : 0;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = bench::QuickMode(argc, argv);
  const int rounds = bench::RoundsFromArgs(argc, argv, 11);
  bench::Describe(
      "CRC-32 (most significant bit first) of generated records of the sizes the game's record "
      "files sum (164, 16 and 4 bytes: high scores, options, saved game, past their stored sum), "
      "each record summed on its own; thread CPU time",
      "zlib crc32 over the same bytes with their bits reversed beforehand (the same polynomial "
      "least significant bit first)",
      "independent of the vector units: both sides are scalar table code in one thread (ours a "
      "byte table, zlib 1.2.13 its braided tables; zlib picks no code at run time and has no "
      "switch to test) on records in the first-level cache, thread CPU time; glibc cut to SSE2 or "
      "without AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) moved no ratio, but a second unswitched "
      "run moved the 16-byte one 2.66 -> 3.25: the short records are mostly call overhead, which "
      "the core's state (clock, a busy sibling thread) and so another processor move");
  std::mt19937 rng(91);
  const size_t records = quick ? 1000 : 200000;
  struct Case {
    const char* what;
    size_t blockBytes, blocks;
  } cases[] = {{"CRC-32 of high-score records (164 bytes)", 164, records},
               {"CRC-32 of options records (16 bytes)", 16, records},
               {"CRC-32 of saved-game records (4 bytes)", 4, records}};
  CCrc32* crc = new CCrc32();
  for (const Case& c : cases) {
    const std::vector<uint8_t> data = RecordBytes(rng, c.blockBytes * c.blocks);
    std::vector<uint8_t> reflected(data.size());
    for (size_t i = 0; i < data.size(); ++i) reflected[i] = Reflect8(data[i]);
    for (size_t b = 0; b < c.blocks; ++b) {
      const uint32_t ours =
          crc->Crc32(&data[b * c.blockBytes], static_cast<uint32_t>(c.blockBytes));
      const uint32_t theirs = Reflect32(static_cast<uint32_t>(
          crc32(0, &reflected[b * c.blockBytes], static_cast<uInt>(c.blockBytes))));
      if (ours != theirs + (bench::Skewed() ? 1u : 0u))
        bench::Fail("crc_bench", "CCrc32 and zlib disagree");
    }
    volatile uint32_t sink = 0;
    const auto oursWork = [&] {
      for (size_t b = 0; b < c.blocks; ++b)
        sink = sink + crc->Crc32(&data[b * c.blockBytes], static_cast<uint32_t>(c.blockBytes));
    };
    const auto peerWork = [&] {
      for (size_t b = 0; b < c.blocks; ++b)
        sink = sink + static_cast<uint32_t>(
                          crc32(0, &reflected[b * c.blockBytes], static_cast<uInt>(c.blockBytes)));
    };
    bench::Rounds r;
    for (int i = 0; i < rounds; ++i) r.Run(oursWork, peerWork);
    r.Print(c.what, "zlib crc32");
    bench::PrintMemory(c.what, oursWork, "zlib crc32", peerWork);
  }
  delete crc;
  return 0;
}
