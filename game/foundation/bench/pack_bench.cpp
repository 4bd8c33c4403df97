// Reading every entry of a large generated pack (half of the entries
// compressed) through the pack reader, against reading the same entries with
// plain stdio and zlib's uncompress. Both sides' folded contents are
// compared first; rounds are interleaved, in thread CPU time.
//
//   game_pack_bench [--quick] [rounds]   (at least 5; default 7; --quick: 100
//   entries, two rounds)
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "../fuzz/pack_harness.h"
#include "BenchRounds.h"
#include "BigResourcePack.h"
#include "CFileUtil.h"
#include "PackWriter.h"

namespace {

// Where one entry's stored bytes lie in the pack file. The places are worked out once from the
// built image, so the peer can seek straight to each entry without parsing the table while it is
// timed. For an uncompressed entry size and unpacked are equal.
struct EntryPlace {
  uint32_t offset, size, unpacked;
  bool compressed;
};

// Text-like content that compresses about as game data does.
packwriter::Bytes Content(std::mt19937& rng, uint32_t size) {
  static const char* words[] = {"vertex ", "normal ", "texture ", "0.25 ",
                                "1.5 ",    "-3 ",     "mesh\n",   "frame "};
  packwriter::Bytes out;
  // Whole words are appended until the length is reached, so the last one may overshoot and is cut
  // by the resize.
  while (out.size() < size) {
    const char* w = words[rng() % 8];
    out.insert(out.end(), w, w + strlen(w));
  }
  out.resize(size);
  return out;
}

// A rolling hash modulo 2^64 that depends on byte order: from 0, the bytes 1, 2 give 133 and the
// bytes 2, 1 give 263. The sum is passed on from entry to entry, so entries read in the wrong
// order also change the result.
uint64_t Fold(uint64_t sum, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) sum = sum * 131 + p[i];
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = bench::QuickMode(argc, argv);
  const int rounds = bench::RoundsFromArgs(argc, argv, 7);
  const uint32_t kEntries = quick ? 100 : 1200;
  bench::Describe(
      "reading every entry of a generated pack (1,200 entries of 4 to 64 KB, half compressed) "
      "through the pack reader; thread CPU time",
      "the same entries read with stdio and inflated with zlib's uncompress",
      "independent of the processor: both sides inflate with the same zlib (no run-time choice, no "
      "switch) and read the same 22 MB file from the page cache, ours through the pack reader and "
      "the other through stdio; glibc cut to SSE2 or without AVX-512 (GLIBC_TUNABLES "
      "glibc.cpu.hwcaps) left it within the spread (1.11 -> 1.12); thread CPU time counts the "
      "reads' kernel time, so the kernel (version, mitigations) weighs on both sides");
  // A fixed seed gives the same pack on each run.
  std::mt19937 rng(27);
  packwriter::Pack pack;
  for (uint32_t i = 0; i < kEntries; ++i) {
    packwriter::Entry e;
    // Indices start at 1, and ours() asks for handle 0x03000000 | (i + 1) to match.
    e.index = i + 1;
    e.mime = 0x374F8659;
    // Sizes run from 4096 to 64095 bytes.
    e.data = Content(rng, 4096 + rng() % 60000);
    e.compressed = i % 2 == 0;
    pack.entries.push_back(e);
  }
  packwriter::Bytes image = packwriter::BuildPack(pack);
  const std::string& path = pack_harness::ScratchPath();
  if (!packwriter::WriteFile(path, image)) {
    fprintf(stderr, "pack_bench: cannot write %s\n", path.c_str());
    return 1;
  }
  // Where each entry lies, for the peer, from the info table just written.
  auto le32 = [&](size_t at) {
    // Lowest byte first: 10 02 00 00 reads as 528.
    return static_cast<uint32_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16 |
                                 image[at + 3] << 24);
  };
  uint32_t info = le32(BigPack::kInfoTableOffsetAt);
  std::vector<EntryPlace> places;
  for (uint32_t i = 0; i < kEntries; ++i) {
    // Table rows are 8 bytes with the entry's offset in the second word. An entry ends where the
    // next one starts, so the last entry takes its end from one further row after its own.
    uint32_t start = le32(info + 8 * i + 4), end = le32(info + 8 * i + 12);
    // The flag sits in the third byte of the entry's 4-byte header.
    bool compressed = (image[start + 2] & BigPack::kEntryCompressed) != 0;
    // The header is skipped, so an entry from 1000 to 1500 has offset 1004 and size 496. A
    // compressed payload opens with its unpacked length; for a plain one the stored size serves.
    places.push_back(
        {start + 4, end - start - 4, compressed ? le32(start + 4) : end - start - 4, compressed});
  }
  printf("pack: %u entries, %zu bytes, half compressed\n", kEntries, image.size());

  pack_harness::HarnessApp* app = new pack_harness::HarnessApp();
  CApplet::m_pApp = app;
  std::wstring wide(path.begin(), path.end());
  CBigFileReader reader;
  if (!reader.Open(wide.c_str())) {
    fprintf(stderr, "pack_bench: the reader cannot open the pack\n");
    return 1;
  }
  // 1 MiB is far above the largest entry, so neither side checks a length against the buffers.
  // They are allocated here to stay out of the timing.
  std::vector<uint8_t> buffer(1 << 20), packed(1 << 20);

  auto ours = [&]() {
    uint64_t sum = 0;
    CInputStream view;
    for (uint32_t i = 0; i < kEntries; ++i) {
      // A failed pass returns 0, which the check below treats as an error.
      if (!reader.GetStream(0x03000000 | (i + 1), view)) return uint64_t{0};
      uint32_t n = view.Available();
      view.Read(buffer.data(), n);
      // Tested before folding, because the buffer may still hold an earlier entry's bytes.
      if (view.m_bError) return uint64_t{0};
      sum = Fold(sum, buffer.data(), n);
    }
    return sum;
  };
  // On a short read or a bad stream the loop stops and the partial sum is returned, which then
  // disagrees with the reader's. The file is opened and closed in each pass, within the measured
  // time.
  auto peer = [&]() {
    uint64_t sum = 0;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return uint64_t{0};
    for (const EntryPlace& p : places) {
      fseek(f, p.offset, SEEK_SET);
      if (p.compressed) {
        if (fread(packed.data(), 1, p.size, f) != p.size) break;
        // uncompress takes the buffer's capacity in n and puts the inflated length there, so n
        // must be set again for each entry.
        uLongf n = buffer.size();
        // The zlib stream starts 8 bytes into the payload. The inflated length must equal the one
        // stored in the pack.
        if (uncompress(buffer.data(), &n, packed.data() + 8, p.size - 8) != Z_OK || n != p.unpacked)
          break;
      } else if (fread(buffer.data(), 1, p.size, f) != p.size) {
        break;
      }
      sum = Fold(sum, buffer.data(), p.unpacked);
    }
    fclose(f);
    return sum;
  };
  uint64_t a = ours(), b = peer() + (bench::Skewed() ? 1 : 0);
  // Two failed passes would both give 0 and look equal, hence the separate test for 0.
  if (a == 0 || a != b) {
    fprintf(stderr, "pack_bench: reader and peer disagree (%llx, %llx)\n",
            static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
    return 1;
  }
  bench::Rounds r;
  // Writing each sum to a volatile keeps the compiler from dropping the work being timed.
  volatile uint64_t sink = 0;
  for (int i = 0; i < rounds; ++i)
    r.Run([&] { sink = sink + ours(); }, [&] { sink = sink + peer(); });
  r.Print("every entry", "stdio + uncompress");
  bench::PrintMemory(
      "every entry", [&] { sink = sink + ours(); }, "stdio + uncompress",
      [&] { sink = sink + peer(); });

  // The reader object lives until main returns, so it is closed by hand while the app still exists
  // and before its file is removed.
  reader.Close();
  delete app;
  CApplet::m_pApp = nullptr;
  remove(path.c_str());
  return 0;
}
