// BMP decoding for the mark and junction pictures.
#include "bmp_loader.h"

#include <cstdlib>

#include "le_codec.h"

namespace {

constexpr int64_t kFileHead = 14;
constexpr int64_t kInfoHead = 40;
constexpr int64_t kMaskBytes = 16;
constexpr uint32_t kMaxTable = 256;
// These two key values are reserved: 1 switches keying off and 0 takes the key from the picture,
// so neither can name a colour itself.
constexpr int32_t kNoKey = 1;
constexpr int32_t kKeyFromPicture = 0;

// Returns 0x00RRGGBB. Depths other than 8 and 16 are read as three bytes, so the caller must have
// checked the depth.
uint32_t PixelColour(const unsigned char* row, int32_t x, int bits, const uint32_t* table) {
  switch (bits) {
    case 8:
      return table[row[x]];
    case 16: {
      const uint32_t v = kqnav::DecodeU16(row + 2 * x);
      // Each five-bit channel moves to the top of its byte and the low three bits stay 0: 0x7FFF
      // becomes 0xF8F8F8.
      return ((v & 0x7C00) >> 7) << 16 | ((v & 0x03E0) >> 2) << 8 | ((v << 3) & 0xFF);
    }
    default: {
      const unsigned char* p = row + 3 * static_cast<int64_t>(x);
      return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
  }
}

}  // namespace

// Returns a malloc'ed buffer of 0xAARRGGBB pixels, top row first, that the caller must free, or
// null on failure.
int32_t* LoadBMP(const unsigned char* data, int32_t length, int32_t key, int32_t* width,
                 int32_t* height) {
  if (data == nullptr || length <= 0 || length < kFileHead + kInfoHead) return nullptr;
  const unsigned char* info = data + kFileHead;
  const int32_t w = kqnav::DecodeI32(info + 4);
  const int32_t h = kqnav::DecodeI32(info + 8);
  const int bits = kqnav::DecodeU16(info + 14);
  const uint32_t compression = kqnav::DecodeU32(info + 16);
  const uint32_t used = kqnav::DecodeU32(info + 32);
  if (w < 0 || h < 0 || (bits != 8 && bits != 16 && bits != 24)) return nullptr;
  // Sizes in 64 bits: a stride or pixel count that does not fit the 32-bit buffer sizes is refused.
  const int64_t stride = ((static_cast<int64_t>(w) * bits + 31) / 32) * 4;
  const int64_t pixels = static_cast<int64_t>(w) * h;
  // Rows are padded to four bytes: width 5 at 24 bits gives a stride of 16.
  if (stride > INT32_MAX || pixels > INT32_MAX / 4) return nullptr;
  int64_t at = kFileHead + kInfoHead;
  // Zeroed so that a pixel index beyond the stored entries reads as black.
  uint32_t table[kMaxTable] = {};
  if (bits == 8) {
    const uint32_t entries = used == 0 ? kMaxTable : used;
    if (entries > kMaxTable || length - at < 4 * static_cast<int64_t>(entries)) return nullptr;
    for (uint32_t i = 0; i < entries; ++i) {
      const unsigned char* e = data + at + 4 * i;
      table[i] = static_cast<uint32_t>(e[2]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[0];
    }
    at += 4 * static_cast<int64_t>(entries);
  } else if (bits == 16 && compression != 0) {
    at += kMaskBytes;
  }
  if (at > length || (length - at) < stride * h) return nullptr;
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  // The extra byte keeps the request above zero for an empty picture, so null means only that
  // memory ran out.
  auto* out = static_cast<int32_t*>(std::malloc(static_cast<size_t>(pixels) * 4 + 1));
  if (out == nullptr) return nullptr;
  const unsigned char* rows = data + at;
  uint32_t k = static_cast<uint32_t>(key);
  // The last stored row is the top one, so the key is the top left pixel.
  if (key == kKeyFromPicture && pixels > 0)
    k = PixelColour(rows + stride * (h - 1), 0, bits, table);
  // A zero width holds no rows to walk, whatever the height says.
  for (int32_t y = 0; w > 0 && y < h; ++y) {
    const unsigned char* row = rows + stride * (h - 1 - y);
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = PixelColour(row, x, bits, table);
      out[static_cast<int64_t>(y) * w + x] =
          (c == k && key != kNoKey) ? 0 : static_cast<int32_t>(0xFF000000u | c);
    }
  }
  return out;
}
