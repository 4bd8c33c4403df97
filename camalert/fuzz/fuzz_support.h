// Shared parts of the camera engine's fuzz targets: a scratch folder for the input file and the
// route of fixes driven over it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "kq/fuzz_dir.h"

namespace camfuzz {

// Beijing, where the seed files place their points; the route heads north through it.
inline constexpr int kLon = 116400000;
inline constexpr int kLat = 39900000;
inline constexpr int kFixes = 4;
inline constexpr int kStep = 900;  // about 100 m of latitude

// Folder of the input file (ends in '/'), made once.
inline const std::string& Folder() {
  static const std::string dir = [] { return kq::fuzz::WorkDir("hawl_fuzz") + "/"; }();
  return dir;
}

inline void WriteInput(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = fopen((Folder() + name).c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, f) != size) abort();
  if (fclose(f) != 0) abort();
}

}  // namespace camfuzz
