// libFuzzer entry over the online services' response parsers.
#include "net_parsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  net_parsers::RunNetParsers(data, size);
  return 0;
}
