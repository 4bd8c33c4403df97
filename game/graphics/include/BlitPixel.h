// Per-pixel rules of the software blitter: channel widening and narrowing,
// the fixed magenta colour keys, the alpha test and the five blend formulas,
// plus one traits struct per pixel layout. Every blit operation is built from
// these, so a pixel converts to the same value whichever blit carries it.
#ifndef VAYLO_BLITPIXEL_H
#define VAYLO_BLITPIXEL_H

#include <stdint.h>
#include <string.h>

namespace BlitPixel {

// Channels widened to 8 bits.
struct ARGB {
  uint32_t a, r, g, b;
};

// 5-bit channel: the top bits repeated below.
inline uint32_t Widen5(uint32_t c) { return (c << 3) | (c >> 2); }
// 6-bit green of r5g6b5: the three top bits go into the three low bits,
// overlapping bit 2 (32 gives 132).
inline uint32_t Widen6(uint32_t g) { return (g << 2) | (g >> 3); }
// 6-bit channel of x14r6g6b6: its two low bits repeated (32 gives 128).
inline uint32_t Widen6X14(uint32_t c) { return (c << 2) | (c & 3); }
inline uint32_t Widen4(uint32_t c) { return c * 17; }
// Narrowing keeps the top bits; no rounding.
inline uint32_t Narrow(uint32_t v8, int bits) { return v8 >> (8 - bits); }

// Blend of one 8-bit channel: s source, d destination, a alpha.
inline uint32_t BlendInvAdd(uint32_t a, uint32_t s, uint32_t d) {
  uint32_t v = (a * s + (255 - a) * d) >> 8;
  return v > 254 ? 255 : v;
}
inline uint32_t BlendOneAdd(uint32_t a, uint32_t s, uint32_t d) {
  uint32_t v = d + ((a * s) >> 8);
  return v > 255 ? 255 : v;
}
inline uint32_t BlendOneOne(uint32_t s, uint32_t d) {
  uint32_t v = s + d;
  return v > 255 ? 255 : v;
}

// Unaligned little-endian loads and stores (pitches may be odd).
inline uint32_t Load16(const uint8_t* p) {
  uint16_t v;
  memcpy(&v, p, 2);
  return v;
}
inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}
// Byte by byte: never reads past the third byte.
inline uint32_t Load24(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16;
}
inline void Store16(uint8_t* p, uint32_t v) {
  uint16_t w = static_cast<uint16_t>(v);
  memcpy(p, &w, 2);
}
inline void Store32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }
inline void Store24(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
}

// Traits of one layout: kBytes, Load (the palette entry for palette formats),
// Store, Unpack to 8-bit channels (full alpha without an alpha channel), Pack
// from them, the fixed magenta key (KeyGC) and the alpha of the test.

struct R5G6B5 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load16(p); }
  static void Store(uint8_t* p, uint32_t v) { Store16(p, v); }
  static ARGB Unpack(uint32_t v) {
    return {255, Widen5(v >> 11 & 31), Widen6(v >> 5 & 63), Widen5(v & 31)};
  }
  static uint32_t Pack(const ARGB& c) {
    return Narrow(c.r, 5) << 11 | Narrow(c.g, 6) << 5 | Narrow(c.b, 5);
  }
  static bool KeyGC(uint32_t v) { return v == 0xF81F; }
  static uint32_t Alpha(uint32_t) { return 255; }
};

struct B5G6R5 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load16(p); }
  static void Store(uint8_t* p, uint32_t v) { Store16(p, v); }
  static ARGB Unpack(uint32_t v) {
    return {255, Widen5(v & 31), Widen6(v >> 5 & 63), Widen5(v >> 11 & 31)};
  }
  static uint32_t Pack(const ARGB& c) {
    return Narrow(c.b, 5) << 11 | Narrow(c.g, 6) << 5 | Narrow(c.r, 5);
  }
  static uint32_t Alpha(uint32_t) { return 255; }
};

struct A1R5G5B5 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load16(p); }
  static void Store(uint8_t* p, uint32_t v) { Store16(p, v); }
  static ARGB Unpack(uint32_t v) {
    return {(v & 0x8000) ? 255u : 0u, Widen5(v >> 10 & 31), Widen5(v >> 5 & 31), Widen5(v & 31)};
  }
  static uint32_t Pack(const ARGB& c) {
    return (c.a != 0 ? 0x8000u : 0u) | Narrow(c.r, 5) << 10 | Narrow(c.g, 5) << 5 | Narrow(c.b, 5);
  }
  static uint32_t Alpha(uint32_t v) { return (v & 0x8000) ? 255 : 0; }
};

struct R5G5B5A1 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load16(p); }
  static void Store(uint8_t* p, uint32_t v) { Store16(p, v); }
  static ARGB Unpack(uint32_t v) {
    return {(v & 1) ? 255u : 0u, Widen5(v >> 11 & 31), Widen5(v >> 6 & 31), Widen5(v >> 1 & 31)};
  }
  static uint32_t Pack(const ARGB& c) {
    return Narrow(c.r, 5) << 11 | Narrow(c.g, 5) << 6 | Narrow(c.b, 5) << 1 | (c.a != 0 ? 1u : 0u);
  }
  static uint32_t Alpha(uint32_t v) { return (v & 1) ? 255 : 0; }
};

struct A4R4G4B4 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load16(p); }
  static void Store(uint8_t* p, uint32_t v) { Store16(p, v); }
  static ARGB Unpack(uint32_t v) {
    return {Widen4(v >> 12 & 15), Widen4(v >> 8 & 15), Widen4(v >> 4 & 15), Widen4(v & 15)};
  }
  static uint32_t Pack(const ARGB& c) {
    return Narrow(c.a, 4) << 12 | Narrow(c.r, 4) << 8 | Narrow(c.g, 4) << 4 | Narrow(c.b, 4);
  }
  static uint32_t Alpha(uint32_t v) { return Widen4(v >> 12 & 15); }
};

struct R4G4B4A4 {
  static constexpr int kBytes = 2;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load16(p); }
  static void Store(uint8_t* p, uint32_t v) { Store16(p, v); }
  static ARGB Unpack(uint32_t v) {
    return {Widen4(v & 15), Widen4(v >> 12 & 15), Widen4(v >> 8 & 15), Widen4(v >> 4 & 15)};
  }
  static uint32_t Pack(const ARGB& c) {
    return Narrow(c.r, 4) << 12 | Narrow(c.g, 4) << 8 | Narrow(c.b, 4) << 4 | Narrow(c.a, 4);
  }
  static uint32_t Alpha(uint32_t v) { return Widen4(v & 15); }
};

// Bits 31..18 carry no colour: packing writes them as 0, copies keep them.
struct X14R6G6B6 {
  static constexpr int kBytes = 4;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load32(p); }
  static void Store(uint8_t* p, uint32_t v) { Store32(p, v); }
  static ARGB Unpack(uint32_t v) {
    return {255, Widen6X14(v >> 12 & 63), Widen6X14(v >> 6 & 63), Widen6X14(v & 63)};
  }
  static uint32_t Pack(const ARGB& c) {
    return Narrow(c.r, 6) << 12 | Narrow(c.g, 6) << 6 | Narrow(c.b, 6);
  }
  static bool KeyGC(uint32_t v) { return (v & 0x3FFFF) == 0x3F03F; }
  static uint32_t Alpha(uint32_t) { return 255; }
};

// Memory B, G, R: the value R << 16 | G << 8 | B.
struct R8G8B8 {
  static constexpr int kBytes = 3;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load24(p); }
  static void Store(uint8_t* p, uint32_t v) { Store24(p, v); }
  static ARGB Unpack(uint32_t v) { return {255, v >> 16 & 255, v >> 8 & 255, v & 255}; }
  static uint32_t Pack(const ARGB& c) { return c.r << 16 | c.g << 8 | c.b; }
  static uint32_t Alpha(uint32_t) { return 255; }
};

// Memory R, G, B: the value B << 16 | G << 8 | R.
struct B8G8R8 {
  static constexpr int kBytes = 3;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load24(p); }
  static void Store(uint8_t* p, uint32_t v) { Store24(p, v); }
  static ARGB Unpack(uint32_t v) { return {255, v & 255, v >> 8 & 255, v >> 16 & 255}; }
  static uint32_t Pack(const ARGB& c) { return c.b << 16 | c.g << 8 | c.r; }
  static uint32_t Alpha(uint32_t) { return 255; }
};

// Written with X = 0xFF.
struct X8R8G8B8 {
  static constexpr int kBytes = 4;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load32(p); }
  static void Store(uint8_t* p, uint32_t v) { Store32(p, v); }
  static ARGB Unpack(uint32_t v) { return {255, v >> 16 & 255, v >> 8 & 255, v & 255}; }
  static uint32_t Pack(const ARGB& c) { return 0xFF000000u | c.r << 16 | c.g << 8 | c.b; }
  static bool KeyGC(uint32_t v) { return (v & 0xFFFFFF) == 0xFF00FF; }
  static uint32_t Alpha(uint32_t) { return 255; }
};

struct A8R8G8B8 {
  static constexpr int kBytes = 4;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load32(p); }
  static void Store(uint8_t* p, uint32_t v) { Store32(p, v); }
  static ARGB Unpack(uint32_t v) { return {v >> 24, v >> 16 & 255, v >> 8 & 255, v & 255}; }
  static uint32_t Pack(const ARGB& c) { return c.a << 24 | c.r << 16 | c.g << 8 | c.b; }
  static uint32_t Alpha(uint32_t v) { return v >> 24; }
};

// Memory R, G, B, A.
struct A8B8G8R8 {
  static constexpr int kBytes = 4;
  static uint32_t Load(const uint8_t* p, const uint32_t*) { return Load32(p); }
  static void Store(uint8_t* p, uint32_t v) { Store32(p, v); }
  static ARGB Unpack(uint32_t v) { return {v >> 24, v & 255, v >> 8 & 255, v >> 16 & 255}; }
  static uint32_t Pack(const ARGB& c) { return c.a << 24 | c.b << 16 | c.g << 8 | c.r; }
  static uint32_t Alpha(uint32_t v) { return v >> 24; }
};

// The word 0xBBGGRRAA.
struct B8G8R8A8 {
  static constexpr int kBytes = 4;
  static ARGB Unpack(uint32_t v) { return {v & 255, v >> 8 & 255, v >> 16 & 255, v >> 24}; }
};

// The word 0xRRGGBBAA.
struct R8G8B8A8 {
  static constexpr int kBytes = 4;
  static ARGB Unpack(uint32_t v) { return {v & 255, v >> 24, v >> 16 & 255, v >> 8 & 255}; }
};

// Palette sources: Load answers the entry of the index byte; key and alpha
// test look at the entry, never at the index.
struct P256X8R8G8B8 {
  static constexpr int kBytes = 1;
  static uint32_t Load(const uint8_t* p, const uint32_t* palette) { return palette[*p]; }
  static ARGB Unpack(uint32_t v) { return X8R8G8B8::Unpack(v); }
  static bool KeyGC(uint32_t v) { return (v & 0xFFFFFF) == 0xFF00FF; }
  static uint32_t Alpha(uint32_t) { return 255; }
};

struct P256A8R8G8B8 {
  static constexpr int kBytes = 1;
  static uint32_t Load(const uint8_t* p, const uint32_t* palette) { return palette[*p]; }
  static ARGB Unpack(uint32_t v) { return A8R8G8B8::Unpack(v); }
  static uint32_t Alpha(uint32_t v) { return v >> 24; }
};

// Palette destination of the stream decoders: the index byte itself.
struct P256Index {
  static constexpr int kBytes = 1;
  static void Store(uint8_t* p, uint32_t v) { *p = static_cast<uint8_t>(v); }
};

// Depth word.
struct Z32 {
  static constexpr int kBytes = 4;
  static void Store(uint8_t* p, uint32_t v) { Store32(p, v); }
};

}  // namespace BlitPixel

#endif  // VAYLO_BLITPIXEL_H
