// Compression ratio and throughput of the adaptive Huffman coder on generated 36,000-byte coded
// object streams, next to zlib's compress2 (level 9) on the same streams. Both must give back the
// input first.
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
#include "zqv_coding.h"
#include "zqv_huffman.h"

namespace {

// Pen strokes as the object coder writes them: property blocks, then point deltas.
std::vector<uint8_t> CodedStream(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> out;
  uint8_t colour = 0;
  while (out.size() < kZqvCodeBufferSize) {
    const bool first = out.empty();
    out.push_back(first ? 0xFF : 0x08);
    out.push_back(first ? 0x07 : 0x00);
    if (first) {
      const uint8_t props[] = {1, 0, 2};
      out.insert(out.end(), props, props + 3);
    }
    colour = static_cast<uint8_t>(colour + 40);
    out.insert(out.end(), {colour, static_cast<uint8_t>(255 - colour), 128});
    if (first) out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0});
    const int points = 30 + static_cast<int>(rng() % 300);
    out.push_back(static_cast<uint8_t>(points & 0xFF));
    out.push_back(static_cast<uint8_t>(points >> 8));
    out.insert(out.end(),
               {static_cast<uint8_t>(rng() % 240), 0, static_cast<uint8_t>(rng() % 240), 0});
    for (int i = 1; i < points; ++i) {
      for (int axis = 0; axis < 2; ++axis) {
        const int d = static_cast<int>(rng() % 9) - 4;
        out.push_back(static_cast<uint8_t>(d & 0xFF));
        out.push_back(d < 0 ? 0xFF : 0x00);
      }
    }
  }
  out.resize(kZqvCodeBufferSize);
  return out;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

struct Result {
  size_t bytes;
  double seconds;
};

Result Huffman(ZQV_ADAPTIVE_HUFFMAN* coder, const std::vector<uint8_t>& in,
               std::vector<uint8_t>* out) {
  out->assign(in.size() * 4 + 16, 0);
  const auto t0 = std::chrono::steady_clock::now();
  qorZQV_AdaptiveHuffman_Initialize(coder, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet);
  const int bits =
      qorZQV_AdaptiveHuffman_Compress(coder, in.data(), out->data(), out->size(), in.size());
  const auto t1 = std::chrono::steady_clock::now();
  if (bits < 0) {
    std::fprintf(stderr, "huffman coder failed\n");
    std::exit(1);
  }
  out->resize(static_cast<size_t>(bits) / 8);
  return {out->size(), Seconds(t1 - t0)};
}

Result Zlib(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
  uLongf n = compressBound(in.size());
  out->assign(n, 0);
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = compress2(out->data(), &n, in.data(), in.size(), 9);
  const auto t1 = std::chrono::steady_clock::now();
  if (rc != Z_OK) {
    std::fprintf(stderr, "zlib compress2 failed: %d\n", rc);
    std::exit(1);
  }
  out->resize(n);
  return {n, Seconds(t1 - t0)};
}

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
      "zlib compress2 (level 9) on the same streams");
  constexpr int kStreams = 8;
  ZQV_ADAPTIVE_HUFFMAN* coder = nullptr;
  if (!qorZQV_AdaptiveHuffman_Alloc(&coder, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet)) return 1;
  std::vector<std::vector<uint8_t>> streams;
  for (int s = 0; s < kStreams; ++s) streams.push_back(CodedStream(100 + s));

  // Both must give back the input before anything is timed.
  size_t hBytes = 0, zBytes = 0;
  for (const auto& in : streams) {
    std::vector<uint8_t> packed, back(kZqvCodeBufferSize);
    hBytes += Huffman(coder, in, &packed).bytes;
    qorZQV_AdaptiveHuffman_Initialize(coder, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet);
    if (!qorZQV_AdaptiveHuffman_Uncompress(coder, packed.data(), packed.size(), back.data(),
                                           back.size()) ||
        back != in) {
      std::fprintf(stderr, "huffman round trip failed\n");
      return 1;
    }
    zBytes += Zlib(in, &packed).bytes;
    uLongf n = back.size();
    const bool inflated = uncompress(back.data(), &n, packed.data(), packed.size()) == Z_OK;
    if (zqvbench::Skewed()) back[0] ^= 1;
    if (!inflated || n != in.size() || back != in) {
      std::fprintf(stderr, "zlib round trip failed\n");
      return 1;
    }
  }

  std::vector<double> speedRatio;
  std::vector<double> hRate, zRate;
  for (int run = 0; run < kRuns; ++run) {
    double h = 0, z = 0;
    std::vector<uint8_t> packed;
    for (const auto& in : streams) {
      h += Huffman(coder, in, &packed).seconds;
      z += Zlib(in, &packed).seconds;
    }
    const double mb = kStreams * kZqvCodeBufferSize / 1e6;
    hRate.push_back(mb / h);
    zRate.push_back(mb / z);
    speedRatio.push_back((mb / h) / (mb / z));
  }
  std::sort(speedRatio.begin(), speedRatio.end());
  const double raw = static_cast<double>(kStreams) * kZqvCodeBufferSize;
  std::printf("streams: %d x %u bytes of coded pen strokes, %d interleaved runs\n", kStreams,
              kZqvCodeBufferSize, kRuns);
  std::printf("size ratio   huffman %.3f   zlib-9 %.3f   (compressed / raw)\n", hBytes / raw,
              zBytes / raw);
  std::printf("throughput   huffman %.1f MB/s   zlib-9 %.1f MB/s (medians)\n", Median(hRate),
              Median(zRate));
  std::printf("speed ratio huffman/zlib: median %.3f, spread %.3f .. %.3f\n", speedRatio[kRuns / 2],
              speedRatio.front(), speedRatio.back());
  qorZQV_AdaptiveHuffman_FreeCoder(&coder);
  return 0;
}
