// Adaptive Huffman coder over byte symbols: encoder and decoder start from a tree that holds
// only the escape node and update it identically after every symbol, so no table is stored.
//
// Stream: bit i is bit 7 - (i mod 8) of byte i / 8. A compressed block is the symbol count as a
// 16-bit big-endian number, the codes, then zero bits up to the next byte boundary.
//
// Every stream operation takes the capacity of its buffer in bits; reading or writing past it
// fails the operation.
#pragma once

#include <cstdint>

extern "C" {

constexpr uint32_t kZqvHuffmanMaxSymbols = 36000;  // the code buffer of a message

struct ZQV_HUFFMAN_NODE {
  uint32_t m_nUp;  // parent index, 0 for the root
  uint32_t
      m_nDown;  // even-numbered child of an internal node (the other is down - 1), 0 for a leaf
  uint32_t m_nSymbol;  // symbol of a leaf
  uint32_t m_nWeight;  // leaf: 2 x count; internal: 1 + 2 x count below (always odd)
};

struct ZQV_ADAPTIVE_HUFFMAN {
  uint32_t m_nEscape;  // node of all unseen symbols; 0 once every symbol has been seen
  uint32_t m_nRoot;    // N = 2 x min(alphabet, size) - 1, also the last node index
  uint32_t m_nAlphabetSize;
  uint32_t* m_pSymbolMap;      // leaf of each symbol, 0 when unseen
  ZQV_HUFFMAN_NODE* m_pNodes;  // entries 0..N, in the same block as this record
};

struct ZQV_CODING_DATA;
struct ZQV_CODING_SUMMARY;

int qorZQV_AdaptiveHuffman_Alloc(ZQV_ADAPTIVE_HUFFMAN** slot, uint32_t alphabetSize, uint32_t size);
int qorZQV_AdaptiveHuffman_Initialize(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t alphabetSize,
                                      uint32_t size);
int qorZQV_AdaptiveHuffman_Free(ZQV_CODING_DATA* coding);
// Frees a coder held outside the coding data.
int qorZQV_AdaptiveHuffman_FreeCoder(ZQV_ADAPTIVE_HUFFMAN** slot);

// Compresses the code buffer in place (continuing 0: a full block; 1: the size estimate that
// continues the tree of the previous compression).
int qorZQV_AdaptiveHuffman_Encoding(ZQV_CODING_DATA* coding, ZQV_CODING_SUMMARY* summary,
                                    int continuing);
int qorZQV_AdaptiveHuffman_Decoding(ZQV_CODING_DATA* coding, ZQV_CODING_SUMMARY* summary);

// Block forms. Results: bits written, or -1.
int qorZQV_AdaptiveHuffman_Compress(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* input,
                                    uint8_t* output, uint32_t outputBytes, uint32_t count);
int qorZQV_AdaptiveHuffman_Compress_Moving(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* input,
                                           uint8_t* output, uint32_t outputBytes, uint32_t count);
// 1 when the block decoded into at most outputBytes bytes, else 0.
int qorZQV_AdaptiveHuffman_Uncompress(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* input,
                                      uint32_t inputBytes, uint8_t* output, uint32_t outputBytes);

int qorZQV_AdaptiveHuffman_EncodeSymbol(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t symbol,
                                        uint8_t* stream, uint32_t capacityBits, uint32_t* bitPos);
int qorZQV_AdaptiveHuffman_DecodeSymbol(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* stream,
                                        uint32_t capacityBits, uint32_t* bitPos);

// Tree operations
int qorZQV_AdaptiveHuffman_SplitTreeNode(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t symbol);
uint32_t qorZQV_AdaptiveHuffman_GetLeadingNode(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t node);
int qorZQV_AdaptiveHuffman_RearrangeTree(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t node);
int qorZQV_AdaptiveHuffman_AdjustTreeWeight(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t node);
// Weight scaling: every leaf's weight is shifted right by shift (kept even); a symbol whose
// weight reaches 0 is forgotten (it is sent as new again). The tree is rebuilt over the kept
// leaves in the same index layout, so coding goes on from it; an encoder and a decoder that
// scale at the same symbol stay equal. 1, or 0 without a coder or for a damaged tree.
int qorZQV_AdaptiveHuffman_AdjustTree(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t shift);

// Identifiers and bits
int qorZQV_AdaptiveHuffman_PutNodeID(ZQV_ADAPTIVE_HUFFMAN* coder, uint32_t symbol, uint8_t* stream,
                                     uint32_t capacityBits, uint32_t* bitPos);
int qorZQV_AdaptiveHuffman_GetNodeID(ZQV_ADAPTIVE_HUFFMAN* coder, const uint8_t* stream,
                                     uint32_t capacityBits, uint32_t* bitPos);
int qorZQV_AdaptiveHuffman_PutBitToStream(uint8_t* stream, uint32_t capacityBits, uint32_t* bitPos,
                                          int bit);
int qorZQV_AdaptiveHuffman_GetBitFromStream(const uint8_t* stream, uint32_t capacityBits,
                                            uint32_t* bitPos);

}  // extern "C"
