// The mark bitmap and junction picture files as their readers take them: the input is read as a
// mark file (every mark up to 8) and as a junction picture file (pictures 1 to 4).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "map_pictures.h"

namespace {

FILE* Open(std::vector<uint8_t>& copy) {
  return copy.empty() ? nullptr : fmemopen(copy.data(), copy.size(), "rb");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  int32_t len = 0;
  unsigned char* out = nullptr;
  if (FILE* fp = Open(copy)) {
    for (int16_t n = 0; n <= 8; ++n) Maptext_KqMarkBmp(fp, n, &len, &out);
    std::fclose(fp);
  }
  for (int32_t n = 1; n <= 4; ++n) {
    if (FILE* fp = Open(copy)) Maptext_KqCrossBmp(fp, n, &len, &out);
  }
  return 0;
}
