// Listing of the image archive (a tar archive, optionally AES enciphered as a whole).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "aes_stream.h"

namespace tolvu {

struct image_entry {
  std::string name;     // at most 99 characters
  uint64_t size = 0;    // bytes
  uint64_t offset = 0;  // where the data begins in the archive file
};

// An entry the listing leaves out although it has a name: not a regular file, or a name that
// climbs out of the archive's folder.
struct refused_entry {
  std::string name;
  const char* reason = "";
};

struct image_infor {
  int fd = -1;
  aes_stream* aes = nullptr;
  int ciphered = 0;
  std::vector<image_entry> entries;
  std::vector<refused_entry> refused;
  int count() const { return static_cast<int>(entries.size()); }
  ~image_infor() { close_aes_stream(aes); }
};

enum class tar_header_kind { none, regular, directory, other };

struct tar_header {
  tar_header_kind kind = tar_header_kind::none;
  bool ustar = false;
  std::string name;
  uint64_t size = 0;
};

// Classifies one 512-byte header; false when it is damaged (bad checksum or size field).
bool classify_tar_header(const uint8_t* block, tar_header* out);

// Lists the archive; null after an error line. The key is used when `ciphered`.
image_infor* get_image_infor(int fd, int ciphered, const uint8_t* key);
void release_image_infor(image_infor* listing);
const image_entry* find_image_entry(const image_infor* listing, const std::string& name);

}  // namespace tolvu
