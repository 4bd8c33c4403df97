// Fuzz target of the M3G kit's scene reader (with its PNG, decompression and
// file hooks, and the animation of what it read) and of the host's PNG hook:
// the first byte chooses which one reads the rest. Bit 0: a PNG file; bit 1:
// a scene file whose checksum the target writes first, so that mutations
// reach the records behind it.
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include <initializer_list>
#include <vector>

#include "m3g/host_hooks.h"
#include "m3g/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 22)) return 0;
  m3g::ISwerve* system = nullptr;
  if (swvNew(&system) != 0) return 0;
  const uint8_t* body = data + 1;
  const int32_t length = static_cast<int32_t>(size - 1);
  std::vector<uint8_t> repaired;
  if ((data[0] & 3) == 2 && length >= 12) {
    repaired.assign(body, body + length);
    const uint32_t adler =
        static_cast<uint32_t>(adler32(1, repaired.data() + 12, static_cast<uInt>(length - 12)));
    for (int i = 0; i < 4; ++i) repaired[8 + i] = static_cast<uint8_t>(adler >> (8 * i));
    body = repaired.data();
  }
  if (data[0] & 1) {
    m3g::IImage2D* image = nullptr;
    swvPNGLoadBuffer(system, length, body, &image);
    if (image != nullptr) image->Release();
  } else {
    m3g::ILoader* loader = nullptr;
    if (system->createObject(m3g::kTypeLoader, reinterpret_cast<void**>(&loader)) == 0) {
      if (loader->loadBuffer(length, body, 0) == 0) {
        m3g::IObject3D* root = nullptr;
        if (loader->getRoot(0, &root) == 0 && root != nullptr) {
          // The file's tracks applied: keyframes sampled and set on their objects.
          for (int32_t t : {0, 37, 1000000}) root->animate(t);
          root->Release();
        }
      }
      loader->Release();
    }
  }
  system->Release();
  return 0;
}
