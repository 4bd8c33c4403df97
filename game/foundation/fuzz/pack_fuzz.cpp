// libFuzzer entry over the resource pack reader and the meta stream parser.
#include "pack_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pack_harness::Run(data, size);
  return 0;
}
