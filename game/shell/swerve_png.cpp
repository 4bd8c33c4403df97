// The M3G kit's PNG hook: a PNG held in memory decoded with libpng into a
// kit Image2D (luminance, luminance-alpha, RGB, RGBA or palette indices).
#include <png.h>
#include <setjmp.h>
#include <string.h>

#include "CStdUtil_Android.h"
#include "m3g/host_hooks.h"
#include "np_mem.h"

namespace {

// Largest image side decoded; bounds the memory a damaged header can ask for.
constexpr png_uint_32 kMaxPngSide = 4096;
// The chunks a scene image carries besides its pixels are small: a chunk longer than this fails
// the image at its header, before any memory is taken for it.
constexpr png_alloc_size_t kMaxPngChunkBytes = 1 << 20;

// The unread input is the half-open range from cursor to end. libpng keeps a raw pointer to this
// struct through png_set_read_fn, so it must live until the last read.
struct PngSource {
  const uint8_t* cursor;
  const uint8_t* end;
};

// Everything the decoder allocates, freed in one place (also after a libpng
// error has jumped back).
struct PngWork {
  png_structp png = nullptr;
  png_infop info = nullptr;
  uint8_t* pixels = nullptr;
  // One pointer per row into pixels; it owns no pixel memory itself, just the pointer array.
  png_bytep* rows = nullptr;
  uint8_t* palette = nullptr;
  // Held here until swvPNGLoadBuffer hands it to the caller and clears the field; an image still
  // set when Release runs is let go there.
  m3g::IImage2D* image = nullptr;
};

void PNG_bufcpy(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  // Compares with the bytes left instead of forming cursor + length, which could run past the
  // buffer. png_error does not return, so a short read never reaches the memcpy.
  if (source == nullptr || length > static_cast<png_size_t>(source->end - source->cursor))
    png_error(png, "Read Error");
  memcpy(data, source->cursor, length);
  source->cursor += length;
}

png_voidp PNG_malloc(png_structp, png_alloc_size_t size) {
  // np_malloc takes an int, so a larger size would turn negative in the cast; libpng treats the
  // null as out of memory.
  return size > 0x7FFFFFFF ? nullptr : np_malloc(static_cast<int>(size));
}

void PNG_free(png_structp, png_voidp block) { np_free(block); }

void PNG_warning(png_structp, png_const_charp message) {
  ICDebug::LogMessage("WARNING swvPNGLoadBuffer: %s", message);
}

// libpng requires that its error handler never return. The jump lands at the setjmp in
// swvPNGLoadBuffer and skips the rest of Decode, which is why Decode keeps its allocations in
// PngWork and not in locals.
[[noreturn]] void PNG_error(png_structp png, png_const_charp message) {
  ICDebug::LogMessage("ERROR swvPNGLoadBuffer: %s", message);
  longjmp(png_jmpbuf(png), 1);
}

// Copes with a half-filled work: png may exist without info, and the image is null when it was
// never created or has already been handed over.
void Release(PngWork& work) {
  np_free(work.pixels);
  np_free(work.rows);
  np_free(work.palette);
  work.pixels = nullptr;
  work.rows = nullptr;
  work.palette = nullptr;
  if (work.image != nullptr) work.image->Release();
  work.image = nullptr;
  if (work.png != nullptr)
    png_destroy_read_struct(&work.png, work.info != nullptr ? &work.info : nullptr, nullptr);
  work.png = nullptr;
  work.info = nullptr;
}

// Decodes after the error recovery point is armed: 1 unless the kit refused
// the image (0); work.image holds the result on success.
int Decode(PngWork& work, m3g::ISwerve* system) {
  png_structp png = work.png;
  png_infop info = work.info;
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  // Returns 1 with work.image still null; a picture that cannot be used is told apart by the
  // missing image, not by the result.
  if (width == 0 || height == 0 || width > kMaxPngSide || height > kMaxPngSide) return 1;
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  png_color_16p key = nullptr;
  const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (hasTrns) png_get_tRNS(png, info, &alphas, &alphaCount, &key);
  // The transforms must be set before png_read_update_info, which works out the row size they lead
  // to. Packing spreads samples of 1, 2 or 4 bits to one byte each without changing their value.
  if (depth == 16) png_set_strip_16(png);
  if (depth < 8) png_set_packing(png);
  // Lets png_read_image merge the passes of an interlaced file into full rows.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  // Stretches a grey sample to the full byte range: the largest values 1, 3 and 15 become 1 x 255,
  // 3 x 85 and 15 x 17, each 255. depth is still the file's own, read before the transforms.
  const uint32_t scale = depth == 1 ? 255 : depth == 2 ? 85 : depth == 4 ? 17 : 1;
  // The colour key is applied up to 8 bits per sample; a 16-bit image keeps its format without
  // alpha.
  const bool keyed = hasTrns && depth != 16 && key != nullptr;
  int32_t format = 0;
  // Size of a finished pixel. For keyed images it includes the alpha byte added later, so the rows
  // can be widened in place.
  uint32_t bytesPerPixel = 0;
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
      format = keyed ? m3g::kFormatLuminanceAlpha : m3g::kFormatLuminance;
      bytesPerPixel = keyed ? 2 : 1;
      break;
    case PNG_COLOR_TYPE_RGB:
      format = keyed ? m3g::kFormatRGBA : m3g::kFormatRGB;
      bytesPerPixel = keyed ? 4 : 3;
      break;
    case PNG_COLOR_TYPE_PALETTE:
      bytesPerPixel = 1;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      format = m3g::kFormatLuminanceAlpha;
      bytesPerPixel = 2;
      break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      format = m3g::kFormatRGBA;
      bytesPerPixel = 4;
      break;
    default:
      return 1;
  }

  int32_t paletteBytes = 0;
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int entryCount = 0;
    // Refusing more alphas than colours keeps the two tables in step.
    if (!png_get_PLTE(png, info, &entries, &entryCount) || entryCount < 1 || entryCount > 256 ||
        entryCount < alphaCount)
      return 1;
    const bool withAlpha = hasTrns && alphaCount > 0;
    format = withAlpha ? m3g::kFormatRGBA : m3g::kFormatRGB;
    const int stride = withAlpha ? 4 : 3;
    paletteBytes = entryCount * stride;
    work.palette = static_cast<uint8_t*>(np_malloc(paletteBytes));
    if (work.palette == nullptr) return 1;
    for (int i = 0; i < entryCount; ++i) {
      uint8_t* out = work.palette + i * stride;
      out[0] = entries[i].red;
      out[1] = entries[i].green;
      out[2] = entries[i].blue;
      // A tRNS chunk may be shorter than the palette: with 2 alphas for 4 entries, entries 2 and 3
      // become opaque.
      if (withAlpha) out[3] = i < alphaCount ? alphas[i] : 255;
    }
  }

  // Row bytes x height, refused when the product does not fit.
  const uint64_t rowBytes = static_cast<uint64_t>(width) * bytesPerPixel;
  const uint64_t total = rowBytes * height;
  // libpng writes its own row size into each row, so that must not exceed ours. A keyed RGB row 10
  // pixels wide takes 30 bytes from libpng and has room for 40.
  if (total > 0x7FFFFFFF || png_get_rowbytes(png, info) > rowBytes) return 1;
  work.pixels = static_cast<uint8_t*>(np_malloc(static_cast<int>(total)));
  work.rows = static_cast<png_bytep*>(np_malloc(static_cast<int>(sizeof(png_bytep) * height)));
  if (work.pixels == nullptr || work.rows == nullptr) return 1;
  for (png_uint_32 y = 0; y < height; ++y) work.rows[y] = work.pixels + rowBytes * y;
  png_read_image(png, work.rows);
  // Reads the chunks after the pixels too, so an error there still fails the image.
  png_read_end(png, nullptr);

  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    if (system->createObject(m3g::kTypeImage2D, reinterpret_cast<void**>(&work.image)) != 0) {
      work.image = nullptr;
      return 0;
    }
    // The kit's 0 for success is turned into this function's 1. On a refusal work.image stays set
    // and is released by swvPNGLoadBuffer.
    return work.image->initFromIndices(format, static_cast<int32_t>(width),
                                       static_cast<int32_t>(height), static_cast<int32_t>(total),
                                       work.pixels, paletteBytes, work.palette) == 0
               ? 1
               : 0;
  }
  // Palette images have returned above, and PNG allows fewer than 8 bits otherwise just for grey,
  // so each pixel is one byte here.
  if (depth < 8)
    for (png_uint_32 y = 0; y < height; ++y)
      for (png_uint_32 x = 0; x < width; ++x)
        work.rows[y][x] = static_cast<uint8_t>(work.rows[y][x] * scale);
  if (keyed && colorType == PNG_COLOR_TYPE_GRAY) {
    // The key is scaled like the samples so that they still match: a 4-bit key of 7 becomes 119,
    // as does a pixel of 7.
    const uint8_t grey = static_cast<uint8_t>((key->gray & 0xFF) * scale);
    for (png_uint_32 y = 0; y < height; ++y) {
      uint8_t* row = work.rows[y];
      // Goes from right to left because the widened row overlaps its source. With width 3, x = 2
      // writes bytes 4 and 5, then x = 1 writes 2 and 3; going forward, x = 0 would overwrite
      // sample 1 before it was read.
      for (png_uint_32 x = width; x-- > 0;) {
        const uint8_t g = row[x];
        row[2 * x] = g;
        row[2 * x + 1] = g == grey ? 0 : 255;
      }
    }
  } else if (keyed && colorType == PNG_COLOR_TYPE_RGB) {
    const uint8_t r = static_cast<uint8_t>((key->red & 0xFF) * scale);
    const uint8_t g = static_cast<uint8_t>((key->green & 0xFF) * scale);
    const uint8_t b = static_cast<uint8_t>((key->blue & 0xFF) * scale);
    for (png_uint_32 y = 0; y < height; ++y) {
      uint8_t* row = work.rows[y];
      for (png_uint_32 x = width; x-- > 0;) {
        // The three samples are copied out first, since the writes can hit them: for x = 1 the
        // source is bytes 3 to 5 and the target bytes 4 to 7.
        const uint8_t pr = row[3 * x], pg = row[3 * x + 1], pb = row[3 * x + 2];
        row[4 * x] = pr;
        row[4 * x + 1] = pg;
        row[4 * x + 2] = pb;
        row[4 * x + 3] = pr == r && pg == g && pb == b ? 0 : 255;
      }
    }
  }
  if (system->createObject(m3g::kTypeImage2D, reinterpret_cast<void**>(&work.image)) != 0) {
    work.image = nullptr;
    return 0;
  }
  return work.image->initFromPixels(format, static_cast<int32_t>(width),
                                    static_cast<int32_t>(height), static_cast<int32_t>(total),
                                    work.pixels) == 0
             ? 1
             : 0;
}

}  // namespace

// A result of 1 does not promise an image: bad arguments and damaged files also give 1, with
// *image null. 0 means the kit refused to create or fill the image.
int32_t swvPNGLoadBuffer(m3g::ISwerve* system, int32_t length, const uint8_t* bytes,
                         m3g::IImage2D** image) {
  if (image == nullptr) return 1;
  *image = nullptr;
  if (system == nullptr || bytes == nullptr || length < 8 || png_sig_cmp(bytes, 0, 8) != 0)
    return 1;
  PngWork work;
  work.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, PNG_error, PNG_warning,
                                      nullptr, PNG_malloc, PNG_free);
  if (work.png != nullptr) work.info = png_create_info_struct(work.png);
  if (work.png == nullptr || work.info == nullptr) {
    Release(work);
    return 1;
  }
  // Starts at the signature again, as png_sig_cmp consumed nothing and libpng expects to read
  // those 8 bytes itself.
  PngSource source{bytes, bytes + length};
  // Flawed chunks (a tRNS longer than the palette) fail the image, and so does a chunk that asks
  // for more than kMaxPngChunkBytes.
  png_set_benign_errors(work.png, 0);
  png_set_chunk_malloc_max(work.png, kMaxPngChunkBytes);
  png_set_read_fn(work.png, &source, PNG_bufcpy);
  int result = 1;
  // Must be armed before Decode, the first call that reads the file; a libpng error comes back
  // here with 1 and takes the else branch.
  if (setjmp(png_jmpbuf(work.png)) == 0) {
    result = Decode(work, system);
    if (result == 1 && work.image != nullptr && work.image->getRecord()->pixels != nullptr) {
      *image = work.image;
      // Cleared so that the Release below does not drop the reference the caller now holds.
      work.image = nullptr;
    }
  } else {
    result = 1;
  }
  Release(work);
  return result;
}
