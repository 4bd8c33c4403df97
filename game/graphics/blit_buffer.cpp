// Buffer blit operations: a rectangle of one buffer copied into another,
// converted, mirrored on the read side, magnified by whole factors, keyed,
// alpha-tested or blended. Each member is one instance of BufferWalk; its
// template arguments spell the rule of its name. 1:1 rows are plain loops
// for the compiler's vectoriser; they give the pixels of the one-by-one walk.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "BlitPixel.h"
#include "CBlit.h"

namespace {

namespace P = BlitPixel;

// GC asks the source format's KeyGC about the raw pixel value and skips the pixels that match.
enum class Key { None, GC };
// SrcAlpha rejects only an alpha of exactly zero; any other value passes.
enum class Test { None, SrcAlpha };
// Copy writes the source bits unchanged; Convert widens and narrows.
enum class Mode { Copy, Convert, ConstInvAdd, ConstOneAdd, SrcInvAdd, SrcOneAdd, OneOne };
// Z magnify by whole factors 1-8; R spread rows; N 1:1 only; I ignore scale.
enum class Scale { Z, R, N, I };

// True for the modes that read the destination pixel. It keeps blends out of the magnifying walk
// and decides whether a row loop can store without loading first.
constexpr bool IsBlend(Mode m) { return m != Mode::Copy && m != Mode::Convert; }

// One source pixel (the palette entry for palette sources) against the
// destination pixel at d: false when a test rejects it, else the value.
template <class S, class D, Key K, Test T, Mode M>
inline bool BufferPixel(uint32_t s, const uint8_t* d, uint32_t constAlpha, uint32_t& out) {
  // Both tests come before any conversion and see the source value as loaded. When one rejects the
  // pixel, out is left unset, so callers must look at the result before reading it.
  if constexpr (K == Key::GC) {
    if (S::KeyGC(s)) return false;
  }
  if constexpr (T == Test::SrcAlpha) {
    if (S::Alpha(s) == 0) return false;
  }
  if constexpr (M == Mode::Copy) {
    // The bits pass through untouched, alpha and unused bits included. This is right only when S
    // and D are the same format, as they are in each Copy member below.
    out = s;
  } else if constexpr (M == Mode::Convert) {
    // The pixel goes through the common ARGB form. Its alpha does not weigh the colour here: with
    // the alpha test on, a nearly transparent pixel is still written at full strength.
    out = D::Pack(S::Unpack(s));
  } else {
    const P::ARGB c = S::Unpack(s);
    // The destination is never a palette format in the members below, so it is loaded without a
    // palette.
    const P::ARGB o = D::Unpack(D::Load(d, nullptr));
    // Only the three colour channels are assigned below. The result's alpha therefore comes from
    // this initialiser, not from the source or the destination.
    P::ARGB r{255, 0, 0, 0};
    if constexpr (M == Mode::OneOne) {
      r.r = P::BlendOneOne(c.r, o.r);
      r.g = P::BlendOneOne(c.g, o.g);
      r.b = P::BlendOneOne(c.b, o.b);
    } else {
      // The Const modes use one alpha for the whole rectangle, the Src modes the alpha of each
      // source pixel. The InvAdd and OneAdd pairs below differ only in the blend function.
      const uint32_t a = (M == Mode::ConstInvAdd || M == Mode::ConstOneAdd) ? constAlpha : c.a;
      if constexpr (M == Mode::ConstInvAdd || M == Mode::SrcInvAdd) {
        r.r = P::BlendInvAdd(a, c.r, o.r);
        r.g = P::BlendInvAdd(a, c.g, o.g);
        r.b = P::BlendInvAdd(a, c.b, o.b);
      } else {
        r.r = P::BlendOneAdd(a, c.r, o.r);
        r.g = P::BlendOneAdd(a, c.g, o.g);
        r.b = P::BlendOneAdd(a, c.b, o.b);
      }
    }
    out = D::Pack(r);
  }
  return true;
}

// One row 1:1, the source read forwards or (Mirror) backwards: one plain
// loop over the row that the compiler vectorises. A pixel that a test
// rejects is written back as it was (a select, not a jump), which leaves the
// destination as the walk does.
template <class S, class D, Key K, Test T, Mode M, bool Mirror>
void BufferRowLoop(const uint8_t* s, uint8_t* d, int width, const uint32_t* palette,
                   uint32_t constAlpha) {
  // For a mirrored row s must point at the last source pixel. With four 2-byte pixels the reads
  // are at byte offsets 6, 4, 2, 0 from the row start while the writes go to 0, 2, 4, 6.
  constexpr ptrdiff_t kStep = Mirror ? -S::kBytes : S::kBytes;
  // With no test and no blend nothing can be rejected and the old pixel is not needed, so the loop
  // stores without loading the destination.
  constexpr bool kPlain = K == Key::None && T == Test::None && !IsBlend(M);
  for (int k = 0; k < width; ++k) {
    const uint32_t sv = S::Load(s + k * kStep, palette);
    uint8_t* p = d + static_cast<ptrdiff_t>(k) * D::kBytes;
    uint32_t v;
    if constexpr (kPlain) {
      // The result can be ignored because without tests BufferPixel always returns true and sets
      // v.
      BufferPixel<S, D, K, T, M>(sv, p, constAlpha, v);
      D::Store(p, v);
    } else {
      const uint32_t old = D::Load(p, nullptr);
      // v is read only when the pixel passed; otherwise it is unset and the old value goes back.
      // Every destination pixel of the row is therefore written, even one that does not change.
      D::Store(p, BufferPixel<S, D, K, T, M>(sv, p, constAlpha, v) ? v : old);
    }
  }
}

// Only the sign of step matters here: it selects the forward or the mirrored loop, and the loop
// takes the distance itself from S::kBytes.
template <class S, class D, Key K, Test T, Mode M>
void BufferRow(const uint8_t* s, ptrdiff_t step, uint8_t* d, int width, const uint32_t* palette,
               uint32_t constAlpha) {
  if constexpr (M == Mode::Copy && K == Key::None && T == Test::None) {
    // A forward copy of rows that do not overlap is a block move.
    const size_t bytes = static_cast<size_t>(width) * S::kBytes;
    // memcpy needs ranges that do not overlap. Four 2-byte pixels are 8 bytes, so d = s + 8 just
    // touches the source and is copied as a block, while d = s + 2 overlaps and goes to the loop,
    // which keeps the left-to-right order of writes.
    if (step > 0 && (s + bytes <= d || d + bytes <= s)) {
      memcpy(d, s, bytes);
      return;
    }
  }
  if (step > 0)
    BufferRowLoop<S, D, K, T, M, false>(s, d, width, palette, constAlpha);
  else
    BufferRowLoop<S, D, K, T, M, true>(s, d, width, palette, constAlpha);
}

// All the members end up here. The walk settles the scale rule, finds the first source pixel for
// the mirror flags, then either hands whole rows to BufferRow or, when magnifying, writes a block
// for each source pixel. Width and height count source pixels, and the destination is always
// filled forwards.
template <class S, class D, Key K, Test T, Mode M, Scale C, bool ZeroConstAlphaDrawsNothing = false>
void BufferWalk(const CBlit::BufferOpDesc& op) {
  // The magnifying loop gives BufferPixel only the top left pixel of each block, so a blend would
  // spread that one background pixel over the whole block.
  static_assert(!(C == Scale::Z && IsBlend(M)), "magnifying members do not blend");
  static_assert(P::R5G6B5::kBytes == 2 && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                "pairs are little-endian");
  const int width = op.width, height = op.height;
  if (width <= 0 || height <= 0) return;
  // Returns before any pixel is touched. Members that set the flag do this for a constant alpha of
  // zero even with OneOne, whose blend does not use that alpha at all.
  if (ZeroConstAlphaDrawsNothing && op.constAlpha == 0) return;

  Scale mode = C;
  if ((op.scaleX == 0x10000 && op.scaleY == 0x10000) || C == Scale::I) mode = Scale::I;
  // A member that works 1:1 only draws nothing at any other scale, rather than drawing at the
  // wrong size.
  if (mode == Scale::N) return;

  const ptrdiff_t step = op.mirrorX ? -S::kBytes : S::kBytes;
  const ptrdiff_t rowStep = op.mirrorY ? -op.srcPitch : op.srcPitch;
  // Mirroring moves the start to the far end and makes the steps negative. For 4 by 3 pixels of 2
  // bytes with a pitch of 16, both flags together start at 3 * 2 + 2 * 16 = 38 bytes.
  const uint8_t* srcRow = op.src +
                          (op.mirrorX ? static_cast<ptrdiff_t>(width - 1) * S::kBytes : 0) +
                          (op.mirrorY ? static_cast<ptrdiff_t>(height - 1) * op.srcPitch : 0);
  const uint32_t constAlpha = op.constAlpha;

  if (mode == Scale::I || mode == Scale::R) {
    // Under Scale::R only the distance between destination rows grows. With scaleY 0x30000 and a
    // pitch of 100, rows land at byte offsets 0, 300 and 600; the rows between are not written,
    // and scaleX does not widen anything.
    const int sy = mode == Scale::R ? op.scaleY >> 16 : 1;
    const ptrdiff_t dstStep = static_cast<ptrdiff_t>(sy) * op.dstPitch;
    uint8_t* dstRow = op.dst;
    for (int i = 0; i < height; ++i, srcRow += rowStep, dstRow += dstStep)
      BufferRow<S, D, K, T, M>(srcRow, step, dstRow, width, op.palette, constAlpha);
    return;
  }

  if constexpr (C == Scale::Z) {
    // The shift drops the fraction, so 0x28000, which is 2.5, magnifies by 2. A factor that drops
    // to 0 draws nothing, by the checks below.
    const int sx = op.scaleX >> 16, sy = op.scaleY >> 16;
    if (sx < 1 || sx > 8) return;
    // Block rows run while below top + sy * dstPitch: none for sy < 1 or
    // a pitch that is not positive.
    if (sy < 1 || op.dstPitch <= 0) return;
    const ptrdiff_t pitch = op.dstPitch;
    const ptrdiff_t blockStep = static_cast<ptrdiff_t>(sx) * D::kBytes;
    uint8_t* blockRow = op.dst;
    // Each source row moves the destination down by sy rows, so blocks meet without gaps or
    // overlap.
    for (int i = 0; i < height; ++i, srcRow += rowStep, blockRow += sy * pitch) {
      const uint8_t* s = srcRow;
      uint8_t* top = blockRow;
      for (int k = 0; k < width; ++k, s += step, top += blockStep) {
        uint32_t v;
        // A rejected source pixel leaves its whole block as it was.
        if (!BufferPixel<S, D, K, T, M>(S::Load(s, op.palette), top, constAlpha, v)) continue;
        // A shortcut for doubling: the four stores give the same block as the general loop below.
        if (sx == 2 && sy == 2) {
          D::Store(top, v);
          D::Store(top + D::kBytes, v);
          D::Store(top + pitch, v);
          D::Store(top + pitch + D::kBytes, v);
          continue;
        }
        uint8_t* row = top;
        // Fills sx by sy pixels with the one value: for factors 3 and 2, two rows of three pixels.
        for (int r = 0; r < sy; ++r, row += pitch) {
          uint8_t* px = row;
          for (int c = 0; c < sx; ++c, px += D::kBytes) D::Store(px, v);
        }
      }
    }
  }
}

using P::A1R5G5B5;
using P::A4R4G4B4;
using P::A8B8G8R8;
using P::A8R8G8B8;
using P::B8G8R8;
using P::P256A8R8G8B8;
using P::P256X8R8G8B8;
using P::R4G4B4A4;
using P::R5G5B5A1;
using P::R5G6B5;
using P::R8G8B8;
using P::X14R6G6B6;
using P::X8R8G8B8;

using BufOp = CBlit::BufferOpDesc;
// Short names for the member table below, where each line reads as source, destination, key, test,
// mode, scale and, where given, the zero alpha rule.
constexpr Key kKey = Key::GC;
constexpr Key kNoKey = Key::None;
constexpr Test kAlpha = Test::SrcAlpha;
constexpr Test kNoTest = Test::None;
// Passed by the keyed blends and by the one palette blend with constant alpha. The source alpha
// blends leave it out, since constAlpha plays no part in their result.
constexpr bool kZeroSkips = true;

}  // namespace

// clang-format off
void CBlit::Buffer_R5G6B5_To_R5G6B5(const BufOp& o) { BufferWalk<R5G6B5, R5G6B5, kNoKey, kNoTest, Mode::Copy, Scale::Z>(o); }
// Pixels equal to the key leave the destination visible; when magnified, each leaves a hole the
// size of a whole block.
void CBlit::Buffer_R5G6B5_To_R5G6B5_ColorKeyGC(const BufOp& o) { BufferWalk<R5G6B5, R5G6B5, kKey, kNoTest, Mode::Copy, Scale::Z>(o); }
void CBlit::Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_ConstAlphaInvConstAlphaAdd(const BufOp& o) { BufferWalk<R5G6B5, R5G6B5, kKey, kNoTest, Mode::ConstInvAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_ConstAlphaOneAdd(const BufOp& o) { BufferWalk<R5G6B5, R5G6B5, kKey, kNoTest, Mode::ConstOneAdd, Scale::N, kZeroSkips>(o); }
// The constant alpha acts only as a switch here: zero draws nothing, and any other value gives the
// same sum.
void CBlit::Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_OneOneAdd(const BufOp& o) { BufferWalk<R5G6B5, R5G6B5, kKey, kNoTest, Mode::OneOne, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_R5G6B5_To_X8R8G8B8(const BufOp& o) { BufferWalk<R5G6B5, X8R8G8B8, kNoKey, kNoTest, Mode::Convert, Scale::Z>(o); }
// The source has a single alpha bit, so the test alone decides between drawn and not drawn.
void CBlit::Buffer_A1R5G5B5_To_R5G6B5_SrcAlphaTest(const BufOp& o) { BufferWalk<A1R5G5B5, R5G6B5, kNoKey, kAlpha, Mode::Convert, Scale::Z>(o); }
void CBlit::Buffer_R5G5B5A1_To_R5G5B5A1(const BufOp& o) { BufferWalk<R5G5B5A1, R5G5B5A1, kNoKey, kNoTest, Mode::Copy, Scale::Z>(o); }
// Alpha values 1 to 15 all draw the pixel solid; the blending members below are the ones that
// weigh it.
void CBlit::Buffer_A4R4G4B4_To_R5G6B5_SrcAlphaTest(const BufOp& o) { BufferWalk<A4R4G4B4, R5G6B5, kNoKey, kAlpha, Mode::Convert, Scale::Z>(o); }
// The alpha test here also spares blending for fully transparent pixels. Like the other blends of
// this format it works at 1:1 only.
void CBlit::Buffer_A4R4G4B4_To_R5G6B5_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const BufOp& o) { BufferWalk<A4R4G4B4, R5G6B5, kNoKey, kAlpha, Mode::SrcInvAdd, Scale::N>(o); }
void CBlit::Buffer_A4R4G4B4_To_R5G6B5_SrcAlphaTest_SrcAlphaOneAdd(const BufOp& o) { BufferWalk<A4R4G4B4, R5G6B5, kNoKey, kAlpha, Mode::SrcOneAdd, Scale::N>(o); }
void CBlit::Buffer_A4R4G4B4_To_X14R6G6B6_SrcAlphaTest(const BufOp& o) { BufferWalk<A4R4G4B4, X14R6G6B6, kNoKey, kAlpha, Mode::Convert, Scale::Z>(o); }
void CBlit::Buffer_A4R4G4B4_To_X14R6G6B6_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const BufOp& o) { BufferWalk<A4R4G4B4, X14R6G6B6, kNoKey, kAlpha, Mode::SrcInvAdd, Scale::N>(o); }
void CBlit::Buffer_A4R4G4B4_To_X14R6G6B6_SrcAlphaTest_SrcAlphaOneAdd(const BufOp& o) { BufferWalk<A4R4G4B4, X14R6G6B6, kNoKey, kAlpha, Mode::SrcOneAdd, Scale::N>(o); }
void CBlit::Buffer_R4G4B4A4_To_R4G4B4A4(const BufOp& o) { BufferWalk<R4G4B4A4, R4G4B4A4, kNoKey, kNoTest, Mode::Copy, Scale::Z>(o); }
// Uses the row-spreading rule, so a vertical factor moves rows apart without filling between them,
// unlike the block-filling Scale::Z members.
void CBlit::Buffer_R8G8B8_To_X8R8G8B8(const BufOp& o) { BufferWalk<R8G8B8, X8R8G8B8, kNoKey, kNoTest, Mode::Convert, Scale::R>(o); }
void CBlit::Buffer_B8G8R8_To_B8G8R8(const BufOp& o) { BufferWalk<B8G8R8, B8G8R8, kNoKey, kNoTest, Mode::Copy, Scale::R>(o); }
void CBlit::Buffer_X14R6G6B6_To_X14R6G6B6(const BufOp& o) { BufferWalk<X14R6G6B6, X14R6G6B6, kNoKey, kNoTest, Mode::Copy, Scale::Z>(o); }
void CBlit::Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC(const BufOp& o) { BufferWalk<X14R6G6B6, X14R6G6B6, kKey, kNoTest, Mode::Copy, Scale::Z>(o); }
void CBlit::Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC_ConstAlphaInvConstAlphaAdd(const BufOp& o) { BufferWalk<X14R6G6B6, X14R6G6B6, kKey, kNoTest, Mode::ConstInvAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC_ConstAlphaOneAdd(const BufOp& o) { BufferWalk<X14R6G6B6, X14R6G6B6, kKey, kNoTest, Mode::ConstOneAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC_OneOneAdd(const BufOp& o) { BufferWalk<X14R6G6B6, X14R6G6B6, kKey, kNoTest, Mode::OneOne, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_X8R8G8B8_To_X8R8G8B8(const BufOp& o) { BufferWalk<X8R8G8B8, X8R8G8B8, kNoKey, kNoTest, Mode::Copy, Scale::Z>(o); }
void CBlit::Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC(const BufOp& o) { BufferWalk<X8R8G8B8, X8R8G8B8, kKey, kNoTest, Mode::Copy, Scale::Z>(o); }
void CBlit::Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaInvConstAlphaAdd(const BufOp& o) { BufferWalk<X8R8G8B8, X8R8G8B8, kKey, kNoTest, Mode::ConstInvAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaOneAdd(const BufOp& o) { BufferWalk<X8R8G8B8, X8R8G8B8, kKey, kNoTest, Mode::ConstOneAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC_OneOneAdd(const BufOp& o) { BufferWalk<X8R8G8B8, X8R8G8B8, kKey, kNoTest, Mode::OneOne, Scale::N, kZeroSkips>(o); }
// Magnifies differently from the A4R4G4B4 member with the same test: rows are spread here, not
// filled as blocks.
void CBlit::Buffer_A8R8G8B8_To_R5G6B5_SrcAlphaTest(const BufOp& o) { BufferWalk<A8R8G8B8, R5G6B5, kNoKey, kAlpha, Mode::Convert, Scale::R>(o); }
void CBlit::Buffer_A8R8G8B8_To_X8R8G8B8_SrcAlphaTest(const BufOp& o) { BufferWalk<A8R8G8B8, X8R8G8B8, kNoKey, kAlpha, Mode::Convert, Scale::R>(o); }
void CBlit::Buffer_A8R8G8B8_To_X8R8G8B8_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd(const BufOp& o) { BufferWalk<A8R8G8B8, X8R8G8B8, kNoKey, kAlpha, Mode::SrcInvAdd, Scale::N>(o); }
void CBlit::Buffer_A8R8G8B8_To_X8R8G8B8_SrcAlphaTest_SrcAlphaOneAdd(const BufOp& o) { BufferWalk<A8R8G8B8, X8R8G8B8, kNoKey, kAlpha, Mode::SrcOneAdd, Scale::N>(o); }
void CBlit::Buffer_A8B8G8R8_To_R5G6B5(const BufOp& o) { BufferWalk<A8B8G8R8, R5G6B5, kNoKey, kNoTest, Mode::Convert, Scale::R>(o); }
void CBlit::Buffer_A8B8G8R8_To_R5G5B5A1(const BufOp& o) { BufferWalk<A8B8G8R8, R5G5B5A1, kNoKey, kNoTest, Mode::Convert, Scale::R>(o); }
void CBlit::Buffer_A8B8G8R8_To_R4G4B4A4(const BufOp& o) { BufferWalk<A8B8G8R8, R4G4B4A4, kNoKey, kNoTest, Mode::Convert, Scale::R>(o); }
// The only member with this source format that magnifies in blocks; its conversions to 16-bit
// formats spread rows.
void CBlit::Buffer_A8B8G8R8_To_A8B8G8R8(const BufOp& o) { BufferWalk<A8B8G8R8, A8B8G8R8, kNoKey, kNoTest, Mode::Copy, Scale::Z>(o); }
// Each source pixel is looked up through op.palette, so the caller must supply the palette. At any
// scale but 1:1 nothing is drawn.
void CBlit::Buffer_P256X8R8G8B8_To_R5G6B5(const BufOp& o) { BufferWalk<P256X8R8G8B8, R5G6B5, kNoKey, kNoTest, Mode::Convert, Scale::N>(o); }
// The key is compared with the colour found in the palette, not with the index, so several indices
// can be keyed out if their entries hold the key colour.
void CBlit::Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC(const BufOp& o) { BufferWalk<P256X8R8G8B8, R5G6B5, kKey, kNoTest, Mode::Convert, Scale::N>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC_ConstAlphaInvConstAlphaAdd(const BufOp& o) { BufferWalk<P256X8R8G8B8, R5G6B5, kKey, kNoTest, Mode::ConstInvAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC_ConstAlphaOneAdd(const BufOp& o) { BufferWalk<P256X8R8G8B8, R5G6B5, kKey, kNoTest, Mode::ConstOneAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC_OneOneAdd(const BufOp& o) { BufferWalk<P256X8R8G8B8, R5G6B5, kKey, kNoTest, Mode::OneOne, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_X14R6G6B6(const BufOp& o) { BufferWalk<P256X8R8G8B8, X14R6G6B6, kNoKey, kNoTest, Mode::Convert, Scale::N>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC(const BufOp& o) { BufferWalk<P256X8R8G8B8, X14R6G6B6, kKey, kNoTest, Mode::Convert, Scale::N>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC_ConstAlphaInvConstAlphaAdd(const BufOp& o) { BufferWalk<P256X8R8G8B8, X14R6G6B6, kKey, kNoTest, Mode::ConstInvAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC_ConstAlphaOneAdd(const BufOp& o) { BufferWalk<P256X8R8G8B8, X14R6G6B6, kKey, kNoTest, Mode::ConstOneAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC_OneOneAdd(const BufOp& o) { BufferWalk<P256X8R8G8B8, X14R6G6B6, kKey, kNoTest, Mode::OneOne, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_X8R8G8B8(const BufOp& o) { BufferWalk<P256X8R8G8B8, X8R8G8B8, kNoKey, kNoTest, Mode::Convert, Scale::N>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC(const BufOp& o) { BufferWalk<P256X8R8G8B8, X8R8G8B8, kKey, kNoTest, Mode::Convert, Scale::N>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaInvConstAlphaAdd(const BufOp& o) { BufferWalk<P256X8R8G8B8, X8R8G8B8, kKey, kNoTest, Mode::ConstInvAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaOneAdd(const BufOp& o) { BufferWalk<P256X8R8G8B8, X8R8G8B8, kKey, kNoTest, Mode::ConstOneAdd, Scale::N, kZeroSkips>(o); }
void CBlit::Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC_OneOneAdd(const BufOp& o) { BufferWalk<P256X8R8G8B8, X8R8G8B8, kKey, kNoTest, Mode::OneOne, Scale::N, kZeroSkips>(o); }
// Scale factors are ignored and the alpha bit is copied along with the colour, whatever its value.
void CBlit::BufferNoAlphaTest_A1R5G5B5_To_A1R5G5B5(const BufOp& o) { BufferWalk<A1R5G5B5, A1R5G5B5, kNoKey, kNoTest, Mode::Copy, Scale::I>(o); }
// The same walk as Buffer_P256X8R8G8B8_To_R5G6B5: the entry's alpha is ignored.
void CBlit::BufferNoAlphaTestNoBlending_P256A8R8G8B8_To_R5G6B5(const BufOp& o) { Buffer_P256X8R8G8B8_To_R5G6B5(o); }
void CBlit::BufferSrcAlphaTestNoBlending_P256A8R8G8B8_To_R5G6B5(const BufOp& o) { BufferWalk<P256A8R8G8B8, R5G6B5, kNoKey, kAlpha, Mode::Convert, Scale::I>(o); }
// Here each palette entry brings its own alpha: zero skips the pixel, any other value weighs it
// against the destination.
void CBlit::BufferSrcAlphaInvSrcAlphaAdd_P256A8R8G8B8_To_R5G6B5(const BufOp& o) { BufferWalk<P256A8R8G8B8, R5G6B5, kNoKey, kAlpha, Mode::SrcInvAdd, Scale::I>(o); }
// No alpha test: an entry whose own alpha is zero is still blended, because only the constant
// alpha counts.
void CBlit::BufferConstAlphaInvConstAlphaAdd_P256A8R8G8B8_To_R5G6B5(const BufOp& o) { BufferWalk<P256A8R8G8B8, R5G6B5, kNoKey, kNoTest, Mode::ConstInvAdd, Scale::I, kZeroSkips>(o); }
// clang-format on
