// The section file and the configuration records built from it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tolvu {

// Keyword values; one table serves the policy token, fs types, "stream_command" and
// "action_command".
constexpr uint32_t kKeyTar = 1;
constexpr uint32_t kKeyChiper = 2;  // data passes through AES decryption
constexpr uint32_t kKeyExt4 = 4;    // sparse ext4 image, expanded
constexpr uint32_t kKeyVemo3 = 16;  // doubled boot loader
constexpr uint32_t kKeyParam = 32;  // volume holding the boot status file
constexpr uint32_t kKeyKzq = 64;    // a successful run ends with status 4
constexpr uint32_t kPolicyCrital = 0;
constexpr uint32_t kPolicyRetry = 1;

constexpr uint32_t kDefaultBufferSize = 0x100000;
constexpr uint32_t kMaxBufferSize = 0x40000000;  // 1 GiB; each pipeline stage allocates one
constexpr int kMaxOrder = 30;
constexpr size_t kLineMax = 1024;  // 1023 characters and the terminator

// Case-insensitive lookup; a word not in the table is 0.
uint32_t keyword_value(const std::string& word);

struct image_policy {
  uint32_t buffer_size = kDefaultBufferSize;
  uint32_t remount = 0;
  uint32_t flags = 0;
};

struct volume_entry {
  std::string device;
  std::string mount_point;
  std::string fs_type;
  std::string image;
  std::string tag;
  std::string second_device;  // empty: none
  uint32_t policy = kPolicyCrital;
  uint64_t disk_size = 0;
  uint32_t sector_size = 0;
  image_policy policy_record;

  bool critical() const { return policy == kPolicyCrital; }
};

struct fstab_config {
  int order_count = 0;
  int order[kMaxOrder] = {};  // indexes into volumes
  int retry_limit = 0;
  int watchdog_timeout = 0;
  uint32_t stream_flags = 0;
  std::string recovery_text;
  int retry = 0;
  int manual = 0;
  std::vector<volume_entry> volumes;
  int volume_count = 0;

  volume_entry& ordered(int i) { return volumes[order[i]]; }
};

// Builds the configuration from an open section file; false after an error line.
bool fstab_establish(FILE* source, fstab_config* config);

// The parts of the reader, exposed for tests.
int fstab_read_mount_section(FILE* source, fstab_config* config);
int fstab_read_global_section(FILE* source, fstab_config* config);
int fstab_read_image_section(FILE* source, volume_entry* volume);
// "512K" -> 524288; false for an empty, malformed, zero or over-large value.
bool parse_buffer_size(const std::string& text, uint32_t* out);

}  // namespace tolvu
