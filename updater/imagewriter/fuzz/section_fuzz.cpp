// The section file reader: devices are looked up under a simulated machine root; an accepted
// configuration's install order names only volumes it holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fstab_config.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tolvu::fuzzing::set_up();
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (f == nullptr) return 0;  // empty input
  tolvu::fstab_config config;
  if (tolvu::fstab_establish(f, &config)) {
    if (config.order_count < 0 || config.order_count > tolvu::kMaxOrder) abort();
    for (int i = 0; i < config.order_count; ++i) {
      if (config.order[i] < 0 || config.order[i] >= static_cast<int>(config.volumes.size()))
        abort();
    }
  }
  fclose(f);
  return 0;
}
