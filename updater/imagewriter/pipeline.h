// One image through a chain of threads joined by pipes:
//   input (archive entry) -> AES decryption -> sparse expansion -> output (device).
// write_image2ext4 runs all four stages, write_image2emmc the three without expansion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fstab_config.h"

namespace tolvu {

constexpr uint32_t kHoldLength = 4;

// Set up by the caller of a pipeline and filled in by its output stage.
struct write_summary {
  // In: the output's bytes [hold_at, hold_at + kHoldLength) are written as zeros and kept in
  // `held` (a boot loader's signature is written only once the rest is verified).
  uint64_t hold_at = UINT64_MAX;
  // In: called after every write to the output with the bytes written so far.
  void (*after_write)(uint64_t written) = nullptr;
  // Out: byte count and CRC-32 of the bytes as written (the held window as zeros).
  uint64_t written = 0;
  uint32_t crc = 0;
  uint8_t held[kHoldLength] = {};
  uint32_t held_length = 0;  // bytes of the window the output reached
  // Out: a write to the output failed (the device's fault, not the data's).
  bool output_failed = false;
  // Out: a write to the output was tried: the output may no longer hold what it held.
  bool touched = false;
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
