// Pixel format codes shared by pixel buffers, the blitter and the texture
// surfaces. A code packs three bytes:
//   bits 0-7   bytes per pixel (0 for the 4-bit palette formats, 1 for 8-bit)
//   bits 8-15  0x80 palette, 0x40 has alpha, 0x10 channels packed below a
//              byte, low nibble the channel count
//   bits 16-23 the format's ordinal
#ifndef VAYLO_RSBFORMAT_H
#define VAYLO_RSBFORMAT_H

#include <stdint.h>

enum RSBFormat : uint32_t {
    RSBFormat_Unknown = 0x000000,
    RSBFormat_R5G6B5 = 0x021302,
    RSBFormat_B5G6R5 = 0x031302,
    RSBFormat_A1R5G5B5 = 0x045402,
    RSBFormat_R5G5B5A1 = 0x055402,
    RSBFormat_A4R4G4B4 = 0x065402,
    RSBFormat_R4G4B4A4 = 0x075402,
    RSBFormat_X14R6G6B6 = 0x081304,  // 6 bits a channel in a 32-bit word
    RSBFormat_R8G8B8 = 0x090303,     // bytes B, G, R
    RSBFormat_B8G8R8 = 0x0A0303,     // bytes R, G, B
    RSBFormat_X8R8G8B8 = 0x0B0304,
    RSBFormat_A8R8G8B8 = 0x0C4404,
    RSBFormat_B8G8R8A8 = 0x0D4404,
    RSBFormat_R8G8B8A8 = 0x0E4404,
    RSBFormat_A8B8G8R8 = 0x0F4404,   // bytes R, G, B, A
    RSBFormat_ARGB_Fixed = 0x1E4410, // Color_ARGB_fixed: 16.16 a, r, g, b
    RSBFormat_RGBA_Fixed = 0x1F4410, // 16.16 r, g, b, a
    RSBFormat_P16X8R8G8B8 = 0x328300,
    RSBFormat_P16A8R8G8B8 = 0x33C400,
    RSBFormat_P256X8R8G8B8 = 0x348301,
    RSBFormat_P256A8R8G8B8 = 0x35C401,
    RSBFormat_Z16 = 0x5A0102,
    RSBFormat_Z32 = 0x5C0104,
    RSBFormat_S16 = 0x600102,  // 16-bit stencil
    RSBFormat_S32 = 0x610104,  // 32-bit stencil
};

// The colour formats are a subset of the same codes.
using ColorFormat = RSBFormat;

constexpr uint32_t kRSBFormatPaletteBit = 0x8000;

// Bytes per pixel as code reads it (bits 0-4).
inline int RSBFormat_BytesPerPixel(uint32_t format) { return static_cast<int>(format & 0x1F); }
inline bool RSBFormat_IsPalette(uint32_t format) { return (format & kRSBFormatPaletteBit) != 0; }

#endif  // VAYLO_RSBFORMAT_H
