// Tar header layout (512-byte headers, data padded to 512 bytes), shared by the archive
// listing and the fixture writer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvu::tar {

constexpr size_t kBlock = 512;
constexpr size_t kNameOffset = 0;
constexpr size_t kNameLength = 100;
constexpr size_t kNameMax = 99;  // characters kept of the name field
constexpr size_t kModeOffset = 100;
constexpr size_t kSizeOffset = 124;
constexpr size_t kSizeLength = 12;
constexpr size_t kMtimeOffset = 136;
constexpr size_t kChecksumOffset = 148;
constexpr size_t kChecksumLength = 8;
constexpr size_t kTypeOffset = 156;
constexpr size_t kMagicOffset = 257;  // "ustar"
constexpr size_t kMagicLength = 5;

constexpr char kTypeRegular = '0';
constexpr char kTypeRegularOld = '\0';
constexpr char kTypeDirectory = '5';

// The checksum: sum of the header's bytes with the checksum field counted as blanks.
inline uint32_t header_checksum(const uint8_t* h) {
  uint32_t sum = 0;
  for (size_t i = 0; i < kBlock; ++i)
    sum += (i >= kChecksumOffset && i < kChecksumOffset + kChecksumLength) ? ' ' : h[i];
  return sum;
}

// Old tar programs summed signed chars.
inline int32_t header_checksum_signed(const uint8_t* h) {
  int32_t sum = 0;
  for (size_t i = 0; i < kBlock; ++i)
    sum += (i >= kChecksumOffset && i < kChecksumOffset + kChecksumLength)
               ? ' '
               : static_cast<int32_t>(static_cast<int8_t>(h[i]));
  return sum;
}

inline uint64_t padded(uint64_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

}  // namespace tolvu::tar
