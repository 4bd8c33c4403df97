// Image utilities: scaling, stamp styling and embossing, colour models and depth conversion of
// raw pixel arrays.
#include "zqv_imageutil.h"

#include <cmath>
#include <cstdio>

#include "qor_pf.h"
#include "zqv_callbacks.h"
#include "zqv_context.h"

namespace {

// Style numbers above this limit fall back to template 1 in qorZQV_ImageStyling; lower values go
// into the file name as given.
constexpr int kStampStyles = 5;
// A template byte of this value leaves its pixel unchanged, because the shift is twice the
// distance from it.
constexpr int kTemplateNeutral = 138;
// Caps brightening only: template byte 163 gives (163 - 138) * 2 = 50, and brighter bytes add no
// more. Darkening has no such cap.
constexpr int kTemplateMaxLift = 50;

// The resizers call this first because Step divides by the target size and their clamps need a
// last source index of at least 0.
bool Sizes(int a, int b, int c, int d) { return a > 0 && b > 0 && c > 0 && d > 0; }

// Source distance per target pixel, with 10 fractional bits and rounded down. Shrinking 100 to 30
// gives 102400 / 30 = 3413, and Map sends target 29 to 98977 >> 10 = 96. The 64-bit maths keeps
// the shift and the later product from overflowing.
int64_t Step(int from, int to) { return (static_cast<int64_t>(from) << 10) / to; }
int Map(int d, int64_t step) { return static_cast<int>((static_cast<int64_t>(d) * step) >> 10); }
int Clamp(int v, int hi) { return v < 0 ? 0 : v > hi ? hi : v; }

// Addresses a packed 3-byte pixel in rows without padding. Nothing checks x or y, so callers must
// keep them inside the image.
const uint8_t* Px(const uint8_t* img, int width, int x, int y) {
  return img + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
}
uint8_t* Px(uint8_t* img, int width, int x, int y) {
  return img + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
}

// Average of the four diagonal neighbours of (sx, sy), clamped to the image.
template <typename Get>
int Corners(int sx, int sy, int w, int h, Get get) {
  // Neighbours beyond an edge collapse onto the edge, so at (0, 0) the samples are (0, 0), (1, 0),
  // (0, 1) and (1, 1). Away from the edges the centre pixel itself has no share in the result, and
  // the division by 4 rounds down.
  const int l = sx - 1 < 0 ? 0 : sx - 1, r = sx + 1 > w - 1 ? w - 1 : sx + 1;
  const int t = sy - 1 < 0 ? 0 : sy - 1, b = sy + 1 > h - 1 ? h - 1 : sy + 1;
  return (get(l, t) + get(r, t) + get(l, b) + get(r, b)) >> 2;
}

void Key(uint8_t* p, uint8_t r, uint8_t g, uint8_t b) {
  p[0] = r;
  p[1] = g;
  p[2] = b;
}

// Widens 5-6-5 fields to 8 bits by repeating their top bits in the free low bits, so that the full
// range is reached: 31 becomes 248 | 7 = 255 and 0 stays 0.
void Expand(uint16_t w, uint8_t* r, uint8_t* g, uint8_t* b) {
  const uint32_t r5 = w >> 11, g6 = (w >> 5) & 0x3F, b5 = w & 0x1F;
  *r = static_cast<uint8_t>((r5 << 3) | (r5 >> 2));
  *g = static_cast<uint8_t>((g6 << 2) | (g6 >> 4));
  *b = static_cast<uint8_t>((b5 << 3) | (b5 >> 2));
}

// Scales each channel to its field width, rounding to nearest: red 4 gives 251 / 255 = 0 and red 5
// gives 282 / 255 = 1. Channels must lie in 0 to 255, or a field would spill into its neighbour.
uint16_t Rounded565(int r, int g, int b) {
  return static_cast<uint16_t>(((r * 31 + 127) / 255) << 11 | ((g * 63 + 127) / 255) << 5 |
                               ((b * 31 + 127) / 255));
}

}  // namespace

extern "C" {

// A positive margin leaves a frame of that many pixels in dst unwritten; inside it, pixels are
// still mapped from the full image coordinates, not shifted by the margin. Mode 0 takes the
// nearest sample, 1 averages it with its right neighbour, and 2 averages the four diagonal
// neighbours.
int _qorZQV_24BitColorImageResizeOffsetMapping(const uint8_t* src, int sw, int sh, uint8_t* dst,
                                               int dw, int dh, int margin, int mode) {
  if (src == nullptr || dst == nullptr || !Sizes(sw, sh, dw, dh)) return 0;
  // Equal sizes are copied pixel by pixel whatever the mode, so no smoothing happens here.
  if (sw == dw && sh == dh) {
    for (int y = margin < 0 ? 0 : margin; y < sh - margin; ++y)
      for (int x = margin < 0 ? 0 : margin; x < sw - margin; ++x)
        QorPF_MemCopy(Px(dst, dw, x, y), Px(src, sw, x, y), 3);
    return 1;
  }
  // An unknown mode counts as success but leaves dst untouched.
  if (mode < 0 || mode > 2) return 1;
  const int64_t xs = Step(sw, dw), ys = Step(sh, dh);
  for (int y = margin < 0 ? 0 : margin; y < dh - margin; ++y) {
    const int sy = Clamp(Map(y, ys), sh - 1);
    for (int x = margin < 0 ? 0 : margin; x < dw - margin; ++x) {
      const int sx = Clamp(Map(x, xs), sw - 1);
      uint8_t* out = Px(dst, dw, x, y);
      for (int k = 0; k < 3; ++k) {
        if (mode == 0) {
          out[k] = Px(src, sw, sx, sy)[k];
        } else if (mode == 1) {
          // In the last column the right neighbour is the pixel itself, which keeps the read
          // inside the row.
          const int nx = sx + 1 > sw - 1 ? sw - 1 : sx + 1;
          out[k] = static_cast<uint8_t>((Px(src, sw, sx, sy)[k] + Px(src, sw, nx, sy)[k]) >> 1);
        } else {
          out[k] = static_cast<uint8_t>(Corners(sx, sy, sw, sh, [&](int cx, int cy) {
            return static_cast<int>(Px(src, sw, cx, cy)[k]);
          }));
        }
      }
    }
  }
  return 1;
}

// Fills one horizontal band of dst with the source scaled from its top row, so a caller makes one
// call per band to fill the whole picture. dst is the start of the full dw x dh image, not of the
// band.
int _qorZQV_24BitColorImageResizeOffsetMappingForMultiFrame(const uint8_t* src, int sw, int sh,
                                                            uint8_t* dst, int dw, int dh, int bands,
                                                            int band) {
  if (src == nullptr || dst == nullptr || !Sizes(sw, sh, dw, dh) || bands < 1 || band < 0 ||
      band >= bands)
    return 0;
  if (sw == dw && sh == dh && bands == 1) {
    QorPF_MemCopy(dst, src, static_cast<size_t>(sw) * static_cast<size_t>(sh) * 3);
    return 1;
  }
  // The width ratio serves both axes, which keeps the proportions. A band taller than the scaled
  // source therefore runs past its last row, and the clamp on sy repeats that row.
  const int64_t step = Step(sw, dw);
  // Each band ends where the next starts, so rounding leaves neither gaps nor overlaps: 100 rows
  // in 3 bands split at 0, 33, 66 and 100.
  const int y0 = static_cast<int>(static_cast<int64_t>(band) * dh / bands);
  const int y1 = static_cast<int>(static_cast<int64_t>(band + 1) * dh / bands);
  for (int y = y0; y < y1; ++y) {
    const int sy = Clamp(Map(y - y0, step), sh - 1);
    for (int x = 0; x < dw; ++x) {
      const int sx = Clamp(Map(x, step), sw - 1);
      const int nx = sx + 1 > sw - 1 ? sw - 1 : sx + 1;
      uint8_t* out = Px(dst, dw, x, y);
      for (int k = 0; k < 3; ++k)
        out[k] = static_cast<uint8_t>((Px(src, sw, sx, sy)[k] + Px(src, sw, nx, sy)[k]) >> 1);
    }
  }
  return 1;
}

// Nearest-sample scaling. The destination comes first here, unlike in the offset-mapping functions
// above.
int _qorZQV_ImageResizeNN24(uint8_t* dst, int dw, int dh, const uint8_t* src, int sw, int sh) {
  if (src == nullptr || dst == nullptr || !Sizes(sw, sh, dw, dh)) return 0;
  const int64_t xs = Step(sw, dw), ys = Step(sh, dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x)
      QorPF_MemCopy(Px(dst, dw, x, y),
                    Px(src, sw, Clamp(Map(x, xs), sw - 1), Clamp(Map(y, ys), sh - 1)), 3);
  return 1;
}

// Gives the same diagonal average as mode 2 of the offset mapping, without a margin. The fraction
// of the mapped position is dropped rather than used as a weight, and equal sizes have no
// shortcut, so they are smoothed too.
int _qorZQV_ImageResizeBL24(uint8_t* dst, int dw, int dh, const uint8_t* src, int sw, int sh) {
  if (src == nullptr || dst == nullptr || !Sizes(sw, sh, dw, dh)) return 0;
  const int64_t xs = Step(sw, dw), ys = Step(sh, dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      const int sx = Clamp(Map(x, xs), sw - 1), sy = Clamp(Map(y, ys), sh - 1);
      for (int k = 0; k < 3; ++k)
        Px(dst, dw, x, y)[k] = static_cast<uint8_t>(Corners(sx, sy, sw, sh, [&](int cx, int cy) {
          return static_cast<int>(Px(src, sw, cx, cy)[k]);
        }));
    }
  return 1;
}

// Averages each 16-bit element as one whole number, without splitting it into colour fields. Sizes
// count elements, and rows have no padding.
int _qorZQV_ImageResizeBL16(uint16_t* dst, int dw, int dh, const uint16_t* src, int sw, int sh) {
  if (src == nullptr || dst == nullptr || !Sizes(sw, sh, dw, dh)) return 0;
  const int64_t xs = Step(sw, dw), ys = Step(sh, dh);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      const int sx = Clamp(Map(x, xs), sw - 1), sy = Clamp(Map(y, ys), sh - 1);
      dst[static_cast<size_t>(y) * dw + x] =
          static_cast<uint16_t>(Corners(sx, sy, sw, sh, [&](int cx, int cy) {
            return static_cast<int>(src[static_cast<size_t>(cy) * sw + cx]);
          }));
    }
  return 1;
}

// Adds delta to all three channels and saturates each on its own, so 250 + 10 becomes 255 instead
// of wrapping. The position is not checked: callers pass only pixels inside the image. The last
// four parameters are ignored.
int _qorZQV_ChangeImageIntensityValue(uint8_t* image, int width, int x, int y, int delta, int, int,
                                      int, int) {
  if (image == nullptr) return 0;
  uint8_t* p = Px(image, width, x, y);
  for (int k = 0; k < 3; ++k) {
    const int v = p[k] + delta;
    p[k] = static_cast<uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : v);
  }
  return 1;
}

// Computes c * (a / b)^n, cut towards zero: a = 3, b = 4, n = 2, c = 100 gives 900 / 16 = 56.
// Power 0 yields c, a negative power yields 0, and a zero b with a positive power also yields 0.
int32_t _qorZQV_GetBoundaryStrength(int32_t a, int32_t b, int32_t n, int32_t c) {
  if (n < 0) return 0;
  // Exact while the powers stay in 32 bits; beyond that the ratio is taken in floating point
  // instead of letting the products wrap.
  int64_t pa = 1, pb = 1;
  bool exact = true;
  for (int32_t i = 0; i < n && exact; ++i) {
    pa *= a;
    pb *= b;
    // Checking after every step keeps the 64-bit products exact: both factors fit in 32 bits, so a
    // product is at most 2^62 in size.
    exact = pa >= INT32_MIN && pa <= INT32_MAX && pb >= INT32_MIN && pb <= INT32_MAX;
  }
  if (exact) {
    if (pb == 0) return 0;
    const int64_t top = static_cast<int64_t>(c) * pa;
    // A scaled numerator too large for 32 bits falls through to the floating-point path.
    if (top >= INT32_MIN && top <= INT32_MAX) return static_cast<int32_t>(top / pb);
  }
  if (b == 0) return 0;
  const long double v = static_cast<long double>(c) * std::pow(static_cast<long double>(a) / b, n);
  // Saturates before the cast, since converting an out-of-range floating value to an integer is
  // undefined.
  if (!(v > INT32_MIN && v < INT32_MAX)) return v > 0 ? INT32_MAX : INT32_MIN;
  return static_cast<int32_t>(v);
}

// Shifts the pixels that exactly match the key colour by step per channel, clamped to 0 to 255;
// other pixels stay as they are. Each pixel is tested once, so a shifted one is not shifted again.
// An empty image succeeds, a null one fails.
int qorZQV_ReplaceBackgroundPixels(uint8_t* image, int width, int height, int step, uint8_t kr,
                                   uint8_t kg, uint8_t kb) {
  if (image == nullptr) return 0;
  if (width <= 0 || height <= 0) return 1;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < n; ++i) {
    uint8_t* p = image + 3 * i;
    if (p[0] != kr || p[1] != kg || p[2] != kb) continue;
    for (int k = 0; k < 3; ++k) {
      const int v = p[k] + step;
      p[k] = static_cast<uint8_t>(v > 255 ? 255 : v < 0 ? 0 : v);
    }
  }
  return 1;
}

// Shades the image with a template loaded through the application callback, one byte per pixel in
// unpadded rows. Name, load result and length are all checked before the first pixel is written,
// so a return of 0 leaves the image as it was.
int qorZQV_ImageStyling(void* app, uint8_t* image, int width, int height, int style, int, int,
                        uint8_t kr, uint8_t kg, uint8_t kb) {
  if (image == nullptr || width <= 0 || height <= 0 ||
      QorZQV_AppCB_LoadJPEGFileToJPEGImage == nullptr)
    return 0;
  char name[kZqvPathArea + 64];
  const int written =
      std::snprintf(name, sizeof name, "%sUserStamp_Template_%d_%d_%d.raw",
                    qorZQV_GetStampTemplatePath(), style > kStampStyles ? 1 : style, width, height);
  // snprintf returns the length it wanted, so a value at or above the buffer size means a cut-off
  // name, which must not be loaded.
  if (written < 0 || static_cast<size_t>(written) >= sizeof name) return 0;
  uint8_t* bytes = nullptr;
  int count = 0;
  const int rc = QorZQV_AppCB_LoadJPEGFileToJPEGImage(app, name, &bytes, &count);
  // The template must hold one byte for every pixel of the image.
  const uint64_t need = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (rc != 0 || bytes == nullptr || count <= 0 || static_cast<uint64_t>(count) < need) {
    // The buffer from the callback is owned here and released on both the failure and the success
    // path, so the callback has to allocate it in a way that fits this release.
    QorPF_MemFreeRelease(bytes);
    return 0;
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int t = bytes[static_cast<size_t>(y) * width + x];
      // Zero is a marker, not a brightness: it paints the key colour. Through the formula below it
      // would give -276 and turn the pixel black.
      if (t == 0) {
        Key(Px(image, width, x, y), kr, kg, kb);
        continue;
      }
      // Byte 120 darkens by 36; byte 200 would lift by 124 and is held to 50.
      int delta = (t - kTemplateNeutral) * 2;
      if (delta > kTemplateMaxLift) delta = kTemplateMaxLift;
      _qorZQV_ChangeImageIntensityValue(image, width, x, y, delta, 0, 0, 0, 0);
    }
  QorPF_MemFreeRelease(bytes);
  return 1;
}

// Darkens a border b pixels wide around the image and rounds its corners by painting the key
// colour outside a radius of b. A disabled effect, a null image and an empty one all return 1 with
// nothing done.
int qorZQV_ImageEmbossing(uint8_t* image, int W, int H, int enable, int b, int exponent,
                          int strength, int, uint8_t kr, uint8_t kg, uint8_t kb) {
  if (enable == 0) return 1;
  if (image == nullptr || W <= 0 || H <= 0) return 1;
  // Strength grows with the distance d from the inner edge of the border and reaches the full
  // value at d = b; the exponent shapes the curve.
  auto S = [&](int d) { return _qorZQV_GetBoundaryStrength(d, b, exponent, strength); };
  // Carries the bounds check that the intensity function leaves to its callers.
  auto darken = [&](int x, int y, int v) {
    if (x >= 0 && y >= 0 && x < W && y < H)
      _qorZQV_ChangeImageIntensityValue(image, W, x, y, -v, 0, 0, 0, 0);
  };
  // dx and dy are offsets from the corner's centre. With b = 10, pixel (0, 0) has radius 14 and
  // gets the key colour, while (5, 5) has radius 7 and is darkened by S(7). Squaring in double
  // avoids integer overflow.
  auto corner = [&](int x, int y, int dx, int dy) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    const int r =
        static_cast<int>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    if (r > b)
      Key(Px(image, W, x, y), kr, kg, kb);
    else
      darken(x, y, S(r));
  };
  // Loops stay inside the image whatever the border.
  const int bx = b < W ? b : W, by = b < H ? b : H;
  // While 2 * b fits in both W and H, the four sides and four corners do not overlap, so each
  // border pixel is treated once; a wider border makes them overlap and the darkening adds up.
  // With b at or below zero the later loops are empty as well, so nothing changes.
  if (b > 0) {
    for (int y = b; y < H - b; ++y)
      for (int x = 0; x < bx; ++x) darken(x, y, S(b - x));
    for (int y = 0; y < by; ++y)
      for (int x = 0; x < bx; ++x) corner(x, y, x - b, y - b);
    for (int y = 0; y < by; ++y)
      for (int x = b; x < W - b; ++x) darken(x, y, S(b - y));
    for (int y = 0; y < by; ++y)
      for (int x = W - b < 0 ? 0 : W - b; x < W; ++x) corner(x, y, x - (W - b) + 1, y - b);
  }
  const int rx = W - b < 0 ? 0 : W - b, ry = H - b < 0 ? 0 : H - b;
  // Distances here run from 0 at the inner edge to b - 1 at the last column, whereas the left side
  // runs from b at column 0 down to 1.
  for (int y = b < 0 ? 0 : b; y < H - b; ++y)
    for (int x = rx; x < W; ++x) darken(x, y, S(x - (W - b)));
  for (int y = ry; y < H; ++y)
    for (int x = rx; x < W; ++x) corner(x, y, x - (W - b) + 1, y - (H - b) + 1);
  for (int y = ry; y < H; ++y)
    for (int x = b < 0 ? 0 : b; x < W - b; ++x) darken(x, y, S(y - (H - b)));
  for (int y = ry; y < H; ++y)
    for (int x = 0; x < (b < W ? b : W); ++x) corner(x, y, x - b, y - (H - b));
  return 1;
}

// Takes channels of 0 to 255 and gives hue in degrees and saturation and value in percent, all by
// integer division. (200, 100, 50) gives hue 60 * 50 / 150 = 20, saturation 75 and value 78. Any
// output may be null; the return value is the hue, not a status.
int qorZQV_ImageUtil_Rgb2Hsv_Int(int r, int g, int b, int* hue, int* sat, int* val) {
  const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  int h = 0, s = 0;
  const int v = mx * 100 / 255;
  if (mx != 0) {
    s = 100 * (mx - mn) / mx;
    // Also protects the divisions below, since a nonzero saturation implies mx > mn. Near-greys
    // such as (255, 254, 254) round to saturation 0 and so get hue 0.
    if (s != 0) {
      if (r == mx)
        h = 60 * (g - b) / (mx - mn);
      else if (g == mx)
        h = 120 + 60 * (b - r) / (mx - mn);
      else
        h = 240 + 60 * (r - g) / (mx - mn);
      // Red at the maximum with more blue than green gives a negative angle: (200, 50, 100) yields
      // -20, stored as 340.
      if (h < 0) h += 360;
    }
  }
  if (hue != nullptr) *hue = h;
  if (sat != nullptr) *sat = s;
  if (val != nullptr) *val = v;
  return h;
}

// Integer inverse of the conversion above, but the rounding down means a round trip loses a
// little: hue 20, saturation 75, value 78 comes back as (198, 99, 49), not (200, 100, 50).
int qorZQV_ImageUtil_Hsv2Rgb_Int(int h, int s, int v, int* red, int* green, int* blue) {
  if (red == nullptr || green == nullptr || blue == nullptr) return 0;
  const int V = v * 255 / 100;
  if (s == 0) {
    *red = *green = *blue = V;
    return 1;
  }
  // 360 is the same angle as 0; unfolded it would select sector 6, which has no case.
  const int hh = h == 360 ? 0 : h;
  // Position inside the 60-degree sector in 1/1024 steps; hue 20 gives 341. Q falls and T rises
  // along the sector, while V and P are its highest and lowest channel.
  const int f = (hh % 60) * 1024 / 60;
  const int P = (100 - s) * v * 255 / 10000;
  const int Q = v * (100 - ((f * s) >> 10)) * 255 / 10000;
  const int T = v * (100 - (((1024 - f) * s) >> 10)) * 255 / 10000;
  int c[3];
  switch (hh / 60) {
    case 0:
      c[0] = V, c[1] = T, c[2] = P;
      break;
    case 1:
      c[0] = Q, c[1] = V, c[2] = P;
      break;
    case 2:
      c[0] = P, c[1] = V, c[2] = T;
      break;
    case 3:
      c[0] = P, c[1] = Q, c[2] = V;
      break;
    case 4:
      c[0] = T, c[1] = P, c[2] = V;
      break;
    case 5:
      c[0] = V, c[1] = P, c[2] = Q;
      break;
    // Hues above 360 end here: the outputs keep their old contents although the result is 1.
    default:
      return 1;
  }
  *red = c[0], *green = c[1], *blue = c[2];
  return 1;
}

// Works on channels from 0 to 1 and returns hue in degrees, with saturation and value also from 0
// to 1. Null outputs are skipped one by one, while Hsv2Rgb writes nothing if any of its outputs is
// null.
void Rgb2Hsv(float r, float g, float b, float* hue, float* sat, float* val) {
  const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const float s = mx == 0.0f ? 0.0f : (mx - mn) / mx;
  float h = 0.0f;
  if (s != 0.0f) {
    const double span = static_cast<double>(mx) - mn;
    // Hue in units of 60 degrees, centred on the strongest channel: around 0 for red, 2 for green
    // and 4 for blue. Only the red case can be negative, and it is wrapped by adding 360.
    double q;
    if (r == mx)
      q = (static_cast<double>(g) - b) / span;
    else if (g == mx)
      q = 2.0 + (static_cast<double>(b) - r) / span;
    else
      q = 4.0 + (static_cast<double>(r) - g) / span;
    h = static_cast<float>(q * 60.0);
    if (h < 0.0f) h += 360.0f;
  }
  if (hue != nullptr) *hue = h;
  if (sat != nullptr) *sat = s;
  if (val != nullptr) *val = mx;
}

void Hsv2Rgb(float h, float s, float v, float* red, float* green, float* blue) {
  if (red == nullptr || green == nullptr || blue == nullptr) return;
  if (s == 0.0f) {
    *red = *green = *blue = v;
    return;
  }
  // Hues from 360 up become 0 instead of wrapping, so 400 gives the same colour as 0, not 40.
  const float hh = h >= 360.0f ? 0.0f : h;
  const int i = static_cast<int>(hh / 60.0f);
  const float f = hh / 60.0f - static_cast<float>(i);
  const float p = v * (1.0f - s);
  const float q = static_cast<float>(v * (1.0 - static_cast<double>(s) * f));
  const float t = static_cast<float>(v * (1.0 - static_cast<double>(s) * (1.0 - f)));
  switch (i) {
    case 0:
      *red = v, *green = t, *blue = p;
      break;
    case 1:
      *red = q, *green = v, *blue = p;
      break;
    case 2:
      *red = p, *green = v, *blue = t;
      break;
    case 3:
      *red = p, *green = q, *blue = v;
      break;
    case 4:
      *red = t, *green = p, *blue = v;
      break;
    case 5:
      *red = v, *green = p, *blue = q;
      break;
    default:
      break;
  }
}

// Integer front for Rgb2Hsv: saturation and value are scaled to percent and the fractions cut off.
// Unlike the _Int variant it returns a plain 1, not the hue.
int qorZQV_ImageUtil_Rgb2Hsv(int r, int g, int b, int* hue, int* sat, int* val) {
  float h = 0, s = 0, v = 0;
  Rgb2Hsv(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
          static_cast<float>(b) / 255.0f, &h, &s, &v);
  if (hue != nullptr) *hue = static_cast<int>(h);
  if (sat != nullptr) *sat = static_cast<int>(s * 100.0f);
  if (val != nullptr) *val = static_cast<int>(v * 100.0f);
  return 1;
}

int qorZQV_ImageUtil_Hsv2Rgb(int h, int s, int v, int* red, int* green, int* blue) {
  if (red == nullptr || green == nullptr || blue == nullptr) return 0;
  // Starting from zero gives black when Hsv2Rgb finds no sector for the hue, as with -60, and
  // writes nothing.
  float r = 0, g = 0, b = 0;
  Hsv2Rgb(static_cast<float>(h), static_cast<float>(s) / 100.0f, static_cast<float>(v) / 100.0f, &r,
          &g, &b);
  *red = static_cast<int>(r * 255.0f);
  *green = static_cast<int>(g * 255.0f);
  *blue = static_cast<int>(b * 255.0f);
  return 1;
}

// The weights add up to 1024, so the shift by 10 maps white back to exactly 255. Channels beyond 0
// to 255 are not clamped before the cast.
uint8_t QOR_RGB888_TO_GRAY(int r, int g, int b) {
  return static_cast<uint8_t>((306 * r + 601 * g + 117 * b) >> 10);
}

uint8_t QOR_RGB565_TO_GRAY(uint16_t word) {
  uint8_t r, g, b;
  Expand(word, &r, &g, &b);
  const int v = (306 * r + 601 * g + 117 * b) >> 10;
  return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// Turns bottom-up BGR rows with padding into top-down packed RGB. Width 5 with a stride of 16
// yields rows of 15 bytes. The buffers must be separate, because the first source row lands on the
// last target row before that one has been read.
int QorImage_ConvertBmp24_to_Raw(const uint8_t* src, uint8_t* dst, int width, int height,
                                 int stride) {
  if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 ||
      static_cast<int64_t>(stride) < 3LL * width)
    return 0;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = src + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint8_t* out = dst + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
      out[3 * x] = in[3 * x + 2];
      out[3 * x + 1] = in[3 * x + 1];
      out[3 * x + 2] = in[3 * x];
    }
  }
  return 1;
}

// dd and sd are bits per pixel: 8 is grey, 16 is 5-6-5 with the low byte first, and 24 is three
// bytes in RGB order, or BGR if the matching flag is set. The flags matter only for 24-bit data.
// Rows are packed on both sides.
int QorImage_ConvertImageData(uint8_t* dst, int dd, int dbgr, const uint8_t* src, int sd, int sbgr,
                              int width, int height) {
  if ((dd != 8 && dd != 16 && dd != 24) || (sd != 8 && sd != 16 && sd != 24)) return 0;
  if (dst == nullptr || src == nullptr || width <= 0 || height <= 0) return 0;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Writing single bytes fixes the byte order on any host and needs no 16-bit alignment of dst.
  auto put16 = [&](size_t i, uint16_t w) {
    dst[2 * i] = static_cast<uint8_t>(w);
    dst[2 * i + 1] = static_cast<uint8_t>(w >> 8);
  };
  for (size_t i = 0; i < n; ++i) {
    if (sd == 8) {
      const int g = src[i];
      if (dd == 8) {
        dst[i] = src[i];
      } else if (dd == 16) {
        // Rounds grey to each field width: 128 gives 16 for red and blue and 32 for green, packed
        // as 0x8410.
        const int r5 = (g * 31 + 127) / 255, g6 = (g * 63 + 127) / 255;
        put16(i, static_cast<uint16_t>(r5 | g6 << 5 | r5 << 11));
      } else {
        dst[3 * i] = dst[3 * i + 1] = dst[3 * i + 2] = src[i];
      }
    } else if (sd == 16) {
      const uint16_t w = static_cast<uint16_t>(src[2 * i] | src[2 * i + 1] << 8);
      if (dd == 8) {
        dst[i] = QOR_RGB565_TO_GRAY(w);
      } else if (dd == 16) {
        put16(i, w);
      } else {
        uint8_t r, g, b;
        Expand(w, &r, &g, &b);
        dst[3 * i] = dbgr ? b : r;
        dst[3 * i + 1] = g;
        dst[3 * i + 2] = dbgr ? r : b;
      }
    } else {
      const uint8_t* p = src + 3 * i;
      // Puts the channels in RGB order first, so the grey and 16-bit branches need no order of
      // their own.
      const int r = sbgr ? p[2] : p[0], g = p[1], b = sbgr ? p[0] : p[2];
      if (dd == 8) {
        dst[i] = QOR_RGB888_TO_GRAY(r, g, b);
      } else if (dd == 16) {
        // Rounds to the nearest field value, so a 24-bit pixel widened by Expand returns to the
        // word it came from.
        put16(i, Rounded565(r, g, b));
      } else if (dbgr == sbgr) {
        // The flags are compared by value, so pass 0 or 1 for both; two different nonzero values
        // would take the swapping branch.
        QorPF_MemCopy(dst + 3 * i, p, 3);
      } else {
        dst[3 * i] = p[2];
        dst[3 * i + 1] = p[1];
        dst[3 * i + 2] = p[0];
      }
    }
  }
  return 1;
}

}  // extern "C"
