/*
 * Builds the image writer's input files in memory: tar archives, AES-128-ECB ciphertext, sparse
 * images and section files, with switches for damaged variants. Both archive builders share
 * tar_header; make_tar returns a string that aes_encipher can take, while write_tar goes straight
 * to a file so that huge zero entries can stay holes. A sparse_writer collects chunks through
 * chained calls, and image() later derives the header's totals and checksum from them unless an
 * override was set.
 */
#include "fixture_writers.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "crc32.h"
#include "sparse_format.h"
#include "tar_format.h"

namespace tolvu::fixtures {

std::string tar_header(const tar_member& m) {
  std::string h(tar::kBlock, '\0');
  // A name longer than the field is cut, and one that fills it has no closing NUL.
  memcpy(&h[tar::kNameOffset], m.name.data(), std::min(m.name.size(), tar::kNameLength));
  memcpy(&h[tar::kModeOffset], "0000644", 7);
  // A nonzero hole_size takes precedence over the length of data.
  uint64_t size = m.hole_size ? m.hole_size : m.data.size();
  // Eleven octal digits carry 33 bits, so the largest size that fits is 2^33 - 1, written
  // 77777777777. Larger sizes use the binary form, marked by the top bit of the field's first
  // byte.
  if (size < (1ull << 33)) {
    snprintf(&h[tar::kSizeOffset], tar::kSizeLength, "%011llo",
             static_cast<unsigned long long>(size));
  } else {
    h[tar::kSizeOffset] = static_cast<char>(0x80);
    // The size goes big-endian into bytes 4 to 11 of the field. For 2^33, byte 7 receives size >>
    // 32, which is 2, and the others are 0.
    for (int i = 11; i >= 4; --i)
      h[tar::kSizeOffset + i] = static_cast<char>(size >> (8 * (11 - i)));
  }
  memcpy(&h[tar::kMtimeOffset], "00000000000", 11);
  h[tar::kTypeOffset] = m.type;
  if (m.ustar) {
    memcpy(&h[tar::kMagicOffset], "ustar", 5);  // then NUL and the version "00"
    h[tar::kMagicOffset + 6] = '0';
    h[tar::kMagicOffset + 7] = '0';
  }
  // The sum covers the other header fields, so it must be computed after they are filled in.
  uint32_t sum = tar::header_checksum(reinterpret_cast<const uint8_t*>(h.data()));
  if (m.bad_checksum) sum += 1;
  // Six octal digits suffice, since 512 bytes of 255 add up to 377000 octal. The digits and their
  // NUL take seven bytes, and the space goes into the eighth.
  snprintf(&h[tar::kChecksumOffset], 7, "%06o", sum);
  h[tar::kChecksumOffset + 7] = ' ';
  return h;
}

std::string make_tar(const std::vector<tar_member>& members, bool end_blocks) {
  std::string out;
  for (const auto& m : members) {
    // Building a hole here would mean holding its zeros in memory.
    if (m.hole_size) throw std::invalid_argument("hole entries need write_tar");
    out += tar_header(m);
    out += m.data;
    // Data is filled up to whole 512-byte blocks; 1234 bytes get 302 zeros to reach 1536.
    out.append(tar::padded(m.data.size()) - m.data.size(), '\0');
  }
  if (end_blocks) out.append(2 * tar::kBlock, '\0');
  return out;
}

bool write_tar(const std::string& path, const std::vector<tar_member>& members, bool end_blocks) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = true;
  off_t at = 0;
  // A short write counts as failure. After one, later writes are skipped while the position still
  // advances.
  auto put = [&](const std::string& bytes) {
    ok = ok && pwrite(fd, bytes.data(), bytes.size(), at) == static_cast<ssize_t>(bytes.size());
    at += static_cast<off_t>(bytes.size());
  };
  for (const auto& m : members) {
    put(tar_header(m));
    if (m.hole_size) {
      // Moving the position without writing leaves the range unallocated where the file system
      // supports holes; it reads back as zeros.
      at += static_cast<off_t>(tar::padded(m.hole_size));
    } else {
      put(m.data);
      at += static_cast<off_t>(tar::padded(m.data.size()) - m.data.size());
    }
  }
  if (end_blocks) put(std::string(2 * tar::kBlock, '\0'));
  // Skipped ranges do not lengthen the file by themselves. Without end blocks, a final hole or
  // padding would be missing if the length were not set here.
  ok = ok && ftruncate(fd, at) == 0;
  // The close stands first in the condition so that the descriptor is released even after an
  // earlier failure.
  return close(fd) == 0 && ok;
}

std::string aes_encipher(const std::string& plain, const uint8_t key[16]) {
  if (plain.size() % 16) throw std::invalid_argument("AES input must be whole blocks");
  std::string out(plain.size(), '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int n = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr);
  // With padding off and whole blocks going in, the updates produce the complete ciphertext, so no
  // final call is needed.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  size_t done = 0;
  while (done < plain.size()) {
    // The length parameter is an int, hence the steps. 2^30 is a multiple of 16, so a step ends on
    // a block boundary and output stays aligned with input.
    int step = static_cast<int>(std::min<size_t>(plain.size() - done, 1 << 30));
    EVP_EncryptUpdate(ctx, reinterpret_cast<uint8_t*>(&out[done]), &n,
                      reinterpret_cast<const uint8_t*>(plain.data() + done), step);
    done += static_cast<size_t>(step);
  }
  EVP_CIPHER_CTX_free(ctx);
  return out;
}

std::string key_hex(const uint8_t key[16]) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    s += digits[key[i] >> 4];
    s += digits[key[i] & 15];
  }
  return s;
}

std::string key_text(const uint8_t key[16]) {
  std::string s = key_hex(key);
  // Swaps the two digits within a pair, not the order of the bytes: 0x3c 0x41 gives "3c41" and
  // then "c314".
  for (size_t i = 0; i < s.size(); i += 2) std::swap(s[i], s[i + 1]);
  return s;
}

sparse_writer& sparse_writer::raw(const std::string& data) {
  // Rounds up to whole blocks: 5000 bytes with 4096-byte blocks make 2 blocks and an 8192-byte
  // payload. Empty data gives a chunk of 0 blocks.
  uint32_t blocks = static_cast<uint32_t>((data.size() + m_block_size - 1) / m_block_size);
  std::string payload = data;
  payload.resize(static_cast<size_t>(blocks) * m_block_size, '\0');
  m_chunks.push_back({sparse::kChunkRaw, blocks,
                      static_cast<uint32_t>(sparse::kChunkHeaderSize + payload.size()), payload});
  return *this;
}

sparse_writer& sparse_writer::dont_care(uint32_t blocks) {
  // The blocks count towards the image's expanded size, but no payload is stored, so the total
  // size is the chunk header alone.
  m_chunks.push_back({sparse::kChunkDontCare, blocks, sparse::kChunkHeaderSize, ""});
  return *this;
}

sparse_writer& sparse_writer::fill(uint32_t value, uint32_t blocks) {
  // A single 4-byte word is stored whatever the number of blocks; expanded() repeats it.
  std::string payload(4, '\0');
  sparse::put32(reinterpret_cast<uint8_t*>(&payload[0]), value);
  m_chunks.push_back({sparse::kChunkFill, blocks, sparse::kChunkHeaderSize + 4, payload});
  return *this;
}

sparse_writer& sparse_writer::crc(uint32_t value) {
  std::string payload(4, '\0');
  sparse::put32(reinterpret_cast<uint8_t*>(&payload[0]), value);
  // Zero blocks, so the chunk leaves the block total unchanged.
  m_chunks.push_back({sparse::kChunkCrc32, 0, sparse::kChunkHeaderSize + 4, payload});
  return *this;
}

sparse_writer& sparse_writer::last_total_size(uint32_t v) {
  // Changes the stored size field alone; payload and block count stay, so the header can disagree
  // with the bytes that follow. Without chunks the call has no effect.
  if (!m_chunks.empty()) m_chunks.back().total_size = v;
  return *this;
}

std::string sparse_writer::expanded() const {
  std::string out;
  // A fill of 2 blocks of 4096 bytes repeats its word 2048 times. CRC chunks match no branch and
  // add no bytes.
  for (const auto& c : m_chunks) {
    if (c.type == sparse::kChunkRaw)
      out += c.payload;
    else if (c.type == sparse::kChunkDontCare)
      out.append(static_cast<size_t>(c.blocks) * m_block_size, '\0');
    else if (c.type == sparse::kChunkFill)
      for (uint64_t i = 0; i < static_cast<uint64_t>(c.blocks) * m_block_size / 4; ++i)
        out += c.payload;
  }
  return out;
}

std::string sparse_writer::image() const {
  sparse::file_header h;
  h.magic = sparse::kMagic;
  h.major_version = m_major;
  h.minor_version = 0;
  h.file_hdr_sz = m_file_hdr;
  h.chunk_hdr_sz = sparse::kChunkHeaderSize;
  h.blk_sz = m_block_size;
  uint32_t blocks = 0;
  for (const auto& c : m_chunks) blocks += c.blocks;
  h.total_blks = m_total_blocks_set ? m_total_blocks : blocks;
  h.total_chunks = static_cast<uint32_t>(m_chunks.size());
  if (m_checksum_set) {
    h.image_checksum = m_checksum;
  } else {
    // The checksum covers the expanded bytes, including the zeros of skipped blocks, so the whole
    // image is built in memory for it.
    std::string e = expanded();
    h.image_checksum = crc32_update(0, e.data(), e.size());
  }
  // The header size also fixes where the first chunk starts, so an override moves the chunks too.
  std::string out(m_file_hdr, '\0');
  sparse::encode_file_header(h, reinterpret_cast<uint8_t*>(&out[0]));
  for (const auto& c : m_chunks) {
    uint8_t raw[sparse::kChunkHeaderSize];
    sparse::encode_chunk_header({c.type, 0, c.blocks, c.total_size}, raw);
    out.append(reinterpret_cast<const char*>(raw), sizeof raw);
    out += c.payload;
  }
  return out;
}

std::string section_file(const std::vector<section_volume>& volumes,
                         const std::vector<std::string>& global_keys) {
  std::string s = "# generated\n[mount]\n";
  for (const auto& v : volumes) {
    s += v.device + " " + v.policy + " " + v.mount_point + " " + v.fs_type + " " + v.image + " " +
         v.tag;
    // The second device is an optional last column; without it the line ends at the tag.
    if (!v.second_device.empty()) s += " " + v.second_device;
    s += "\n";
  }
  s += "\n[global]\n";
  for (const auto& k : global_keys) s += k + "\n";
  for (const auto& v : volumes) {
    // A volume without keys gets no section of its own, though its mount line is still written.
    if (v.image_keys.empty()) continue;
    s += "\n[" + v.tag + "]\n";
    for (const auto& k : v.image_keys) s += k + "\n";
  }
  return s;
}

}  // namespace tolvu::fixtures
