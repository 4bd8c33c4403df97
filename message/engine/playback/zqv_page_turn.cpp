// Page-turn effects: slide, cross-fade and side curl frames with their 1/128 trigonometric
// tables, and the drivers that show a turn stepwise, whole, during playback or with a page change.
#include <bit>
#include <cmath>
#include <cstring>

#include "qor_pf.h"
#include "zqv_animation.h"
#include "zqv_callbacks.h"
#include "zqv_message.h"

namespace {

// Builds the in-between pictures of a page turn and hands them to the application one after
// another. Two page images of equal size are combined by one of three effects, with s from 0 to 14
// telling how far the turn has come; the side curl takes its geometry from the degree tables
// below. Whole turns run through all their frames in one call. Stepwise turns keep their position
// in m_nAniSubStep and their second image in the foreground buffer, so
// QorZQV_PageTurnAnimationStart has to run before the stepwise draw calls. Frames are made in a
// temporary copy, leaving the page buffers as they were.
struct TrigTables {
  int32_t sin[360], cos[360], tan[360];
  TrigTables() {
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    for (int d = 0; d < 360; ++d) {
      // Adding 0.5 before the cast rounds positive values to the nearest integer, while negative
      // ones are cut towards zero: 30 degrees gives 64, but 270 degrees gives -127.5 and so -127.
      sin[d] = static_cast<int32_t>(std::sin(d * kRad) * 128.0 + 0.5);
      cos[d] = static_cast<int32_t>(std::cos(d * kRad) * 128.0 + 0.5);
      // The tangent is undefined at 90 and 270 degrees; 15000 serves as a very steep finite slope
      // there. The last curl frame uses the entry for 90 degrees as a divisor and a factor.
      tan[d] = d == 90 || d == 270 ? 15000 : static_cast<int32_t>(std::tan(d * kRad) * 128.0 + 0.5);
    }
    // Entries just past 270 degrees as the device tables hold them.
    tan[271] = -7333;
    // For 271, 272 and 274 degrees the formula gives -7332, -3664 and -1829, each one unit nearer
    // zero than the value set here.
    tan[272] = -3665;
    tan[274] = -1830;
  }
};
// Filled during static initialisation, so a static constructor in another source file may run
// before the entries are there.
const TrigTables g_trig;

// Wraps by one turn at most, so the angle must lie in -360..719. The curl's largest angle is 2 *
// (45 + 135) = 360, which becomes 0.
int Deg(int a) { return a < 0 ? a + 360 : a >= 360 ? a - 360 : a; }

// After this check bpp / 8 is either 2 or 3 bytes per pixel, and both sizes are positive; the
// effects rely on that.
bool FrameArgs(const uint8_t* a, const uint8_t* b, int w, int h, const uint8_t* o, int bpp) {
  return a != nullptr && b != nullptr && o != nullptr && w >= 1 && h >= 1 &&
         (bpp == 16 || bpp == 24);
}

// 16-bit pixels are stored low byte first whatever the host's byte order, and going byte by byte
// needs no alignment.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void PutWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// The top bits are repeated in the freed low bits so that full scale stays full scale: 31 becomes
// 248 | 7 = 255, and 0 stays 0.
void Widen(uint16_t v, int* c) {
  const int r5 = v >> 11, g6 = (v >> 5) & 0x3F, b5 = v & 0x1F;
  c[0] = (r5 << 3) | (r5 >> 2);
  c[1] = (g6 << 2) | (g6 >> 4);
  c[2] = (b5 << 3) | (b5 >> 2);
}
// Adding 127 before dividing by 255 rounds to the nearest level, so an unmixed value comes back as
// it was: 5-bit 16 widens to 132, and (132 * 31 + 127) / 255 is 16 again.
uint16_t Narrow(const int* c) {
  return static_cast<uint16_t>((c[0] * 31 + 127) / 255 << 11 | (c[1] * 63 + 127) / 255 << 5 |
                               (c[2] * 31 + 127) / 255);
}

// The 16-bit cross-fade of kFadeBlock pixels, written so that the compiler mixes them in vector
// lanes: the same widening, weights and rounding as Widen, the mix and Narrow, in 16-bit lanes.
// cb + (alpha * (ca - cb) >> 10) equals (beta * cb + alpha * ca) >> 10 because beta = 1024 - alpha,
// and (x + 1 + (x >> 8)) >> 8 equals x / 255 for every x up to 255 * 63 + 127.
constexpr size_t kFadeBlock = 16;

// At 255 * 31 + 127 = 8032 this gives (8032 + 1 + 31) >> 8 = 31, the same as the division.
uint16_t Div255(uint16_t x) { return static_cast<uint16_t>((x + 1 + (x >> 8)) >> 8); }
int16_t Widen5(uint16_t v) { return static_cast<int16_t>(v << 3 | v >> 2); }
int16_t Widen6(uint16_t v) { return static_cast<int16_t>(v << 2 | v >> 4); }
// The product is formed in int, since 255 * 1024 does not fit 16 bits; the shifted result does.
// With wa 0, wb 255 and alpha 68, -17340 >> 10 is -17 and the result 238, as in the one-by-one
// formula.
uint16_t MixChannel(int16_t wa, int16_t wb, int16_t alpha) {
  return static_cast<uint16_t>(wb +
                               static_cast<int16_t>(alpha * static_cast<int16_t>(wa - wb) >> 10));
}

void LoadWords(const uint8_t* p, uint16_t* w) {
  // Copied rather than cast, because the byte pointer need not be aligned for 16-bit access.
  std::memcpy(w, p, kFadeBlock * 2);
  if constexpr (std::endian::native == std::endian::big)
    for (size_t k = 0; k < kFadeBlock; ++k) w[k] = static_cast<uint16_t>(w[k] >> 8 | w[k] << 8);
}

// alpha has to lie in 0..1024: that keeps the mixed channels in 0..255 and the sums within the
// range where Div255 is exact.
void FadeBlock565(const uint8_t* a, const uint8_t* b, int16_t alpha, uint8_t* o) {
  uint16_t pa[kFadeBlock], pb[kFadeBlock], out[kFadeBlock];
  LoadWords(a, pa);
  LoadWords(b, pb);
  for (size_t k = 0; k < kFadeBlock; ++k) {
    const uint16_t r = MixChannel(Widen5(pa[k] >> 11), Widen5(pb[k] >> 11), alpha);
    const uint16_t g = MixChannel(Widen6(pa[k] >> 5 & 0x3F), Widen6(pb[k] >> 5 & 0x3F), alpha);
    const uint16_t bl = MixChannel(Widen5(pa[k] & 0x1F), Widen5(pb[k] & 0x1F), alpha);
    out[k] = static_cast<uint16_t>(Div255(static_cast<uint16_t>(r * 31 + 127)) << 11 |
                                   Div255(static_cast<uint16_t>(g * 63 + 127)) << 5 |
                                   Div255(static_cast<uint16_t>(bl * 31 + 127)));
  }
  if constexpr (std::endian::native == std::endian::big)
    for (size_t k = 0; k < kFadeBlock; ++k)
      out[k] = static_cast<uint16_t>(out[k] >> 8 | out[k] << 8);
  std::memcpy(o, out, sizeof out);
}

// Lightened copy of one pixel of B.
void Lighten(const uint8_t* src, uint8_t* dst, int bytes) {
  // A quarter of the channel on top of 191: 0 becomes 191 and 255 becomes 254, so the sum cannot
  // overflow a byte.
  if (bytes == 3) {
    for (int k = 0; k < 3; ++k) dst[k] = static_cast<uint8_t>((src[k] >> 2) + 191);
    return;
  }
  int c[3];
  Widen(Word(src), c);
  for (int& v : c) v = (v >> 2) + 191;
  PutWord(dst, Narrow(c));
}

ZQV_DRAWING_DATA& Drawing(ZQV_CONTEXT* ctx) { return ctx->m_TPageData.m_TDrawing; }

// Everything that copies a page image relies on m_nBufferSize bytes being present in both buffers.
bool BuffersReady(ZQV_CONTEXT* ctx) {
  const ZQV_DRAWING_DATA& d = Drawing(ctx);
  return d.m_pScreen != nullptr && d.m_pForeground != nullptr && d.m_nBufferSize > 0;
}

// The caller owns the copy and releases it with QorPF_MemFreeRelease; null means there was no
// memory.
uint8_t* CopyOf(ZQV_CONTEXT* ctx, const uint8_t* src) {
  const uint32_t n = Drawing(ctx).m_nBufferSize;
  auto* p = static_cast<uint8_t*>(QorPF_MemAllocRelease(n));
  if (p != nullptr) std::memcpy(p, src, n);
  return p;
}

// Hands a whole image to the application; a non-zero answer becomes the error code.
int Show(ZQV_CONTEXT* ctx, void* app, const uint8_t* image) {
  const ZQV_DRAWING_DATA& d = Drawing(ctx);
  // The members of ZQV_RECT are given in the order left, right, top, bottom.
  const ZQV_RECT whole{0, static_cast<int16_t>(d.m_nWidth), 0, static_cast<int16_t>(d.m_nHeight)};
  // Without a registered callback the image counts as shown.
  const int rc = QorZQV_AppCB_UpdateImageRegion != nullptr
                     ? QorZQV_AppCB_UpdateImageRegion(app, image, static_cast<int>(d.m_nWidth),
                                                      static_cast<int>(d.m_nHeight),
                                                      static_cast<int>(d.m_nBitsPerPixel), &whole)
                     : 0;
  if (rc != 0) {
    qorZQV_ForceErrorCode(ctx, static_cast<uint32_t>(rc));
    return 0;
  }
  return 1;
}

// The effect of the message's option into o (which holds B on entry).
int MakeFrame(ZQV_CONTEXT* ctx, const uint8_t* a, const uint8_t* b, int s, uint8_t* o) {
  const ZQV_DRAWING_DATA& d = Drawing(ctx);
  const int w = static_cast<int>(d.m_nWidth), h = static_cast<int>(d.m_nHeight);
  const int bpp = static_cast<int>(d.m_nBitsPerPixel);
  // Option 0, no effect, has been answered by the drivers before they get here; values other than
  // 2 and 3 give the side curl.
  switch (ctx->m_THeader.m_cTurnPageOption) {
    case 2:
      return qorZQV_GetTurnPageFrame_SlideMovement(a, b, w, h, s, o, bpp);
    case 3:
      return qorZQV_GetTurnPageFrame_BrightVariation(a, b, w, h, s, o, bpp);
    default:
      return qorZQV_GetTurnPageFrame_SideCurl(a, b, w, h, s, o, bpp);
  }
}

// O = a copy of base, the frame of (a, b, s) made into it and shown.
int ShowFrame(ZQV_CONTEXT* ctx, void* app, const uint8_t* base, const uint8_t* a, const uint8_t* b,
              int s) {
  // The side curl leaves some pixels unwritten, so the frame has to start as a full copy of base.
  uint8_t* o = CopyOf(ctx, base);
  if (o == nullptr) return 0;
  const int ok = MakeFrame(ctx, a, b, s, o) && Show(ctx, app, o);
  QorPF_MemFreeRelease(o);
  return ok;
}

// Redraws page into the screen buffer without refresh and returns a copy of that image; the
// current page is left as page.
uint8_t* PageImage(ZQV_CONTEXT* ctx, void* app, int page) {
  // The redraw overwrites the screen buffer, so the image is only kept by copying it before the
  // next page is drawn.
  if (!QorZQV_SetCurrentFrame(ctx, page) || !QorZQV_Redrawing(ctx, app, 0)) return nullptr;
  return CopyOf(ctx, Drawing(ctx).m_pScreen);
}

// Pages count from 0 up to and including the last frame; -1 reports that there is no page on that
// side.
int Neighbour(ZQV_CONTEXT* ctx, int delta) {
  const int p = QorZQV_GetCurrentFrame(ctx) + delta;
  return p >= 0 && p <= QorZQV_GetLastFrame(ctx) ? p : -1;
}

// A whole turn between the current page and its neighbour at delta: frames s in the given
// order over a copy of the neighbour's image, then the final image.
int WholeTurn(ZQV_CONTEXT* ctx, void* app, int delta, bool forward) {
  if (ctx == nullptr) return 0;
  if (ctx->m_THeader.m_cTurnPageOption == 0) return 1;
  if (!BuffersReady(ctx)) return 0;
  const int cur = QorZQV_GetCurrentFrame(ctx), other = Neighbour(ctx, delta);
  if (other < 0) return 0;
  // Drawing the neighbour makes it current, so the failure path and the line after it both set cur
  // again.
  uint8_t* b = PageImage(ctx, app, other);
  if (b == nullptr) {
    QorZQV_SetCurrentFrame(ctx, cur);
    return 0;
  }
  int ok = QorZQV_SetCurrentFrame(ctx, cur) && QorZQV_Redrawing(ctx, app, 0);
  const uint8_t* screen = Drawing(ctx).m_pScreen;
  // s counts up to 14 or down from 14, and the closing image fits the end reached: the screen
  // after 14, b after 0.
  for (int i = 0; ok && i < kZqvTurnFrames; ++i)
    ok = ShowFrame(ctx, app, b, screen, b, forward ? i : kZqvTurnFrames - 1 - i);
  if (ok) ok = Show(ctx, app, forward ? screen : b);
  QorPF_MemFreeRelease(b);
  return ok;
}

// One frame of a stepwise turn; next = A is the screen, B the foreground.
int StepTurn(ZQV_CONTEXT* ctx, void* app, bool next) {
  if (ctx == nullptr) return 0;
  if (ctx->m_THeader.m_cTurnPageOption == 0) return 1;
  if (!BuffersReady(ctx)) return 0;
  ZQV_DRAWING_DATA& d = Drawing(ctx);
  const int counter = ctx->m_nAniSubStep;
  // Past the last frame the screen image is shown once more and the counter goes back to 0. The
  // return value is 0 here too, so 0 tells the caller to stop, at the end as well as on failure.
  if (counter >= kZqvTurnFrames || counter < 0) {
    if (!Show(ctx, app, d.m_pScreen)) return 0;
    if (QorZQV_Redrawing(ctx, app, 0)) ctx->m_nAniSubStep = 0;
    return 0;
  }
  // Backwards the two images change roles and s runs from 14 to 0 while the counter still rises
  // from 0.
  const int ok = next ? ShowFrame(ctx, app, d.m_pForeground, d.m_pScreen, d.m_pForeground, counter)
                      : ShowFrame(ctx, app, d.m_pScreen, d.m_pForeground, d.m_pScreen,
                                  kZqvTurnFrames - 1 - counter);
  if (!ok) return 0;
  // Advanced only after the frame was shown, so a failed step can be repeated with the same s.
  ctx->m_nAniSubStep = counter + 1;
  return 1;
}

}  // namespace

extern "C" {

const int32_t* const QorSin = g_trig.sin;
const int32_t* const QorCos = g_trig.cos;
const int32_t* const QorTan = g_trig.tan;

int qorZQV_GetTurnPageFrame_SlideMovement(const uint8_t* a, const uint8_t* b, int w, int h, int s,
                                          uint8_t* o, int bpp) {
  if (!FrameArgs(a, b, w, h, o, bpp)) return 0;
  const size_t px = static_cast<size_t>(bpp / 8);
  // For w = 240, frame 0 uncovers 16 columns of A and frame 14 all 240.
  int off = (s + 1) * w / kZqvTurnFrames;
  off = off < 0 ? 0 : off > w ? w : off;
  const int x0 = w - off;
  const size_t row = static_cast<size_t>(w) * px;
  // B moves left by off columns and A follows from the right, its left columns first. With off =
  // 16 the row is B's columns 16..239 and then A's columns 0..15.
  for (int y = 0; y < h; ++y) {
    const size_t base = static_cast<size_t>(y) * row;
    if (x0 > 0)
      std::memcpy(o + base, b + base + static_cast<size_t>(off) * px, static_cast<size_t>(x0) * px);
    if (off > 0)
      std::memcpy(o + base + static_cast<size_t>(x0) * px, a + base, static_cast<size_t>(off) * px);
  }
  return 1;
}

int qorZQV_GetTurnPageFrame_BrightVariation(const uint8_t* a, const uint8_t* b, int w, int h, int s,
                                            uint8_t* o, int bpp) {
  if (!FrameArgs(a, b, w, h, o, bpp)) return 0;
  // The weights add up to 1024: frame 0 uses 68 and 956, frame 14 uses 1024 and 0, which is
  // exactly A.
  const int alpha = (s + 1) * 1024 / kZqvTurnFrames, beta = 1024 - alpha;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (bpp == 24) {
    // All bytes get the same weights, so the order of the colour channels does not matter.
    for (size_t i = 0; i < 3 * n; ++i)
      o[i] = static_cast<uint8_t>((beta * b[i] + alpha * a[i]) >> 10);
    return 1;
  }
  // Whole blocks with the three channels of every pixel mixed side by side; the rest one by one.
  const size_t whole = n - n % kFadeBlock;
  for (size_t i = 0; i < whole; i += kFadeBlock)
    FadeBlock565(a + 2 * i, b + 2 * i, static_cast<int16_t>(alpha), o + 2 * i);
  for (size_t i = whole; i < n; ++i) {
    int ca[3], cb[3], c[3];
    Widen(Word(a + 2 * i), ca);
    Widen(Word(b + 2 * i), cb);
    for (int k = 0; k < 3; ++k) c[k] = (beta * cb[k] + alpha * ca[k]) >> 10;
    PutWord(o + 2 * i, Narrow(c));
  }
  return 1;
}

int qorZQV_GetParamForTurnPage_SideCurl(int s, int w, int h, int* d, int* x0, int* t1, int* t2,
                                        int* t3, int* r, int* sn, int* cs) {
  // Worked for w = 240 and s = 4: dd = 80, so the fold meets the bottom edge at x0 = 160; a = 15
  // degrees, t1 = 222, t2 = -221, t3 = 74, and r = 80 * 128 / 64 = 160. Over the turn a grows from
  // near 0 to 45.
  const int dd = w * (s + 1) / kZqvTurnFrames;
  const int a = w > 0 ? dd * 45 / w : 0;
  *d = dd;
  *x0 = w - dd;
  *t1 = QorTan[Deg(a + 45)];
  *t2 = QorTan[Deg(2 * (a + 45))];
  *t3 = QorTan[Deg(2 * a)];
  const int sine = QorSin[Deg(2 * a)];
  *r = sine != 0 ? dd * 128 / sine : 0;
  *sn = QorSin[Deg(2 * (a + 135))];
  *cs = QorCos[Deg(2 * (a + 135))];
  (void)h;
  return sine != 0 ? 1 : 0;
}

int qorZQV_GetTurnPageFrame_SideCurl(const uint8_t* a, const uint8_t* b, int w, int h, int s,
                                     uint8_t* o, int bpp) {
  if (!FrameArgs(a, b, w, h, o, bpp)) return 0;
  const int px = bpp / 8;
  // Clamping keeps a within 0..45, so the angles stay in Deg's range and t1 is at least 128, never
  // a zero divisor.
  if (s < 0) s = 0;
  if (s > kZqvTurnFrames - 1) s = kZqvTurnFrames - 1;
  int d, x0, t1, t2, t3, r, sn, cs;
  if (!qorZQV_GetParamForTurnPage_SideCurl(s, w, h, &d, &x0, &t1, &t2, &t3, &r, &sn, &cs)) {
    // No curl radius: the arriving image.
    std::memcpy(o, a, static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(px));
    return 1;
  }
  const int64_t bigH = static_cast<int64_t>(h) * 128;
  for (int row = 0; row < h; ++row) {
    // How far right of x0 the fold line lies in this row. With h = 320 and t1 = 222 it is 184
    // columns in the top row and 0 in the bottom row, so A appears first at the lower right
    // corner.
    const int64_t limit = static_cast<int64_t>(h - row) * 128 / t1;
    const int64_t yy = static_cast<int64_t>(row) * 128 - bigH;
    const int64_t v = row - h;
    for (int x = 0; x < w; ++x) {
      const size_t at =
          (static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(x)) *
          static_cast<size_t>(px);
      if (x > x0 + limit) std::memcpy(o + at, a + at, static_cast<size_t>(px));
      const int64_t xx = x - x0;
      // The turned-over flap is what lies inside three lines: the fold through (x0, h), the second
      // line through that same point, and a line crossing the bottom edge r pixels left of x0. All
      // terms are scaled by 128.
      if (xx * t1 + yy < 0 && xx * t2 + yy < 0 && t3 * (xx + r) + yy > 0) {
        // Mirrors the pixel across the fold to find its source in B; + 64 and >> 7 round the 1/128
        // products. In the example above, x = 160 in row 310 reads B at (169, 315).
        const int64_t sx = x0 - ((xx * cs + 64 - sn * v) >> 7);
        const int64_t sy = ((v * cs + 64 + sn * xx) >> 7) + h;
        // Sources outside B, or in its last column or row, are skipped and the pixel keeps what it
        // had.
        if (sx >= 0 && sx < w - 1 && sy >= 0 && sy < h - 1)
          Lighten(b + (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) *
                          static_cast<size_t>(px),
                  o + at, px);
      }
    }
  }
  return 1;
}

// The stored byte is read as signed, and 100 is the answer for a null context.
int QorZQV_GetTurnPageOption(ZQV_CONTEXT* ctx) {
  return ctx != nullptr ? static_cast<int8_t>(ctx->m_THeader.m_cTurnPageOption) : 100;
}

int QorZQV_SetTurnPageOption(ZQV_CONTEXT* ctx, int option) {
  if (ctx == nullptr) return 0;
  ctx->m_THeader.m_cTurnPageOption = static_cast<uint8_t>(option);
  ctx->m_bModified = 1;
  return 1;
}

int QorZQV_PageTurnAnimationStart(ZQV_CONTEXT* ctx, void* app, int direction) {
  if (ctx == nullptr) return 0;
  if (ctx->m_THeader.m_cTurnPageOption == 0) return 1;
  if (!BuffersReady(ctx) || (direction != 0 && direction != 1)) return 0;
  // The stepwise draw calls continue from this counter, so it must be 0 before the first of them.
  ctx->m_nAniSubStep = 0;
  const int cur = QorZQV_GetCurrentFrame(ctx), other = Neighbour(ctx, direction == 0 ? 1 : -1);
  if (other < 0) return 0;
  // Kept in its own memory because redrawing the current page reuses the screen buffer. Afterwards
  // the screen holds the current page and the foreground its neighbour, as StepTurn expects.
  uint8_t* saved = PageImage(ctx, app, other);
  if (saved == nullptr) {
    QorZQV_SetCurrentFrame(ctx, cur);
    return 0;
  }
  const int ok = QorZQV_SetCurrentFrame(ctx, cur) && QorZQV_Redrawing(ctx, app, 0);
  if (ok) std::memcpy(Drawing(ctx).m_pForeground, saved, Drawing(ctx).m_nBufferSize);
  QorPF_MemFreeRelease(saved);
  return ok;
}

int QorZQV_PageTurnAnimationDrawNext(ZQV_CONTEXT* ctx, void* app) {
  return StepTurn(ctx, app, true);
}
int QorZQV_PageTurnAnimationDrawPrev(ZQV_CONTEXT* ctx, void* app) {
  return StepTurn(ctx, app, false);
}

// Meant for after the page change: the current page is the arriving one and the page before it is
// being left. On page 0 there is no such page and the result is 0.
int QorZQV_DrawNextPageOnAnimation(ZQV_CONTEXT* ctx, void* app) {
  return WholeTurn(ctx, app, -1, true);
}
int QorZQV_DrawPrevPageOnAnimation(ZQV_CONTEXT* ctx, void* app) {
  return WholeTurn(ctx, app, 1, false);
}

int QorZQV_DrawNextPageOnPreviewAnimation(ZQV_CONTEXT* ctx, void* app) {
  if (ctx == nullptr) return 0;
  if (ctx->m_THeader.m_cTurnPageOption == 0) return 1;
  if (!BuffersReady(ctx)) return 0;
  ZQV_DRAWING_DATA& d = Drawing(ctx);
  const int sub = ctx->m_nAniSubStep;
  if (sub == 0) {
    // The screen holds the page as played; the foreground receives the empty page's image.
    uint8_t* shown = CopyOf(ctx, d.m_pScreen);
    if (shown == nullptr) return 0;
    // The cleared page is picked up from the screen buffer, which is why the played page was
    // copied first and is put back after.
    const int ok = qorZQV_ClearForeground(ctx, app, 0);
    if (ok) {
      std::memcpy(d.m_pForeground, d.m_pScreen, d.m_nBufferSize);
      std::memcpy(d.m_pScreen, shown, d.m_nBufferSize);
    }
    QorPF_MemFreeRelease(shown);
    if (!ok) return 0;
  }
  // The step is read but not advanced here. From 15 on, the screen is shown unchanged.
  if (sub >= 0 && sub < kZqvTurnFrames)
    return ShowFrame(ctx, app, d.m_pScreen, d.m_pForeground, d.m_pScreen, sub);
  return Show(ctx, app, d.m_pScreen);
}

int QorZQV_SetNextFrame_ForWM(ZQV_CONTEXT* ctx, void* app, int refresh) {
  if (!QorZQV_SetNextFrame(ctx, app, refresh)) return 0;
  // A turn that returns 0 does not take back the page change made above.
  return QorZQV_DrawNextPageOnAnimation(ctx, app);
}

int QorZQV_SetPrevFrame_ForWM(ZQV_CONTEXT* ctx, void* app, int refresh) {
  if (ctx == nullptr || QorZQV_GetCurrentFrame(ctx) <= 0) return 0;
  const int cur = QorZQV_GetCurrentFrame(ctx);
  // The page before becomes current first so that the turn runs from the page being left.
  if (!QorZQV_SetCurrentFrame(ctx, cur - 1)) return 0;
  if (!QorZQV_DrawPrevPageOnAnimation(ctx, app)) return 0;
  // The turn closes on the image of the other page, so the page now current has to be drawn again.
  return QorZQV_Redrawing(ctx, app, refresh);
}

int QorZQV_AddFrame_ForWM(ZQV_CONTEXT* ctx, void* app, int refresh) {
  if (!QorZQV_AddFrame(ctx, app, refresh)) return 0;
  // Relies on the added page being current by now, since the turn pairs the current page with the
  // one before it.
  return QorZQV_DrawNextPageOnAnimation(ctx, app);
}

}  // extern "C"
