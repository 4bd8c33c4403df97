// One byte string through every image reader of the graphics engine: BMP,
// TGA, raw texture dumps, PNG and BMP decoding into pixel buffers (with the
// stream operations registered) and stored surface descriptions. Shared by
// the libFuzzer target and the damaged-fixture test.
#ifndef VAYLO_FUZZ_IMAGE_HARNESS_H
#define VAYLO_FUZZ_IMAGE_HARNESS_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "CBlit.h"
#include "CBlitUtil.h"
#include "CDIB.h"
#include "CInputStream.h"
#include "CRenderSurface.h"
#include "CRenderSurfaceBuffer.h"
#include "CTexture.h"
#include "np_mem.h"

namespace image_harness {

// Every stream operation under the per-call key test, and the plain
// rectangle fills the decoders paint with.
inline void RegisterOps() {
  using U = CBlitUtil;
  // The function pointer is typed here so that the compiler checks each row's signature before the
  // registration below casts it to void*, which would accept a function of some other shape
  // without a word.
  struct Op {
    RSBFormat from, to;
    void (*fn)(const CBlit::StreamOpDesc&);
  };
  // The two formats of a row become the key of the registration, so they must name the same pair
  // as the function beside them. Nothing checks this at run time: a swapped row would make one
  // format's pixels go through the loop of another.
  const Op ops[] = {
      {RSBFormat_P256X8R8G8B8, RSBFormat_P256X8R8G8B8,
       CBlit::Stream_P256X8R8G8B8_To_P256X8R8G8B8_ColorKeyE},
      {RSBFormat_P256X8R8G8B8, RSBFormat_A8B8G8R8,
       CBlit::Stream_P256X8R8G8B8_To_A8B8G8R8_ColorKeyE},
      {RSBFormat_P256X8R8G8B8, RSBFormat_X8R8G8B8,
       CBlit::Stream_P256X8R8G8B8_To_X8R8G8B8_ColorKeyE},
      {RSBFormat_P256X8R8G8B8, RSBFormat_B8G8R8, CBlit::Stream_P256X8R8G8B8_To_B8G8R8_ColorKeyE},
      {RSBFormat_P256X8R8G8B8, RSBFormat_X14R6G6B6,
       CBlit::Stream_P256X8R8G8B8_To_X14R6G6B6_ColorKeyE},
      {RSBFormat_P256X8R8G8B8, RSBFormat_A4R4G4B4,
       CBlit::Stream_P256X8R8G8B8_To_A4R4G4B4_ColorKeyE},
      {RSBFormat_P256X8R8G8B8, RSBFormat_R5G5B5A1,
       CBlit::Stream_P256X8R8G8B8_To_R5G5B5A1_ColorKeyE},
      {RSBFormat_P256X8R8G8B8, RSBFormat_A1R5G5B5,
       CBlit::Stream_P256X8R8G8B8_To_A1R5G5B5_ColorKeyE},
      {RSBFormat_P256X8R8G8B8, RSBFormat_R5G6B5, CBlit::Stream_P256X8R8G8B8_To_R5G6B5_ColorKeyE},
      {RSBFormat_P16X8R8G8B8, RSBFormat_P256X8R8G8B8,
       CBlit::Stream_P16X8R8G8B8_To_P256X8R8G8B8_ColorKeyE},
      {RSBFormat_P16X8R8G8B8, RSBFormat_A8B8G8R8, CBlit::Stream_P16X8R8G8B8_To_A8B8G8R8_ColorKeyE},
      {RSBFormat_P16X8R8G8B8, RSBFormat_X8R8G8B8, CBlit::Stream_P16X8R8G8B8_To_X8R8G8B8_ColorKeyE},
      {RSBFormat_P16X8R8G8B8, RSBFormat_B8G8R8, CBlit::Stream_P16X8R8G8B8_To_B8G8R8_ColorKeyE},
      {RSBFormat_P16X8R8G8B8, RSBFormat_X14R6G6B6,
       CBlit::Stream_P16X8R8G8B8_To_X14R6G6B6_ColorKeyE},
      {RSBFormat_P16X8R8G8B8, RSBFormat_R5G5B5A1, CBlit::Stream_P16X8R8G8B8_To_R5G5B5A1_ColorKeyE},
      {RSBFormat_P16X8R8G8B8, RSBFormat_A1R5G5B5, CBlit::Stream_P16X8R8G8B8_To_A1R5G5B5_ColorKeyE},
      {RSBFormat_P16X8R8G8B8, RSBFormat_R5G6B5, CBlit::Stream_P16X8R8G8B8_To_R5G6B5_ColorKeyE},
      {RSBFormat_R8G8B8, RSBFormat_A8B8G8R8, CBlit::Stream_R8G8B8_To_A8B8G8R8_ColorKeyE},
      {RSBFormat_R8G8B8, RSBFormat_A8R8G8B8, CBlit::Stream_R8G8B8_To_A8R8G8B8_ColorKeyE},
      {RSBFormat_R8G8B8, RSBFormat_X8R8G8B8, CBlit::Stream_R8G8B8_To_X8R8G8B8_ColorKeyE},
      {RSBFormat_R8G8B8, RSBFormat_B8G8R8, CBlit::Stream_R8G8B8_To_B8G8R8_ColorKeyE},
      {RSBFormat_R8G8B8, RSBFormat_X14R6G6B6, CBlit::Stream_R8G8B8_To_X14R6G6B6_ColorKeyE},
      {RSBFormat_R8G8B8, RSBFormat_R5G5B5A1, CBlit::Stream_R8G8B8_To_R5G5B5A1_ColorKeyE},
      {RSBFormat_R8G8B8, RSBFormat_A1R5G5B5, CBlit::Stream_R8G8B8_To_A1R5G5B5_ColorKeyE},
      {RSBFormat_R8G8B8, RSBFormat_R5G6B5, CBlit::Stream_R8G8B8_To_R5G6B5_ColorKeyE},
      {RSBFormat_A8R8G8B8, RSBFormat_A8B8G8R8, CBlit::Stream_A8R8G8B8_To_A8B8G8R8_ColorKeyE},
      {RSBFormat_A8R8G8B8, RSBFormat_A8R8G8B8, CBlit::Stream_A8R8G8B8_To_A8R8G8B8_ColorKeyE},
      {RSBFormat_A8R8G8B8, RSBFormat_R4G4B4A4, CBlit::Stream_A8R8G8B8_To_R4G4B4A4_ColorKeyE},
      {RSBFormat_A8R8G8B8, RSBFormat_A4R4G4B4, CBlit::Stream_A8R8G8B8_To_A4R4G4B4_ColorKeyE},
      {RSBFormat_A8R8G8B8, RSBFormat_R5G6B5, CBlit::Stream_A8R8G8B8_To_R5G6B5_ColorKeyE},
  };
  // Alpha palettes kept as palettes copy their indexes like opaque ones.
  U::AddBlitOp(RSBFormat_P256A8R8G8B8, RSBFormat_P256A8R8G8B8, U::ColorKeyE, U::NoAlphaTest,
               U::NoBlending, U::Stream,
               reinterpret_cast<void*>(CBlit::Stream_P256X8R8G8B8_To_P256X8R8G8B8_ColorKeyE));
  // The rows differ only in formats and function. The rest of the key is the same for all: colour
  // key test on, no alpha test, no blending, stream operation.
  for (const Op& op : ops)
    U::AddBlitOp(op.from, op.to, U::ColorKeyE, U::NoAlphaTest, U::NoBlending, U::Stream,
                 reinterpret_cast<void*>(op.fn));
  // Fills take a different descriptor type from the stream operations, so they have a table of
  // their own, and the cast to void* again comes after the type check.
  struct Fill {
    RSBFormat to;
    void (*fn)(const CBlit::RectangleOpDesc&);
  };
  // A fill has no source pixels, so its row holds a destination format only.
  const Fill fills[] = {{RSBFormat_R5G6B5, CBlit::Rectangle_To_R5G6B5},
                        {RSBFormat_X8R8G8B8, CBlit::Rectangle_To_X8R8G8B8},
                        {RSBFormat_X14R6G6B6, CBlit::Rectangle_To_X14R6G6B6},
                        {RSBFormat_R5G5B5A1, CBlit::Rectangle_To_R5G5B5A1},
                        {RSBFormat_R4G4B4A4, CBlit::Rectangle_To_R4G4B4A4},
                        {RSBFormat_A8B8G8R8, CBlit::Rectangle_To_A8B8G8R8},
                        {RSBFormat_B8G8R8, CBlit::Rectangle_To_B8G8R8},
                        {RSBFormat_Z32, CBlit::Rectangle_To_Z32}};
  // With no source, the source format of the key is RSBFormat_Unknown and the colour key test is
  // off, unlike the stream rows above.
  for (const Fill& f : fills)
    U::AddBlitOp(RSBFormat_Unknown, f.to, U::NoColorKey, U::NoAlphaTest, U::NoBlending,
                 U::Rectangle, reinterpret_cast<void*>(f.fn));
}

// The format maps of a software surface over an r5g6b5 device, palettes kept.
inline CRenderSurfaceBuffer::SourceStreamDesc Desc(CInputStream* in, uint32_t mime,
                                                   uint8_t transform) {
  // Value initialisation clears every field, so those not set below are zero or null and not stack
  // contents.
  CRenderSurfaceBuffer::SourceStreamDesc s = {};
  s.stream = in;
  s.mimeKey = mime;
  // The low bits of the transform byte are independent switches: 1 mirrors y, 2 mirrors x, 4
  // transposes. A byte of 13, which is 8 + 4 + 1, transposes, mirrors y and sets the first flag
  // passed to FillFormatMaps.
  s.transpose = (transform & 4) != 0;
  s.mirrorX = (transform & 2) != 0;
  s.mirrorY = (transform & 1) != 0;
  // Bits 8 and 16 go on as the two flags of the format maps. The call comes after the stream
  // fields are set and works on the same descriptor.
  CRenderSurface_SW_OffScreen::FillFormatMaps(s, ColorFormat_R5G6B5, (transform & 8) != 0,
                                              (transform & 16) != 0);
  return s;
}

// Needs a running application (the blit registry is a singleton).
inline void Run(const uint8_t* data, size_t size) {
  // The streams take a 32-bit length, so the size is narrowed once here and shared by the readers
  // below.
  const uint32_t length = static_cast<uint32_t>(size);
  // The last byte picks the transform but stays part of the data, so the readers see it too. Empty
  // input has no last byte and gets transform 0.
  const uint8_t transform = size > 0 ? data[size - 1] : 0;
  {
    // Each reader has its own block and its own stream: it starts at the first byte whatever the
    // one before consumed, and its objects are gone before the next begins.
    CArrayInputStream in;
    CDIB dib;
    // The header fields are used only after a successful load; a refused input simply ends this
    // block.
    if (in.Open(data, length) && dib.Load(in, 0)) {
      uint8_t row[64];
      // The count is capped by the row buffer: a width of 100 asks for 64 indexes, a width of 5
      // for 5.
      const int count = dib.m_info.width < 64 ? dib.m_info.width : 64;
      // The iterator starts at column 0 of row height - 1, so a height of 10 gives row 9.
      CDIB::Iterator it = dib.NewIterator(0, dib.m_info.height - 1);
      it.PaletteIndexesInto(row, count);
      (void)it.Color();
    }
  }
  {
    // The CDIB over memory keeps a pointer into a copy it owns.
    uint8_t* copy = size > 0 ? static_cast<uint8_t*>(np_malloc(static_cast<int>(size))) : nullptr;
    // Empty input and a failed allocation both leave copy null, and this reader is then skipped.
    if (copy != nullptr) {
      memcpy(copy, data, size);
      CDIB over(copy, length, CDIB::Owned);
      // A null m_origin means that the CDIB did not keep the block, so it is still ours to free.
      // Freeing it in the other case would release it twice, since the CDIB was made with Owned.
      if (over.m_origin == nullptr) np_free(copy);
    }
  }
  // The same bytes are loaded twice, once under the TGA key and once under key 0, each time with a
  // new stream and texture.
  for (uint32_t mime : {CTexture::kMimeKeyTGA, 0u}) {
    CArrayInputStream in;
    CTexture texture;
    if (in.Open(data, length) && texture.Load(in, mime)) {
      texture.ToBGR();
      CTexture copy(texture);
      // The second conversion runs on the copy while GetSubImage below reads the first texture, so
      // both objects are used after the copy constructor has run.
      copy.ToR5G6B5();
      uint8_t out[16];
      texture.GetSubImage(0, 0, 1, 1, out, 0);
    }
  }
  {
    CArrayInputStream in;
    CTarga tga;
    // The result is ignored because a refused input is a normal outcome here.
    if (in.Open(data, length)) tga.Load(in, CTexture::kMimeKeyTGA);
  }
  for (uint32_t mime : {CRenderSurfaceBuffer::kMimeKeyPNG, CRenderSurfaceBuffer::kMimeKeyDIB}) {
    CArrayInputStream in;
    if (!in.Open(data, length)) continue;
    // The descriptor holds a pointer to the stream, so the stream must outlive the Initialize
    // call; both live for one turn of the loop.
    CRenderSurfaceBuffer::SourceStreamDesc s = Desc(&in, mime, transform);
    void* palette = nullptr;
    CRenderSurfaceBuffer b;
    // Bit 32 of the transform byte chooses the fourth argument, beside the five bits that Desc has
    // already used.
    b.Initialize(RSBFormat_Unknown, 0, 0, transform & 32 ? 1 : 0, &palette, &s,
                 CRenderSurfaceBuffer::PitchPositive, 0, nullptr);
    // Initialize hands the palette out through the pointer it was given, and this function is the
    // one that frees it.
    np_free(palette);
  }
  {
    CArrayInputStream in;
    // Declared after the stream, the surface is destroyed before it.
    CRenderSurface_SW_OffScreen surface;
    if (in.Open(data, length)) surface.Load(in, 0x593F8140);
  }
}

}  // namespace image_harness

#endif  // VAYLO_FUZZ_IMAGE_HARNESS_H
