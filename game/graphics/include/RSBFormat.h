// Pixel format codes shared by pixel buffers, the blitter and the texture
// surfaces: the colour formats (ColorFormat.h) plus depth and stencil. A code
// packs three bytes:
//   bits 0-7   bytes per pixel (0 for the 4-bit palette formats, 1 for 8-bit)
//   bits 8-15  0x80 palette, 0x40 has alpha, 0x10 channels packed below a
//              byte, low nibble the channel count
//   bits 16-23 the format's ordinal
#ifndef VAYLO_RSBFORMAT_H
#define VAYLO_RSBFORMAT_H

#include <stdint.h>

#include "ColorFormat.h"

enum RSBFormat : uint32_t {
  RSBFormat_Unknown = ColorFormat_Unknown,
  RSBFormat_R5G6B5 = ColorFormat_R5G6B5,
  RSBFormat_B5G6R5 = ColorFormat_B5G6R5,
  RSBFormat_A1R5G5B5 = ColorFormat_A1R5G5B5,
  RSBFormat_R5G5B5A1 = ColorFormat_R5G5B5A1,
  RSBFormat_A4R4G4B4 = ColorFormat_A4R4G4B4,
  RSBFormat_R4G4B4A4 = ColorFormat_R4G4B4A4,
  RSBFormat_X14R6G6B6 = ColorFormat_X14R6G6B6,  // 6 bits a channel in a 32-bit word
  RSBFormat_R8G8B8 = ColorFormat_R8G8B8,        // bytes B, G, R
  RSBFormat_B8G8R8 = ColorFormat_B8G8R8,        // bytes R, G, B
  RSBFormat_X8R8G8B8 = ColorFormat_X8R8G8B8,
  RSBFormat_A8R8G8B8 = ColorFormat_A8R8G8B8,
  RSBFormat_B8G8R8A8 = ColorFormat_B8G8R8A8,
  RSBFormat_R8G8B8A8 = ColorFormat_R8G8B8A8,
  RSBFormat_A8B8G8R8 = ColorFormat_A8B8G8R8,      // bytes R, G, B, A
  RSBFormat_ARGB_Fixed = ColorFormat_ARGB_Fixed,  // Color_ARGB_fixed: 16.16 a, r, g, b
  RSBFormat_RGBA_Fixed = ColorFormat_RGBA_Fixed,  // 16.16 r, g, b, a
  RSBFormat_P16X8R8G8B8 = ColorFormat_P16X8R8G8B8,
  RSBFormat_P16A8R8G8B8 = ColorFormat_P16A8R8G8B8,
  RSBFormat_P256X8R8G8B8 = ColorFormat_P256X8R8G8B8,
  RSBFormat_P256A8R8G8B8 = ColorFormat_P256A8R8G8B8,
  RSBFormat_Z16 = 0x5A0102,
  RSBFormat_Z32 = 0x5C0104,
  RSBFormat_S16 = 0x600102,  // 16-bit stencil
  RSBFormat_S32 = 0x610104,  // 32-bit stencil
};

constexpr uint32_t kRSBFormatPaletteBit = 0x8000;

// Bytes per pixel as code reads it (bits 0-4).
inline int RSBFormat_BytesPerPixel(uint32_t format) { return static_cast<int>(format & 0x1F); }
inline bool RSBFormat_IsPalette(uint32_t format) { return (format & kRSBFormatPaletteBit) != 0; }

#endif  // VAYLO_RSBFORMAT_H
