// The country overview as the engine reads it: the input is china/china.dat under the map root;
// the engine starts, draws frames at overview scale levels (areas, lines and place names) and is
// released.
#include <cstdint>

#include "engine_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  navfuzz::WriteFile(navfuzz::Roots().map + "china/china.dat", data, size);
  if (navfuzz::Start()) {
    navfuzz::DrawAt(1);
    navfuzz::DrawAt(3);
  }
  PUB_Release();
  return 0;
}
