// One image through a chain of threads joined by pipes:
//   input (archive entry) -> AES decryption -> sparse expansion -> output (device).
// write_image2ext4 runs all four stages, write_image2emmc the three without expansion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fstab_config.h"

namespace tolvu {

// What the output stage wrote: byte count and CRC-32 of the bytes.
struct write_summary {
  uint64_t written = 0;
  uint32_t crc = 0;
};

// Results: 0; 1 a stage failed; 2 the pipeline could not be built (or a stage could not start
// its work). `source_fd` stands at the entry's first data byte.
int write_image2ext4(int source_fd, int device_fd, volume_entry* volume, int ciphered,
                     const uint8_t* key, uint64_t entry_size, write_summary* summary = nullptr);
int write_image2emmc(int source_fd, int device_fd, volume_entry* volume, int ciphered,
                     const uint8_t* key, uint64_t entry_size, write_summary* summary = nullptr);

using progress_fn = void (*)(uint64_t bytes);

// Copies in_fd to out_fd until end of input: 0, or -1 after a read or write error or when the
// data runs past `limit` (0: no limit; nothing is written past it).
int write_by_pass(int in_fd, int out_fd, uint8_t* buffer, size_t buffer_length,
                  progress_fn progress, uint64_t limit, const char* name,
                  write_summary* summary = nullptr);

}  // namespace tolvu
