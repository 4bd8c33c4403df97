// Compression ratio and time of the adaptive Huffman coder on generated 36,000-byte coded object
// streams, next to zlib on the same streams with its Huffman-only strategy (the same kind of
// coding: no string matching) and at level 1 (its fastest matching). Every side must give back
// the input first; then interleaved rounds time each, and the ratio is our time over the peer's.
// Each side's memory is the resident peak of compressing every stream, in a child process.
//
//   zqv_huffman_bench [--quick]   (--quick: two runs)
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench_mode.h"
#include "kq/bench_memory.h"
#include "zqv_coding.h"
#include "zqv_huffman.h"

namespace {

// Pen strokes as the object coder writes them: property blocks, then point deltas.
std::vector<uint8_t> CodedStream(uint32_t seed) {
  // The generator's output is fixed by the C++ standard and is reduced with plain % below, so a
  // seed gives the same stream on every run and with every standard library.
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  uint8_t colour = 0;
  while (out.size() < kZqvCodeBufferSize) {
    // The first stroke has nothing before it to differ from, so its change mask is 0x07FF, all
    // eleven property bits, low byte first. Later strokes carry 0x0008, which announces just the
    // three colour bytes that follow.
    const bool first = out.empty();
    out.push_back(first ? 0xFF : 0x08);
    out.push_back(first ? 0x07 : 0x00);
    if (first) {
      const uint8_t props[] = {1, 0, 2};
      out.insert(out.end(), props, props + 3);
    }
    // The byte wraps past 255 (40, 80 ... 240, 24), so neighbouring strokes differ in colour and
    // the colour bit in their masks is true.
    colour = static_cast<uint8_t>(colour + 40);
    out.insert(out.end(), {colour, static_cast<uint8_t>(255 - colour), 128});
    if (first) out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0});
    // 30 to 329 points, stored as 16 bits with the low byte first: 300 is 0x012C and goes out as
    // 2C 01.
    const int points = 30 + static_cast<int>(rng() % 300);
    out.push_back(static_cast<uint8_t>(points & 0xFF));
    out.push_back(static_cast<uint8_t>(points >> 8));
    // The first point is absolute. Both coordinates stay below 240, so their high bytes are zero.
    out.insert(out.end(),
               {static_cast<uint8_t>(rng() % 240), 0, static_cast<uint8_t>(rng() % 240), 0});
    for (int i = 1; i < points; ++i) {
      for (int axis = 0; axis < 2; ++axis) {
        // A step of -4 to 4 in 16-bit two's complement: -3 becomes FD FF and 3 becomes 03 00.
        // These small values and their sign bytes make up most of the stream.
        const int d = static_cast<int>(rng() % 9) - 4;
        out.push_back(static_cast<uint8_t>(d & 0xFF));
        out.push_back(d < 0 ? 0xFF : 0x00);
      }
    }
  }
  // The loop stops after the stroke that passes the size, so the last stroke is cut short here.
  // That does no harm, as both coders see plain bytes and do not parse strokes.
  out.resize(kZqvCodeBufferSize);
  return out;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// What one compression call yields: the packed size and the wall time spent on it.
struct Result {
  size_t bytes;
  double seconds;
};

Result Huffman(ZQV_ADAPTIVE_HUFFMAN* coder, const std::vector<uint8_t>& in,
               std::vector<uint8_t>* out) {
  // Room for four bytes per input byte and 16 more. The buffer is sized and filled before the
  // clock starts, so its allocation is not timed.
  out->assign(in.size() * 4 + 16, 0);
  const auto t0 = std::chrono::steady_clock::now();
  // The adaptive model learns as it codes, so it is reset for every stream. The reset is inside
  // the timed span, as zlib's deflateInit2 is on the other side.
  qorZQV_AdaptiveHuffman_Initialize(coder, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet);
  const int bits =
      qorZQV_AdaptiveHuffman_Compress(coder, in.data(), out->data(), out->size(), in.size());
  const auto t1 = std::chrono::steady_clock::now();
  // A negative result is the coder's failure sign; other results are a length in bits.
  if (bits < 0) {
    std::fprintf(stderr, "huffman coder failed\n");
    std::exit(1);
  }
  out->resize(static_cast<size_t>(bits) / 8);
  return {out->size(), Seconds(t1 - t0)};
}

// A zlib side: deflate at `level` with `strategy`, in one call.
struct ZlibPeer {
  const char* name;
  int level, strategy;
};
// The position in this table is also the index into zBytes and zTime in main, where the index one
// past the end stands for our own coder.
constexpr ZlibPeer kPeers[] = {{"zlib Huffman-only", Z_DEFAULT_COMPRESSION, Z_HUFFMAN_ONLY},
                               {"zlib level 1", 1, Z_DEFAULT_STRATEGY}};

Result Zlib(const ZlibPeer& peer, const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
  // compressBound covers the worst case for the 15-bit window and memory level 8 used below, so a
  // single deflate call can finish the stream.
  out->assign(compressBound(in.size()), 0);
  const auto t0 = std::chrono::steady_clock::now();
  // Zeroed allocator fields make zlib use its default allocation functions.
  z_stream z{};
  int rc = deflateInit2(&z, peer.level, Z_DEFLATED, 15, 8, peer.strategy);
  if (rc == Z_OK) {
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out->data();
    z.avail_out = static_cast<uInt>(out->size());
    rc = deflate(&z, Z_FINISH);
    // The result of deflate stays in rc for the test below, while that of deflateEnd is dropped.
    // total_out remains readable because z is our own variable.
    deflateEnd(&z);
  }
  const auto t1 = std::chrono::steady_clock::now();
  // With Z_FINISH only Z_STREAM_END means the stream is complete; Z_OK would mean that the output
  // ran out. A failed deflateInit2 also ends here with its own code.
  if (rc != Z_STREAM_END) {
    std::fprintf(stderr, "%s failed: %d\n", peer.name, rc);
    std::exit(1);
  }
  out->resize(z.total_out);
  return {out->size(), Seconds(t1 - t0)};
}

// Takes a copy, so the caller's values keep their round order, which the ratios in main depend on.
// An even count gives the upper middle value: of two runs, the slower. The list must not be empty.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int kRuns = zqvbench::Quick(argc, argv) ? 2 : 9;
  zqvbench::Describe(
      "the adaptive Huffman coder compressing 8 generated 36,000-byte coded pen-stroke streams; "
      "wall time",
      "zlib deflate on the same streams with its Huffman-only strategy, and at level 1",
      "dependent on the core's state: ours and zlib's deflate (no run-time choice, no switch) are "
      "scalar code in one thread, yet unswitched runs of one build moved the median against "
      "Huffman-only between 1.24 and 1.55 on a loaded machine; glibc cut to SSE2 or without "
      "AVX-512 (GLIBC_TUNABLES glibc.cpu.hwcaps) moved nothing beyond that; wall time");
  constexpr int kStreams = 8;
  constexpr int kNumPeers = sizeof kPeers / sizeof kPeers[0];
  ZQV_ADAPTIVE_HUFFMAN* coder = nullptr;
  if (!qorZQV_AdaptiveHuffman_Alloc(&coder, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet)) return 1;
  std::vector<std::vector<uint8_t>> streams;
  // Seeds 100 to 107 give eight different streams, the same ones for both sides.
  for (int s = 0; s < kStreams; ++s) streams.push_back(CodedStream(100 + s));

  // Every side must give back the input before anything is timed.
  size_t hBytes = 0, zBytes[kNumPeers] = {};
  for (const auto& in : streams) {
    std::vector<uint8_t> packed, back(kZqvCodeBufferSize);
    hBytes += Huffman(coder, in, &packed).bytes;
    // The decoder has to start from the same fresh model as the compressor did, or its codes would
    // part from the first symbol on.
    qorZQV_AdaptiveHuffman_Initialize(coder, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet);
    if (!qorZQV_AdaptiveHuffman_Uncompress(coder, packed.data(), packed.size(), back.data(),
                                           back.size()) ||
        back != in) {
      std::fprintf(stderr, "huffman round trip failed\n");
      return 1;
    }
    for (int p = 0; p < kNumPeers; ++p) {
      zBytes[p] += Zlib(kPeers[p], in, &packed).bytes;
      // uncompress reads n as the room in back and sets it to the number of bytes produced.
      uLongf n = back.size();
      const bool inflated = uncompress(back.data(), &n, packed.data(), packed.size()) == Z_OK;
      // Flips one bit of the result when Skewed() is true, so that the comparison below has to
      // fail.
      if (zqvbench::Skewed()) back[0] ^= 1;
      // The length is tested as well, because back still holds the right bytes from the decoding
      // before and a short output could otherwise pass.
      if (!inflated || n != in.size() || back != in) {
        std::fprintf(stderr, "%s round trip failed\n", kPeers[p].name);
        return 1;
      }
    }
  }

  // Rounds interleaved, the side that goes first turning with the round.
  std::vector<double> hTime, zTime[kNumPeers];
  for (int run = 0; run < kRuns; ++run) {
    double h = 0, z[kNumPeers] = {};
    std::vector<uint8_t> packed;
    for (int side = 0; side <= kNumPeers; ++side) {
      // With three sides, round 0 runs in the order 0, 1, 2, round 1 in 1, 2, 0 and round 2 in 2,
      // 0, 1. Over nine rounds each side goes first three times.
      const int k = (side + run) % (kNumPeers + 1);
      for (const auto& in : streams) {
        if (k == kNumPeers)
          h += Huffman(coder, in, &packed).seconds;
        else
          z[k] += Zlib(kPeers[k], in, &packed).seconds;
      }
    }
    // One sum over the eight streams per round. Our time and the peers' share the round's index,
    // which pairs them for the ratios.
    hTime.push_back(h);
    for (int p = 0; p < kNumPeers; ++p) zTime[p].push_back(z[p]);
  }
  const double raw = static_cast<double>(kStreams) * kZqvCodeBufferSize;
  // A megabyte is 1,000,000 bytes here: 8 streams of 36,000 bytes are 0.288 MB.
  const double mb = raw / 1e6;
  std::printf("streams: %d x %u bytes of coded pen strokes, %d interleaved runs\n", kStreams,
              kZqvCodeBufferSize, kRuns);
  std::printf("compressed / raw: huffman %.3f", hBytes / raw);
  for (int p = 0; p < kNumPeers; ++p) std::printf(", %s %.3f", kPeers[p].name, zBytes[p] / raw);
  std::printf("\nthroughput (medians): huffman %.1f MB/s", mb / Median(hTime));
  for (int p = 0; p < kNumPeers; ++p)
    std::printf(", %s %.1f MB/s", kPeers[p].name, mb / Median(zTime[p]));
  std::printf("\n");
  for (int p = 0; p < kNumPeers; ++p) {
    std::vector<double> r;
    // Dividing times of the same round lets a slow spell of the machine fall on both sides. The
    // median is then taken over these ratios, not over the times.
    for (int run = 0; run < kRuns; ++run) r.push_back(hTime[run] / zTime[p][run]);
    const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
    std::printf("against %s: ratio median %.2f (%.2f..%.2f) over %d interleaved rounds\n",
                kPeers[p].name, Median(r), *lo, *hi, kRuns);
  }
  // Each side compressing every stream once, in a child process of its own.
  std::vector<zqvbench::MemorySide> sides{
      {"huffman", [&] {
         // The child makes its own coder, so that the coder's memory counts towards the peak; the
         // one in main exists before the measurement.
         ZQV_ADAPTIVE_HUFFMAN* own = nullptr;
         if (!qorZQV_AdaptiveHuffman_Alloc(&own, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet)) return;
         std::vector<uint8_t> packed;
         for (const auto& in : streams) Huffman(own, in, &packed);
         qorZQV_AdaptiveHuffman_FreeCoder(&own);
       }}};
  // peer refers to an element of kPeers, which has static lifetime, so the lambdas may capture it
  // by reference and run after this loop.
  for (const ZlibPeer& peer : kPeers)
    sides.push_back({peer.name, [&] {
                       std::vector<uint8_t> packed;
                       for (const auto& in : streams) Zlib(peer, in, &packed);
                     }});
  zqvbench::PrintMemory("compressing every stream", sides,
                        "each with its coder's state and the output buffer");
  qorZQV_AdaptiveHuffman_FreeCoder(&coder);
  return 0;
}
