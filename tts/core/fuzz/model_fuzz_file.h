// Hands fuzz input to a loader that takes a path: an in-memory file named through /proc.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

struct FuzzFile {
  int fd = -1;
  char path[64] = {};
  FuzzFile(const uint8_t* data, size_t size) {
    fd = memfd_create("model", 0);
    if (fd < 0) return;
    size_t done = 0;
    while (done < size) {
      const ssize_t n = write(fd, data + done, size - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  }
  ~FuzzFile() {
    if (fd >= 0) close(fd);
  }
};
