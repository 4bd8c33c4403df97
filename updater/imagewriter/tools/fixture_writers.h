// Writers of the image writer's input files, for tests and benchmarks: tar archives (also with
// entries of several GiB kept as holes), AES-128-ECB enciphered archives, sparse images and
// section files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvu::fixtures {

// ---- tar -------------------------------------------------------------------------------
struct tar_member {
  std::string name;
  std::string data;
  char type = '0';
  bool ustar = true;
  uint64_t hole_size = 0;  // > 0: an entry of this many zero bytes, left as a hole in the file
  bool bad_checksum = false;
};

// Writes the archive file; false on an I/O error. With `end_blocks` the two zero blocks close it.
bool write_tar(const std::string& path, const std::vector<tar_member>& members,
               bool end_blocks = true);
std::string make_tar(const std::vector<tar_member>& members, bool end_blocks = true);
// One 512-byte header for the member (size from data or hole_size).
std::string tar_header(const tar_member& m);

// ---- AES -------------------------------------------------------------------------------
// AES-128-ECB without padding; the length must be a multiple of 16.
std::string aes_encipher(const std::string& plain, const uint8_t key[16]);
// The key as the command line takes it with manual 0: hex pairs with their characters swapped.
std::string key_text(const uint8_t key[16]);
// Plain hex of the key (as `openssl enc -K` takes it).
std::string key_hex(const uint8_t key[16]);

// ---- sparse images -----------------------------------------------------------------------
class sparse_writer {
 public:
  explicit sparse_writer(uint32_t block_size = 4096) : m_block_size(block_size) {}

  // A raw chunk; data is padded with zeros to whole blocks.
  sparse_writer& raw(const std::string& data);
  sparse_writer& dont_care(uint32_t blocks);
  sparse_writer& fill(uint32_t value, uint32_t blocks);
  sparse_writer& crc(uint32_t value);
  // Overrides of header and chunk fields, to make damaged images.
  sparse_writer& major_version(uint16_t v) {
    m_major = v;
    return *this;
  }
  sparse_writer& file_header_size(uint16_t v) {
    m_file_hdr = v;
    return *this;
  }
  sparse_writer& total_blocks(uint32_t v) {
    m_total_blocks = v;
    m_total_blocks_set = true;
    return *this;
  }
  sparse_writer& checksum(uint32_t v) {
    m_checksum = v;
    m_checksum_set = true;
    return *this;
  }
  sparse_writer& last_total_size(uint32_t v);

  std::string image() const;
  // The expanded bytes (fill chunks expanded as the format defines them).
  std::string expanded() const;

 private:
  struct chunk {
    uint16_t type;
    uint32_t blocks;
    uint32_t total_size;
    std::string payload;
  };
  uint32_t m_block_size;
  uint16_t m_major = 1;
  uint16_t m_file_hdr = 28;
  uint32_t m_total_blocks = 0;
  bool m_total_blocks_set = false;
  uint32_t m_checksum = 0;
  bool m_checksum_set = false;
  std::vector<chunk> m_chunks;
};

// ---- section files -------------------------------------------------------------------------
struct section_volume {
  std::string device, policy = "crital", mount_point, fs_type = "emmc", image, tag;
  std::string second_device{};
  std::vector<std::string> image_keys{};  // "key=value" lines of the tag's section
};

std::string section_file(const std::vector<section_volume>& volumes,
                         const std::vector<std::string>& global_keys);

}  // namespace tolvu::fixtures
