// libFuzzer entry over the key-set, font-metrics, text-model and record readers.
#include "text_records_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  text_records_harness::Run(data, size);
  return 0;
}
