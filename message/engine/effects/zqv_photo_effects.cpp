// Photo effects on pixel arrays: colour filters, box blur, frames and overlays, conversions for
// transparent pictures.
#include <cmath>
#include <cstdint>

#include "qor_pf.h"
#include "zqv_jni.h"
#include "zqv_photo_effects.h"

extern "C" {

// Rewrites 32-bit pixels in the caller's arrays. Functions that take a region pass it through
// CheckRegion first and return 0 for sizes or regions that do not fit, 1 without touching a pixel
// for an empty region, and 1 after the work is done. The conversion and the colour replacement
// check only that their pixel count fits the array. Most new colours are put together by Rgb,
// which makes them opaque, so an earlier alpha is lost unless the effect used it. Only the blur
// allocates memory, and it does so before changing a pixel.
uint32_t pack8888(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return a | b << 8 | c << 16 | d << 24;
}

// Swaps the places of a and c compared with pack8888: (0x11, 0x22, 0x33, 0xFF) gives 0xFF112233
// here and 0xFF332211 there. Arguments above 255 would spill into the neighbouring byte.
uint32_t pack8888ForScreen(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return c | b << 8 | a << 16 | d << 24;
}

}  // extern "C"

namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Alpha is 0 while the colour bits stay white.
constexpr uint32_t kTransparentWhite = 0x00FFFFFFu;

// Nothing is masked or clamped, so each argument must already lie in 0 to 255. A negative value
// would set the bits of the channels above it.
uint32_t Rgb(int r, int g, int b) {
  return kOpaque | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}

int Gray(uint32_t p) { return RGB888ToGray(GetRValue(p), GetGValue(p), GetBValue(p)); }

// Whether width x height pixels fit in an array of length words.
bool ImageFits(size_t length, int width, int height) {
  // Must come before the casts: as unsigned 64-bit values, -1 times -1 wraps to 1 and would seem
  // to fit.
  if (width < 0 || height < 0) return false;
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= length;
}

// An empty region is kept apart from a refused one because callers report it as success.
enum class Region { kRefused, kEmpty, kInside };

// Sizes first, then emptiness, then whether the region lies inside the image.
Region CheckRegion(size_t length, int width, int height, const ZQV_EFFECT_REGION& r) {
  if (!ImageFits(length, width, height)) return Region::kRefused;
  if (r.right <= r.left || r.bottom <= r.top) return Region::kEmpty;
  if (r.left < 0 || r.top < 0 || r.right > width || r.bottom > height) return Region::kRefused;
  return Region::kInside;
}

// Meant for the two outcomes that end a call early. Callers handle kInside themselves, as it would
// come out as 0 here.
int Result(Region r) { return r == Region::kEmpty ? 1 : 0; }

// The row offset is computed in 64 bits, since y * width can exceed an int in a large picture.
uint32_t& At(uint32_t* px, int width, int x, int y) {
  return px[static_cast<int64_t>(y) * width + x];
}

// Shifts the grey by +40, -11 and -45 for red, green and blue, and the thresholds stand in for
// clamping. From 216 on red would pass 255, below 45 blue would go negative, and below 11 green
// would too. Grey 100 gives (140, 89, 55).
uint32_t Sepia(int g) {
  if (g >= 216) return Rgb(255, g - 11, g - 45);
  if (g >= 45) return Rgb(g + 40, g - 11, g - 45);
  if (g >= 11) return Rgb(g + 40, g - 11, 0);
  return Rgb(g + 40, 0, 0);
}

// Same scheme as Sepia with shifts of +60, -17 and -68, so the thresholds are 196, 68 and 17. Grey
// 100 gives (160, 83, 32).
uint32_t PolaroidTone(int g) {
  if (g >= 196) return Rgb(255, g - 17, g - 68);
  if (g >= 68) return Rgb(g + 60, g - 17, g - 68);
  if (g >= 17) return Rgb(g + 60, g - 17, 0);
  return Rgb(g + 60, 0, 0);
}

// Distance rounded to the nearest integer, the squared sum taken through a 32-bit float.
int64_t RoundedDistance(int64_t squared) {
  return static_cast<int64_t>(std::sqrt(static_cast<double>(static_cast<float>(squared))) + 0.5);
}

// Raises to the power 1.5 and cuts off the fraction: 9 gives 27. Zero and negative distances give
// 0.
int64_t Pow15(int64_t v) {
  return v <= 0 ? 0 : static_cast<int64_t>(std::pow(static_cast<double>(v), 1.5));
}

// Darkens towards the corners. Pixels within r0 of the centre keep their colour, and beyond it the
// loss grows with the 1.5th power of the extra distance. For a 100 x 80 region r0 is 30, D is 64
// and M is 198.
void Lomo(uint32_t* px, int width, const ZQV_EFFECT_REGION& r) {
  const int64_t w = static_cast<int64_t>(r.right) - r.left;
  const int64_t h = static_cast<int64_t>(r.bottom) - r.top;
  const int64_t hx = w / 2;
  const int64_t hy = h / 2;
  const int64_t r0 = hy * 60 / 100 > hx * 60 / 100 ? hy * 60 / 100 : hx * 60 / 100;
  // w - hx and h - hy are the longer halves when a side is odd, so D is at least as large as the
  // distance of any pixel in the region.
  const int64_t D = RoundedDistance((w - hx) * (w - hx) + (h - hy) * (h - hy));
  const int64_t M = Pow15(D - r0);
  // Regions too small for a fall-off (M = 0) are left as they are.
  if (M == 0) return;
  for (int y = r.top; y < r.bottom; ++y) {
    const int64_t dy = y - r.top - hy;
    for (int x = r.left; x < r.right; ++x) {
      const int64_t dx = x - r.left - hx;
      const int64_t d = RoundedDistance(dx * dx + dy * dy);
      uint32_t& p = At(px, width, x, y);
      int64_t f = 1024;
      if (d > r0) {
        // f is a factor in 1024ths, and shifting before the division keeps its precision. In the
        // 100 x 80 region a pixel 50 from the centre loses (89 << 10) / 198 = 460, so f is 564 and
        // a channel of 200 becomes 110. The top left corner, at distance 64, reaches 0.
        f = 1024 - (Pow15(d - r0) << 10) / M;
        if (f < 0) f = 0;
      }
      p = Rgb(static_cast<int>((f * GetRValue(p)) >> 10),
              static_cast<int>((f * GetGValue(p)) >> 10),
              static_cast<int>((f * GetBValue(p)) >> 10));
    }
  }
}

// Whether (x, y) lies on the white frame of a region: margin m on top and sides, bottom part from
// bottom - foot.
bool OnFrame(const ZQV_EFFECT_REGION& r, int x, int y, int m, int foot) {
  return y < r.top + m || y >= r.bottom - foot || x < r.left + m || x >= r.right - m;
}

}  // namespace

int qorZQVEffect_Filter(ZQV_COLOUR_FILTER filter, uint32_t* px, size_t length, int width,
                        int height, ZQV_EFFECT_REGION region) {
  const Region check = CheckRegion(length, width, height, region);
  if (check != Region::kInside) return Result(check);
  // The fall-off depends on the distance to the region's centre, so it has a loop of its own
  // instead of a case in the per-pixel switch.
  if (filter == kZqvLomo) {
    Lomo(px, width, region);
    return 1;
  }
  const int h = region.bottom - region.top;
  for (int y = region.top; y < region.bottom; ++y) {
    for (int x = region.left; x < region.right; ++x) {
      uint32_t& p = At(px, width, x, y);
      // Channels are copied out first because p is a reference that the cases overwrite.
      const int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
      switch (filter) {
        case kZqvBright:
          // Squeezes the range into its upper part: 0 becomes 160, 200 becomes 75 + 160 = 235, and
          // 255 becomes 95 + 160 = 255.
          p = Rgb(MIN((3 * r >> 3) + 160, 255), MIN((3 * g >> 3) + 160, 255),
                  MIN((3 * b >> 3) + 160, 255));
          break;
        case kZqvDark:
          // The multiplication comes before the shift, so 255 becomes 765 >> 3 = 95.
          p = Rgb(3 * r >> 3, 3 * g >> 3, 3 * b >> 3);
          break;
        case kZqvGray: {
          const int v = Gray(p);
          p = Rgb(v, v, v);
          break;
        }
        case kZqvNegative:
          p = Rgb(255 - r, 255 - g, 255 - b);
          break;
        case kZqvSepia:
          p = Sepia(Gray(p));
          break;
        case kZqvPolaroid:
          // Side and top margins both derive from the height. A region 240 high gets 6 white
          // pixels at the top and sides and 80 at the bottom.
          p = OnFrame(region, x, y, h / 40, h / 3) ? kWhite : PolaroidTone(Gray(p));
          break;
        case kZqvLomo:
          break;
      }
    }
  }
  return 1;
}

// Each table entry holds the sum of one channel over all pixels above and to the left, its own row
// and column included. Any rectangle can then be summed from four entries, whatever its size.
void QorZQVApp_Android_GetIntergralImg(const uint8_t* rgb, uint32_t* red, uint32_t* green,
                                       uint32_t* blue, int width, int height) {
  uint32_t* tables[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c) {
    uint32_t* t = tables[c];
    for (int y = 0; y < height; ++y) {
      const int64_t row = static_cast<int64_t>(y) * width;
      uint32_t run = 0;
      for (int x = 0; x < width; ++x) {
        run += rgb[3 * (row + x) + c];
        // run covers the current row up to x, and the entry above adds the earlier rows. Sums may
        // wrap past 2^32 in a large picture, which does no harm because only differences are used.
        t[row + x] = y == 0 ? run : run + t[row - width + x];
      }
    }
  }
}

int qorZQVEffect_Blur(uint32_t* px, size_t length, int width, int height, ZQV_EFFECT_REGION region,
                      int size) {
  if (size < 1) return 0;  // no box (the divisor would be 0)
  const Region check = CheckRegion(length, width, height, region);
  if (check != Region::kInside) return Result(check);
  const int64_t half = size / 2;
  const int64_t area = static_cast<int64_t>(size) * size;
  // The window covers at most (2 half + 1)^2 pixels of the image: its sums must stay below 2^32.
  const int64_t span = 2 * half + 1;
  const int64_t pixels = static_cast<int64_t>(width) * height;
  const int64_t window = span * span < pixels ? span * span : pixels;
  // UINT32_MAX / 255 is 16843009, the number of full-white pixels whose sum is exactly 4294967295.
  // One more could overflow, and the wrapped difference would no longer be the true sum.
  if (window > static_cast<int64_t>(UINT32_MAX / 255)) return 0;
  const auto n = static_cast<size_t>(pixels);
  auto* rgb = static_cast<uint8_t*>(QorPF_MemAllocRelease(3 * n));
  auto* tables = static_cast<uint32_t*>(QorPF_MemAllocRelease(3 * n * sizeof(uint32_t)));
  if (rgb == nullptr || tables == nullptr) {
    QorPF_MemFreeRelease(rgb);
    QorPF_MemFreeRelease(tables);
    return 0;
  }
  // The whole picture is copied, not just the region, because windows near the region's edge reach
  // beyond it.
  for (size_t i = 0; i < n; ++i) {
    rgb[3 * i] = static_cast<uint8_t>(GetRValue(px[i]));
    rgb[3 * i + 1] = static_cast<uint8_t>(GetGValue(px[i]));
    rgb[3 * i + 2] = static_cast<uint8_t>(GetBValue(px[i]));
  }
  uint32_t* T[3] = {tables, tables + n, tables + 2 * n};
  QorZQVApp_Android_GetIntergralImg(rgb, T[0], T[1], T[2], width, height);
  for (int y = region.top; y < region.bottom; ++y) {
    // Table entries include their own row, so the row to subtract is the one just above the
    // window. Away from the borders, size 5 at y = 10 gives y0 = 7 and y1 = 12, which covers rows
    // 8 to 12.
    const int64_t y0 = y - half - 1 > 0 ? y - half - 1 : 0;
    const int64_t y1 = y + half < height - 1 ? y + half : height - 1;
    for (int x = region.left; x < region.right; ++x) {
      const int64_t x0 = x - half - 1 > 0 ? x - half - 1 : 0;
      const int64_t x1 = x + half < width - 1 ? x + half : width - 1;
      int v[3];
      for (int c = 0; c < 3; ++c) {
        const uint32_t* t = T[c];
        // The top left part is subtracted twice and so added back once. Unsigned arithmetic
        // cancels any wrap in the single entries.
        const uint32_t sum =
            t[y1 * width + x1] - t[y1 * width + x0] - t[y0 * width + x1] + t[y0 * width + x0];
        // An even size puts up to (size + 1)^2 pixels over size^2.
        v[c] = static_cast<int>(MIN(static_cast<int>(sum / area), 255));
      }
      // Writing in place is possible because the sums come from the tables, not from px.
      At(px, width, x, y) = Rgb(v[0], v[1], v[2]);
    }
  }
  QorPF_MemFreeRelease(rgb);
  QorPF_MemFreeRelease(tables);
  return 1;
}

int qorZQVEffect_CombineImages(uint32_t* dst, size_t dstLength, const uint32_t* src,
                               size_t srcLength, int width, int height, ZQV_EFFECT_REGION region) {
  // The source is read at the destination's index, so it must hold a full picture of the same
  // width and height, not just the region.
  if (!ImageFits(srcLength, width, height)) return 0;
  const Region check = CheckRegion(dstLength, width, height, region);
  if (check != Region::kInside) return Result(check);
  for (int y = region.top; y < region.bottom; ++y) {
    for (int x = region.left; x < region.right; ++x) {
      const int64_t i = static_cast<int64_t>(y) * width + x;
      // The word is copied whole, so the source's alpha is kept.
      dst[i] = src[i];
    }
  }
  return 1;
}

int qorZQVEffect_CombinePolaroid(uint32_t* dst, size_t dstLength, const uint32_t* src,
                                 size_t srcLength, int width, int height,
                                 ZQV_EFFECT_REGION region) {
  if (!ImageFits(srcLength, width, height)) return 0;
  const Region check = CheckRegion(dstLength, width, height, region);
  if (check != Region::kInside) return Result(check);
  const int h = region.bottom - region.top;
  for (int y = region.top; y < region.bottom; ++y) {
    for (int x = region.left; x < region.right; ++x) {
      const int64_t i = static_cast<int64_t>(y) * width + x;
      // The proportions differ from those of the Polaroid filter: a region 240 high gets margins
      // of 12 and a bottom part of 60.
      dst[i] = OnFrame(region, x, y, h / 20, h / 4) ? kWhite : src[i];
    }
  }
  return 1;
}

int qorZQVEffect_CombineVignetting(uint32_t* dst, size_t dstLength, int width, int height,
                                   const uint32_t* overlay, size_t overlayLength, int overlayWidth,
                                   int overlayHeight, ZQV_EFFECT_REGION region) {
  if (overlayWidth <= 0 || overlayHeight <= 0 ||
      !ImageFits(overlayLength, overlayWidth, overlayHeight))
    return 0;
  const Region check = CheckRegion(dstLength, width, height, region);
  if (check != Region::kInside) return Result(check);
  // Steps are overlay pixels in 1024ths per region pixel. An overlay 300 wide on a region 200 wide
  // gives 1536, or 1.5 pixels, so the fourth column reads overlay column 4608 >> 10 = 4. Rounding
  // the step down keeps the last index inside the overlay.
  const int64_t sx = (static_cast<int64_t>(overlayWidth) << 10) / (region.right - region.left);
  const int64_t sy = (static_cast<int64_t>(overlayHeight) << 10) / (region.bottom - region.top);
  int64_t ay = 0;
  for (int y = region.top; y < region.bottom; ++y, ay += sy) {
    int64_t ax = 0;
    const int64_t orow = (ay >> 10) * overlayWidth;
    for (int x = region.left; x < region.right; ++x, ax += sx) {
      const uint32_t o = overlay[orow + (ax >> 10)];
      const int a = static_cast<int>(o >> 24);
      uint32_t& p = At(dst, width, x, y);
      // Both products are divided separately and rounded down, so the sum cannot pass 255. With a
      // = 128, c = 200 and v = 100 the result is 99 + 50 = 149. An alpha of 0 keeps c and 255
      // gives v.
      auto blend = [a](int c, int v) { return c * (255 - a) / 255 + a * v / 255; };
      p = Rgb(blend(GetRValue(p), GetRValue(o)), blend(GetGValue(p), GetGValue(o)),
              blend(GetBValue(p), GetBValue(o)));
    }
  }
  return 1;
}

int qorZQVEffect_Convert(ZQV_IMAGE_CONVERSION conversion, uint32_t* px, size_t length, int width,
                         int height) {
  if (!ImageFits(length, width, height)) return 0;
  const int64_t n = static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < n; ++i) {
    uint32_t& p = px[i];
    const int a = static_cast<int>(p >> 24);
    const int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
    switch (conversion) {
      case kZqvRgbToBgr:
        // The alpha is replaced by full opacity as well.
        p = Rgb(b, g, r);
        break;
      case kZqvAlphaOnBlack:
        // Opaque pixels are skipped because the formula would leave them as they are. Alpha 128
        // turns 200 into 100, and alpha 0 gives black.
        if (a < 255) p = Rgb(a * r / 255, a * g / 255, a * b / 255);
        break;
      case kZqvAlphaOnWhite:
        // Adds the share of white that shows through, 255 - a. Alpha 128 turns 200 into 100 + 127
        // = 227. The scaled channel is at most a, so the sum stays within 255.
        if (a < 255) p = Rgb(a * r / 255 + 255 - a, a * g / 255 + 255 - a, a * b / 255 + 255 - a);
        break;
    }
  }
  return 1;
}

int qorZQVEffect_ChangePixelToTransparent(uint32_t* px, size_t length, int count, uint32_t colour) {
  // The sign is tested first, since a negative count would become a huge size_t in the cast.
  if (count < 0 || static_cast<size_t>(count) > length) return 0;
  for (int i = 0; i < count; ++i) {
    // All 32 bits must match, alpha included, so the same colour with another alpha is left alone.
    if (px[i] == colour) px[i] = kTransparentWhite;
  }
  return 1;
}
