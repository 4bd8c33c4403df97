// Common 112-byte head of data and user files, and the 4-byte byte-sum check code of user files.
#pragma once
#include <cstdint>
#include <cstdio>

#include "kq/export.h"

// On-disk layout of FILEHEAD (little-endian).
constexpr int KQ_FILEHEAD_SIZE = 112;
constexpr int KQ_FILEHEAD_OFF_ZERO = 0;     // 4 bytes, zero in every file the engine writes
constexpr int KQ_FILEHEAD_OFF_VERSION = 4;  // 100 bytes of version text, zero-padded
constexpr int KQ_FILEHEAD_VERSION_LEN = 100;
constexpr int KQ_FILEHEAD_OFF_WORD1 = 104;  // 32-bit word owned by the file kind
constexpr int KQ_FILEHEAD_OFF_WORD2 = 108;  // 32-bit word owned by the file kind
// Size of the check code that user files carry (seed 0, stored little-endian).
constexpr int KQ_CHECKCODE_SIZE = 4;

struct FILEHEAD {
  uint32_t ulZero;
  char szVersion[KQ_FILEHEAD_VERSION_LEN];
  uint32_t ulWord1;
  uint32_t ulWord2;
};

namespace kqnav {
// Encodes/decodes the 112 bytes field by field.
void EncodeFileHead(const FILEHEAD& head, unsigned char out[KQ_FILEHEAD_SIZE]);
void DecodeFileHead(const unsigned char in[KQ_FILEHEAD_SIZE], FILEHEAD* head);
}  // namespace kqnav

// Check code services. Results as documented with each; the out code is 0 on failure.
// seed + sum of the first len bytes (unsigned, 32-bit wrap); returns buf.
const void* Global_GetCheckCodeBuf(const void* buf, int len, uint32_t seed, uint32_t* code);
// Sum of the bytes from offset 4 to the end: 1, or 0 when unopenable or 4 bytes or shorter.
int Global_GetCheckCodeFile(const char* path, uint32_t* code);
// As above on an open file; leaves its position at the end.
int Global_GetCheckCodeFp(FILE* fp, uint32_t* code);
// 1 when expected equals the sum of the len bytes.
int Global_CheckOutBuf(const void* buf, int len, uint32_t expected);
// 1 when the first 4 bytes (little-endian) equal the sum of all bytes after them.
int Global_CheckOutFile(const char* path);

extern "C" {
KQ_EXPORT const void* PUB_GetCheckCodeBuf(const void* buf, int len, uint32_t seed, uint32_t* code);
KQ_EXPORT int PUB_GetCheckCodeFile(const char* path, uint32_t* code);
KQ_EXPORT int PUB_GetCheckCodeFp(FILE* fp, uint32_t* code);
KQ_EXPORT int PUB_CheckOutBuf(const void* buf, int len, uint32_t expected);
KQ_EXPORT int PUB_CheckOutFile(const char* path);
}
