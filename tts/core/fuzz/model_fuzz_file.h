// Hands fuzz input to a loader that takes a path: a plain file in the target's own work folder.
// The loaders open user files without following symlinks, so an in-memory file named through
// /proc/self/fd (a symlink) would never be read.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "kq/fuzz_dir.h"

struct FuzzFile {
  int fd = -1;  // 0 once the file is written; kept for the targets' "fd < 0" check
  std::string name;
  const char* path = nullptr;
  FuzzFile(const uint8_t* data, size_t size) {
    name = kq::fuzz::WorkDir("tts_model_fuzz") + "/model";
    FILE* f = fopen(name.c_str(), "wb");
    if (f == nullptr) abort();
    if (size > 0 && fwrite(data, 1, size, f) != size) abort();
    if (fclose(f) != 0) abort();
    fd = 0;
    path = name.c_str();
  }
};
