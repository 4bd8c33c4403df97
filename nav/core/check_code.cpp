/*
 * Converts the file head between its struct and its stored bytes, and makes and tests check codes,
 * which are plain byte sums modulo 2^32. A file carries its code in front and the sum covers what
 * follows; for a buffer the caller passes just the bytes to sum. The PUB_ functions only forward
 * to the Global_ ones.
 */
#include <cstring>

#include "file_head.h"
#include "le_codec.h"
#include "kq/user_file.h"

namespace kqnav {

void EncodeFileHead(const FILEHEAD& head, unsigned char out[KQ_FILEHEAD_SIZE]) {
  std::memset(out, 0, KQ_FILEHEAD_SIZE);
  EncodeU32(out + KQ_FILEHEAD_OFF_ZERO, head.ulZero);
  // Stopping one short of the field leaves its last byte at the zero set above, so the stored
  // version is terminated.
  std::size_t n = strnlen(head.szVersion, KQ_FILEHEAD_VERSION_LEN - 1);
  std::memcpy(out + KQ_FILEHEAD_OFF_VERSION, head.szVersion, n);
  EncodeU32(out + KQ_FILEHEAD_OFF_WORD1, head.ulWord1);
  EncodeU32(out + KQ_FILEHEAD_OFF_WORD2, head.ulWord2);
}

void DecodeFileHead(const unsigned char in[KQ_FILEHEAD_SIZE], FILEHEAD* head) {
  head->ulZero = DecodeU32(in + KQ_FILEHEAD_OFF_ZERO);
  std::memcpy(head->szVersion, in + KQ_FILEHEAD_OFF_VERSION, KQ_FILEHEAD_VERSION_LEN);
  // The stored field may lack a terminator, so one is forced.
  head->szVersion[KQ_FILEHEAD_VERSION_LEN - 1] = '\0';
  head->ulWord1 = DecodeU32(in + KQ_FILEHEAD_OFF_WORD1);
  head->ulWord2 = DecodeU32(in + KQ_FILEHEAD_OFF_WORD2);
}

namespace {

// Takes the running sum, so data can be added in pieces: bytes 1 and 2, then 3, give 6.
uint32_t SumBytes(const unsigned char* p, std::size_t n, uint32_t sum) {
  for (std::size_t i = 0; i < n; ++i) sum += p[i];
  return sum;
}

// Sums the stream from offset 4 to its end; false when nothing follows the code.
bool SumAfterCode(FILE* fp, uint32_t* sum) {
  // The absolute seek makes the result independent of where the stream stood.
  if (std::fseek(fp, KQ_CHECKCODE_SIZE, SEEK_SET) != 0) return false;
  unsigned char buf[4096];
  uint32_t s = 0;
  std::size_t total = 0;
  for (;;) {
    std::size_t got = std::fread(buf, 1, sizeof buf, fp);
    s = SumBytes(buf, got, s);
    total += got;
    // A short read means end of file or an error; ferror below tells them apart.
    if (got < sizeof buf) break;
  }
  if (std::ferror(fp) || total == 0) return false;
  *sum = s;
  return true;
}

}  // namespace
}  // namespace kqnav

// Returns buf itself; a null or empty buffer yields the seed as the code.
const void* Global_GetCheckCodeBuf(const void* buf, int len, uint32_t seed, uint32_t* code) {
  uint32_t sum = seed;
  if (buf != nullptr && len > 0) {
    sum = kqnav::SumBytes(static_cast<const unsigned char*>(buf), static_cast<std::size_t>(len),
                          seed);
  }
  if (code != nullptr) *code = sum;
  return buf;
}

// The code is 0 on failure. The stream stays open, and its position has moved.
int Global_GetCheckCodeFp(FILE* fp, uint32_t* code) {
  if (code != nullptr) *code = 0;
  if (fp == nullptr) return 0;
  uint32_t sum = 0;
  if (!kqnav::SumAfterCode(fp, &sum)) return 0;
  if (code != nullptr) *code = sum;
  return 1;
}

int Global_GetCheckCodeFile(const char* path, uint32_t* code) {
  if (code != nullptr) *code = 0;
  if (path == nullptr) return 0;
  FILE* fp = kq::userfile::OpenReadStream(path);
  if (fp == nullptr) return 0;
  int rc = Global_GetCheckCodeFp(fp, code);
  std::fclose(fp);
  return rc;
}

// A null or empty buffer sums to 0 and so matches an expected 0.
int Global_CheckOutBuf(const void* buf, int len, uint32_t expected) {
  uint32_t sum = 0;
  Global_GetCheckCodeBuf(buf, len, 0, &sum);
  return sum == expected ? 1 : 0;
}

int Global_CheckOutFile(const char* path) {
  if (path == nullptr) return 0;
  FILE* fp = kq::userfile::OpenReadStream(path);
  if (fp == nullptr) return 0;
  unsigned char stored[KQ_CHECKCODE_SIZE];
  int ok = 0;
  uint32_t sum = 0;
  // A file holding nothing beyond its code fails here.
  if (std::fread(stored, 1, sizeof stored, fp) == sizeof stored && kqnav::SumAfterCode(fp, &sum)) {
    ok = kqnav::DecodeU32(stored) == sum ? 1 : 0;
  }
  std::fclose(fp);
  return ok;
}

const void* PUB_GetCheckCodeBuf(const void* buf, int len, uint32_t seed, uint32_t* code) {
  return Global_GetCheckCodeBuf(buf, len, seed, code);
}
int PUB_GetCheckCodeFile(const char* path, uint32_t* code) {
  return Global_GetCheckCodeFile(path, code);
}
int PUB_GetCheckCodeFp(FILE* fp, uint32_t* code) { return Global_GetCheckCodeFp(fp, code); }
int PUB_CheckOutBuf(const void* buf, int len, uint32_t expected) {
  return Global_CheckOutBuf(buf, len, expected);
}
int PUB_CheckOutFile(const char* path) { return Global_CheckOutFile(path); }
