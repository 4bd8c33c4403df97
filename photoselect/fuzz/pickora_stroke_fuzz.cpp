// Brush strokes, region cleaning and mask upscaling over arbitrary photos, masks and positions.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "photoselect/mask_draw.h"
#include "photoselect/pickora_api.h"

// Decodes the input as a small photo with its mask, then as four-byte steps until fewer than four
// bytes are left. Reads past the end yield 0, so a short input still gives a complete image.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  const int w = 1 + next() % 40;
  const int h = 1 + next() % 40;
  const int radius = next() % 16;
  const int centre = next() % 16;
  const int n = w * h;
  std::vector<int> px(static_cast<size_t>(n));
  std::vector<unsigned char> mask(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const uint8_t v = next();
    // One byte supplies three bits of red, three of green and two of blue: 0x7C becomes red 0x60,
    // green 0xE0, blue 0. Its top bit also selects the pixel.
    px[static_cast<size_t>(i)] =
        static_cast<int>(0xFF000000u | (v & 0xE0u) << 16 | (v & 0x1Cu) << 11 | (v & 3u) << 6);
    mask[static_cast<size_t>(i)] = v >> 7;
  }
  qm_set_brush_size(radius, centre);
  qm_init_pickora(w, h);
  while (at + 4 <= size) {
    // Gives positions from -20 to 235, so strokes also fall across the border and wholly outside
    // the photo.
    const int x = static_cast<int>(next()) - 20;
    const int y = static_cast<int>(next()) - 20;
    const uint8_t op = next();
    const uint8_t arg = next();
    qm_rect changed{};
    if (op % 8 < 5) {
      qm_modify_pickora(px.data(), mask.data(), w, h, x, y, op % 5, &changed, arg & 1);
    } else if (op % 8 == 5) {
      qm_set_objectROI(x, x + arg, y, y + arg);
    } else if (op % 8 == 6) {
      qm_update_objectROI(mask.data(), w, h);
    } else {
      // The mask as the small one of a photo twice its size.
      std::vector<unsigned char> full(static_cast<size_t>(4 * n));
      std::vector<int> photo(static_cast<size_t>(4 * n), px[0]);
      qm_modify_mask(mask.data(), full.data(), photo.data(), w, h, 2 * w, 2 * h, 0.5f, x, x + arg,
                     y, y + arg, arg >> 7);
    }
    // Whatever the step did, the mask must hold only 0 and 1 afterwards; a leftover working label
    // stops the run here.
    for (unsigned char b : mask) {
      if (b > 1) __builtin_trap();
    }
  }
  qm_destroy_pickora();
  return 0;
}
