// The blit operations: one plain function per combination of source format,
// destination format, colour-key test, alpha test and blend, for copying
// between buffers (Buffer), decoding a stream into a buffer (Stream),
// filling a rectangle (Rectangle) and drawing a line (Line). They are found
// through the registry (CBlitUtil) and called with the record of their kind.
// Pitches are signed byte distances between rows; pointers address the
// top-left pixel of the area. Callers guarantee the areas are large enough.
#ifndef VAYLO_CBLIT_H
#define VAYLO_CBLIT_H

#include <stdint.h>

#include "RSBFormat.h"

// Declares the routines that do the pixel work behind 2D drawing, sharing no state: each takes all
// its input from one const record. A back end hands a routine's address to CBlitUtil::AddBlitOp,
// and a user gets it back as a void pointer from GetBlitOp. The caller then fills the record that
// belongs to the BlitOpId, casts the pointer to that signature and calls it. The records have no
// clip rectangle, so trimming with ClipSubRectangle or ClipLine has to come before the call.
class CInputStream;

// The routines are static so that their addresses are ordinary function pointers, which a pointer
// to a non-static member is not. The registry's void pointer drops the signature, so the compiler
// cannot notice a routine called with the wrong record.
class CBlit {
 public:
  // No field has a default. Clearing the record to zero is not enough for a plain copy, because a
  // scale of 0 is not 1:1.
  struct BufferOpDesc {
    // Sixteen signed bits limit a row step to 32767 bytes: at 4 bytes per pixel, 8191 pixels
    // (32764 bytes) fit and 8192 do not. A negative pitch suits images stored bottom-up, with src
    // still at the top row.
    int16_t srcPitch;
    const uint8_t* src;       // for palette sources: the 8-bit index
    const uint32_t* palette;  // 256 entries, palette sources only
    int16_t dstPitch;
    uint8_t* dst;
    int32_t width;
    int32_t height;
    // Mirroring changes which source pixels a clip removes. If a 10-pixel row is drawn mirrored
    // and loses 3 pixels on the left, source columns 9, 8 and 7 go and 0 to 6 stay. Pass the same
    // flags to ClipSubRectangle as are set here.
    uint8_t mirrorX;     // rows read last pixel first
    uint8_t mirrorY;     // rows read last row first
    uint8_t constAlpha;  // constant-alpha blends; 0 draws nothing there
    // The upper 16 bits are whole steps and the lower 16 the fraction, so 0x20000 doubles the
    // size, 0x18000 gives 1.5 and 0x8000 halves it.
    int32_t scaleX;      // 16.16 magnification, 0x10000 = 1:1
    int32_t scaleY;
  };

  // The source is a stream position rather than an address, so there is no source pitch. Rows
  // arrive in stored order, and the caller must place the stream on the first pixel before the
  // call.
  struct StreamOpDesc {
    CInputStream* stream;     // pixels from its current position
    // Covers row padding. A BMP row is padded to 4 bytes, so 5 pixels of 24 bits take 15 bytes and
    // need a skip of 1, while 8 pixels take 24 and need 0.
    uint32_t rowSkip;         // bytes skipped after each row
    const uint32_t* palette;  // X8R8G8B8 entries, palette sources only
    int16_t dstPitch;
    uint8_t* dst;       // destination pixel (0, 0)
    int32_t width;      // pixels per source row
    int32_t height;     // source rows
    // Since the top byte does not count, 0x00FF00FF and 0xFFFF00FF are the same key.
    uint32_t colorKey;  // X8R8G8B8; the top byte is ignored
    // Turns the key on for this call. The stream routines are all named ColorKeyE, so an unkeyed
    // decode looks up the same routine and sets this to 0.
    uint8_t colorKeyOn;
    // Swaps the extents: a source of 64 by 32 pixels fills a destination 32 wide and 64 high. The
    // destination and its pitch must be sized for the swapped shape, while width and height still
    // describe the source.
    uint8_t transpose;  // source rows become destination columns
    uint8_t mirrorX;
    uint8_t mirrorY;
  };

  struct RectangleOpDesc {
    int16_t dstPitch;
    uint8_t* dst;
    RSBFormat colorFormat;
    // One pixel laid out as colorFormat says. The two must be set together, as the pointer alone
    // tells neither size nor channel order.
    const void* color;
    int32_t width;
    int32_t height;
  };

  struct LineOpDesc {
    int16_t dstPitch;
    uint8_t* dst;  // the first pixel
    RSBFormat colorFormat;
    const void* color;
    // Signed offsets, not lengths. From x = 10 with dx = 3 and dy = 0, pixels 10, 11 and 12 are
    // drawn and 13 is not. Joined segments therefore do not draw their shared point twice, which
    // would show with an additive blend.
    int32_t dx;  // to the end point, which is not drawn
    int32_t dy;
  };

  // Buffer operations.
  static void Buffer_R5G6B5_To_R5G6B5(const BufferOpDesc&);
  // BufferOpDesc has no key field, so the ColorKeyGC routines cannot take a key per call; it is
  // fixed by the source format.
  static void Buffer_R5G6B5_To_R5G6B5_ColorKeyGC(const BufferOpDesc&);
  static void Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_ConstAlphaInvConstAlphaAdd(const BufferOpDesc&);
  static void Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_ConstAlphaOneAdd(const BufferOpDesc&);
  static void Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_OneOneAdd(const BufferOpDesc&);
  static void Buffer_R5G6B5_To_X8R8G8B8(const BufferOpDesc&);
  static void Buffer_A1R5G5B5_To_R5G6B5_SrcAlphaTest(const BufferOpDesc&);
  static void Buffer_R5G5B5A1_To_R5G5B5A1(const BufferOpDesc&);
  static void Buffer_A4R4G4B4_To_R5G6B5_SrcAlphaTest(const BufferOpDesc&);
  static void Buffer_A4R4G4B4_To_R5G6B5_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const BufferOpDesc&);
  static void Buffer_A4R4G4B4_To_R5G6B5_SrcAlphaTest_SrcAlphaOneAdd(const BufferOpDesc&);
  static void Buffer_A4R4G4B4_To_X14R6G6B6_SrcAlphaTest(const BufferOpDesc&);
  static void Buffer_A4R4G4B4_To_X14R6G6B6_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const BufferOpDesc&);
  static void Buffer_A4R4G4B4_To_X14R6G6B6_SrcAlphaTest_SrcAlphaOneAdd(const BufferOpDesc&);
  static void Buffer_R4G4B4A4_To_R4G4B4A4(const BufferOpDesc&);
  static void Buffer_R8G8B8_To_X8R8G8B8(const BufferOpDesc&);
  static void Buffer_B8G8R8_To_B8G8R8(const BufferOpDesc&);
  static void Buffer_X14R6G6B6_To_X14R6G6B6(const BufferOpDesc&);
  static void Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC(const BufferOpDesc&);
  static void Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC_ConstAlphaInvConstAlphaAdd(
      const BufferOpDesc&);
  static void Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC_ConstAlphaOneAdd(const BufferOpDesc&);
  static void Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC_OneOneAdd(const BufferOpDesc&);
  static void Buffer_X8R8G8B8_To_X8R8G8B8(const BufferOpDesc&);
  static void Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC(const BufferOpDesc&);
  static void Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaInvConstAlphaAdd(
      const BufferOpDesc&);
  static void Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaOneAdd(const BufferOpDesc&);
  static void Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC_OneOneAdd(const BufferOpDesc&);
  static void Buffer_A8R8G8B8_To_R5G6B5_SrcAlphaTest(const BufferOpDesc&);
  static void Buffer_A8R8G8B8_To_X8R8G8B8_SrcAlphaTest(const BufferOpDesc&);
  static void Buffer_A8R8G8B8_To_X8R8G8B8_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const BufferOpDesc&);
  static void Buffer_A8R8G8B8_To_X8R8G8B8_SrcAlphaTest_SrcAlphaOneAdd(const BufferOpDesc&);
  static void Buffer_A8B8G8R8_To_R5G6B5(const BufferOpDesc&);
  static void Buffer_A8B8G8R8_To_R5G5B5A1(const BufferOpDesc&);
  static void Buffer_A8B8G8R8_To_R4G4B4A4(const BufferOpDesc&);
  static void Buffer_A8B8G8R8_To_A8B8G8R8(const BufferOpDesc&);
  // Palette sources take one byte per pixel whatever the destination uses, so the two pitches
  // differ even for equal widths. The palette pointer must be set here.
  static void Buffer_P256X8R8G8B8_To_R5G6B5(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC_ConstAlphaInvConstAlphaAdd(
      const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC_ConstAlphaOneAdd(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC_OneOneAdd(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_X14R6G6B6(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC_ConstAlphaInvConstAlphaAdd(
      const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC_ConstAlphaOneAdd(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC_OneOneAdd(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_X8R8G8B8(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaInvConstAlphaAdd(
      const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaOneAdd(const BufferOpDesc&);
  static void Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC_OneOneAdd(const BufferOpDesc&);
  // From here to the end of the buffer group, test and blend stand before the formats in the name,
  // not after them.
  static void BufferNoAlphaTest_A1R5G5B5_To_A1R5G5B5(const BufferOpDesc&);
  static void BufferNoAlphaTestNoBlending_P256A8R8G8B8_To_R5G6B5(const BufferOpDesc&);
  static void BufferSrcAlphaTestNoBlending_P256A8R8G8B8_To_R5G6B5(const BufferOpDesc&);
  static void BufferSrcAlphaInvSrcAlphaAdd_P256A8R8G8B8_To_R5G6B5(const BufferOpDesc&);
  static void BufferConstAlphaInvConstAlphaAdd_P256A8R8G8B8_To_R5G6B5(const BufferOpDesc&);

  // Stream operations; every one carries the per-call colour key.
  static void Stream_P256X8R8G8B8_To_P256X8R8G8B8_ColorKeyE(const StreamOpDesc&);
  static void Stream_P256X8R8G8B8_To_A8B8G8R8_ColorKeyE(const StreamOpDesc&);
  static void Stream_P256X8R8G8B8_To_X8R8G8B8_ColorKeyE(const StreamOpDesc&);
  static void Stream_P256X8R8G8B8_To_B8G8R8_ColorKeyE(const StreamOpDesc&);
  static void Stream_P256X8R8G8B8_To_X14R6G6B6_ColorKeyE(const StreamOpDesc&);
  static void Stream_P256X8R8G8B8_To_A4R4G4B4_ColorKeyE(const StreamOpDesc&);
  static void Stream_P256X8R8G8B8_To_R5G5B5A1_ColorKeyE(const StreamOpDesc&);
  static void Stream_P256X8R8G8B8_To_A1R5G5B5_ColorKeyE(const StreamOpDesc&);
  static void Stream_P256X8R8G8B8_To_R5G6B5_ColorKeyE(const StreamOpDesc&);
  // The key is a colour but the pixels are indexes, so they can be compared only through the
  // palette, even though the destination holds indexes too.
  static void Stream_P16X8R8G8B8_To_P256X8R8G8B8_ColorKeyE(const StreamOpDesc&);
  static void Stream_P16X8R8G8B8_To_A8B8G8R8_ColorKeyE(const StreamOpDesc&);
  static void Stream_P16X8R8G8B8_To_X8R8G8B8_ColorKeyE(const StreamOpDesc&);
  static void Stream_P16X8R8G8B8_To_B8G8R8_ColorKeyE(const StreamOpDesc&);
  static void Stream_P16X8R8G8B8_To_X14R6G6B6_ColorKeyE(const StreamOpDesc&);
  static void Stream_P16X8R8G8B8_To_R5G5B5A1_ColorKeyE(const StreamOpDesc&);
  static void Stream_P16X8R8G8B8_To_A1R5G5B5_ColorKeyE(const StreamOpDesc&);
  static void Stream_P16X8R8G8B8_To_R5G6B5_ColorKeyE(const StreamOpDesc&);
  static void Stream_R8G8B8_To_A8B8G8R8_ColorKeyE(const StreamOpDesc&);
  static void Stream_R8G8B8_To_A8R8G8B8_ColorKeyE(const StreamOpDesc&);
  static void Stream_R8G8B8_To_X8R8G8B8_ColorKeyE(const StreamOpDesc&);
  static void Stream_R8G8B8_To_B8G8R8_ColorKeyE(const StreamOpDesc&);
  static void Stream_R8G8B8_To_X14R6G6B6_ColorKeyE(const StreamOpDesc&);
  static void Stream_R8G8B8_To_R5G5B5A1_ColorKeyE(const StreamOpDesc&);
  static void Stream_R8G8B8_To_A1R5G5B5_ColorKeyE(const StreamOpDesc&);
  static void Stream_R8G8B8_To_R5G6B5_ColorKeyE(const StreamOpDesc&);
  static void Stream_A8R8G8B8_To_A8B8G8R8_ColorKeyE(const StreamOpDesc&);
  static void Stream_A8R8G8B8_To_A8R8G8B8_ColorKeyE(const StreamOpDesc&);
  static void Stream_A8R8G8B8_To_R4G4B4A4_ColorKeyE(const StreamOpDesc&);
  static void Stream_A8R8G8B8_To_A4R4G4B4_ColorKeyE(const StreamOpDesc&);
  static void Stream_A8R8G8B8_To_R5G6B5_ColorKeyE(const StreamOpDesc&);

  // Rectangle fills.
  static void Rectangle_To_Z32(const RectangleOpDesc&);
  static void Rectangle_To_A8B8G8R8(const RectangleOpDesc&);
  // A fill has a single source colour, so the alpha test gives the same answer for the whole
  // rectangle: with alpha 0 nothing is drawn.
  static void Rectangle_To_X8R8G8B8_SrcAlphaTest_OneOneAdd(const RectangleOpDesc&);
  static void Rectangle_To_X8R8G8B8_SrcAlphaTest_SrcAlphaOneAdd(const RectangleOpDesc&);
  static void Rectangle_To_X8R8G8B8_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const RectangleOpDesc&);
  static void Rectangle_To_X8R8G8B8_SrcAlphaTest(const RectangleOpDesc&);
  static void Rectangle_To_X8R8G8B8(const RectangleOpDesc&);
  static void Rectangle_To_B8G8R8(const RectangleOpDesc&);
  static void Rectangle_To_X14R6G6B6_SrcAlphaTest_OneOneAdd(const RectangleOpDesc&);
  static void Rectangle_To_X14R6G6B6_SrcAlphaTest_SrcAlphaOneAdd(const RectangleOpDesc&);
  static void Rectangle_To_X14R6G6B6_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const RectangleOpDesc&);
  static void Rectangle_To_X14R6G6B6_SrcAlphaTest(const RectangleOpDesc&);
  static void Rectangle_To_X14R6G6B6(const RectangleOpDesc&);
  static void Rectangle_To_R4G4B4A4(const RectangleOpDesc&);
  static void Rectangle_To_R5G5B5A1(const RectangleOpDesc&);
  static void Rectangle_To_R5G6B5_SrcAlphaTest_OneOneAdd(const RectangleOpDesc&);
  static void Rectangle_To_R5G6B5_SrcAlphaTest_SrcAlphaOneAdd(const RectangleOpDesc&);
  static void Rectangle_To_R5G6B5_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const RectangleOpDesc&);
  static void Rectangle_To_R5G6B5_SrcAlphaTest(const RectangleOpDesc&);
  static void Rectangle_To_R5G6B5(const RectangleOpDesc&);

  // Lines (Bresenham; the end point is not drawn).
  static void Line_To_X8R8G8B8_SrcAlphaTest_OneOneAdd(const LineOpDesc&);
  static void Line_To_X8R8G8B8_SrcAlphaTest_SrcAlphaOneAdd(const LineOpDesc&);
  static void Line_To_X8R8G8B8_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const LineOpDesc&);
  // As with fills, the one colour decides the alpha test for the whole line.
  static void Line_To_X8R8G8B8_SrcAlphaTest(const LineOpDesc&);
  static void Line_To_X8R8G8B8(const LineOpDesc&);
  static void Line_To_X14R6G6B6_SrcAlphaTest_OneOneAdd(const LineOpDesc&);
  static void Line_To_X14R6G6B6_SrcAlphaTest_SrcAlphaOneAdd(const LineOpDesc&);
  static void Line_To_X14R6G6B6_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const LineOpDesc&);
  static void Line_To_X14R6G6B6_SrcAlphaTest(const LineOpDesc&);
  static void Line_To_X14R6G6B6(const LineOpDesc&);
  static void Line_To_R5G6B5_SrcAlphaTest_OneOneAdd(const LineOpDesc&);
  static void Line_To_R5G6B5_SrcAlphaTest_SrcAlphaOneAdd(const LineOpDesc&);
  static void Line_To_R5G6B5_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const LineOpDesc&);
  static void Line_To_R5G6B5_SrcAlphaTest(const LineOpDesc&);
  static void Line_To_R5G6B5(const LineOpDesc&);
};

#endif  // VAYLO_CBLIT_H
