// Decoding PNG and BMP images straight into a pixel buffer: the stored
// format comes from the caller's format map, the palette goes into the
// surface's palette slot or the caller's scratch area, and one Stream blit
// operation converts the rows, keyed, transposed and mirrored on request.
#include <png.h>
#include <string.h>

#include "CBlit.h"
#include "CBlitUtil.h"
#include "CDIB.h"
#include "CInputStream.h"
#include "CRenderSurfaceBuffer.h"
#include "np_mem.h"

namespace {

constexpr uint32_t kMagenta = 0x00FF00FF;
constexpr int kPaletteEntries = 256;
constexpr int kPaletteBytes = kPaletteEntries * 4;
// Largest picture decoded: width and height below 65536 and at most this
// many bytes of pixels, so a damaged header cannot claim gigabytes.
constexpr int64_t kMaxDecodedBytes = 64 << 20;
// The chunks a game image carries besides its pixels are small (a palette, its transparency): a
// chunk longer than this fails the image at its header, before any memory is taken for it.
constexpr png_alloc_size_t kMaxPngChunkBytes = 1 << 20;

RSBFormat WidenPalette(RSBFormat f) {
  if (f == RSBFormat_P16X8R8G8B8) return RSBFormat_P256X8R8G8B8;
  if (f == RSBFormat_P16A8R8G8B8) return RSBFormat_P256A8R8G8B8;
  return f;
}

using StreamOp = void (*)(const CBlit::StreamOpDesc&);

StreamOp FindStreamOp(RSBFormat from, RSBFormat to, bool keyOn) {
  CBlitUtil::BlitOpDesc desc = {from,
                                to,
                                keyOn ? CBlitUtil::ColorKeyE : CBlitUtil::NoColorKey,
                                CBlitUtil::NoAlphaTest,
                                CBlitUtil::NoBlending,
                                CBlitUtil::Stream,
                                nullptr};
  if (!CBlitUtil::GetBlitOp(desc)) return nullptr;
  return reinterpret_cast<StreamOp>(desc.blitOp);
}

}  // namespace

// Shared by both decoders: the stored format from the map when the buffer
// has none yet. 0 when nothing matches.
static RSBFormat ChooseStoredFormat(RSBFormat current,
                                    const CRenderSurfaceBuffer::SourceStreamDesc& s,
                                    RSBFormat decoded, bool keyOn) {
  if (current != RSBFormat_Unknown) return WidenPalette(current);
  const RSBFormat(*map)[2] = keyOn ? s.keyedFormatMap : s.formatMap;
  for (int i = 0; i < 10; ++i)
    if (map[i][0] == decoded) return WidenPalette(map[i][1]);
  return RSBFormat_Unknown;
}

// Size, pitch and memory for an image of w x h source pixels.
int CRenderSurfaceBuffer_SetUpStorage(CRenderSurfaceBuffer& b, int imageWidth, int imageHeight,
                                      bool transpose,
                                      CRenderSurfaceBuffer::PitchCondition condition, int16_t pitch,
                                      void* memory, bool zero) {
  if (imageWidth <= 0 || imageHeight <= 0 || imageWidth > 0xFFFF || imageHeight > 0xFFFF) return 0;
  if (transpose) {
    const int t = imageWidth;
    imageWidth = imageHeight;
    imageHeight = t;
  }
  int w = imageWidth, h = imageHeight;
  if ((b.m_flags & CRenderSurfaceBuffer::kPowerOfTwo) != 0) {
    w = CRenderSurfaceBuffer_AdjustToPowOfTwoDimension(w);
    h = CRenderSurfaceBuffer_AdjustToPowOfTwoDimension(h);
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return 0;
  }
  if ((b.m_width != 0 && b.m_width != w) || (b.m_height != 0 && b.m_height != h)) return 0;
  const int rowBytes = RSBFormat_BytesPerPixel(b.m_format) * w;
  if (rowBytes <= 0 || rowBytes > CRenderSurfaceBuffer::kMaxPitch) return 0;
  if (static_cast<int64_t>(rowBytes) * h > kMaxDecodedBytes) return 0;
  const int absPitch = b.m_pitch < 0 ? -b.m_pitch : b.m_pitch;
  if (b.m_pitch != 0 && absPitch != rowBytes) return 0;
  b.m_width = static_cast<uint16_t>(w);
  b.m_height = static_cast<uint16_t>(h);
  b.m_imageWidth = static_cast<uint16_t>(imageWidth);
  b.m_imageHeight = static_cast<uint16_t>(imageHeight);
  if (memory != nullptr) {
    int p = condition == CRenderSurfaceBuffer::PitchGiven ? pitch : rowBytes;
    if (p == 0 || (p < 0 ? -p : p) < rowBytes) return 0;
    if (condition == CRenderSurfaceBuffer::PitchNegative) p = -p;
    b.m_data = static_cast<uint8_t*>(memory);
    b.m_pitch = static_cast<int16_t>(p);
    b.m_flags = static_cast<uint16_t>((b.m_flags | CRenderSurfaceBuffer::kCallerMemory) &
                                      ~CRenderSurfaceBuffer::kOwnsMemory);
    return 1;
  }
  const bool negative = condition == CRenderSurfaceBuffer::PitchNegative || b.m_pitch < 0;
  if (!b.MallocBuffer(rowBytes, h, zero ? 1 : 0)) return 0;
  if (negative) {
    b.m_data += static_cast<ptrdiff_t>(h - 1) * rowBytes;
    b.m_pitch = static_cast<int16_t>(-rowBytes);
  } else {
    b.m_pitch = static_cast<int16_t>(rowBytes);
  }
  b.m_flags = static_cast<uint16_t>((b.m_flags | CRenderSurfaceBuffer::kOwnsMemory) &
                                    ~CRenderSurfaceBuffer::kCallerMemory);
  return 1;
}

// Palette memory for a decode: the one in the slot (reused, *fill false),
// new slot memory for palette formats, else the scratch area. Unused
// entries are zero so that every index a row may hold reads a colour.
static uint32_t* PaletteFor(RSBFormat stored, uint8_t* scratch, void** slot, bool* fill) {
  *fill = true;
  if (slot != nullptr && *slot != nullptr) {
    *fill = false;
    return static_cast<uint32_t*>(*slot);
  }
  uint32_t* palette;
  if (RSBFormat_IsPalette(stored)) {
    if (slot == nullptr) return nullptr;
    palette = static_cast<uint32_t*>(np_malloc(kPaletteBytes));
    if (palette == nullptr) return nullptr;
    *slot = palette;
  } else {
    palette = reinterpret_cast<uint32_t*>(scratch);
    if (palette == nullptr) return nullptr;
  }
  memset(palette, 0, kPaletteBytes);
  return palette;
}

// PNG.

namespace {

// The libpng read callback's state: a 512-byte read-ahead whose valid bytes
// are its last `valid` bytes.
struct PngSource {
  CInputStream* stream;
  uint8_t ahead[512];
  uint32_t valid;
};

struct PngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  uint8_t* rows = nullptr;
  PngSource source = {};
  CArrayInputStream rowStream;
  // The magenta fill was left to the rows; rowsDone rows are converted.
  bool fillPending = false;
  uint32_t rowsDone = 0;
};

// The magenta of the picture area over the rows a failed decode did not
// convert (rows top down, or bottom up when mirrored), as the fill before
// the rows would have left them.
void FillRowsNotDone(CRenderSurfaceBuffer& b, const PngJob& job, bool mirrorY) {
  const int rest = b.m_imageHeight - static_cast<int>(job.rowsDone);
  if (b.m_data == nullptr || rest <= 0) return;
  const int first = mirrorY ? 0 : static_cast<int>(job.rowsDone);
  const uint32_t magenta = kMagenta;
  CBlitUtil::BlitOpDesc desc = {RSBFormat_A8R8G8B8,
                                b.m_format,
                                CBlitUtil::NoColorKey,
                                CBlitUtil::NoAlphaTest,
                                CBlitUtil::NoBlending,
                                CBlitUtil::Rectangle,
                                nullptr};
  if (RSBFormat_IsPalette(b.m_format) || !CBlitUtil::GetBlitOp(desc)) return;
  CBlit::RectangleOpDesc op = {
      b.m_pitch,          b.m_data + static_cast<ptrdiff_t>(first) * b.m_pitch,
      RSBFormat_A8R8G8B8, &magenta,
      b.m_imageWidth,     rest};
  reinterpret_cast<void (*)(const CBlit::RectangleOpDesc&)>(desc.blitOp)(op);
}

}  // namespace

static void CRenderSurfaceBuffer_InitializeFromPNG_InputStream(png_structp png, png_bytep out,
                                                               png_size_t size) {
  PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
  size_t done = 0;
  const size_t fromBuffer = size < src->valid ? size : src->valid;
  memcpy(out, src->ahead + sizeof src->ahead - src->valid, fromBuffer);
  src->valid -= static_cast<uint32_t>(fromBuffer);
  done += fromBuffer;
  size_t rest = size - done;
  if (rest >= sizeof src->ahead) {
    const uint32_t have = src->stream->Available();
    const uint32_t take = rest < have ? static_cast<uint32_t>(rest) : have;
    src->stream->Read(out + done, take);
    done += take;
  } else if (rest > 0) {
    const uint32_t have = src->stream->Available();
    const uint32_t fill =
        have < sizeof src->ahead ? have : static_cast<uint32_t>(sizeof src->ahead);
    src->stream->Read(src->ahead + sizeof src->ahead - fill, fill);
    src->valid = fill;
    const size_t take = rest < fill ? rest : fill;
    memcpy(out + done, src->ahead + sizeof src->ahead - src->valid, take);
    src->valid -= static_cast<uint32_t>(take);
    done += take;
  }
  // libpng has no use for a short read: end the decode.
  if (done < size || src->stream->m_bError) png_error(png, "truncated");
}

// No allocation of the decoder is larger than the largest image it decodes.
static png_voidp CRenderSurfaceBuffer_InitializeFromPNG_Malloc(png_structp, png_alloc_size_t size) {
  return size == 0 || size > static_cast<png_alloc_size_t>(kMaxDecodedBytes)
             ? nullptr
             : np_malloc(static_cast<int>(size));
}

static void CRenderSurfaceBuffer_InitializeFromPNG_Free(png_structp, png_voidp block) {
  np_free(block);
}

static void CRenderSurfaceBuffer_InitializeFromPNG_OutputStream(png_structp, png_bytep,
                                                                png_size_t) {}

static void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
static void PngWarning(png_structp, png_const_charp) {}

// Everything that may end in a libpng error; the caller owns what job holds.
static int DecodePNG(CRenderSurfaceBuffer& b, PngJob& job, uint8_t* scratchPalette,
                     void** paletteSlot, const CRenderSurfaceBuffer::SourceStreamDesc& s,
                     CRenderSurfaceBuffer::PitchCondition condition, int16_t pitch, void* memory) {
  png_structp png = job.png;
  png_infop info = job.info;
  uint8_t signature[8];
  CRenderSurfaceBuffer_InitializeFromPNG_InputStream(png, signature, 8);
  if (png_sig_cmp(signature, 0, 8) != 0) return 0;
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, 0xFFFF, 0xFFFF);
  // Flawed chunks, which libpng would skip with a warning, fail the image, and so does a chunk
  // whose length asks for more than kMaxPngChunkBytes.
  png_set_benign_errors(png, 0);
  png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
  if (depth < 8 && 8 % depth != 0) return 0;
  if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return 0;
  const bool palette = colorType == PNG_COLOR_TYPE_PALETTE;

  // Grey, grey-alpha and 16-bit images become 8-bit RGB(A); every colour
  // image is delivered blue first; palette indexes one byte each.
  if (depth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  if (palette && depth < 8) png_set_packing(png);
  if (!palette) png_set_bgr(png);
  const int passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(png) : 1;
  png_read_update_info(png, info);

  bool keyOn = s.colorKeyOn != 0;
  uint32_t key = s.colorKey;
  bool alphaPalette = false;
  png_bytep transAlpha = nullptr;
  int transCount = 0;
  png_color_16p transColor = nullptr;
  if (png_get_tRNS(png, info, &transAlpha, &transCount, &transColor) != 0) {
    if (!palette && transColor != nullptr) {
      if (!keyOn) {
        keyOn = true;
        // 16-bit samples keep their high byte, as the rows do.
        const int shift = depth == 16 ? 8 : 0;
        uint32_t r, g, bl;
        if (colorType == PNG_COLOR_TYPE_GRAY) {
          r = g = bl = (transColor->gray >> shift) & 0xFF;
          // Grey below 8 bits is scaled up to 8 by the expansion.
          if (depth < 8) r = g = bl = (transColor->gray * 255u / ((1u << depth) - 1)) & 0xFF;
        } else {
          r = (transColor->red >> shift) & 0xFF;
          g = (transColor->green >> shift) & 0xFF;
          bl = (transColor->blue >> shift) & 0xFF;
        }
        key = r << 16 | g << 8 | bl;
      }
    } else if (palette && transAlpha != nullptr) {
      if (!keyOn) {
        keyOn = true;
        key = kMagenta;
      }
      for (int i = 0; i < transCount; ++i)
        if (transAlpha[i] != 0 && transAlpha[i] != 255) alphaPalette = true;
    }
  }

  RSBFormat decoded;
  if (palette)
    decoded = depth < 8 ? (alphaPalette ? RSBFormat_P16A8R8G8B8 : RSBFormat_P16X8R8G8B8)
                        : (alphaPalette ? RSBFormat_P256A8R8G8B8 : RSBFormat_P256X8R8G8B8);
  else
    decoded = (colorType & PNG_COLOR_MASK_ALPHA) != 0 ? RSBFormat_A8R8G8B8 : RSBFormat_R8G8B8;
  b.m_format = ChooseStoredFormat(b.m_format, s, decoded, keyOn);
  if (b.m_format == RSBFormat_Unknown) return 0;

  uint32_t* pal = nullptr;
  if (palette) {
    bool fill = false;
    pal = PaletteFor(b.m_format, scratchPalette, paletteSlot, &fill);
    if (pal == nullptr) return 0;
    if (fill) {
      png_colorp entries = nullptr;
      int count = 0;
      png_get_PLTE(png, info, &entries, &count);
      for (int i = 0; i < count && i < kPaletteEntries; ++i) {
        const uint32_t alpha = transAlpha != nullptr && i < transCount ? transAlpha[i] : 255;
        const uint32_t rgb = static_cast<uint32_t>(entries[i].red) << 16 |
                             static_cast<uint32_t>(entries[i].green) << 8 | entries[i].blue;
        pal[i] = alpha == 0 || (keyOn && rgb == (key & 0xFFFFFF)) ? kMagenta : alpha << 24 | rgb;
      }
      if (keyOn) key = kMagenta & 0xFFFFFF;
    } else if (keyOn) {
      key = kMagenta & 0xFFFFFF;
    }
  }
  // A palette buffer carries transparency in its palette.
  if (RSBFormat_IsPalette(b.m_format)) keyOn = false;

  if (!CRenderSurfaceBuffer_SetUpStorage(b, static_cast<int>(width), static_cast<int>(height),
                                         s.transpose != 0, condition, pitch, memory, false))
    return 0;
  // The picture area starts as magenta. Unkeyed rows that are not
  // transposed overwrite every pixel of it, so then only the rows a failed
  // decode leaves unwritten are filled (InitializeFromPNG).
  const uint32_t fillValue = kMagenta;
  if (keyOn || s.transpose)
    b.Fill(RSBFormat_A8R8G8B8, &fillValue);
  else
    job.fillPending = true;

  // Sub-byte palette rows arrive one index a byte.
  const RSBFormat opSource = WidenPalette(decoded);
  StreamOp op = FindStreamOp(opSource, b.m_format, keyOn);
  if (op == nullptr) return 0;

  const size_t rowBytes = png_get_rowbytes(png, info);
  const int pixelBytes = palette ? 1 : ((colorType & PNG_COLOR_MASK_ALPHA) != 0 ? 4 : 3);
  if (rowBytes < static_cast<size_t>(pixelBytes) * width) return 0;
  // Interlaced images need every row before any is complete.
  const size_t rowsHeld = passes > 1 ? height : 1;
  if (static_cast<int64_t>(rowBytes) * static_cast<int64_t>(rowsHeld) > kMaxDecodedBytes) return 0;
  job.rows = static_cast<uint8_t*>(np_malloc(static_cast<int>(rowBytes * rowsHeld)));
  if (job.rows == nullptr) return 0;
  if (passes > 1) {
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, job.rows + y * rowBytes, nullptr);
  }

  for (png_uint_32 i = 1; i <= height; ++i) {
    uint8_t* row = passes > 1 ? job.rows + (i - 1) * rowBytes : job.rows;
    if (passes == 1) png_read_row(png, row, nullptr);
    job.rowStream.Open(row, static_cast<uint32_t>(rowBytes));
    CBlit::StreamOpDesc d = {};
    d.stream = &job.rowStream;
    d.palette = pal;
    d.width = static_cast<int32_t>(width);
    d.height = 1;
    d.colorKey = key;
    d.colorKeyOn = keyOn ? 1 : 0;
    d.transpose = s.transpose;
    d.dstPitch = b.m_pitch;
    const int bpp = RSBFormat_BytesPerPixel(b.m_format);
    if (s.transpose) {
      const int column = s.mirrorX ? b.m_imageWidth - static_cast<int>(i) : static_cast<int>(i) - 1;
      d.dst = b.m_data + static_cast<ptrdiff_t>(column) * bpp;
      d.mirrorY = s.mirrorY;
    } else {
      const int line = s.mirrorY ? b.m_imageHeight - static_cast<int>(i) : static_cast<int>(i) - 1;
      d.dst = b.m_data + static_cast<ptrdiff_t>(line) * b.m_pitch;
      d.mirrorX = s.mirrorX;
    }
    op(d);
    job.rowStream.Close();
    job.rowsDone = i;
  }
  job.fillPending = false;
  return 1;
}

int CRenderSurfaceBuffer::InitializeFromPNG(uint8_t* scratchPalette, void** paletteSlot,
                                            const SourceStreamDesc* s, PitchCondition condition,
                                            int16_t pitch, void* memory) {
  if (s == nullptr || s->stream == nullptr) return 0;
  s->stream->m_bBigEndian = 1;
  PngJob job;
  job.source.stream = s->stream;
  job.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning, nullptr,
                                     CRenderSurfaceBuffer_InitializeFromPNG_Malloc,
                                     CRenderSurfaceBuffer_InitializeFromPNG_Free);
  if (job.png == nullptr) return 0;
  job.info = png_create_info_struct(job.png);
  int result = 0;
  if (job.info != nullptr) {
    png_set_read_fn(job.png, &job.source, CRenderSurfaceBuffer_InitializeFromPNG_InputStream);
    (void)CRenderSurfaceBuffer_InitializeFromPNG_OutputStream;
    if (setjmp(png_jmpbuf(job.png)) == 0)
      result = DecodePNG(*this, job, scratchPalette, paletteSlot, *s, condition, pitch, memory);
    else
      result = 0;
  }
  if (job.fillPending) FillRowsNotDone(*this, job, s->mirrorY != 0);
  np_free(job.rows);
  job.rows = nullptr;
  png_destroy_read_struct(&job.png, &job.info, nullptr);
  return result;
}

// BMP.

int CRenderSurfaceBuffer::InitializeFromDIB(uint8_t* scratchPalette, void** paletteSlot,
                                            const SourceStreamDesc* s, PitchCondition condition,
                                            int16_t pitch, void* memory) {
  if (s == nullptr || s->stream == nullptr) return 0;
  CInputStream& in = *s->stream;
  CDIB::BMPV3Info info;
  if (!CDIB::ParseBMPV3Info(in, info)) return 0;
  const int bits = info.bitsPerPixel;
  // The stream operations read 4-bit pairs, bytes and 24-bit pixels.
  if (bits != 4 && bits != 8 && bits != 24) return 0;
  const bool hasPalette = info.paletteSize != 0;
  const RSBFormat decoded =
      hasPalette ? (bits < 8 ? RSBFormat_P16X8R8G8B8 : RSBFormat_P256X8R8G8B8) : RSBFormat_R8G8B8;
  const bool keyOn = s->colorKeyOn != 0;
  m_format = ChooseStoredFormat(m_format, *s, decoded, keyOn);
  if (m_format == RSBFormat_Unknown) return 0;

  const int storedRow = CDIB::StoredRowBytes(info);
  const int rawRow = bits < 8 ? (info.width * bits + 7) / 8 : info.width * (bits / 8);
  const uint32_t afterHeader = info.paletteOffset - CDIB::kFileHeaderSize - CDIB::kInfoHeaderSize;
  const uint64_t gap =
      static_cast<uint64_t>(info.pixelOffset) - info.paletteOffset - info.paletteSize;
  const uint64_t pixelBytes = static_cast<uint64_t>(storedRow) * info.height;
  // The whole picture must be there before any work is done for it.
  if (afterHeader + static_cast<uint64_t>(info.paletteSize) + gap + pixelBytes > in.Available())
    return 0;
  in.Skip(afterHeader);

  uint32_t* pal = nullptr;
  if (hasPalette) {
    bool fill = false;
    pal = PaletteFor(m_format, scratchPalette, paletteSlot, &fill);
    if (pal == nullptr) return 0;
    if (fill) {
      for (uint32_t i = 0; i < info.paletteSize / 4; ++i) pal[i] = in.ReadUInt32();
      if (in.m_bError) return 0;
      for (int i = 0; i < kPaletteEntries; ++i) {
        if (keyOn)
          pal[i] =
              (pal[i] & 0xFFFFFF) == (s->colorKey & 0xFFFFFF) ? kMagenta : pal[i] | 0xFF000000u;
        else if (m_format == RSBFormat_P256X8R8G8B8 || m_format == RSBFormat_P16X8R8G8B8)
          pal[i] |= 0xFF000000u;
      }
    } else {
      in.Skip(info.paletteSize);
    }
  }

  if (!CRenderSurfaceBuffer_SetUpStorage(*this, info.width, info.height, s->transpose != 0,
                                         condition, pitch, memory, true))
    return 0;
  in.Skip(static_cast<uint32_t>(gap));
  StreamOp op = FindStreamOp(decoded, m_format, keyOn);
  if (op == nullptr || in.m_bError) return 0;

  CBlit::StreamOpDesc d = {};
  d.stream = &in;
  d.rowSkip = static_cast<uint32_t>(storedRow - rawRow);
  d.palette = pal;
  d.width = info.width;
  d.height = info.height;
  d.colorKey = s->colorKey;
  d.colorKeyOn = keyOn ? 1 : 0;
  d.transpose = s->transpose;
  d.mirrorX = s->mirrorX;
  d.mirrorY = s->mirrorY;
  // Rows are stored bottom-up.
  if (m_pitch > 0) {
    d.dst = m_data + static_cast<ptrdiff_t>(m_imageHeight - 1) * m_pitch;
    d.dstPitch = static_cast<int16_t>(-m_pitch);
    if (s->transpose) {
      d.mirrorX = !s->mirrorX;
      d.mirrorY = !s->mirrorY;
    }
  } else {
    d.dst = m_data;
    d.dstPitch = m_pitch;
  }
  op(d);
  return in.m_bError ? 0 : 1;
}
