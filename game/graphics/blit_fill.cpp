// Rectangle fill and line operations: one colour, given in any format,
// written or blended over a rectangle or along a Bresenham line. The colour
// is converted, and for the blends multiplied by its alpha, once per call.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "BlitPixel.h"
#include "CBlit.h"
#include "CRenderSurfaceBuffer.h"

namespace {

namespace FP = BlitPixel;

// Fills rectangles and draws lines for the CBlit entry points at the end, which differ only in
// pixel format, alpha test and blend, all fixed at compile time. Control runs from an entry point
// to FillWalk or LineWalk, which calls FillArgb for the colour, builds one FillColor from it and
// then writes pixels through that object. Plain fills bypass Plot for long runs and copy a
// prepared pattern. Nothing here clips, so the descriptor must already describe pixels inside the
// buffer. No state is kept between calls.
enum class FillBlend { None, SrcInvAdd, SrcOneAdd, OneOne };

// The colour of one call, ready to plot into a D pixel.
template <class D, FillBlend B>
struct FillColor {
  // Stays 0 for the blends on colour formats, which work from the channels below instead.
  uint32_t value = 0;      // packed, FillBlend::None
  FP::ARGB s{};            // the colour's channels
  FP::ARGB alphaTimesS{};  // a * s per channel
  uint32_t invAlpha = 0;   // 255 - a

  explicit FillColor(uint32_t argb) {
    s = FP::A8R8G8B8::Unpack(argb);
    // Depth is tested first because it must not go through channel packing: the low 24 bits are
    // kept as they are, so 0x12345678 is stored as 0x345678.
    if constexpr (std::is_same_v<D, FP::Z32>)
      value = argb & 0xFFFFFF;
    else if constexpr (B == FillBlend::None)
      value = D::Pack(s);
    // The alpha slot is 0 because Plot never reads it; blended pixels are packed with alpha 255. A
    // product is at most 255 * 255 = 65025.
    alphaTimesS = {0, s.a * s.r, s.a * s.g, s.a * s.b};
    invAlpha = 255 - s.a;
  }

  // Blends one channel: as is the premultiplied source, sc the plain source and d the destination.
  // Each blend uses only some of them.
  uint32_t Channel(uint32_t as, uint32_t sc, uint32_t d) const {
    if constexpr (B == FillBlend::SrcInvAdd) {
      // The shift divides by 256, not 255, so results land slightly low. With alpha 128, source
      // 200 and destination 100: (25600 + 127 * 100) >> 8 = 149. Opaque 255 gives 65025 >> 8 =
      // 254.
      const uint32_t v = (as + invAlpha * d) >> 8;
      return v > 254 ? 255 : v;
    } else if constexpr (B == FillBlend::SrcOneAdd) {
      // The destination keeps its full weight, so the sum can pass 255 and needs the clamp below:
      // alpha 128 and source 200 add 100, and over a destination of 200 the 300 becomes 255.
      const uint32_t v = d + (as >> 8);
      return v > 255 ? 255 : v;
    } else {
      // Takes the source channel without its alpha, so alpha matters to this blend only through
      // the alpha test.
      return FP::BlendOneOne(sc, d);
    }
  }

  void Plot(uint8_t* p) const {
    if constexpr (B == FillBlend::None) {
      D::Store(p, value);
    } else {
      // Blending reads the destination first, so drawing the same shape twice changes the pixels
      // twice, unlike a plain fill.
      const FP::ARGB o = D::Unpack(D::Load(p, nullptr));
      const FP::ARGB r{255, Channel(alphaTimesS.r, s.r, o.r), Channel(alphaTimesS.g, s.g, o.g),
                       Channel(alphaTimesS.b, s.b, o.b)};
      D::Store(p, D::Pack(r));
    }
  }
};

// The colour as A8R8G8B8 (z32 passes through); false when the alpha test
// rejects it and nothing is to be drawn.
template <bool AlphaTest>
bool FillArgb(RSBFormat format, const void* color, uint32_t& argb) {
  // The colour's bytes are read according to format, so the two must match. argb is set even when
  // the result is false.
  argb = CRSBFrag::ConvertTo_A8R8G8B8(format, color);
  // One colour serves the whole shape, so the test is made once, not per pixel. Only alpha 0 is
  // rejected; alpha 1 passes.
  return !(AlphaTest && (argb >> 24) == 0);
}

// One row. Plain fills copy a pattern of 64 bytes' worth of whole pixels
// (48 bytes for 24-bit pixels), built once per row, then finish pixel by
// pixel; blends are a plain loop the compiler vectorises.
template <class D, FillBlend B>
void FillRow(uint8_t* p, int n, const FillColor<D, B>& color) {
  if constexpr (B == FillBlend::None) {
    // The pattern must end on a pixel boundary, or the next copy would start in the middle of a
    // pixel. That gives 16 pixels at 4 bytes, 32 at 2 bytes and 16 at 3 bytes.
    constexpr int kPixels = D::kBytes == 3 ? 16 : 64 / D::kBytes;
    constexpr int kBytes = kPixels * D::kBytes;
    if (n >= kPixels) {
      uint8_t pattern[kBytes];
      for (int k = 0; k < kPixels; ++k) D::Store(pattern + k * D::kBytes, color.value);
      // Both n and p move on, so the loop below finishes exactly the remainder: 40 pixels of 2
      // bytes take one copy of 32, then 8 single plots.
      for (; n >= kPixels; n -= kPixels, p += kBytes) memcpy(p, pattern, kBytes);
    }
  }
  for (int k = 0; k < n; ++k) color.Plot(p + static_cast<ptrdiff_t>(k) * D::kBytes);
}

template <class D, bool AlphaTest, FillBlend B>
void FillWalk(const CBlit::RectangleOpDesc& op) {
  uint32_t argb;
  if (!FillArgb<AlphaTest>(op.colorFormat, op.color, argb)) return;
  // A zero or negative size draws nothing, but the colour has already been read by then, so it
  // must be valid even for an empty rectangle.
  if (op.width <= 0 || op.height <= 0) return;
  const FillColor<D, B> color(argb);
  uint8_t* row = op.dst;
  // The pitch is in bytes and is added whole, so any padding between rows is left untouched.
  for (int r = 0; r < op.height; ++r, row += op.dstPitch) FillRow<D, B>(row, op.width, color);
}

// Turns dx and dy into their absolute values and gives the steps, twice the
// deltas and the major-axis offsets at which the walk stops (the end point
// itself is never drawn).
void CBlit_SetUpForBresenham(int& lastX, int& lastY, int& twoDX, int& twoDY, int& stepX, int& stepY,
                             int& dx, int& dy) {
  // The stop offset keeps the sign of the delta and must be taken before dx is negated: dx = -5
  // gives lastX = -4, stepX = -1 and dx = 5.
  if (dx > 0) {
    lastX = dx - 1, stepX = 1;
  } else if (dx < 0) {
    lastX = dx + 1, stepX = -1, dx = -dx;
  } else {
    lastX = 0, stepX = 0;
  }
  if (dy > 0) {
    lastY = dy - 1, stepY = 1;
  } else if (dy < 0) {
    lastY = dy + 1, stepY = -1, dy = -dy;
  } else {
    lastY = 0, stepY = 0;
  }
  twoDX = 2 * dx;
  twoDY = 2 * dy;
}

// Draws from op.dst, the start pixel, towards (dx, dy). For dx = 5, dy = 2 the pixels are (0,0),
// (1,0), (2,1), (3,1) and (4,2).
template <class D, bool AlphaTest, FillBlend B>
void LineWalk(const CBlit::LineOpDesc& op) {
  uint32_t argb;
  if (!FillArgb<AlphaTest>(op.colorFormat, op.color, argb)) return;
  const FillColor<D, B> color(argb);
  const ptrdiff_t pitch = op.dstPitch;
  auto plot = [&](int x, int y) {
    // x and y are offsets from the start and go negative for lines running left or up, so the
    // arithmetic has to stay signed.
    color.Plot(op.dst + y * pitch + static_cast<ptrdiff_t>(x) * D::kBytes);
  };

  int lastX, lastY, twoDX, twoDY, stepX, stepY, dx = op.dx, dy = op.dy;
  CBlit_SetUpForBresenham(lastX, lastY, twoDX, twoDY, stepX, stepY, dx, dy);
  int x = 0, y = 0;
  // The start is drawn before any length check, so a line with both deltas 0 still gives one
  // pixel.
  plot(0, 0);
  // The minor axis steps when err is 0.
  if (dx >= dy) {
    // Covers major lengths 0 and 1. Without it x would step past 0 at once and miss the equality
    // test that ends the loop.
    if (lastX == 0) return;
    // Starting at 2 * dy - dx puts the first minor step at the half-way point. An exact tie steps:
    // dx = 2, dy = 1 starts at 0 and draws (0,0), (1,1).
    int err = twoDY - dx;
    for (;;) {
      if (err >= 0) err -= twoDX, y += stepY;
      x += stepX;
      plot(x, y);
      if (x == lastX) return;
      err += twoDY;
    }
  } else {
    if (lastY == 0) return;
    // The same walk with the axes swapped, for steep lines. With dx = -1, dy = 3 it draws (0,0),
    // (0,1), (-1,2).
    int err = twoDX - dy;
    for (;;) {
      if (err >= 0) err -= twoDY, x += stepX;
      y += stepY;
      plot(x, y);
      if (y == lastY) return;
      err += twoDX;
    }
  }
}

using ROp = CBlit::RectangleOpDesc;
using LOp = CBlit::LineOpDesc;
constexpr FillBlend kFillPlain = FillBlend::None;
constexpr FillBlend kFillMix = FillBlend::SrcInvAdd;
constexpr FillBlend kFillAdd = FillBlend::SrcOneAdd;
constexpr FillBlend kFillOneOne = FillBlend::OneOne;

}  // namespace

// clang-format off
void CBlit::Rectangle_To_Z32(const ROp& o) { FillWalk<FP::Z32, false, kFillPlain>(o); }
void CBlit::Rectangle_To_A8B8G8R8(const ROp& o) { FillWalk<FP::A8B8G8R8, false, kFillPlain>(o); }
void CBlit::Rectangle_To_X8R8G8B8_SrcAlphaTest_OneOneAdd(const ROp& o) { FillWalk<FP::X8R8G8B8, true, kFillOneOne>(o); }
void CBlit::Rectangle_To_X8R8G8B8_SrcAlphaTest_SrcAlphaOneAdd(const ROp& o) { FillWalk<FP::X8R8G8B8, true, kFillAdd>(o); }
// The alpha test also protects the destination here: at alpha 0 the blend would turn 200 into 255
// * 200 >> 8 = 199.
void CBlit::Rectangle_To_X8R8G8B8_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const ROp& o) { FillWalk<FP::X8R8G8B8, true, kFillMix>(o); }
// Alpha only decides whether to draw; a colour that passes is written unmixed, whatever its alpha.
void CBlit::Rectangle_To_X8R8G8B8_SrcAlphaTest(const ROp& o) { FillWalk<FP::X8R8G8B8, true, kFillPlain>(o); }
void CBlit::Rectangle_To_X8R8G8B8(const ROp& o) { FillWalk<FP::X8R8G8B8, false, kFillPlain>(o); }
void CBlit::Rectangle_To_B8G8R8(const ROp& o) { FillWalk<FP::B8G8R8, false, kFillPlain>(o); }
void CBlit::Rectangle_To_X14R6G6B6_SrcAlphaTest_OneOneAdd(const ROp& o) { FillWalk<FP::X14R6G6B6, true, kFillOneOne>(o); }
void CBlit::Rectangle_To_X14R6G6B6_SrcAlphaTest_SrcAlphaOneAdd(const ROp& o) { FillWalk<FP::X14R6G6B6, true, kFillAdd>(o); }
void CBlit::Rectangle_To_X14R6G6B6_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const ROp& o) { FillWalk<FP::X14R6G6B6, true, kFillMix>(o); }
void CBlit::Rectangle_To_X14R6G6B6_SrcAlphaTest(const ROp& o) { FillWalk<FP::X14R6G6B6, true, kFillPlain>(o); }
void CBlit::Rectangle_To_X14R6G6B6(const ROp& o) { FillWalk<FP::X14R6G6B6, false, kFillPlain>(o); }
void CBlit::Rectangle_To_R4G4B4A4(const ROp& o) { FillWalk<FP::R4G4B4A4, false, kFillPlain>(o); }
void CBlit::Rectangle_To_R5G5B5A1(const ROp& o) { FillWalk<FP::R5G5B5A1, false, kFillPlain>(o); }
void CBlit::Rectangle_To_R5G6B5_SrcAlphaTest_OneOneAdd(const ROp& o) { FillWalk<FP::R5G6B5, true, kFillOneOne>(o); }
void CBlit::Rectangle_To_R5G6B5_SrcAlphaTest_SrcAlphaOneAdd(const ROp& o) { FillWalk<FP::R5G6B5, true, kFillAdd>(o); }
void CBlit::Rectangle_To_R5G6B5_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const ROp& o) { FillWalk<FP::R5G6B5, true, kFillMix>(o); }
void CBlit::Rectangle_To_R5G6B5_SrcAlphaTest(const ROp& o) { FillWalk<FP::R5G6B5, true, kFillPlain>(o); }
void CBlit::Rectangle_To_R5G6B5(const ROp& o) { FillWalk<FP::R5G6B5, false, kFillPlain>(o); }

// The line entries pair names, tests and blends just as the rectangles do, so a new format needs
// both sets kept in step.
void CBlit::Line_To_X8R8G8B8_SrcAlphaTest_OneOneAdd(const LOp& o) { LineWalk<FP::X8R8G8B8, true, kFillOneOne>(o); }
void CBlit::Line_To_X8R8G8B8_SrcAlphaTest_SrcAlphaOneAdd(const LOp& o) { LineWalk<FP::X8R8G8B8, true, kFillAdd>(o); }
void CBlit::Line_To_X8R8G8B8_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const LOp& o) { LineWalk<FP::X8R8G8B8, true, kFillMix>(o); }
void CBlit::Line_To_X8R8G8B8_SrcAlphaTest(const LOp& o) { LineWalk<FP::X8R8G8B8, true, kFillPlain>(o); }
void CBlit::Line_To_X8R8G8B8(const LOp& o) { LineWalk<FP::X8R8G8B8, false, kFillPlain>(o); }
void CBlit::Line_To_X14R6G6B6_SrcAlphaTest_OneOneAdd(const LOp& o) { LineWalk<FP::X14R6G6B6, true, kFillOneOne>(o); }
void CBlit::Line_To_X14R6G6B6_SrcAlphaTest_SrcAlphaOneAdd(const LOp& o) { LineWalk<FP::X14R6G6B6, true, kFillAdd>(o); }
void CBlit::Line_To_X14R6G6B6_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const LOp& o) { LineWalk<FP::X14R6G6B6, true, kFillMix>(o); }
void CBlit::Line_To_X14R6G6B6_SrcAlphaTest(const LOp& o) { LineWalk<FP::X14R6G6B6, true, kFillPlain>(o); }
void CBlit::Line_To_X14R6G6B6(const LOp& o) { LineWalk<FP::X14R6G6B6, false, kFillPlain>(o); }
void CBlit::Line_To_R5G6B5_SrcAlphaTest_OneOneAdd(const LOp& o) { LineWalk<FP::R5G6B5, true, kFillOneOne>(o); }
void CBlit::Line_To_R5G6B5_SrcAlphaTest_SrcAlphaOneAdd(const LOp& o) { LineWalk<FP::R5G6B5, true, kFillAdd>(o); }
void CBlit::Line_To_R5G6B5_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const LOp& o) { LineWalk<FP::R5G6B5, true, kFillMix>(o); }
void CBlit::Line_To_R5G6B5_SrcAlphaTest(const LOp& o) { LineWalk<FP::R5G6B5, true, kFillPlain>(o); }
void CBlit::Line_To_R5G6B5(const LOp& o) { LineWalk<FP::R5G6B5, false, kFillPlain>(o); }
// clang-format on
