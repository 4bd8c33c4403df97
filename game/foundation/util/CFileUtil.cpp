#include "CFileUtil.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "CFileMgr_Android.h"
#include "WideString.h"
#include "kq/user_file.h"

namespace {

const wchar_t* Separator(ICFileMgr* manager) {
  return manager != nullptr ? manager->GetPathSeparator() : L"/";
}

// Index of the last separator in path, or -1.
int LastSeparator(const wchar_t* path, const wchar_t* separator) {
  uint32_t sepLength = _wcslen(separator);
  if (path == nullptr || sepLength == 0) return -1;
  int found = -1;
  for (const wchar_t* hit = _wcsstr(path, separator); hit != nullptr;
       hit = _wcsstr(hit + 1, separator))
    found = static_cast<int>(hit - path);
  return found;
}

}  // namespace

void CFileUtil::GetFilePath(CStrWChar& result, const wchar_t* path) {
  result.ReleaseMemory();
  const wchar_t* separator = Separator(ICFileMgr::GetInstance());
  int last = LastSeparator(path, separator);
  if (last < 0) {
    result.Concatenate(L"");
    return;
  }
  if (last == 0) {
    result.Concatenate(separator);
    return;
  }
  CStrWChar whole;
  whole.Concatenate(path);
  CStrWChar::DoGetSubstring(result, whole, 0, last);
}

void CFileUtil::GetFileName(CStrWChar& result, const wchar_t* path) {
  result.ReleaseMemory();
  if (path == nullptr) return;
  const wchar_t* separator = Separator(ICFileMgr::GetInstance());
  int last = LastSeparator(path, separator);
  result.Concatenate(last < 0 ? path : path + last + _wcslen(separator));
}

void CFileUtil::GetApplicationDataPathForFile(CStrWChar& result, const wchar_t* name) {
  result.ReleaseMemory();
  ICFileMgr* manager = ICFileMgr::GetInstance();
  if (manager == nullptr) return;
  const wchar_t* folder = manager->GetApplicationDataPath();
  result.Concatenate(folder);
  if (folder != nullptr && folder[0] != 0) result.Concatenate(manager->GetPathSeparator());
  result.Concatenate(name);
}

void CFileUtil::GetApplicationPathForFile(CStrWChar& result, const wchar_t*) {
  result.ReleaseMemory();
  ICFileMgr* manager = ICFileMgr::GetInstance();
  if (manager == nullptr) return;
  const wchar_t* folder = manager->GetApplicationPath();
  if (folder == nullptr || folder[0] == 0) return;
  result.Concatenate(folder);
  result.Concatenate(manager->GetPathSeparator());
  result.Concatenate(manager->GetApplicationResFileName());
}

int CFileUtil::ReadFile(const wchar_t* path, void* buffer, uint32_t n) {
  if (buffer == nullptr || n == 0) return 1;
  ICFileMgr* manager = ICFileMgr::GetInstance();
  if (manager == nullptr) return 0;
  ICFile* file = manager->Open(path, ICFileMgr::FILE_READ);
  if (file == nullptr) return 0;
  uint32_t got = file->Read(buffer, n);
  manager->Close(file);
  return got == n ? 1 : 0;
}

int CFileUtil::WriteFile(const wchar_t* path, const void* data, uint32_t n) {
  if (data == nullptr || n == 0) return 0;
  ICFileMgr* manager = ICFileMgr::GetInstance();
  if (manager == nullptr) return 0;
  ICFile* file = manager->Open(path, ICFileMgr::FILE_WRITE);
  if (file == nullptr) return 0;
  uint32_t put = file->Write(data, n);
  manager->Close(file);
  return put == n ? 1 : 0;
}

int CFileUtil::SafeWriteFile(const wchar_t* path, const void* data, uint32_t n) {
  ICFileMgr* manager = ICFileMgr::GetInstance();
  if (manager == nullptr || path == nullptr) return 0;
  if (data == nullptr || n == 0) {
    manager->Delete(path);
    return 1;
  }
  // The temporary sits beside the target; a bare name means the current folder.
  CStrWChar folder;
  GetFilePath(folder, path);
  CStrWChar temporary;
  if (folder.m_nLength > 0) {
    temporary.Concatenate(folder.m_pData);
    temporary.Concatenate(manager->GetPathSeparator());
  }
  temporary.Concatenate(kTempFileName);
  char target[CFileMgr_Android::kPathChars];
  char temp[CFileMgr_Android::kPathChars];
  if (temporary.m_pData == nullptr || !CFileMgr_Android::PathToUtf8(path, target) ||
      !CFileMgr_Android::PathToUtf8(temporary.m_pData, temp))
    return 0;

  // The rename replaces the target in one step; a temporary that could not
  // be completed or moved is removed, so the old file is all that remains.
  return kq::userfile::Replace(target, data, n, temp) ? 1 : 0;
}

kq::userfile::Status CFileUtil::ReadWholeFile(const wchar_t* path, uint32_t maxSize,
                                              std::vector<unsigned char>* out) {
  out->clear();
  char utf8[CFileMgr_Android::kPathChars];
  if (!CFileMgr_Android::PathToUtf8(path, utf8)) return kq::userfile::Status::kFailed;
  return kq::userfile::ReadAll(utf8, maxSize, out);
}

int CFileUtil::KeepFileAside(const wchar_t* path, const wchar_t* asidePath) {
  char from[CFileMgr_Android::kPathChars];
  char to[CFileMgr_Android::kPathChars];
  if (!CFileMgr_Android::PathToUtf8(path, from) || !CFileMgr_Android::PathToUtf8(asidePath, to)) {
    errno = ENAMETOOLONG;
    return 0;
  }
  return kq::userfile::KeepAsideAs(from, to) ? 1 : 0;
}

int CFileUtil::ReadApplicationDataFile(const wchar_t* name, void* buffer, uint32_t n) {
  CStrWChar path;
  GetApplicationDataPathForFile(path, name);
  return ReadFile(path.m_pData, buffer, n);
}

int CFileUtil::ReadApplicationSaveGameFile(const wchar_t* name, void* buffer, uint32_t n) {
  return ReadApplicationDataFile(name, buffer, n);
}

int CFileUtil::ReadApplicationFile(const wchar_t* name, void* buffer, uint32_t n) {
  CStrWChar path;
  GetApplicationPathForFile(path, name);
  return ReadFile(path.m_pData, buffer, n);
}

int CFileUtil::WriteApplicationDataFile(const wchar_t* name, const void* data, uint32_t n) {
  CStrWChar path;
  GetApplicationDataPathForFile(path, name);
  return WriteFile(path.m_pData, data, n);
}

int CFileUtil::WriteApplicationSaveGameFile(const wchar_t* name, const void* data, uint32_t n) {
  return WriteApplicationDataFile(name, data, n);
}

int CFileUtil::SafeWriteApplicationDataFile(const wchar_t* name, const void* data, uint32_t n) {
  CStrWChar path;
  GetApplicationDataPathForFile(path, name);
  return SafeWriteFile(path.m_pData, data, n);
}

int CFileUtil::SafeWriteApplicationSaveGameFile(const wchar_t* name, const void* data, uint32_t n) {
  return SafeWriteApplicationDataFile(name, data, n);
}

// ---- CCrc32 ----

void CCrc32::Init_Crc32() {
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t value = i << 24;
    for (int bit = 0; bit < 8; ++bit)
      value = (value & 0x80000000u) ? (value << 1) ^ 0x04C11DB7u : value << 1;
    m_table[i] = value;
  }
}

namespace {

// Reverses the bits of every byte, sixteen bytes a step (plain vector
// arithmetic: SIMD where the target has it, scalar words elsewhere).
using Bytes16 = uint64_t __attribute__((vector_size(16)));

inline Bytes16 ReverseBitsOfBytes(Bytes16 x) {
  const Bytes16 m1 = {0x5555555555555555ull, 0x5555555555555555ull};
  const Bytes16 m2 = {0x3333333333333333ull, 0x3333333333333333ull};
  const Bytes16 m4 = {0x0F0F0F0F0F0F0F0Full, 0x0F0F0F0F0F0F0F0Full};
  x = ((x >> 1) & m1) | ((x & m1) << 1);
  x = ((x >> 2) & m2) | ((x & m2) << 2);
  return ((x >> 4) & m4) | ((x & m4) << 4);
}

inline uint8_t ReverseBits8(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

void ReverseBytesPortable(const uint8_t* src, uint8_t* dst, uint32_t n) {
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 v;
    memcpy(&v, src + i, 16);
    v = ReverseBitsOfBytes(v);
    memcpy(dst + i, &v, 16);
  }
  for (; i < n; ++i) dst[i] = ReverseBits8(src[i]);
}

#if defined(__x86_64__)
// One affine transform over GF(2) per 32 bytes: the matrix whose rows are
// the single bits 0x01, 0x02 .. 0x80 maps bit i of each byte to bit 7 - i.
__attribute__((target("avx2,gfni"))) void ReverseBytesGfni(const uint8_t* src, uint8_t* dst,
                                                           uint32_t n) {
  const __m256i mirror = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ull));
  uint32_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                        _mm256_gf2p8affine_epi64_epi8(a, mirror, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32),
                        _mm256_gf2p8affine_epi64_epi8(b, mirror, 0));
  }
  for (; i < n; ++i) dst[i] = ReverseBits8(src[i]);
}

using ReverseBytesFn = void (*)(const uint8_t*, uint8_t*, uint32_t);

ReverseBytesFn PickReverseBytes() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("gfni") ? ReverseBytesGfni
                                                                          : ReverseBytesPortable;
}

#else
using ReverseBytesFn = void (*)(const uint8_t*, uint8_t*, uint32_t);

ReverseBytesFn PickReverseBytes() { return ReverseBytesPortable; }
#endif

inline uint32_t Reflect32(uint32_t v) {
  uint8_t b[4];
  memcpy(b, &v, 4);
  for (uint8_t& x : b) x = ReverseBits8(x);
  memcpy(&v, b, 4);
  return __builtin_bswap32(v);
}

}  // namespace

uint32_t CCrc32::Crc32(const void* bytes, uint32_t count) {
  if (m_table[1] == 0) Init_Crc32();
  if (bytes == nullptr || count == 0) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  // zlib's crc32 is this polynomial taken least significant bit first:
  // fed with the bits of every byte reversed, it gives this CRC with its
  // 32 bits reversed (the initial value and final XOR are all ones either
  // way). The bytes go through a small reversed copy, block by block; a
  // block stays in the first-level cache next to zlib's tables. While zlib
  // works on one block the next one is asked for, so its reversal does not
  // wait for memory. 16 KiB with one plain prefetch of the whole next block
  // measured best: larger blocks or prefetches reaching further push zlib's
  // tables out of the first level, smaller blocks pay zlib's fixed cost per
  // call more often, and weaker locality hints, sparser or split prefetches
  // and aligning the copy to the source changed nothing or lost.
  constexpr uint32_t kBlock = 16384;
  alignas(64) uint8_t block[kBlock];
  static const ReverseBytesFn reverseBytes = PickReverseBytes();
  uLong crc = 0;
  while (count > 0) {
    const uint32_t n = count < kBlock ? count : kBlock;
    reverseBytes(p, block, n);
    const uint32_t ahead = count - n < n ? count - n : n;
    for (uint32_t k = 0; k < ahead; k += 64) __builtin_prefetch(p + n + k);
    crc = crc32(crc, block, n);
    p += n;
    count -= n;
  }
  return Reflect32(static_cast<uint32_t>(crc));
}

// ---- CGenUtil ----

int32_t CGenUtil::HexAToI(const char* text) {
  uint32_t value = 0;
  if (text == nullptr) return 0;
  for (; *text != '\0'; ++text) {
    char c = *text;
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = (value << 4) + digit;
  }
  return static_cast<int32_t>(value);
}

int32_t CGenUtil::BinarySearch(const int32_t* table, int32_t count, int32_t key) {
  if (table == nullptr || count < 1) return -1;
  int32_t low = 0;
  int32_t high = count - 1;
  while (low <= high) {
    int32_t probe = low + (high - low) / 2;
    if (table[probe] == key) return probe;
    if (key < table[probe]) {
      high = probe - 1;
    } else {
      low = probe + 1;
    }
  }
  return -1;
}

void CGenUtil::ClipRegionToRegion(int16_t regionStart, int16_t regionLength, int16_t& spanStart,
                                  int16_t& spanLength) {
  int32_t end = static_cast<int32_t>(regionStart) + regionLength;
  int32_t start = spanStart;
  int32_t length = spanLength;
  int32_t spanEnd = start + length;
  if (start >= end || spanEnd <= regionStart) {
    spanLength = 0;
    return;
  }
  if (spanEnd > end) length = end - start;
  if (start < regionStart) {
    length -= regionStart - start;
    start = regionStart;
  }
  if ((spanLength > 0 && length < 0) || (spanLength < 0 && length > 0)) length = 0;
  spanStart = static_cast<int16_t>(start);
  spanLength = static_cast<int16_t>(length);
}

int CGenUtil::Uncompress(const void* packed, uint32_t packedSize, void* out,
                         uint32_t expectedSize) {
  if (packed == nullptr || packedSize == 0) return 1;
  if (out == nullptr) return 0;
  uLongf produced = expectedSize;
  int result = uncompress(static_cast<Bytef*>(out), &produced, static_cast<const Bytef*>(packed),
                          packedSize);
  return result == Z_OK && produced == expectedSize ? 1 : 0;
}
