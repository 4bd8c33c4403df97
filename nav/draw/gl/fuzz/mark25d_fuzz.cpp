// Bitmap marks as GRE_Mark25D takes them, drawn into a small headless context. The image's own
// size field is its bound, so the input's length is written into it; the low bit of the first
// reserved byte of the file header (which the reader skips) asks for the depth-tested draw.
#include <cstdint>
#include <vector>

#include "gl_renderer.h"
#include "kq/testing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kq::testing::GlesContext gl(32, 32);
  static const bool ready = gl.ok() && GRE_InitGLES(0, 32, 32, 0) == 1;
  if (!ready || size < 54 || size > (1u << 20)) return 0;
  std::vector<uint8_t> image(data, data + size);
  for (int i = 0; i < 4; ++i) image[2 + i] = static_cast<uint8_t>(size >> (8 * i));
  const int depthTest = data[6] & 1;
  Point3DObject mark{};
  mark.stPos = {0, 10, 0};
  GRE_Mark25D(&mark, image.data(), 8.0f, depthTest);
  return 0;
}
