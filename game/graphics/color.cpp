// Colour format names and single-pixel colour conversions.
#include "CColor.h"

#include <string.h>

#include "BlitPixel.h"

namespace {

using BlitPixel::ARGB;

// Converts single pixels between colour formats by way of four 8-bit channels. ColorDecode picks
// the unpacker for the source format, and the ConvertTo methods and Color_ARGB_fixed::Make pack or
// widen what it returns. Fixed-point channels are clamped on the way in, so -1 becomes 0, 0x8000
// becomes 128 and anything above 0xFFFF becomes 255. No state is shared, and GetFormatStr stands
// apart as a plain name lookup.
uint32_t ColorFixedChannel(int32_t v) {
    if (v < 0) return 0;
    if (v > 0xFFFF) return 255;
    return static_cast<uint32_t>(v) >> 8;
}

template <class F>
ARGB ColorUnpackAt(const void* pixel) {
    return F::Unpack(F::Load(static_cast<const uint8_t*>(pixel), nullptr));
}

// Reads a full 32-bit word instead of using the format's own Load, so four bytes must be readable
// at pixel.
template <class F>
ARGB ColorUnpackWord(const void* pixel) {
    return F::Unpack(BlitPixel::Load32(static_cast<const uint8_t*>(pixel)));
}

// The pixel as 8-bit channels; false for a format without colour channels.
bool ColorDecode(ColorFormat format, const void* pixel, ARGB* out) {
    namespace P = BlitPixel;
    // Palette formats are not listed and reach the default, since an index has no colour without
    // its palette.
    switch (format) {
    case RSBFormat_R5G6B5: *out = ColorUnpackAt<P::R5G6B5>(pixel); return true;
    case RSBFormat_B5G6R5: *out = ColorUnpackAt<P::B5G6R5>(pixel); return true;
    case RSBFormat_A1R5G5B5: *out = ColorUnpackAt<P::A1R5G5B5>(pixel); return true;
    case RSBFormat_R5G5B5A1: *out = ColorUnpackAt<P::R5G5B5A1>(pixel); return true;
    case RSBFormat_A4R4G4B4: *out = ColorUnpackAt<P::A4R4G4B4>(pixel); return true;
    case RSBFormat_R4G4B4A4: *out = ColorUnpackAt<P::R4G4B4A4>(pixel); return true;
    case RSBFormat_X14R6G6B6: *out = ColorUnpackAt<P::X14R6G6B6>(pixel); return true;
    case RSBFormat_R8G8B8: *out = ColorUnpackAt<P::R8G8B8>(pixel); return true;
    case RSBFormat_B8G8R8: *out = ColorUnpackAt<P::B8G8R8>(pixel); return true;
    case RSBFormat_X8R8G8B8: *out = ColorUnpackAt<P::X8R8G8B8>(pixel); return true;
    case RSBFormat_A8R8G8B8: *out = ColorUnpackAt<P::A8R8G8B8>(pixel); return true;
    case RSBFormat_B8G8R8A8: *out = ColorUnpackWord<P::B8G8R8A8>(pixel); return true;
    case RSBFormat_R8G8B8A8: *out = ColorUnpackWord<P::R8G8B8A8>(pixel); return true;
    case RSBFormat_A8B8G8R8: *out = ColorUnpackAt<P::A8B8G8R8>(pixel); return true;
    case RSBFormat_ARGB_Fixed:
    case RSBFormat_RGBA_Fixed: {
        int32_t c[4];
        // A fixed-point pixel is four 32-bit values, 16 bytes in all. Copying them out puts no
        // alignment demand on pixel.
        memcpy(c, pixel, sizeof c);
        // The result is filled in the order a, r, g, b, so the RGBA layout takes its alpha from
        // the last value.
        if (format == RSBFormat_ARGB_Fixed)
            *out = {ColorFixedChannel(c[0]), ColorFixedChannel(c[1]), ColorFixedChannel(c[2]), ColorFixedChannel(c[3])};
        else
            *out = {ColorFixedChannel(c[3]), ColorFixedChannel(c[0]), ColorFixedChannel(c[1]), ColorFixedChannel(c[2])};
        return true;
    }
    // Leaves out unwritten, so callers must check the result or supply their own default.
    default: return false;
    }
}

}  // namespace

// Widens each 8-bit channel to 16 bits; a format that cannot be decoded gives all zeros, which is
// transparent black.
void Color_ARGB_fixed::Make(ColorFormat format, const void* pixel) {
    ARGB c{};
    if (!ColorDecode(format, pixel, &c)) c = {0, 0, 0, 0};
    // Multiplying by 257 repeats the byte, so 255 reaches the full 65535 and 128 becomes 0x8080.
    // Fixed-point input also passes through 8 bits and loses its low byte: 0x1234 comes out as
    // 0x1212.
    a = static_cast<int32_t>(c.a * 257);
    r = static_cast<int32_t>(c.r * 257);
    g = static_cast<int32_t>(c.g * 257);
    b = static_cast<int32_t>(c.b * 257);
}

// Returns string literals, which the caller must not free. A value outside the list gives null,
// unlike RSBFormat_Unknown, which has a name, so test the result before using it.
const wchar_t* CColor::GetFormatStr(ColorFormat format) {
    switch (format) {
    case RSBFormat_Unknown: return L"unknown";
    case RSBFormat_R5G6B5: return L"r5g6b5";
    case RSBFormat_B5G6R5: return L"b5g6r5";
    case RSBFormat_A1R5G5B5: return L"a1r5g5b5";
    case RSBFormat_R5G5B5A1: return L"r5g5b5a1";
    case RSBFormat_A4R4G4B4: return L"a4r4g4b4";
    case RSBFormat_R4G4B4A4: return L"r4g4b4a4";
    case RSBFormat_X14R6G6B6: return L"x14r6g6b6";
    case RSBFormat_R8G8B8: return L"r8g8b8";
    case RSBFormat_B8G8R8: return L"b8g8r8";
    case RSBFormat_X8R8G8B8: return L"x8r8g8b8";
    case RSBFormat_A8R8G8B8: return L"a8r8g8b8";
    case RSBFormat_B8G8R8A8: return L"b8g8r8a8";
    case RSBFormat_R8G8B8A8: return L"r8g8b8a8";
    case RSBFormat_A8B8G8R8: return L"a8b8g8r8";
    case RSBFormat_ARGB_Fixed: return L"argb_fixed";
    case RSBFormat_RGBA_Fixed: return L"rgba_fixed";
    case RSBFormat_P16X8R8G8B8: return L"p16x8r8g8b8";
    case RSBFormat_P16A8R8G8B8: return L"p16a8r8g8b8";
    case RSBFormat_P256X8R8G8B8: return L"p256x8r8g8b8";
    case RSBFormat_P256A8R8G8B8: return L"p256a8r8g8b8";
    default: return nullptr;
    }
}

// A result of 0 can mean black or a format that could not be decoded; the caller cannot tell them
// apart.
uint32_t CColor::ConvertTo_R5G6B5(ColorFormat format, const void* pixel) {
    ARGB c{};
    return ColorDecode(format, pixel, &c) ? BlitPixel::R5G6B5::Pack(c) : 0;
}

uint32_t CColor::ConvertTo_X8R8G8B8(ColorFormat format, const void* pixel) {
    ARGB c{};
    return ColorDecode(format, pixel, &c) ? BlitPixel::X8R8G8B8::Pack(c) : 0;
}

// Keeps the decoded alpha. The 0 returned for an undecodable format therefore reads as fully
// transparent black.
uint32_t CColor::ConvertTo_A8R8G8B8(ColorFormat format, const void* pixel) {
    ARGB c{};
    return ColorDecode(format, pixel, &c) ? BlitPixel::A8R8G8B8::Pack(c) : 0;
}
