// Writes compressed blocks of generated coded streams into a folder (fuzzing seeds).
#include <cstdio>
#include <string>
#include <vector>

#include "zqv_coding.h"
#include "zqv_huffman.h"

// Compresses generated inputs of five lengths, from empty to 5000 bytes, and writes each result as
// a numbered seed file. One coder serves all the blocks and is initialised again before each.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  ZQV_ADAPTIVE_HUFFMAN* coder = nullptr;
  if (!qorZQV_AdaptiveHuffman_Alloc(&coder, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet)) return 1;
  const size_t sizes[] = {0, 1, 40, 700, 5000};
  int n = 0;
  for (size_t size : sizes) {
    std::vector<uint8_t> in(size);
    // Every eleventh byte is 0xFF and the rest cycle through 0 to 4, so the input starts 255, 2,
    // 4, 1, 3, 0.
    for (size_t i = 0; i < size; ++i)
      in[i] = static_cast<uint8_t>(i % 11 == 0 ? 0xFF : (i * 7) % 5);
    std::vector<uint8_t> out(size * 4 + 16);
    // An adaptive coder changes its codes as it reads, so without this reset a seed would depend
    // on the blocks before it.
    qorZQV_AdaptiveHuffman_Initialize(coder, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet);
    const int bits =
        qorZQV_AdaptiveHuffman_Compress(coder, in.data(), out.data(), out.size(), in.size());
    // A negative result signals failure; otherwise it is the output length in bits.
    if (bits < 0) return 1;
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    std::fwrite(out.data(), 1, static_cast<size_t>(bits) / 8, f);
    std::fclose(f);
  }
  qorZQV_AdaptiveHuffman_FreeCoder(&coder);
  return 0;
}
