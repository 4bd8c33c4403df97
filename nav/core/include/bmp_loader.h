// Decoder of 8-, 16- and 24-bit BMP file images into ARGB pixels with one transparent colour.
#pragma once
#include <cstdint>

#include "kq/export.h"

extern "C" {
// Pixels of the image, rows top-down, 0xAARRGGBB (the caller frees them), or null. key: colour
// 0xRRGGBB made transparent (0), 0 = the top-left pixel's colour, 1 = none. Width and height are
// written to the out integers.
KQ_EXPORT int32_t* LoadBMP(const unsigned char* data, int32_t length, int32_t key, int32_t* width,
                           int32_t* height);
}
