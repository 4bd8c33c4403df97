// LoadBMP on the input as a picture file image, with the three kinds of key.
#include <cstdint>
#include <initializer_list>
#include <cstdlib>

#include "bmp_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  for (int32_t key : {0, 1, 0x99FFBB}) {
    int32_t w = 0, h = 0;
    int32_t* px = LoadBMP(data, static_cast<int32_t>(size), key, &w, &h);
    if (px != nullptr) {
      volatile int32_t sink = 0;
      for (int64_t i = 0; i < static_cast<int64_t>(w) * h; ++i)
        sink = sink ^ px[i];  // every pixel written
      std::free(px);
    }
  }
  return 0;
}
