// libFuzzer target: any byte string through every image reader, stored
// surface descriptions with their handles resolved by a resource manager.
#include <stddef.h>
#include <stdint.h>

#include "../../foundation/fuzz/pack_harness.h"
#include "image_harness.h"
#include "image_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static pack_harness::HarnessApp* app = [] {
    auto* a = new pack_harness::HarnessApp();
    CApplet::m_pApp = a;
    image_harness::RegisterOps();
    return a;
  }();
  // Lives as long as the process: the resources the descriptions name.
  static image_resources::Scope* resources = new image_resources::Scope();
  (void)app;
  (void)resources;
  image_harness::Run(data, size);
  return 0;
}
