// Fuzz target of the user interface's scrambled settings file.
#include <cstddef>
#include <cstdint>

#include "ui_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kqnav::UiConfig cfg = kqnav::ParseUiConfig(data, size);
  (void)cfg;
  return 0;
}
