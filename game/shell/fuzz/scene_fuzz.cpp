// Fuzz target of the M3G kit's scene reader (with its PNG, decompression and
// file hooks) and of the host's PNG hook: the first byte chooses which one
// reads the rest.
#include <stddef.h>
#include <stdint.h>

#include "m3g/host_hooks.h"
#include "m3g/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 22)) return 0;
  m3g::ISwerve* system = nullptr;
  if (swvNew(&system) != 0) return 0;
  const uint8_t* body = data + 1;
  const int32_t length = static_cast<int32_t>(size - 1);
  if (data[0] & 1) {
    m3g::IImage2D* image = nullptr;
    swvPNGLoadBuffer(system, length, body, &image);
    if (image != nullptr) image->Release();
  } else {
    m3g::ILoader* loader = nullptr;
    if (system->createObject(m3g::kTypeLoader, reinterpret_cast<void**>(&loader)) == 0) {
      if (loader->loadBuffer(length, body, 0) == 0) {
        m3g::IObject3D* root = nullptr;
        if (loader->getRoot(0, &root) == 0 && root != nullptr) root->Release();
      }
      loader->Release();
    }
  }
  system->Release();
  return 0;
}
