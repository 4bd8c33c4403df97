// libFuzzer entry over the foundation's text parsers.
#include "text_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunTextParsers(data, size);
  return 0;
}
