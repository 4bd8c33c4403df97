// libFuzzer target: any byte string through every image reader.
#include <stddef.h>
#include <stdint.h>

#include "../../foundation/fuzz/pack_harness.h"
#include "image_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pack_harness::HarnessApp* app = [] {
    auto* a = new pack_harness::HarnessApp();
    CApplet::m_pApp = a;
    image_harness::RegisterOps();
    return a;
  }();
  (void)app;
  image_harness::Run(data, size);
  return 0;
}
