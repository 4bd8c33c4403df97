// Single colours: format names, conversions of one pixel between formats,
// and the colour of four 16.16 channels the graphics interfaces take.
// Multi-byte pixels are little-endian in memory.
#ifndef VAYLO_CCOLOR_H
#define VAYLO_CCOLOR_H

#include <stdint.h>
#include <wchar.h>

#include "ColorFormat.h"

// Four 16.16 channels, alpha first; 0 none, 0xFFFF full (an 8-bit channel c
// becomes c * 257).
struct Color_ARGB_fixed {
  int32_t a, r, g, b;

  // From one pixel of format. Every colour format but the palette ones and
  // b8g8r8, b8g8r8a8, r8g8b8a8 is read; any other code leaves the colour as
  // it was.
  void Make(ColorFormat format, const void* pixel);
};

class CColor {
 public:
  // "r5g6b5" ...; null for a code outside the table.
  static const wchar_t* GetFormatStr(ColorFormat format);

  // One pixel read as r5g6b5, x14r6g6b6, r8g8b8, x8r8g8b8, a8r8g8b8,
  // a8b8g8r8, argb_fixed or rgba_fixed, converted; 0 for any other source.
  static uint32_t ConvertTo_R5G6B5(ColorFormat source, const void* pixel);
  static uint32_t ConvertTo_X8R8G8B8(ColorFormat source, const void* pixel);
  static uint32_t ConvertTo_A8R8G8B8(ColorFormat source, const void* pixel);
  static uint32_t ConvertTo_A8B8G8R8(ColorFormat source, const void* pixel);

  // Stores the pixel in destination r5g6b5 (16 bits), x8r8g8b8, a8r8g8b8,
  // a8b8g8r8 (32 bits) or argb_fixed (a Color_ARGB_fixed) and answers 1; a
  // source it cannot read stores 0. Any other destination: 0, out untouched.
  static int Convert(ColorFormat source, const void* pixel, ColorFormat destination, void* out);
};

#endif  // VAYLO_CCOLOR_H
