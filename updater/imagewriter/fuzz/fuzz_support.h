// Shared set-up of the image writer's fuzz targets: a simulated machine in a temporary folder (so
// no device, mount or process of the host is touched) and in-memory files.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine.h"
#include "recovery_pipe.h"
#include "kq/fuzz_dir.h"

namespace tolvu::fuzzing {

// Key of the enciphered archives (the fixture tests' key).
inline constexpr uint8_t kKey[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                     0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};

// Simulated machine root; error lines of the recovery pipe go to a scratch file.
inline void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  machine_set_root_for_testing(kq::fuzz::WorkDir("tolvu4img_fuzz"));
  FILE* lines = tmpfile();
  if (lines == nullptr) abort();
  set_recovery_stream_for_testing(lines);
}

// An unlinked in-memory file holding the bytes, at offset 0.
inline int memory_file(const uint8_t* data, size_t size) {
  int fd = memfd_create("fuzz-input", 0);
  if (fd < 0) abort();
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) abort();
    done += static_cast<size_t>(n);
  }
  if (lseek(fd, 0, SEEK_SET) != 0) abort();
  return fd;
}

}  // namespace tolvu::fuzzing
