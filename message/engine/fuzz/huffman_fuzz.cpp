// Feeds arbitrary bytes to the Huffman decoder as a compressed block of a message.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zqv_coding.h"
#include "zqv_huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ZQV_ADAPTIVE_HUFFMAN* coder = nullptr;
  if (coder == nullptr &&
      !qorZQV_AdaptiveHuffman_Alloc(&coder, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet))
    return 0;
  if (size > kZqvCodeBufferSize) size = kZqvCodeBufferSize;
  static std::vector<uint8_t> out(kZqvCodeBufferSize);
  qorZQV_AdaptiveHuffman_Initialize(coder, kZqvHuffmanAlphabet, kZqvHuffmanAlphabet);
  qorZQV_AdaptiveHuffman_Uncompress(coder, data, static_cast<uint32_t>(size), out.data(),
                                    out.size());
  return 0;
}
