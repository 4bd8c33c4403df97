// Colour format names and single-pixel conversions.
#include "CColor.h"

#include <string.h>

namespace {

// memcpy lets the pixel sit at any address, where a cast pointer would need 2-byte alignment.
uint32_t ColorLoad16(const void* pixel) {
  uint16_t v;
  memcpy(&v, pixel, 2);
  return v;
}

uint32_t ColorLoad32(const void* pixel) {
  uint32_t v;
  memcpy(&v, pixel, 4);
  return v;
}

// Widening of packed channels to 8 bits: the top bits repeated below, or the
// low bits of the channel repeated (the forms read from b5g6r5, r5g5b5a1 and
// x14r6g6b6 pixels).
uint32_t ColorWiden5Top(uint32_t c) { return (c << 3) | (c >> 2); }
uint32_t ColorWiden6Top(uint32_t c) { return (c << 2) | (c >> 3); }
// Differs from the top form in the middle of the range: 4 becomes 32 | 4 = 36 here but 32 | 1 = 33
// there. Both map 0 to 0 and 31 to 255.
uint32_t ColorWiden5Low(uint32_t c) { return (c << 3) | (c & 7); }
uint32_t ColorWiden6Low(uint32_t c) { return (c << 2) | (c & 3); }

// A 16.16 channel narrowed to 8 bits: negative none, 1.0 or more full.
uint32_t ColorFixedTo8(int32_t v) {
  if (v < 0) return 0;
  if (v >= 0x10000) return 255;
  // Below 1.0 the upper 8 of the 16 fraction bits remain: 0x8000 gives 128 and 0xFFFF gives 255.
  return static_cast<uint32_t>(v) >> 8;
}

// A pixel as the converters see it: 8-bit channels, whether the source had
// alpha, and the top byte of a x8r8g8b8 source.
struct ColorChannels {
  uint32_t a, r, g, b;
  bool hasAlpha;
  // Kept apart from a, so the unused byte of an x8r8g8b8 pixel is never taken for alpha.
  uint32_t top;
};

// Fills c with opaque black first, so formats without alpha read as fully opaque. Formats missing
// from the switch, such as b5g6r5 or a4r4g4b4, return false, although Color_ARGB_fixed::Make
// decodes those two itself.
bool ColorReadForConversion(ColorFormat source, const void* pixel, ColorChannels* c) {
  *c = {0xFF, 0, 0, 0, false, 0xFF};
  switch (source) {
    case ColorFormat_R5G6B5: {
      const uint32_t v = ColorLoad16(pixel);
      // The shift binds tighter than the mask: this is (v >> 11) & 31.
      c->r = ColorWiden5Top(v >> 11 & 31);
      c->g = ColorWiden6Top(v >> 5 & 63);
      c->b = ColorWiden5Top(v & 31);
      return true;
    }
    case ColorFormat_X14R6G6B6: {
      const uint32_t v = ColorLoad32(pixel);
      c->r = ColorWiden6Low(v >> 12 & 63);
      c->g = ColorWiden6Low(v >> 6 & 63);
      c->b = ColorWiden6Low(v & 63);
      return true;
    }
    case ColorFormat_R8G8B8: {
      const uint8_t* p = static_cast<const uint8_t*>(pixel);
      // Read byte by byte, blue first, since a 32-bit load would run one byte past a 3-byte pixel.
      c->b = p[0];
      c->g = p[1];
      c->r = p[2];
      return true;
    }
    case ColorFormat_X8R8G8B8:
    case ColorFormat_A8R8G8B8: {
      const uint32_t v = ColorLoad32(pixel);
      c->r = v >> 16 & 255;
      c->g = v >> 8 & 255;
      c->b = v & 255;
      if (source == ColorFormat_A8R8G8B8) {
        c->a = v >> 24;
        c->hasAlpha = true;
      } else {
        c->top = v >> 24;
      }
      return true;
    }
    case ColorFormat_A8B8G8R8: {
      const uint32_t v = ColorLoad32(pixel);
      c->a = v >> 24;
      c->b = v >> 16 & 255;
      c->g = v >> 8 & 255;
      c->r = v & 255;
      c->hasAlpha = true;
      return true;
    }
    case ColorFormat_ARGB_Fixed:
    case ColorFormat_RGBA_Fixed: {
      int32_t w[4];
      memcpy(w, pixel, sizeof w);
      const bool argb = source == ColorFormat_ARGB_Fixed;
      // The words lie in the order the format name gives, so alpha is the first word for argb and
      // the last for rgba.
      c->a = ColorFixedTo8(argb ? w[0] : w[3]);
      c->r = ColorFixedTo8(argb ? w[1] : w[0]);
      c->g = ColorFixedTo8(argb ? w[2] : w[1]);
      c->b = ColorFixedTo8(argb ? w[3] : w[2]);
      c->hasAlpha = true;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Packed formats with 1, 5, 6 or 8-bit channels are first widened to 8 bits and then scaled at the
// end; 4-bit and fixed formats store their result directly and return. An unsupported format
// leaves the object unchanged, so the caller has to initialise it beforehand.
void Color_ARGB_fixed::Make(ColorFormat format, const void* pixel) {
  uint32_t ca, cr, cg, cb;  // 8-bit channels
  switch (format) {
    case ColorFormat_R5G6B5:
    case ColorFormat_B5G6R5: {
      const uint32_t v = ColorLoad16(pixel);
      const bool rgb = format == ColorFormat_R5G6B5;
      // Both formats share these bit fields; red is the high one for r5g6b5 and the low one for
      // b5g6r5. The widening differs as well, so equal channel values can come out slightly apart.
      const uint32_t hi = v >> 11 & 31, mid = v >> 5 & 63, lo = v & 31;
      ca = 255;
      cg = rgb ? ColorWiden6Top(mid) : ColorWiden6Low(mid);
      cr = rgb ? ColorWiden5Top(hi) : ColorWiden5Low(lo);
      cb = rgb ? ColorWiden5Top(lo) : ColorWiden5Low(hi);
      break;
    }
    case ColorFormat_A1R5G5B5: {
      const uint32_t v = ColorLoad16(pixel);
      ca = (v & 0x8000) ? 255 : 0;
      cr = ColorWiden5Top(v >> 10 & 31);
      cg = ColorWiden5Top(v >> 5 & 31);
      cb = ColorWiden5Top(v & 31);
      break;
    }
    case ColorFormat_R5G5B5A1: {
      const uint32_t v = ColorLoad16(pixel);
      ca = (v & 1) ? 255 : 0;
      // Alpha takes bit 0 here, which moves blue, green and red up to bits 1, 6 and 11.
      cr = ColorWiden5Low(v >> 11 & 31);
      cg = ColorWiden5Low(v >> 6 & 31);
      cb = ColorWiden5Low(v >> 1 & 31);
      break;
    }
    case ColorFormat_A4R4G4B4:
    case ColorFormat_R4G4B4A4: {
      // 4-bit channels go straight to 16 bits.
      const uint32_t v = ColorLoad16(pixel);
      const bool argb = format == ColorFormat_A4R4G4B4;
      // Multiplying by 0x1111 repeats the digit: 8 becomes 0x8888 and 15 becomes 0xFFFF, the same
      // full value the 8-bit path reaches.
      a = static_cast<int32_t>((argb ? v >> 12 : v) & 15) * 0x1111;
      r = static_cast<int32_t>((argb ? v >> 8 : v >> 12) & 15) * 0x1111;
      g = static_cast<int32_t>((argb ? v >> 4 : v >> 8) & 15) * 0x1111;
      b = static_cast<int32_t>((argb ? v : v >> 4) & 15) * 0x1111;
      return;
    }
    case ColorFormat_ARGB_Fixed:
    case ColorFormat_RGBA_Fixed: {
      int32_t w[4];
      memcpy(w, pixel, sizeof w);
      const bool argb = format == ColorFormat_ARGB_Fixed;
      // Fixed channels are copied as they are, so values below 0 or above 1.0 survive here, while
      // ColorReadForConversion clamps them.
      a = argb ? w[0] : w[3];
      r = argb ? w[1] : w[0];
      g = argb ? w[2] : w[1];
      b = argb ? w[3] : w[2];
      return;
    }
    case ColorFormat_X14R6G6B6:
    case ColorFormat_R8G8B8:
    case ColorFormat_X8R8G8B8:
    case ColorFormat_A8R8G8B8:
    case ColorFormat_A8B8G8R8: {
      ColorChannels c;
      // The result can be ignored because the reader accepts each of the five formats listed
      // above.
      ColorReadForConversion(format, pixel, &c);
      ca = c.a;
      cr = c.r;
      cg = c.g;
      cb = c.b;
      break;
    }
    default:
      return;
  }
  // 257 repeats the byte: 0x80 becomes 0x8080 and 255 becomes 0xFFFF, one step below 1.0
  // (0x10000). ColorFixedTo8 gets the original byte back by shifting right by 8.
  a = static_cast<int32_t>(ca * 257);
  r = static_cast<int32_t>(cr * 257);
  g = static_cast<int32_t>(cg * 257);
  b = static_cast<int32_t>(cb * 257);
}

// The names are string literals, so callers must not free them. A value without a case gives
// nullptr, while ColorFormat_Unknown has a name of its own.
const wchar_t* CColor::GetFormatStr(ColorFormat format) {
  switch (format) {
    case ColorFormat_Unknown:
      return L"unknown";
    case ColorFormat_R5G6B5:
      return L"r5g6b5";
    case ColorFormat_B5G6R5:
      return L"b5g6r5";
    case ColorFormat_A1R5G5B5:
      return L"a1r5g5b5";
    case ColorFormat_R5G5B5A1:
      return L"r5g5b5a1";
    case ColorFormat_A4R4G4B4:
      return L"a4r4g4b4";
    case ColorFormat_R4G4B4A4:
      return L"r4g4b4a4";
    case ColorFormat_X14R6G6B6:
      return L"x14r6g6b6";
    case ColorFormat_R8G8B8:
      return L"r8g8b8";
    case ColorFormat_B8G8R8:
      return L"b8g8r8";
    case ColorFormat_X8R8G8B8:
      return L"x8r8g8b8";
    case ColorFormat_A8R8G8B8:
      return L"a8r8g8b8";
    case ColorFormat_B8G8R8A8:
      return L"b8g8r8a8";
    case ColorFormat_R8G8B8A8:
      return L"r8g8b8a8";
    case ColorFormat_A8B8G8R8:
      return L"a8b8g8r8";
    case ColorFormat_ARGB_Fixed:
      return L"argb_fixed";
    case ColorFormat_RGBA_Fixed:
      return L"rgba_fixed";
    case ColorFormat_P16X8R8G8B8:
      return L"p16x8r8g8b8";
    case ColorFormat_P16A8R8G8B8:
      return L"p16a8r8g8b8";
    case ColorFormat_P256X8R8G8B8:
      return L"p256x8r8g8b8";
    case ColorFormat_P256A8R8G8B8:
      return L"p256a8r8g8b8";
    default:
      return nullptr;
  }
}

// Channels are cut, not rounded: a red of 7 becomes 0 and 255 becomes 31. An unreadable source
// returns 0, which is also the value of a black pixel.
uint32_t CColor::ConvertTo_R5G6B5(ColorFormat source, const void* pixel) {
  ColorChannels c;
  if (!ColorReadForConversion(source, pixel, &c)) return 0;
  return (c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3);
}

uint32_t CColor::ConvertTo_X8R8G8B8(ColorFormat source, const void* pixel) {
  ColorChannels c;
  // An unreadable source gives 0 in the top byte too, whereas a readable black pixel without its
  // own top byte gives 0xFF000000.
  if (!ColorReadForConversion(source, pixel, &c)) return 0;
  // Only a x8r8g8b8 source keeps its top byte; alpha is not carried over.
  const uint32_t top = source == ColorFormat_X8R8G8B8 ? c.top : 0xFF;
  return top << 24 | c.r << 16 | c.g << 8 | c.b;
}

// Sources without alpha come out with 0xFF on top, x8r8g8b8 included, whatever its own top byte
// holds.
uint32_t CColor::ConvertTo_A8R8G8B8(ColorFormat source, const void* pixel) {
  ColorChannels c;
  if (!ColorReadForConversion(source, pixel, &c)) return 0;
  return c.a << 24 | c.r << 16 | c.g << 8 | c.b;
}

// Same alpha rule as ConvertTo_A8R8G8B8, with red and blue swapped: an a8r8g8b8 pixel 0x80112233
// becomes 0x80332211.
uint32_t CColor::ConvertTo_A8B8G8R8(ColorFormat source, const void* pixel) {
  ColorChannels c;
  if (!ColorReadForConversion(source, pixel, &c)) return 0;
  return c.a << 24 | c.b << 16 | c.g << 8 | c.r;
}

// The result tells only whether the destination is supported. An unreadable source still returns 1
// and stores 0, and an unsupported destination returns 0 and leaves out untouched. The buffer must
// hold 2 bytes, 4 bytes or a whole Color_ARGB_fixed, depending on the destination.
int CColor::Convert(ColorFormat source, const void* pixel, ColorFormat destination, void* out) {
  switch (destination) {
    case ColorFormat_R5G6B5: {
      const uint16_t v = static_cast<uint16_t>(ConvertTo_R5G6B5(source, pixel));
      memcpy(out, &v, 2);
      return 1;
    }
    case ColorFormat_X8R8G8B8:
    case ColorFormat_A8R8G8B8:
    case ColorFormat_A8B8G8R8: {
      const uint32_t v = destination == ColorFormat_X8R8G8B8   ? ConvertTo_X8R8G8B8(source, pixel)
                         : destination == ColorFormat_A8R8G8B8 ? ConvertTo_A8R8G8B8(source, pixel)
                                                               : ConvertTo_A8B8G8R8(source, pixel);
      memcpy(out, &v, 4);
      return 1;
    }
    case ColorFormat_ARGB_Fixed: {
      Color_ARGB_fixed c = {0, 0, 0, 0};  // an unread source stores 0
      // Make reads more sources than the integer converters do, so b5g6r5 gives a real colour here
      // but 0 for the destinations above.
      c.Make(source, pixel);
      memcpy(out, &c, sizeof c);
      return 1;
    }
    default:
      return 0;
  }
}
