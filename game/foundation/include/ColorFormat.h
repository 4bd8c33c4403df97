// Pixel-format codes of single colours, shared with the graphics engine's
// pixel buffers (which add depth and stencil codes of their own). A code packs:
//   bits 0-7   bytes per pixel (0 or 1 for the palette formats, 16 for the
//              fixed-point ones)
//   bits 8-15  0x80 palette, 0x40 has alpha, 0x10 packed channels, low nibble
//              the channel count
//   bits 16-23 the format's own number
#ifndef VAYLO_COLORFORMAT_H
#define VAYLO_COLORFORMAT_H

#include <stdint.h>

typedef uint32_t ColorFormat;

enum : uint32_t {
  ColorFormat_Unknown = 0x000000,
  ColorFormat_R5G6B5 = 0x021302,    // red 11-15, green 5-10, blue 0-4
  ColorFormat_B5G6R5 = 0x031302,    // blue 11-15, green 5-10, red 0-4
  ColorFormat_A1R5G5B5 = 0x045402,  // alpha 15, red 10-14, green 5-9, blue 0-4
  ColorFormat_R5G5B5A1 = 0x055402,  // red 11-15, green 6-10, blue 1-5, alpha 0
  ColorFormat_A4R4G4B4 = 0x065402,
  ColorFormat_R4G4B4A4 = 0x075402,
  ColorFormat_X14R6G6B6 = 0x081304,  // 32-bit: red 12-17, green 6-11, blue 0-5
  ColorFormat_R8G8B8 = 0x090303,     // bytes blue, green, red
  ColorFormat_B8G8R8 = 0x0A0303,     // bytes red, green, blue
  ColorFormat_X8R8G8B8 = 0x0B0304,
  ColorFormat_A8R8G8B8 = 0x0C4404,
  ColorFormat_B8G8R8A8 = 0x0D4404,
  ColorFormat_R8G8B8A8 = 0x0E4404,
  ColorFormat_A8B8G8R8 = 0x0F4404,    // 32-bit 0xAABBGGRR
  ColorFormat_ARGB_Fixed = 0x1E4410,  // four 16.16 words: alpha, red, green, blue
  ColorFormat_RGBA_Fixed = 0x1F4410,  // four 16.16 words: red, green, blue, alpha
  ColorFormat_P16X8R8G8B8 = 0x328300,
  ColorFormat_P16A8R8G8B8 = 0x33C400,
  ColorFormat_P256X8R8G8B8 = 0x348301,
  ColorFormat_P256A8R8G8B8 = 0x35C401,
};

#endif  // VAYLO_COLORFORMAT_H
