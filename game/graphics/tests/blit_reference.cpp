/*
 * Computes, one pixel at a time, what buffer blits, byte-stream uploads, rectangle fills and lines
 * leave in a destination surface. A table of bit layouts drives the conversion between raw pixel
 * values and 8-bit channels, so the same few helpers serve the different formats. Buffer blits
 * pass each source pixel through tests and a blend or conversion rule before writing it, streams
 * decode their bytes as they consume them, and fills and lines resolve their colour once and then
 * paint it per pixel. No state is kept between calls except the stream position, which the caller
 * owns.
 */
#include "blit_reference.h"

#include "CRenderSurfaceBuffer.h"

namespace blitref {

namespace {

// Bit fields of a layout: shift and width of a, r, g, b (width 0: absent).
struct Field {
  int shift, bits;
};
struct Layout {
  RSBFormat format;
  int bytes;
  Field a, r, g, b;
  bool x14;  // 6-bit channels repeat their low bits
};

// For the two palette formats the byte count is that of the stored index, while the fields
// describe the 32-bit palette entry it selects.
const Layout kLayouts[] = {
    {RSBFormat_R5G6B5, 2, {0, 0}, {11, 5}, {5, 6}, {0, 5}, false},
    {RSBFormat_A1R5G5B5, 2, {15, 1}, {10, 5}, {5, 5}, {0, 5}, false},
    {RSBFormat_R5G5B5A1, 2, {0, 1}, {11, 5}, {6, 5}, {1, 5}, false},
    {RSBFormat_A4R4G4B4, 2, {12, 4}, {8, 4}, {4, 4}, {0, 4}, false},
    {RSBFormat_R4G4B4A4, 2, {0, 4}, {12, 4}, {8, 4}, {4, 4}, false},
    {RSBFormat_X14R6G6B6, 4, {0, 0}, {12, 6}, {6, 6}, {0, 6}, true},
    {RSBFormat_R8G8B8, 3, {0, 0}, {16, 8}, {8, 8}, {0, 8}, false},
    {RSBFormat_B8G8R8, 3, {0, 0}, {0, 8}, {8, 8}, {16, 8}, false},
    {RSBFormat_X8R8G8B8, 4, {0, 0}, {16, 8}, {8, 8}, {0, 8}, false},
    {RSBFormat_A8R8G8B8, 4, {24, 8}, {16, 8}, {8, 8}, {0, 8}, false},
    {RSBFormat_A8B8G8R8, 4, {24, 8}, {0, 8}, {8, 8}, {16, 8}, false},
    {RSBFormat_P256X8R8G8B8, 1, {0, 0}, {16, 8}, {8, 8}, {0, 8}, false},
    {RSBFormat_P256A8R8G8B8, 1, {24, 8}, {16, 8}, {8, 8}, {0, 8}, false},
    {RSBFormat_Z32, 4, {0, 0}, {0, 0}, {0, 0}, {0, 0}, false},
};

const Layout& LayoutOf(RSBFormat f) {
  for (const Layout& l : kLayouts)
    if (l.format == f) return l;
  // A format without a row gets the R5G6B5 layout.
  return kLayouts[0];
}

bool IsPalette(RSBFormat f) { return f == RSBFormat_P256X8R8G8B8 || f == RSBFormat_P256A8R8G8B8; }

uint32_t Get(uint32_t v, Field f) {
  return f.bits == 0 ? 0 : (v >> f.shift) & ((1u << f.bits) - 1);
}

// Narrowing drops the low bits without rounding: 0xFF into 5 bits at shift 11 is 31 << 11 =
// 0xF800. The channel must be at most 255, or it spills into the neighbouring field.
uint32_t Put(uint32_t c8, Field f) { return f.bits == 0 ? 0 : (c8 >> (8 - f.bits)) << f.shift; }

uint8_t* At(uint8_t* base, int x, int y, int pitch, int bytes) {
  // Widening to long comes before the multiplication, so a large surface is not limited by int
  // where long is wider. Negative x, y or pitch step backwards from base.
  return base + static_cast<long>(y) * pitch + static_cast<long>(x) * bytes;
}

// One source pixel under a rule; false when a test rejects it.
bool Apply(const BufferRule& rule, uint32_t s, uint32_t constAlpha, const uint8_t* d,
           uint32_t* out) {
  // The key is compared with the raw value, before decoding; for a palette source that is the
  // entry's colour.
  if (rule.key == KeyTest::GC && IsMagenta(rule.src, s)) return false;
  const Argb c = Decode(rule.src, s);
  if (rule.test == AlphaTest::Src && c.a == 0) return false;
  // A copy keeps the raw bits, including those that belong to no channel, which a conversion would
  // rebuild.
  if (rule.rule == Rule::Copy) {
    *out = s;
    return true;
  }
  if (rule.rule == Rule::Convert) {
    *out = Encode(rule.dst, c);
    return true;
  }
  // Blending reads the destination with no palette, so a blending rule needs a destination that is
  // not a palette format.
  const Argb o = Decode(rule.dst, Read(rule.dst, d, nullptr));
  // The constant rules ignore the pixel's own alpha. The others use it, and it is 255 when the
  // source format has none.
  const uint32_t a =
      (rule.rule == Rule::ConstInvAdd || rule.rule == Rule::ConstOneAdd) ? constAlpha : c.a;
  *out = Encode(rule.dst, {255, Blend(rule.rule, a, c.r, o.r), Blend(rule.rule, a, c.g, o.g),
                           Blend(rule.rule, a, c.b, o.b)});
  return true;
}

}  // namespace

int BytesOf(RSBFormat f) { return LayoutOf(f).bytes; }

// Returns the palette colour for palette formats, never the index. Other formats are assembled
// lowest byte first, so the result does not depend on the host's byte order or on alignment.
uint32_t Read(RSBFormat f, const uint8_t* p, const uint32_t* palette) {
  if (IsPalette(f)) return palette[p[0]];
  uint32_t v = 0;
  for (int i = 0; i < LayoutOf(f).bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

void Write(RSBFormat f, uint8_t* p, uint32_t v) {
  for (int i = 0; i < LayoutOf(f).bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Widens a channel to 8 bits so that zero stays 0 and the maximum becomes 255. Five bits: 16 gives
// 128 | 4 = 132. Six bits: 32 gives 128 | 4 = 132, but with x14 it gives 128 | 0 = 128, because
// the low two bits are repeated instead of the high ones.
uint32_t Widen(uint32_t c, int bits, bool x14) {
  switch (bits) {
    case 1:
      return c ? 255 : 0;
    case 4:
      return c * 17;
    case 5:
      return (c << 3) | (c >> 2);
    case 6:
      return x14 ? ((c << 2) | (c & 3)) : ((c << 2) | (c >> 3));
    default:
      return c;
  }
}

Argb Decode(RSBFormat f, uint32_t v) {
  const Layout& l = LayoutOf(f);
  // A format without alpha decodes as opaque, so the zero-alpha test never rejects its pixels.
  return {l.a.bits ? Widen(Get(v, l.a), l.a.bits, l.x14) : 255, Widen(Get(v, l.r), l.r.bits, l.x14),
          Widen(Get(v, l.g), l.g.bits, l.x14), Widen(Get(v, l.b), l.b.bits, l.x14)};
}

uint32_t Encode(RSBFormat f, const Argb& c) {
  const Layout& l = LayoutOf(f);
  uint32_t v = Put(c.r, l.r) | Put(c.g, l.g) | Put(c.b, l.b);
  // A single alpha bit is set by any non-zero alpha. Put would keep only the top bit and turn
  // alphas 1 to 127 into 0.
  if (l.a.bits == 1)
    v |= (c.a != 0 ? 1u : 0u) << l.a.shift;
  else
    v |= Put(c.a, l.a);
  if (f == RSBFormat_X8R8G8B8) v |= 0xFF000000u;
  return v;
}

bool IsMagenta(RSBFormat f, uint32_t v) {
  switch (f) {
    case RSBFormat_R5G6B5:
      return v == 0xF81F;
    case RSBFormat_X14R6G6B6:
      return (v & 0x3FFFF) == 0x3F03F;
    default:
      return (v & 0xFFFFFF) == 0xFF00FF;
  }
}

// The mixing rules weight the two sides by a and 255 - a, then shift by 8, so a = 128, s = 200, d
// = 100 gives (25600 + 12700) >> 8 = 149. The adding rules keep d whole: the same input gives 100
// + 100 = 200. The default ignores alpha. Sums saturate at 255.
uint32_t Blend(Rule rule, uint32_t a, uint32_t s, uint32_t d) {
  uint32_t v;
  switch (rule) {
    case Rule::ConstInvAdd:
    case Rule::SrcInvAdd:
      v = (a * s + (255 - a) * d) >> 8;
      return v > 254 ? 255 : v;
    case Rule::ConstOneAdd:
    case Rule::SrcOneAdd:
      v = d + ((a * s) >> 8);
      return v > 255 ? 255 : v;
    default:
      v = s + d;
      return v > 255 ? 255 : v;
  }
}

void Buffer(const BufferRule& rule, const CBlit::BufferOpDesc& op) {
  if (op.width <= 0 || op.height <= 0) return;
  if (rule.zeroConstAlphaDrawsNothing && op.constAlpha == 0) return;
  // Scales are 16.16 fixed point, so 0x10000 is 1.0. A unit scale on both axes overrides the
  // rule's scale class, which lets even class N draw.
  const bool unit = op.scaleX == 0x10000 && op.scaleY == 0x10000;
  ScaleClass scale = unit ? ScaleClass::I : rule.scale;
  if (scale == ScaleClass::N) return;
  const int sb = BytesOf(rule.src), db = BytesOf(rule.dst);
  // Only the whole part of the scale counts: 0x28000, or 2.5, steps by 2.
  const int sx = op.scaleX >> 16, sy = op.scaleY >> 16;
  if (scale == ScaleClass::Z && (sx < 1 || sx > 8)) return;
  for (int i = 0; i < op.height; ++i) {
    for (int k = 0; k < op.width; ++k) {
      // Mirroring changes which source pixel is read; the destination is still walked forwards.
      // With width 4, k = 0 reads column 3.
      const int col = op.mirrorX ? op.width - 1 - k : k;
      const int row = op.mirrorY ? op.height - 1 - i : i;
      const uint8_t* s =
          op.src + static_cast<long>(row) * op.srcPitch + static_cast<long>(col) * sb;
      const uint32_t sv = Read(rule.src, s, op.palette);
      uint8_t* top;
      // Class R spreads rows sy apart but keeps columns adjacent and writes one pixel each. Class
      // Z spaces both axes and fills an sx by sy block.
      if (scale == ScaleClass::I)
        top = At(op.dst, k, i, op.dstPitch, db);
      else if (scale == ScaleClass::R)
        top = At(op.dst, k, i * sy, op.dstPitch, db);
      else
        top = op.dst + static_cast<long>(i) * sy * op.dstPitch + static_cast<long>(k) * sx * db;
      uint32_t v;
      // A blend sees only the block's top-left destination pixel, and must read it before the
      // block is written. The result then fills the whole block.
      if (!Apply(rule, sv, op.constAlpha, top, &v)) continue;
      if (scale != ScaleClass::Z) {
        Write(rule.dst, top, v);
        continue;
      }
      // Block rows while the address stays below top + sy * pitch.
      for (long r = 0; static_cast<long>(r * op.dstPitch) < static_cast<long>(sy) * op.dstPitch;
           ++r)
        for (int c = 0; c < sx; ++c)
          Write(rule.dst, top + r * op.dstPitch + static_cast<long>(c) * db, v);
    }
  }
}

void Stream(RSBFormat src, RSBFormat dst, const uint8_t* bytes, uint32_t size, uint32_t* pos,
            const CBlit::StreamOpDesc& op) {
  // Past the end the stream yields zeros, yet the position keeps advancing, so it counts the bytes
  // asked for and can exceed size.
  auto next = [&]() -> uint32_t { return *pos < size ? bytes[(*pos)++] : ((*pos)++, 0u); };
  const int db = dst == RSBFormat_P256X8R8G8B8 ? 1 : BytesOf(dst);
  for (int i = 0; i < op.height; ++i) {
    uint32_t pairByte = 0;
    for (int j = 0; j < op.width; ++j) {
      uint32_t index = 0, color = 0;
      if (src == RSBFormat_P16X8R8G8B8) {
        // The high nibble comes first. Each row starts on a fresh byte, so a width of 3 takes two
        // bytes and ignores the last low nibble.
        if (j % 2 == 0) pairByte = next();
        index = j % 2 == 0 ? pairByte >> 4 : pairByte & 15;
        color = op.palette[index];
      } else if (src == RSBFormat_P256X8R8G8B8) {
        index = next();
        color = op.palette[index];
      } else if (src == RSBFormat_R8G8B8) {
        const uint32_t b = next(), g = next(), r = next();
        color = r << 16 | g << 8 | b;
      } else {
        for (int n = 0; n < 4; ++n) color |= next() << (8 * n);
      }
      // The key test comes after the pixel's bytes are consumed, so a skipped pixel does not shift
      // the ones that follow. Top bytes are ignored.
      if (op.colorKeyOn && (color & 0xFFFFFF) == (op.colorKey & 0xFFFFFF)) continue;
      // Transposing makes x follow the stream row, so mirroring x then counts back from height,
      // and y from width.
      const int x =
          op.transpose ? (op.mirrorX ? op.height - 1 - i : i) : (op.mirrorX ? op.width - 1 - j : j);
      const int y =
          op.transpose ? (op.mirrorY ? op.width - 1 - j : j) : (op.mirrorY ? op.height - 1 - i : i);
      uint8_t* d = At(op.dst, x, y, op.dstPitch, db);
      if (dst == RSBFormat_P256X8R8G8B8) {
        *d = static_cast<uint8_t>(index);
        continue;
      }
      Argb c = Decode(RSBFormat_A8R8G8B8, color);
      // Only an A8R8G8B8 stream carries its own alpha; a palette entry's top byte is replaced with
      // 255.
      if (src != RSBFormat_A8R8G8B8) c.a = 255;
      Write(dst, d, Encode(dst, c));
    }
    for (uint32_t n = 0; n < op.rowSkip; ++n) next();
  }
}

namespace {

// The colour of a fill or line and how it lands on one pixel.
struct Paint {
  RSBFormat dst;
  Rule rule;
  uint32_t argb;
  void At(uint8_t* p) const {
    // Z32 takes the low 24 bits as a plain value with a zero top byte, whatever the rule.
    if (dst == RSBFormat_Z32) {
      Write(dst, p, argb & 0xFFFFFF);
      return;
    }
    const Argb c = Decode(RSBFormat_A8R8G8B8, argb);
    if (rule == Rule::Convert) {
      Write(dst, p, Encode(dst, c));
      return;
    }
    const Argb o = Decode(dst, Read(dst, p, nullptr));
    Write(dst, p,
          Encode(dst, {255, Blend(rule, c.a, c.r, o.r), Blend(rule, c.a, c.g, o.g),
                       Blend(rule, c.a, c.b, o.b)}));
  }
};

// The colour is constant, so one alpha test decides for the whole shape. On false, out is left
// unset and the caller must draw nothing.
bool MakePaint(RSBFormat dst, AlphaTest test, Rule rule, RSBFormat colorFormat, const void* color,
               Paint* out) {
  const uint32_t argb = CRSBFrag::ConvertTo_A8R8G8B8(colorFormat, color);
  if (test == AlphaTest::Src && (argb >> 24) == 0) return false;
  *out = {dst, rule, argb};
  return true;
}

}  // namespace

void Rectangle(RSBFormat dst, AlphaTest test, Rule rule, const CBlit::RectangleOpDesc& op) {
  Paint paint;
  if (!MakePaint(dst, test, rule, op.colorFormat, op.color, &paint)) return;
  for (int y = 0; y < op.height; ++y)
    for (int x = 0; x < op.width; ++x) paint.At(At(op.dst, x, y, op.dstPitch, BytesOf(dst)));
}

void Line(RSBFormat dst, AlphaTest test, Rule rule, const CBlit::LineOpDesc& op) {
  Paint paint;
  if (!MakePaint(dst, test, rule, op.colorFormat, op.color, &paint)) return;
  // Bresenham over the major axis; the end point is not drawn and the
  // minor axis steps on a tie.
  const int adx = op.dx < 0 ? -op.dx : op.dx, ady = op.dy < 0 ? -op.dy : op.dy;
  const int sx = op.dx > 0 ? 1 : (op.dx < 0 ? -1 : 0), sy = op.dy > 0 ? 1 : (op.dy < 0 ? -1 : 0);
  const bool xMajor = adx >= ady;
  const int major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  // A line of zero length still paints its starting pixel.
  const int count = major == 0 ? 1 : major;
  // For dx = 4, dy = 2, err starts at 0. The tie at n = 1 steps y and leaves err at -4, n = 2
  // raises it to 0, and n = 3 steps again: (0,0), (1,1), (2,1), (3,2).
  int err = 2 * minor - major, m = 0;
  for (int n = 0; n < count; ++n) {
    if (n > 0) {
      if (err >= 0) {
        ++m;
        err -= 2 * major;
      }
      err += 2 * minor;
    }
    const int x = xMajor ? n * sx : m * sx, y = xMajor ? m * sy : n * sy;
    paint.At(At(op.dst, x, y, op.dstPitch, BytesOf(dst)));
  }
}

}  // namespace blitref
