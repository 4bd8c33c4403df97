// Writers of the image files the graphics readers take, for tests, fuzz
// seeds and benchmarks: BMP, TGA, PNG (through libpng's writer), raw texture
// dumps and stored render-surface descriptions. Header-only.
#ifndef VAYLO_TOOLS_IMAGEWRITERS_H
#define VAYLO_TOOLS_IMAGEWRITERS_H

#include <png.h>
#include <stdint.h>
#include <string.h>
#include <zlib.h>

#include <functional>
#include <utility>
#include <vector>

#include "CDIB.h"
#include "CTexture.h"

namespace imagewriters {

using Bytes = std::vector<uint8_t>;

inline void Le16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Le32(Bytes& b, uint32_t v) {
  Le16(b, v & 0xFFFF);
  Le16(b, v >> 16);
}

// A BMP with the 40-byte header. pixel(x, y) (y = 0 the top row) gives the
// palette index, or 0x00RRGGBB for 24 bits. Rows are written bottom-up and
// padded to 4 bytes.
struct Bmp {
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 8;
  std::vector<uint32_t> palette;  // 0x00RRGGBB entries, written blue first
  uint32_t colorsUsed = 0;        // 0: the palette's size when it is short of 2^bits
  uint32_t compression = 0;
  uint32_t extraGap = 0;  // bytes between palette and pixels
  std::function<uint32_t(int, int)> pixel = [](int, int) { return 0u; };

  Bytes Build() const {
    Bytes b;
    const uint32_t paletteBytes = static_cast<uint32_t>(palette.size()) * 4;
    const uint32_t pixelOffset =
        CDIB::kFileHeaderSize + CDIB::kInfoHeaderSize + paletteBytes + extraGap;
    const int rowBytes = static_cast<int>(((static_cast<int64_t>(bits) * width + 31) >> 5) * 4);
    const int rows = height < 0 ? -height : height;
    b.push_back('B');
    b.push_back('M');
    Le32(b, pixelOffset + static_cast<uint32_t>(rowBytes * rows));
    Le32(b, 0);
    Le32(b, pixelOffset);
    Le32(b, CDIB::kInfoHeaderSize);
    Le32(b, static_cast<uint32_t>(width));
    Le32(b, static_cast<uint32_t>(height));
    Le16(b, 1);
    Le16(b, bits);
    Le32(b, compression);
    Le32(b, static_cast<uint32_t>(rowBytes * rows));
    Le32(b, 2835);
    Le32(b, 2835);
    uint32_t used = colorsUsed;
    if (used == 0 && bits <= 8 && palette.size() < (1u << bits))
      used = static_cast<uint32_t>(palette.size());
    Le32(b, used);
    Le32(b, 0);
    for (uint32_t c : palette) Le32(b, c & 0xFFFFFF);
    b.insert(b.end(), extraGap, 0);
    for (int r = rows - 1; r >= 0; --r) {
      Bytes row(static_cast<size_t>(rowBytes), 0);
      for (int x = 0; x < width; ++x) {
        const uint32_t v = pixel(x, r);
        if (bits == 24) {
          row[3 * x] = static_cast<uint8_t>(v);
          row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
          row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
        } else if (bits == 8) {
          row[x] = static_cast<uint8_t>(v);
        } else if (bits == 4) {
          row[x / 2] = static_cast<uint8_t>(row[x / 2] | ((x & 1) ? (v & 15) : (v & 15) << 4));
        } else if (bits == 1) {
          if (v & 1) row[x / 8] = static_cast<uint8_t>(row[x / 8] | (0x80 >> (x & 7)));
        }
      }
      b.insert(b.end(), row.begin(), row.end());
    }
    return b;
  }
};

// A TGA: the 18-byte header, the image ID and the pixel bytes as given.
inline Bytes Tga(uint8_t imageType, uint16_t width, uint16_t height, uint8_t depth,
                 const Bytes& pixels, uint8_t colorMapType = 0, const Bytes& imageId = {}) {
  CTarga::Header h = {};
  h.idLength = static_cast<uint8_t>(imageId.size());
  h.imageType = imageType;
  h.colorMapType = colorMapType;
  h.width = width;
  h.height = height;
  h.pixelDepth = depth;
  Bytes b(CTarga::kHeaderSize);
  CTarga::WriteHeader(h, b.data());
  b.insert(b.end(), imageId.begin(), imageId.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A raw texture dump: the nine description words and the pixels.
inline Bytes RawTexture(const CTexture::Description& d, const Bytes& pixels) {
  Bytes b;
  const uint32_t words[9] = {d.format, d.type,  d.bitsPerPixel, d.internalFormat, 0,
                             0,        d.width, d.height,       d.dataSize};
  for (uint32_t w : words) Le32(b, w);
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

// A stored render-surface description: little-endian {tag, value} pairs.
inline Bytes StoredDescription(const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
  Bytes b;
  for (const auto& p : pairs) {
    Le32(b, p.first);
    Le32(b, p.second);
  }
  return b;
}

// A PNG through libpng's writer. rows hold the samples as libpng takes them
// (packed for depths below 8, big-endian for 16 bits).
struct Png {
  uint32_t width = 1;
  uint32_t height = 1;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  std::vector<uint8_t> transAlpha;  // palette images
  bool hasTransColor = false;
  png_color_16 transColor = {};
  std::vector<Bytes> rows;

  Bytes Build() const {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return Bytes();
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
          Bytes* o = static_cast<Bytes*>(png_get_io_ptr(p));
          o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    if (!transAlpha.empty())
      png_set_tRNS(png, info, transAlpha.data(), static_cast<int>(transAlpha.size()), nullptr);
    if (hasTransColor) png_set_tRNS(png, info, nullptr, 0, &transColor);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const Bytes& r : rows) pointers.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
  }
};

// The PNG `file` with one more chunk right after its header chunk: `data` whole with its CRC; or,
// when `declared` is larger than the data, a chunk whose length field claims `declared` bytes and
// inside which the file ends after the data (what a damaged file that asks for memory looks like).
inline Bytes WithChunk(const Bytes& file, const char* type, const Bytes& data,
                       uint32_t declared = 0) {
  const size_t afterHeader = 8 + 25;  // signature, IHDR
  if (file.size() < afterHeader) return Bytes();
  Bytes chunk;
  const uint32_t length = declared > data.size() ? declared : static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8)
    chunk.push_back(static_cast<uint8_t>(length >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  if (declared > data.size()) {
    Bytes out(file.begin(), file.begin() + afterHeader);
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
  }
  const uint32_t crc =
      static_cast<uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
  for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(static_cast<uint8_t>(crc >> shift));
  Bytes out(file.begin(), file.begin() + afterHeader);
  out.insert(out.end(), chunk.begin(), chunk.end());
  out.insert(out.end(), file.begin() + afterHeader, file.end());
  return out;
}

// An 8-bit RGB or RGBA PNG from a function giving 0xAARRGGBB per pixel.
inline Png TrueColorPng(uint32_t width, uint32_t height, bool alpha,
                        const std::function<uint32_t(int, int)>& px) {
  Png p;
  p.width = width;
  p.height = height;
  p.colorType = alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  for (uint32_t y = 0; y < height; ++y) {
    Bytes row;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t v = px(static_cast<int>(x), static_cast<int>(y));
      row.push_back(static_cast<uint8_t>(v >> 16));
      row.push_back(static_cast<uint8_t>(v >> 8));
      row.push_back(static_cast<uint8_t>(v));
      if (alpha) row.push_back(static_cast<uint8_t>(v >> 24));
    }
    p.rows.push_back(row);
  }
  return p;
}

// A palette PNG of the given depth; index(x, y) picks the entry.
inline Png PalettePng(uint32_t width, uint32_t height, int depth, std::vector<png_color> palette,
                      const std::function<int(int, int)>& index) {
  Png p;
  p.width = width;
  p.height = height;
  p.colorType = PNG_COLOR_TYPE_PALETTE;
  p.bitDepth = depth;
  p.palette = std::move(palette);
  for (uint32_t y = 0; y < height; ++y) {
    Bytes row((width * depth + 7) / 8, 0);
    for (uint32_t x = 0; x < width; ++x) {
      const int v = index(static_cast<int>(x), static_cast<int>(y));
      const uint32_t bit = x * depth;
      row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (v << (8 - depth - bit % 8)));
    }
    p.rows.push_back(row);
  }
  return p;
}

}  // namespace imagewriters

#endif  // VAYLO_TOOLS_IMAGEWRITERS_H
