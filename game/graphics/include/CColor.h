// Colour values of the platform's graphics layer: format names, single-pixel
// conversions between the colour formats and the 16.16 ARGB colour.
#ifndef VAYLO_CCOLOR_H
#define VAYLO_CCOLOR_H

#include <stdint.h>
#include <wchar.h>

#include "RSBFormat.h"

// Four 16.16 channels, 0x10000 full intensity.
struct Color_ARGB_fixed {
    int32_t a, r, g, b;

    // From one pixel of format; each 8-bit channel c becomes c * 257, so 0xFF
    // gives 0xFFFF. A format without colour channels gives all zero.
    void Make(ColorFormat format, const void* pixel);
};

class CColor {
public:
    // "r5g6b5" ...; null for a code without a name.
    static const wchar_t* GetFormatStr(ColorFormat format);

    // One pixel of format, converted. Channels are widened to 8 bits by the
    // blitter's rules and narrowed by keeping the top bits; 16.16 channels
    // are clamped to [0, 0xFFFF] and keep their top byte. Formats without
    // colour channels (palettes, depth) convert to 0.
    static uint32_t ConvertTo_R5G6B5(ColorFormat format, const void* pixel);
    static uint32_t ConvertTo_X8R8G8B8(ColorFormat format, const void* pixel);
    static uint32_t ConvertTo_A8R8G8B8(ColorFormat format, const void* pixel);
};

#endif  // VAYLO_CCOLOR_H
