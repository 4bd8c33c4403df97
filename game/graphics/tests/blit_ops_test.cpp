// The blit operations against the reference walk over random buffers, and
// the cases that pin their rules.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "CBlit.h"
#include "CInputStream.h"
#include "blit_reference.h"

namespace blit_ops_test {

using blitref::AlphaTest;
using blitref::KeyTest;
using blitref::Rule;
using blitref::ScaleClass;

// These short aliases keep a table row on one line. The rows below build their rules from them, so
// a wrong alias would change the format the reference walk uses and not the function under test.
constexpr RSBFormat R565 = RSBFormat_R5G6B5, A1555 = RSBFormat_A1R5G5B5, R5551 = RSBFormat_R5G5B5A1,
                    A4444 = RSBFormat_A4R4G4B4, R4444 = RSBFormat_R4G4B4A4,
                    X14 = RSBFormat_X14R6G6B6, RGB = RSBFormat_R8G8B8, BGR = RSBFormat_B8G8R8,
                    XRGB = RSBFormat_X8R8G8B8, ARGB = RSBFormat_A8R8G8B8, ABGR = RSBFormat_A8B8G8R8,
                    P256X = RSBFormat_P256X8R8G8B8, P256A = RSBFormat_P256A8R8G8B8,
                    P16X = RSBFormat_P16X8R8G8B8, Z32 = RSBFormat_Z32;
constexpr KeyTest kNK = KeyTest::None, kGC = KeyTest::GC;
constexpr AlphaTest kNT = AlphaTest::None, kAT = AlphaTest::Src;
constexpr ScaleClass Z = ScaleClass::Z, R = ScaleClass::R, N = ScaleClass::N, I = ScaleClass::I;

// Pairs one CBlit buffer function with the rule that tells the reference walk how to imitate it.
// The name serves as the failure trace and as the key that IsRegistered looks up, so it has to be
// the function's exact spelling.
struct BufferMember {
  const char* name;
  void (*op)(const CBlit::BufferOpDesc&);
  // Handed to blitref::Buffer unchanged. Its source and destination formats also set the pixel
  // sizes from which the tests work out their areas.
  blitref::BufferRule rule;
};

// Takes the function name once and uses it both as text and as a member address, so the two cannot
// drift apart. The remaining arguments initialise the BufferRule by position: source format,
// destination format, key test, alpha test, rule, scale class, and a flag that is true for exactly
// the ConstInvAdd, ConstOneAdd and OneOne rows.
#define M(fn, ...)                   \
  {                                  \
#fn, &CBlit::fn, { __VA_ARGS__ } \
  }
// clang-format off
const BufferMember kBufferMembers[] = {
    M(Buffer_R5G6B5_To_R5G6B5, R565, R565, kNK, kNT, Rule::Copy, Z, false),
    M(Buffer_R5G6B5_To_R5G6B5_ColorKeyGC, R565, R565, kGC, kNT, Rule::Copy, Z, false),
    M(Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_ConstAlphaInvConstAlphaAdd, R565, R565, kGC, kNT, Rule::ConstInvAdd, N, true),
    M(Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_ConstAlphaOneAdd, R565, R565, kGC, kNT, Rule::ConstOneAdd, N, true),
    M(Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_OneOneAdd, R565, R565, kGC, kNT, Rule::OneOne, N, true),
    M(Buffer_R5G6B5_To_X8R8G8B8, R565, XRGB, kNK, kNT, Rule::Convert, Z, false),
    M(Buffer_A1R5G5B5_To_R5G6B5_SrcAlphaTest, A1555, R565, kNK, kAT, Rule::Convert, Z, false),
    M(Buffer_R5G5B5A1_To_R5G5B5A1, R5551, R5551, kNK, kNT, Rule::Copy, Z, false),
    M(Buffer_A4R4G4B4_To_R5G6B5_SrcAlphaTest, A4444, R565, kNK, kAT, Rule::Convert, Z, false),
    M(Buffer_A4R4G4B4_To_R5G6B5_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd, A4444, R565, kNK, kAT, Rule::SrcInvAdd, N, false),
    M(Buffer_A4R4G4B4_To_R5G6B5_SrcAlphaTest_SrcAlphaOneAdd, A4444, R565, kNK, kAT, Rule::SrcOneAdd, N, false),
    M(Buffer_A4R4G4B4_To_X14R6G6B6_SrcAlphaTest, A4444, X14, kNK, kAT, Rule::Convert, Z, false),
    M(Buffer_A4R4G4B4_To_X14R6G6B6_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd, A4444, X14, kNK, kAT, Rule::SrcInvAdd, N, false),
    M(Buffer_A4R4G4B4_To_X14R6G6B6_SrcAlphaTest_SrcAlphaOneAdd, A4444, X14, kNK, kAT, Rule::SrcOneAdd, N, false),
    M(Buffer_R4G4B4A4_To_R4G4B4A4, R4444, R4444, kNK, kNT, Rule::Copy, Z, false),
    M(Buffer_R8G8B8_To_X8R8G8B8, RGB, XRGB, kNK, kNT, Rule::Convert, R, false),
    M(Buffer_B8G8R8_To_B8G8R8, BGR, BGR, kNK, kNT, Rule::Copy, R, false),
    M(Buffer_X14R6G6B6_To_X14R6G6B6, X14, X14, kNK, kNT, Rule::Copy, Z, false),
    M(Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC, X14, X14, kGC, kNT, Rule::Copy, Z, false),
    M(Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC_ConstAlphaInvConstAlphaAdd, X14, X14, kGC, kNT, Rule::ConstInvAdd, N, true),
    M(Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC_ConstAlphaOneAdd, X14, X14, kGC, kNT, Rule::ConstOneAdd, N, true),
    M(Buffer_X14R6G6B6_To_X14R6G6B6_ColorKeyGC_OneOneAdd, X14, X14, kGC, kNT, Rule::OneOne, N, true),
    M(Buffer_X8R8G8B8_To_X8R8G8B8, XRGB, XRGB, kNK, kNT, Rule::Copy, Z, false),
    M(Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC, XRGB, XRGB, kGC, kNT, Rule::Copy, Z, false),
    M(Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaInvConstAlphaAdd, XRGB, XRGB, kGC, kNT, Rule::ConstInvAdd, N, true),
    M(Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaOneAdd, XRGB, XRGB, kGC, kNT, Rule::ConstOneAdd, N, true),
    M(Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC_OneOneAdd, XRGB, XRGB, kGC, kNT, Rule::OneOne, N, true),
    M(Buffer_A8R8G8B8_To_R5G6B5_SrcAlphaTest, ARGB, R565, kNK, kAT, Rule::Convert, R, false),
    M(Buffer_A8R8G8B8_To_X8R8G8B8_SrcAlphaTest, ARGB, XRGB, kNK, kAT, Rule::Convert, R, false),
    M(Buffer_A8R8G8B8_To_X8R8G8B8_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd, ARGB, XRGB, kNK, kAT, Rule::SrcInvAdd, N, false),
    M(Buffer_A8R8G8B8_To_X8R8G8B8_SrcAlphaTest_SrcAlphaOneAdd, ARGB, XRGB, kNK, kAT, Rule::SrcOneAdd, N, false),
    M(Buffer_A8B8G8R8_To_R5G6B5, ABGR, R565, kNK, kNT, Rule::Convert, R, false),
    M(Buffer_A8B8G8R8_To_R5G5B5A1, ABGR, R5551, kNK, kNT, Rule::Convert, R, false),
    M(Buffer_A8B8G8R8_To_R4G4B4A4, ABGR, R4444, kNK, kNT, Rule::Convert, R, false),
    M(Buffer_A8B8G8R8_To_A8B8G8R8, ABGR, ABGR, kNK, kNT, Rule::Copy, Z, false),
    M(Buffer_P256X8R8G8B8_To_R5G6B5, P256X, R565, kNK, kNT, Rule::Convert, N, false),
    M(Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC, P256X, R565, kGC, kNT, Rule::Convert, N, false),
    M(Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC_ConstAlphaInvConstAlphaAdd, P256X, R565, kGC, kNT, Rule::ConstInvAdd, N, true),
    M(Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC_ConstAlphaOneAdd, P256X, R565, kGC, kNT, Rule::ConstOneAdd, N, true),
    M(Buffer_P256X8R8G8B8_To_R5G6B5_ColorKeyGC_OneOneAdd, P256X, R565, kGC, kNT, Rule::OneOne, N, true),
    M(Buffer_P256X8R8G8B8_To_X14R6G6B6, P256X, X14, kNK, kNT, Rule::Convert, N, false),
    M(Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC, P256X, X14, kGC, kNT, Rule::Convert, N, false),
    M(Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC_ConstAlphaInvConstAlphaAdd, P256X, X14, kGC, kNT, Rule::ConstInvAdd, N, true),
    M(Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC_ConstAlphaOneAdd, P256X, X14, kGC, kNT, Rule::ConstOneAdd, N, true),
    M(Buffer_P256X8R8G8B8_To_X14R6G6B6_ColorKeyGC_OneOneAdd, P256X, X14, kGC, kNT, Rule::OneOne, N, true),
    M(Buffer_P256X8R8G8B8_To_X8R8G8B8, P256X, XRGB, kNK, kNT, Rule::Convert, N, false),
    M(Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC, P256X, XRGB, kGC, kNT, Rule::Convert, N, false),
    M(Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaInvConstAlphaAdd, P256X, XRGB, kGC, kNT, Rule::ConstInvAdd, N, true),
    M(Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC_ConstAlphaOneAdd, P256X, XRGB, kGC, kNT, Rule::ConstOneAdd, N, true),
    M(Buffer_P256X8R8G8B8_To_X8R8G8B8_ColorKeyGC_OneOneAdd, P256X, XRGB, kGC, kNT, Rule::OneOne, N, true),
    M(BufferNoAlphaTest_A1R5G5B5_To_A1R5G5B5, A1555, A1555, kNK, kNT, Rule::Copy, I, false),
    M(BufferNoAlphaTestNoBlending_P256A8R8G8B8_To_R5G6B5, P256A, R565, kNK, kNT, Rule::Convert, N, false),
    M(BufferSrcAlphaTestNoBlending_P256A8R8G8B8_To_R5G6B5, P256A, R565, kNK, kAT, Rule::Convert, I, false),
    M(BufferSrcAlphaInvSrcAlphaAdd_P256A8R8G8B8_To_R5G6B5, P256A, R565, kNK, kAT, Rule::SrcInvAdd, I, false),
    M(BufferConstAlphaInvConstAlphaAdd_P256A8R8G8B8_To_R5G6B5, P256A, R565, kNK, kNT, Rule::ConstInvAdd, I, true),
};
// clang-format on
#undef M

// A heap block holding exactly the bytes an area touches, the area placed at
// the block's end, so that ASan reports any read or write past it.
struct Area {
  // Start of the heap block, which the Area owns and frees. It is also the address to fill or
  // compare from, because with a negative pitch the origin lies further up in the block.
  uint8_t* block = nullptr;
  uint8_t* origin = nullptr;  // pixel (0, 0)
  // Lead plus span, in bytes. Two areas of the same shape differ in size by exactly the difference
  // of their leads, and the tests use this to line up their contents.
  size_t size = 0;
  // The lead puts spare bytes before the area to vary its alignment. The caller must pass at least
  // one row, as zero rows would subtract a whole pitch from the span.
  Area(int rows, int rowBytes, int pitch, int lead) {
    // The last row counts without its padding, so a write into the gap after it already leaves the
    // block. For 3 rows of 6 bytes at pitch 8 the span is 2 * 8 + 6 = 22 bytes, not 24.
    const long span = static_cast<long>(rows - 1) * (pitch < 0 ? -pitch : pitch) + rowBytes;
    size = static_cast<size_t>(lead + span);
    block = static_cast<uint8_t*>(malloc(size));
    // With a negative pitch row 0 is the highest in memory and later rows step down from it. For 3
    // rows of 6 bytes at pitch -8 and lead 2 the origin is block + 18: row 0 ends at the block's
    // end, byte 24, and row 2 starts at block + 2.
    origin = block + lead + (pitch < 0 ? static_cast<long>(rows - 1) * -pitch : 0);
  }
  ~Area() { free(block); }
  // Copying is ruled out because the block is owned through a raw pointer, and two copies would
  // free it twice.
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;
};

// Random pixels of format f with a good share of the keyed and transparent values.
uint32_t RandomPixel(std::mt19937& rng, RSBFormat f) {
  // The value is drawn before the case is chosen, so the bits that a case leaves open stay random.
  // One draw in six gives a keyed colour, one in six clears the alpha bits, and the other four
  // keep the raw value.
  const uint32_t v = static_cast<uint32_t>(rng());
  switch (rng() % 6) {
    case 0:
      // Full red and blue with no green: 31 << 11 | 31 in this format. A uniformly random 16-bit
      // pixel would hit this one value about once in 65536 draws, and the keyed branch would
      // hardly run.
      if (f == R565) return 0xF81F;
      // The same magenta with six bits per channel: red in bits 12 to 17 and blue in bits 0 to 5
      // are full, green is 0. The 14 bits above stay random, so a key test that wrongly compared
      // them would differ from the reference.
      if (f == X14) return (v & 0xFFFC0000u) | 0x3F03F;
      return (v & 0xFF000000u) | 0xFF00FF;
    case 1:
      // Clears just the alpha: bit 15 of A1R5G5B5, the top four bits of A4R4G4B4, otherwise the
      // top byte. The colour bits stay random, so a transparent pixel that gets drawn by mistake
      // usually shows.
      return f == A1555 ? (v & 0x7FFF) : f == A4444 ? (v & 0x0FFF) : (v & 0x00FFFFFF);
    default:
      return v;
  }
}

// Gives destinations a random background, so that a blend has something to work on and a stray
// write into row gaps is likely to change a byte.
void FillRandom(std::mt19937& rng, uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng());
}

// Horizontal and vertical scale in 16.16 fixed point, so 0x10000 is 1 and 0x28000 is 2.5.
struct Scale {
  int32_t x, y;
};
// The first entry must stay the unit scale, because the early rounds pick it by index. The others
// cover whole factors, fractions (0x28000 is 2.5, 0x18000 is 1.5), a value below one (0x8000 is
// 0.5), the factor 8, and the factor 9, at which the magnification test expects nothing to be
// written.
const Scale kScales[] = {{0x10000, 0x10000}, {0x20000, 0x20000}, {0x28000, 0x30000},
                         {0x10000, 0x20000}, {0x30000, 0x18000}, {0x90000, 0x10000},
                         {0x20000, 0x8000},  {0x80000, 0x20000}};

// Runs the member and the reference walk with the same descriptor on two destinations that start
// out equal, then compares their bytes, row gaps included. Any difference in a pixel, in a skipped
// pixel or in a write between rows fails the round.
TEST(BufferOps, EveryMemberEqualsTheReferenceWalk) {
  // A fixed seed makes a failing round repeatable. Adding, removing or reordering table rows
  // shifts the sequence for the rows that follow.
  std::mt19937 rng(41);
  uint32_t palette[256];
  for (const BufferMember& m : kBufferMembers) {
    SCOPED_TRACE(m.name);
    const int sb = blitref::BytesOf(m.rule.src), db = blitref::BytesOf(m.rule.dst);
    for (int round = 0; round < 160; ++round) {
      const int width = static_cast<int>(rng() % 19);  // 0 too; mostly odd and even mixed
      // Heights run from 1 to 5, except in every seventh round, where they run from 0 to 4. An
      // empty picture therefore does turn up, but it does not use up many rounds.
      const int height = static_cast<int>(rng() % 5) + (round % 7 == 0 ? 0 : 1);
      // The first 40 rounds stay at unit scale, since some members write nothing when scaled and
      // random scales alone would leave their pixel loops with little testing.
      const Scale sc =
          round < 40 ? kScales[0] : kScales[rng() % (sizeof kScales / sizeof *kScales)];
      // The whole part of the scale says how many destination pixels a source pixel may cover, and
      // the area is sized for that. 0x28000 gives 2; 0x8000 gives 0 and is raised to 1, so that
      // the area still has room for an unscaled picture.
      const int sx = sc.x >> 16 < 1 ? 1 : sc.x >> 16, sy = sc.y >> 16 < 1 ? 1 : sc.y >> 16;
      const int srcRowBytes = (width > 0 ? width : 1) * sb;
      const int dstRowBytes = (width > 0 ? width : 1) * sx * db;
      // Up to four spare bytes follow a row, so rows of 16-bit and 32-bit pixels also start at odd
      // addresses. Half of the pitches are negative, which stores the picture bottom row first.
      const int srcPitch = (srcRowBytes + static_cast<int>(rng() % 5)) * (rng() % 2 ? -1 : 1);
      const int dstPitch = (dstRowBytes + static_cast<int>(rng() % 5)) * (rng() % 2 ? -1 : 1);
      // Area needs at least one row even when the operation is given a height of 0. Widths are
      // raised to 1 above for the same reason.
      const int rows = height > 0 ? height : 1;
      Area src(rows, srcRowBytes, srcPitch, static_cast<int>(rng() % 4));
      // The member's destination gets a random lead while the reference's gets none. The two hold
      // the same picture at different alignments, so the result must not depend on alignment.
      Area dstA(rows * sy, dstRowBytes, dstPitch, static_cast<int>(rng() % 4));
      Area dstB(rows * sy, dstRowBytes, dstPitch, 0);
      // One entry in three has its top byte inverted, which turns the cleared alphas from
      // RandomPixel into 0xFF and the other way round. Palette alpha tests thus see both outcomes.
      for (auto& e : palette) e = RandomPixel(rng, XRGB) ^ (rng() % 3 == 0 ? 0xFF000000u : 0);
      for (int r = 0; r < rows; ++r)
        for (int k = 0; k < width; ++k) {
          // Rows are addressed through the signed pitch from the origin, as the operations do it,
          // so this holds for both storage directions. The pointer may be unaligned, which is why
          // pixels go in through blitref::Write and not through a wider pointer.
          uint8_t* p = src.origin + static_cast<long>(r) * srcPitch + static_cast<long>(k) * sb;
          if (sb == 1)
            *p = static_cast<uint8_t>(rng());
          else
            blitref::Write(m.rule.src, p, RandomPixel(rng, m.rule.src));
        }
      // The whole block is filled first, lead included, and the picture part is then copied to the
      // reference's block. The order matters, since both destinations must be equal before either
      // side draws.
      FillRandom(rng, dstA.block, dstA.size);
      // Both pictures lie at the end of their blocks, so skipping the size difference lines them
      // up. With a lead of 3 and a reference block of 40 bytes the source starts at byte 3 of 43.
      memcpy(dstB.block, dstA.block + (dstA.size - dstB.size), dstB.size);
      // Initialised by position: source pitch, source, palette, destination pitch, destination,
      // width, height, mirrorX, mirrorY, constAlpha, scaleX, scaleY. The widest destination row is
      // 18 * 9 * 4 bytes plus 4 of padding, 652 in all, so the pitches fit in 16 bits. constAlpha
      // is forced to 0 in a quarter of the rounds to reach the early stop of the blends.
      CBlit::BufferOpDesc op{static_cast<int16_t>(srcPitch),
                             src.origin,
                             palette,
                             static_cast<int16_t>(dstPitch),
                             dstA.origin,
                             width,
                             height,
                             static_cast<uint8_t>(rng() % 2),
                             static_cast<uint8_t>(rng() % 2),
                             static_cast<uint8_t>(rng() % 4 == 0 ? 0 : rng()),
                             sc.x,
                             sc.y};
      m.op(op);
      // Just the destination changes between the two runs, so both sides work from the same
      // source, palette, mirroring and scale.
      op.dst = dstB.origin;
      blitref::Buffer(m.rule, op);
      ASSERT_EQ(0, memcmp(dstA.block + (dstA.size - dstB.size), dstB.block, dstB.size))
          << "round " << round << " " << width << "x" << height << " pitches " << srcPitch << "/"
          << dstPitch << " scale " << std::hex << sc.x << "," << sc.y;
    }
  }
}

// A 16-bit copy walks aligned pairs, a leading lone pixel and a trailing
// one; every alignment of source and destination gives the plain result.
TEST(BufferOps, PairedSixteenBitPathsMatchAtEveryAlignment) {
  // The array is aligned to 8 bytes, so an offset of one pixel puts a pointer exactly halfway into
  // an aligned pair. The offsets 0 and 1 on both sides give the four possible combinations.
  alignas(8) uint16_t src[40];
  for (int i = 0; i < 40; ++i) src[i] = static_cast<uint16_t>(0x1111 * (i % 15) + i);
  for (int so = 0; so < 2; ++so)
    for (int doff = 0; doff < 2; ++doff)
      for (int w = 0; w < 9; ++w) {
        // Cleared for each combination, so that the zeros around the copied run show that neither
        // the leading nor the trailing lone pixel spills over. With so 1, doff 0 and w 3, pixels 0
        // to 2 must equal src[1] to src[3] and the other 37 must stay 0.
        alignas(8) uint16_t dst[40] = {};
        CBlit::BufferOpDesc op{80,
                               reinterpret_cast<uint8_t*>(src + so),
                               nullptr,
                               80,
                               reinterpret_cast<uint8_t*>(dst + doff),
                               w,
                               1,
                               0,
                               0,
                               255,
                               0x10000,
                               0x10000};
        CBlit::Buffer_R5G6B5_To_R5G6B5(op);
        for (int i = 0; i < 40; ++i)
          EXPECT_EQ(dst[i], (i >= doff && i < doff + w) ? src[so + i - doff] : 0)
              << so << doff << w << i;
      }
}

TEST(BufferOps, MirroringReadsRowsAndColumnsBackwards) {
  // Two rows of three pixels, with a pitch of 6 bytes. Six different values make the order of the
  // result show which rows and columns were read backwards.
  const uint16_t src[6] = {1, 2, 3, 4, 5, 6};
  uint16_t dst[6] = {};
  CBlit::BufferOpDesc op{6,
                         reinterpret_cast<const uint8_t*>(src),
                         nullptr,
                         6,
                         reinterpret_cast<uint8_t*>(dst),
                         3,
                         2,
                         1,
                         0,
                         0,
                         0x10000,
                         0x10000};
  // With mirrorX the rows stay in place and their columns turn round: 1 2 3 becomes 3 2 1. The
  // constant alpha is 0 here, which must not stop a plain copy.
  CBlit::Buffer_R5G6B5_To_R5G6B5(op);
  EXPECT_EQ(std::vector<uint16_t>(dst, dst + 6), (std::vector<uint16_t>{3, 2, 1, 6, 5, 4}));
  op.mirrorX = 0;
  op.mirrorY = 1;
  // With mirrorY the rows swap and their columns keep their order. This run overwrites all six
  // pixels of the first one, so no reset is needed between them.
  CBlit::Buffer_R5G6B5_To_R5G6B5(op);
  EXPECT_EQ(std::vector<uint16_t>(dst, dst + 6), (std::vector<uint16_t>{4, 5, 6, 1, 2, 3}));
}

TEST(BufferOps, MagnificationRepeatsBlocksAndDropsTheFraction) {
  const uint32_t src[2] = {0xFF0000AA, 0xFF0000BB};
  uint32_t dst[2][4];
  // A recognisable background, so that untouched pixels can be told from written ones.
  memset(dst, 0x11, sizeof dst);
  // The scale is 2.5 by 2. The fraction is dropped, so two source pixels fill 2 * 2 = 4 columns
  // and 2 rows, which is exactly the size of dst; rounding up to 3 would need 6 columns.
  CBlit::BufferOpDesc op{8,
                         reinterpret_cast<const uint8_t*>(src),
                         nullptr,
                         16,
                         reinterpret_cast<uint8_t*>(dst),
                         2,
                         1,
                         0,
                         0,
                         0,
                         0x28000,
                         0x20000};
  CBlit::Buffer_X8R8G8B8_To_X8R8G8B8(op);
  for (int r = 0; r < 2; ++r)
    EXPECT_EQ(std::vector<uint32_t>(dst[r], dst[r] + 4),
              (std::vector<uint32_t>{0xFF0000AA, 0xFF0000AA, 0xFF0000BB, 0xFF0000BB}));
  // A keyed magenta pixel leaves its whole block alone.
  const uint32_t keyed[2] = {0x12FF00FF, 0xFF0000CC};
  op.src = reinterpret_cast<const uint8_t*>(keyed);
  CBlit::Buffer_X8R8G8B8_To_X8R8G8B8_ColorKeyGC(op);
  EXPECT_EQ(dst[0][0], 0xFF0000AAu);
  EXPECT_EQ(dst[1][1], 0xFF0000AAu);
  EXPECT_EQ(dst[1][3], 0xFF0000CCu);
  // Nine times and more writes nothing.
  memset(dst, 0x11, sizeof dst);
  // At a factor of 9 two pixels would need 18 columns where dst has 4, so a member that did not
  // refuse the call would write past the array.
  op.scaleX = 0x90000;
  CBlit::Buffer_X8R8G8B8_To_X8R8G8B8(op);
  EXPECT_EQ(dst[1][3], 0x11111111u);
}

TEST(BufferOps, ScaleClassesSpreadRowsIgnoreOrRefuse) {
  // Rows spread: source rows land on destination rows 0, 3 and 6 only.
  const uint8_t rgb[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  // Three source rows at a vertical scale of 3 need (3 - 1) * 3 + 1 = 7 destination rows of one
  // pixel. A member that repeated rows would fill rows 1 and 2 and then run on past row 6.
  uint32_t dst[7];
  memset(dst, 0x22, sizeof dst);
  CBlit::BufferOpDesc op{3, &rgb[0][0], nullptr, 4,      reinterpret_cast<uint8_t*>(dst), 1, 3, 0,
                         0, 0,          0x10000, 0x30000};
  CBlit::Buffer_R8G8B8_To_X8R8G8B8(op);
  // The source bytes are in the order blue, green, red, so 1, 2, 3 becomes 0x030201, and the
  // unused top byte is set to 0xFF. The rows between must keep their 0x22 background.
  EXPECT_EQ(std::vector<uint32_t>(dst, dst + 7),
            (std::vector<uint32_t>{0xFF030201, 0x22222222, 0x22222222, 0xFF060504, 0x22222222,
                                   0x22222222, 0xFF090807}));
  // Unit only: a scaled call writes nothing; scale ignored: works 1:1.
  const uint8_t index = 1;
  uint32_t palette[256] = {};
  // The alpha of 0x80 lets the entry pass the alpha test of the second call, and its white gives
  // 0xFFFF.
  palette[1] = 0x80FFFFFF;
  uint16_t out = 0x1234;
  CBlit::BufferOpDesc pal{1, &index, palette, 2,      reinterpret_cast<uint8_t*>(&out), 1, 1, 0,
                          0, 0,      0x20000, 0x20000};
  CBlit::Buffer_P256X8R8G8B8_To_R5G6B5(pal);
  EXPECT_EQ(out, 0x1234);
  CBlit::BufferSrcAlphaTestNoBlending_P256A8R8G8B8_To_R5G6B5(pal);
  EXPECT_EQ(out, 0xFFFF);
}

TEST(BufferOps, ZeroConstantAlphaStopsEveryKeyedBlend) {
  const uint16_t src[2] = {0x1234, 0x4321};
  // These three take a constant alpha, although OneOne does not name it. A constant alpha of 0
  // must stop that one too, even though its sum would otherwise change the pixel.
  for (auto fn : {&CBlit::Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_OneOneAdd,
                  &CBlit::Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_ConstAlphaOneAdd,
                  &CBlit::Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_ConstAlphaInvConstAlphaAdd}) {
    uint16_t dst[2] = {7, 7};
    CBlit::BufferOpDesc op{4,
                           reinterpret_cast<const uint8_t*>(src),
                           nullptr,
                           4,
                           reinterpret_cast<uint8_t*>(dst),
                           2,
                           1,
                           0,
                           0,
                           0,
                           0x10000,
                           0x10000};
    fn(op);
    EXPECT_EQ(dst[0], 7);
    // dst still holds 7 from the stopped call, so the same descriptor can run again with the
    // smallest alpha that is not 0.
    op.constAlpha = 1;
    fn(op);
    // OneOne adds the source at full strength, so 0x1234 must change the 7: the blue parts alone
    // give 20 + 7 = 27. For the two members that weight the source by the alpha, no result is
    // pinned at 1.
    if (fn == &CBlit::Buffer_R5G6B5_To_R5G6B5_ColorKeyGC_OneOneAdd) {
      EXPECT_NE(dst[0], 7);
    }
  }
}

TEST(BufferOps, AlphaBitDecidesAndConvertsWhite) {
  // Both pixels are white, and just the first has alpha bit 15 set. The second must therefore
  // leave its 5 in place.
  const uint16_t src[2] = {0xFFFF, 0x7FFF};
  uint16_t dst[2] = {5, 5};
  CBlit::BufferOpDesc op{4,
                         reinterpret_cast<const uint8_t*>(src),
                         nullptr,
                         4,
                         reinterpret_cast<uint8_t*>(dst),
                         2,
                         1,
                         0,
                         0,
                         0,
                         0x10000,
                         0x10000};
  CBlit::Buffer_A1R5G5B5_To_R5G6B5_SrcAlphaTest(op);
  // Green grows from five bits to six, and 31 has to become 63. A bare shift would give 62, and
  // the pixel would be 0xFFDF and not full white.
  EXPECT_EQ(dst[0], 0xFFFF);
  EXPECT_EQ(dst[1], 5);
  // GL read-back: the alpha bit follows the source alpha.
  const uint32_t abgr[2] = {0x01000000, 0x00FFFFFF};
  // The source pixels are now four bytes wide, so the pitch has to change along with the pointer.
  // This member has no alpha test, so the pixel with alpha 0 is written as well.
  op.src = reinterpret_cast<const uint8_t*>(abgr);
  op.srcPitch = 8;
  CBlit::Buffer_A8B8G8R8_To_R5G5B5A1(op);
  // The alpha is bit 0 here. Black with an alpha of 1 already sets it and gives 0x0001; white with
  // an alpha of 0 gives 0xFFFE.
  EXPECT_EQ(dst[0], 0x0001);
  EXPECT_EQ(dst[1], 0xFFFE);
}

// ---- Stream operations ----

struct StreamMember {
  const char* name;
  void (*op)(const CBlit::StreamOpDesc&);
  RSBFormat src, dst;
};

// Makes the trace name and the member address from one spelling. The formats are given by hand and
// must agree with those in the name, since blitref::Stream decodes by them.
#define S(fn, s, d) \
  { #fn, &CBlit::fn, s, d }
// clang-format off
const StreamMember kStreamMembers[] = {
    S(Stream_P256X8R8G8B8_To_P256X8R8G8B8_ColorKeyE, P256X, P256X), S(Stream_P256X8R8G8B8_To_A8B8G8R8_ColorKeyE, P256X, ABGR),
    S(Stream_P256X8R8G8B8_To_X8R8G8B8_ColorKeyE, P256X, XRGB), S(Stream_P256X8R8G8B8_To_B8G8R8_ColorKeyE, P256X, BGR),
    S(Stream_P256X8R8G8B8_To_X14R6G6B6_ColorKeyE, P256X, X14), S(Stream_P256X8R8G8B8_To_A4R4G4B4_ColorKeyE, P256X, A4444),
    S(Stream_P256X8R8G8B8_To_R5G5B5A1_ColorKeyE, P256X, R5551), S(Stream_P256X8R8G8B8_To_A1R5G5B5_ColorKeyE, P256X, A1555),
    S(Stream_P256X8R8G8B8_To_R5G6B5_ColorKeyE, P256X, R565), S(Stream_P16X8R8G8B8_To_P256X8R8G8B8_ColorKeyE, P16X, P256X),
    S(Stream_P16X8R8G8B8_To_A8B8G8R8_ColorKeyE, P16X, ABGR), S(Stream_P16X8R8G8B8_To_X8R8G8B8_ColorKeyE, P16X, XRGB),
    S(Stream_P16X8R8G8B8_To_B8G8R8_ColorKeyE, P16X, BGR), S(Stream_P16X8R8G8B8_To_X14R6G6B6_ColorKeyE, P16X, X14),
    S(Stream_P16X8R8G8B8_To_R5G5B5A1_ColorKeyE, P16X, R5551), S(Stream_P16X8R8G8B8_To_A1R5G5B5_ColorKeyE, P16X, A1555),
    S(Stream_P16X8R8G8B8_To_R5G6B5_ColorKeyE, P16X, R565), S(Stream_R8G8B8_To_A8B8G8R8_ColorKeyE, RGB, ABGR),
    S(Stream_R8G8B8_To_A8R8G8B8_ColorKeyE, RGB, ARGB), S(Stream_R8G8B8_To_X8R8G8B8_ColorKeyE, RGB, XRGB),
    S(Stream_R8G8B8_To_B8G8R8_ColorKeyE, RGB, BGR), S(Stream_R8G8B8_To_X14R6G6B6_ColorKeyE, RGB, X14),
    S(Stream_R8G8B8_To_R5G5B5A1_ColorKeyE, RGB, R5551), S(Stream_R8G8B8_To_A1R5G5B5_ColorKeyE, RGB, A1555),
    S(Stream_R8G8B8_To_R5G6B5_ColorKeyE, RGB, R565), S(Stream_A8R8G8B8_To_A8B8G8R8_ColorKeyE, ARGB, ABGR),
    S(Stream_A8R8G8B8_To_A8R8G8B8_ColorKeyE, ARGB, ARGB), S(Stream_A8R8G8B8_To_R4G4B4A4_ColorKeyE, ARGB, R4444),
    S(Stream_A8R8G8B8_To_A4R4G4B4_ColorKeyE, ARGB, A4444), S(Stream_A8R8G8B8_To_R5G6B5_ColorKeyE, ARGB, R565),
};
// clang-format on
#undef S

// A palette destination receives the index itself, one byte per pixel, whatever the palette's own
// entries look like. Other destinations take their size from the reference.
int StreamDstBytes(RSBFormat f) { return f == P256X ? 1 : blitref::BytesOf(f); }

// Besides the pixels, this compares how far the two sides read. A member that drew correctly but
// consumed the wrong number of bytes would put the next reader of the stream out of step.
TEST(StreamOps, EveryMemberEqualsTheReferenceWalk) {
  std::mt19937 rng(126);
  uint32_t palette[256];
  for (const StreamMember& m : kStreamMembers) {
    SCOPED_TRACE(m.name);
    for (int round = 0; round < 120; ++round) {
      const int width = static_cast<int>(rng() % 9), height = static_cast<int>(rng() % 5);
      const uint8_t transpose = rng() % 2;
      // Transposing swaps the destination's dimensions while width and height keep describing the
      // source. A 3 x 2 picture then needs 2 columns and 3 rows.
      const int cols = transpose ? height : width, rows = transpose ? width : height;
      const int db = StreamDstBytes(m.dst);
      const int rowBytes = (cols > 0 ? cols : 1) * db;
      const int pitch = (rowBytes + static_cast<int>(rng() % 3)) * (rng() % 2 ? -1 : 1);
      Area a(rows > 0 ? rows : 1, rowBytes, pitch, static_cast<int>(rng() % 4));
      Area b(rows > 0 ? rows : 1, rowBytes, pitch, 0);
      FillRandom(rng, a.block, a.size);
      memcpy(b.block, a.block + (a.size - b.size), b.size);
      // A quarter of the entries are magenta with a top byte of 0, while the fixed key used below
      // has 0xAA there. The member and the reference must thus agree on whether the top byte takes
      // part in the key test.
      for (auto& e : palette) e = rng() % 4 == 0 ? 0x00FF00FF : static_cast<uint32_t>(rng());
      const uint32_t rowSkip = rng() % 3;
      const int w = width > 0 ? width : 0, h = height > 0 ? height : 0;
      // Bytes that one source row takes from the stream. Two 4-bit pixels share a byte and a row
      // starts on a fresh one, so a width of 3 takes (3 + 1) / 2 = 2 bytes.
      const int rowIn = m.src == P16X ? (w + 1) / 2
                                      : w * (m.src == P256X ? 1
                                             : m.src == RGB ? 3
                                                            : 4);
      // One to three bytes more than the picture needs. The buffer is thus not empty even for an
      // empty picture, and a member that reads too far shows in the count of bytes left.
      std::vector<uint8_t> bytes(static_cast<size_t>(h * (rowIn + static_cast<int>(rowSkip))) +
                                 rng() % 3 + 1);
      for (auto& v : bytes)
        v = rng() % 5 == 0 ? (rng() % 2 ? 0xFF : 0x00) : static_cast<uint8_t>(rng());
      CArrayInputStream in;
      in.Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
      // Initialised by position: stream, row skip, palette, destination pitch, destination, width,
      // height, colour key, colorKeyOn, transpose, mirrorX, mirrorY.
      CBlit::StreamOpDesc op{&in,
                             rowSkip,
                             palette,
                             static_cast<int16_t>(pitch),
                             a.origin,
                             width,
                             height,
                             rng() % 2 ? 0xAAFF00FFu : static_cast<uint32_t>(rng()),
                             static_cast<uint8_t>(rng() % 2),
                             transpose,
                             static_cast<uint8_t>(rng() % 2),
                             static_cast<uint8_t>(rng() % 2)};
      m.op(op);
      op.dst = b.origin;
      // The reference reads the byte vector with its own position, because the member has already
      // used up the stream.
      uint32_t pos = 0;
      blitref::Stream(m.src, m.dst, bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, op);
      ASSERT_EQ(0, memcmp(a.block + (a.size - b.size), b.block, b.size)) << "round " << round;
      EXPECT_EQ(in.Available(), bytes.size() - pos);
    }
  }
}

TEST(StreamOps, DecodesTheDocumentedPixels) {
  // Blue, green, red bytes 00 00 FF: pure red with the alpha bit.
  const uint8_t red[3] = {0x00, 0x00, 0xFF};
  CArrayInputStream in;
  in.Open(red, 3);
  uint16_t px = 0;
  CBlit::StreamOpDesc op{&in, 0, nullptr, 2, reinterpret_cast<uint8_t*>(&px), 1, 1, 0, 0, 0, 0, 0};
  CBlit::Stream_R8G8B8_To_A1R5G5B5_ColorKeyE(op);
  // The alpha bit 0x8000 plus a full red of 31 << 10 = 0x7C00 make 0xFC00. With red and blue
  // swapped the result would be 0x801F.
  EXPECT_EQ(px, 0xFC00);

  // 0x3A holds the indices 3 and 10; a row of width 3 takes two bytes
  // (the second's low nibble unused) and then the row skip.
  uint32_t palette[16] = {};
  // Read as 3A 5F, skip EE, then 3A 10, skip 99. The first row gives 3, 10, 5 and drops the F; the
  // second gives 3, 10, 1 and drops the 0. The high nibble comes first.
  const uint8_t nibbles[6] = {0x3A, 0x5F, 0xEE, 0x3A, 0x10, 0x99};
  in.Open(nibbles, 6);
  uint8_t idx[2][3];
  memset(idx, 0xCC, sizeof idx);
  CBlit::StreamOpDesc p16{&in, 1, palette, 3, &idx[0][0], 3, 2, 0, 0, 0, 0, 0};
  CBlit::Stream_P16X8R8G8B8_To_P256X8R8G8B8_ColorKeyE(p16);
  EXPECT_EQ(std::vector<uint8_t>(&idx[0][0], &idx[0][0] + 6),
            (std::vector<uint8_t>{3, 10, 5, 3, 10, 1}));
  // The skip also applies after the last row: without it the byte 0x99 would be left over.
  EXPECT_EQ(in.Available(), 0u);
  // A stream that runs dry yields zeros: the colour of index 0 to the end.
  uint32_t entries[256] = {};
  entries[0] = 0x00102030;
  entries[9] = 0x00ABCDEF;
  const uint8_t one = 9;
  // One byte for three pixels. The first is index 9; the other two reads find nothing and count as
  // index 0, so entry 0 gets a colour of its own to make them visible.
  in.Open(&one, 1);
  uint32_t row[3] = {};
  CBlit::StreamOpDesc dry{&in, 0, entries, 12, reinterpret_cast<uint8_t*>(row), 3, 1, 0,
                          0,   0, 0,       0};
  CBlit::Stream_P256X8R8G8B8_To_X8R8G8B8_ColorKeyE(dry);
  EXPECT_EQ(std::vector<uint32_t>(row, row + 3),
            (std::vector<uint32_t>{0xFFABCDEF, 0xFF102030, 0xFF102030}));
  // The picture is completed, yet the stream must still report that it ran out.
  EXPECT_NE(in.m_bError, 0);
}

TEST(StreamOps, OrientationAndKeyPlacePixels) {
  // Source 3 x 2 of indices into a 2 x 3 destination.
  uint32_t palette[256];
  // Entry i holds the value i, so the entries differ from one another and no two indices share a
  // colour.
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i;
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  CArrayInputStream in;
  uint8_t dst[3][2];
  in.Open(bytes, 6);
  // Without mirroring, transposing gives the rows 1 4, 2 5 and 3 6. With mirrorX the columns turn
  // round and the expected picture is 4 1, 5 2, 6 3.
  CBlit::StreamOpDesc op{&in, 0, palette, 2, &dst[0][0], 3, 2, 0, 0, 1, 1, 0};
  CBlit::Stream_P256X8R8G8B8_To_P256X8R8G8B8_ColorKeyE(op);
  // Transposed and mirrored in x: source row 0 lands in column height - 1.
  EXPECT_EQ(dst[0][1], 1);
  EXPECT_EQ(dst[2][1], 3);
  EXPECT_EQ(dst[0][0], 4);

  // A keyed pixel consumes its bytes and leaves its destination alone; the
  // next pixel is read in step. With the key off the same colour is written.
  const uint8_t rgb[6] = {0xFF, 0x00, 0xFF, 0x01, 0x02, 0x03};
  uint32_t out[2] = {0x77, 0x77};
  in.Open(rgb, 6);
  CBlit::StreamOpDesc keyed{&in, 0, nullptr, 8, reinterpret_cast<uint8_t*>(out), 2, 1, 0x00FF00FF,
                            1,   0, 0,       0};
  CBlit::Stream_R8G8B8_To_X8R8G8B8_ColorKeyE(keyed);
  EXPECT_EQ(out[0], 0x77u);
  EXPECT_EQ(out[1], 0xFF030201u);
  // The first call has used up the stream, so it is opened again on the same bytes before the run
  // with the key off.
  in.Open(rgb, 6);
  keyed.colorKeyOn = 0;
  CBlit::Stream_R8G8B8_To_X8R8G8B8_ColorKeyE(keyed);
  EXPECT_EQ(out[0], 0xFFFF00FFu);
}

// ---- Rectangle and line operations ----

struct FillMember {
  const char* name;
  void (*rect)(const CBlit::RectangleOpDesc&);
  // Null for members that have just a rectangle function; the line test skips those.
  void (*line)(const CBlit::LineOpDesc&);
  RSBFormat dst;
  AlphaTest test;
  Rule rule;
};

// Pastes the suffix onto Rectangle_To_, so the name in a failure trace is the suffix alone and not
// the whole function name.
#define F(fn, d, t, r) \
  { #fn, &CBlit::Rectangle_To_##fn, nullptr, d, t, r }
// As F, but takes the address of the line function with the same suffix too, so it compiles just
// for suffixes that exist in both families.
#define FL(fn, d, t, r) \
  { #fn, &CBlit::Rectangle_To_##fn, &CBlit::Line_To_##fn, d, t, r }
// clang-format off
const FillMember kFillMembers[] = {
    F(Z32, Z32, kNT, Rule::Convert),
    F(A8B8G8R8, ABGR, kNT, Rule::Convert),
    F(B8G8R8, BGR, kNT, Rule::Convert),
    F(R4G4B4A4, R4444, kNT, Rule::Convert),
    F(R5G5B5A1, R5551, kNT, Rule::Convert),
    FL(X8R8G8B8_SrcAlphaTest_OneOneAdd, XRGB, kAT, Rule::OneOne),
    FL(X8R8G8B8_SrcAlphaTest_SrcAlphaOneAdd, XRGB, kAT, Rule::SrcOneAdd),
    FL(X8R8G8B8_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd, XRGB, kAT, Rule::SrcInvAdd),
    FL(X8R8G8B8_SrcAlphaTest, XRGB, kAT, Rule::Convert),
    FL(X8R8G8B8, XRGB, kNT, Rule::Convert),
    FL(X14R6G6B6_SrcAlphaTest_OneOneAdd, X14, kAT, Rule::OneOne),
    FL(X14R6G6B6_SrcAlphaTest_SrcAlphaOneAdd, X14, kAT, Rule::SrcOneAdd),
    FL(X14R6G6B6_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd, X14, kAT, Rule::SrcInvAdd),
    FL(X14R6G6B6_SrcAlphaTest, X14, kAT, Rule::Convert),
    FL(X14R6G6B6, X14, kNT, Rule::Convert),
    FL(R5G6B5_SrcAlphaTest_OneOneAdd, R565, kAT, Rule::OneOne),
    FL(R5G6B5_SrcAlphaTest_SrcAlphaOneAdd, R565, kAT, Rule::SrcOneAdd),
    FL(R5G6B5_SrcAlphaTest_SrcAlphaInvSrcAlphaAdd, R565, kAT, Rule::SrcInvAdd),
    FL(R5G6B5_SrcAlphaTest, R565, kAT, Rule::Convert),
    FL(R5G6B5, R565, kNT, Rule::Convert),
};
// clang-format on
#undef F
#undef FL

// A colour in one of several formats, alpha 0 now and then.
void RandomColor(std::mt19937& rng, RSBFormat* format, uint32_t* color) {
  // The divisor in the next line must match the number of entries here. The formats mix colours
  // with and without alpha, 16-bit and 32-bit values and a depth value.
  static const RSBFormat kFormats[] = {ARGB, XRGB, R565, A4444, Z32};
  *format = kFormats[rng() % 5];
  *color = static_cast<uint32_t>(rng());
  // One colour in four loses its alpha, so that the alpha-tested fills also take the path that
  // draws nothing. A4R4G4B4 keeps its alpha in bits 12 to 15, hence the narrower mask.
  if (rng() % 4 == 0) *color &= *format == A4444 ? 0x0FFFu : 0x00FFFFFFu;
}

TEST(FillOps, EveryRectangleMemberEqualsTheReferenceWalk) {
  std::mt19937 rng(127);
  for (const FillMember& m : kFillMembers) {
    SCOPED_TRACE(m.name);
    const int db = blitref::BytesOf(m.dst);
    for (int round = 0; round < 150; ++round) {
      // Widths from 0 to 11 and heights from 0 to 3, so empty rectangles in either direction are
      // included. The areas below are still given at least one pixel.
      const int width = static_cast<int>(rng() % 12), height = static_cast<int>(rng() % 4);
      const int rowBytes = (width > 0 ? width : 1) * db;
      const int pitch = (rowBytes + static_cast<int>(rng() % 5)) * (rng() % 2 ? -1 : 1);
      Area a(height > 0 ? height : 1, rowBytes, pitch, static_cast<int>(rng() % 4));
      Area b(height > 0 ? height : 1, rowBytes, pitch, 0);
      FillRandom(rng, a.block, a.size);
      memcpy(b.block, a.block + (a.size - b.size), b.size);
      RSBFormat format;
      uint32_t color;
      RandomColor(rng, &format, &color);
      // Holds a pointer to the colour and not its value, so the variable has to stay unchanged
      // until both sides have drawn.
      CBlit::RectangleOpDesc op{
          static_cast<int16_t>(pitch), a.origin, format, &color, width, height};
      m.rect(op);
      op.dst = b.origin;
      blitref::Rectangle(m.dst, m.test, m.rule, op);
      ASSERT_EQ(0, memcmp(a.block + (a.size - b.size), b.block, b.size)) << "round " << round;
    }
  }
}

TEST(FillOps, EveryLineMemberEqualsTheReferenceWalk) {
  std::mt19937 rng(1127);
  // Leaves room for steps of 10 in both directions around the centre pixel (10, 10): coordinates
  // then stay between 0 and 20.
  constexpr int kSide = 21;
  for (const FillMember& m : kFillMembers) {
    if (m.line == nullptr) continue;
    SCOPED_TRACE(m.name);
    const int db = blitref::BytesOf(m.dst);
    for (int round = 0; round < 150; ++round) {
      // There are no row gaps here, and both areas have a lead of 0, so the blocks have the same
      // size and are copied and compared whole.
      const int pitch = kSide * db * (rng() % 2 ? -1 : 1);
      Area a(kSide, kSide * db, pitch, 0);
      Area b(kSide, kSide * db, pitch, 0);
      FillRandom(rng, a.block, a.size);
      memcpy(b.block, a.block, a.size);
      RSBFormat format;
      uint32_t color;
      RandomColor(rng, &format, &color);
      const int dx = static_cast<int>(rng() % 21) - 10, dy = static_cast<int>(rng() % 21) - 10;
      // The line starts at the middle pixel. The signed pitch makes the same formula work when the
      // rows are stored bottom first.
      const long centre = 10L * pitch + 10L * db;
      CBlit::LineOpDesc op{static_cast<int16_t>(pitch), a.origin + centre, format, &color, dx, dy};
      m.line(op);
      op.dst = b.origin + centre;
      blitref::Line(m.dst, m.test, m.rule, op);
      ASSERT_EQ(0, memcmp(a.block, b.block, a.size))
          << "round " << round << " d " << dx << "," << dy;
    }
  }
}

// Pixels a line touches, as (x, y) offsets from its first pixel.
std::vector<std::pair<int, int>> LinePixels(int dx, int dy) {
  // With the start at (8, 8), offsets from -8 to 7 can be recorded. Longer lines would leave the
  // grid, so callers must keep dx and dy within that range.
  constexpr int kSide = 16, kOrigin = 8;
  uint16_t grid[kSide][kSide] = {};
  // White becomes 0xFFFF, which is not 0, so on the cleared grid a nonzero cell means a touched
  // pixel.
  const uint32_t white = 0xFFFFFFFF;
  CBlit::LineOpDesc op{
      kSide * 2, reinterpret_cast<uint8_t*>(&grid[kOrigin][kOrigin]), ARGB, &white, dx, dy};
  CBlit::Line_To_R5G6B5(op);
  std::vector<std::pair<int, int>> out;
  // The grid is scanned by rows, so the result is sorted by y and then x and not in drawing order.
  // Expected lists have to follow that order.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (grid[y][x] != 0) out.push_back({x - kOrigin, y - kOrigin});
  return out;
}

TEST(FillOps, LinesLeaveOutTheirEndPoint) {
  using V = std::vector<std::pair<int, int>>;
  // A line covers as many pixels as its longer side and stops short of (dx, dy): {5, 0} ends at x
  // = 4. In {1, 3} the exact x is 1/3 at y = 1 and 2/3 at y = 2, which round to 0 and 1. A line of
  // no length still draws its first pixel.
  const struct {
    int dx, dy;
    V pixels;
  } kCases[] = {
      {5, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
      {-5, 0, {{-4, 0}, {-3, 0}, {-2, 0}, {-1, 0}, {0, 0}}},
      {2, 1, {{0, 0}, {1, 1}}},  // the tie steps the minor axis
      {1, 3, {{0, 0}, {0, 1}, {1, 2}}},
      {0, 0, {{0, 0}}},
  };
  for (const auto& c : kCases) EXPECT_EQ(LinePixels(c.dx, c.dy), c.pixels) << c.dx << "," << c.dy;
}

TEST(FillOps, ColourRulesOfTheFills) {
  uint16_t px[3] = {0, 0, 0};
  const uint32_t white = 0xFFFFFFFF;
  CBlit::RectangleOpDesc op{6, reinterpret_cast<uint8_t*>(px), ARGB, &white, 3, 1};
  CBlit::Rectangle_To_R5G6B5(op);
  EXPECT_EQ(px[2], 0xFFFF);
  // Alpha 0 draws nothing, also where the blend would add nothing anyway.
  const uint32_t clear = 0x00FFFFFF;
  // The descriptor points at the colour, so exchanging the pointer is enough for the next fill.
  op.color = &clear;
  px[0] = 0x1234;
  CBlit::Rectangle_To_R5G6B5_SrcAlphaTest(op);
  CBlit::Rectangle_To_R5G6B5_SrcAlphaTest_SrcAlphaOneAdd(op);
  EXPECT_EQ(px[0], 0x1234);
  // An alpha of 1 sets the alpha bit; width or height 0 writes nothing.
  const uint32_t faint = 0x01000000;
  op.color = &faint;
  CBlit::Rectangle_To_R5G5B5A1(op);
  EXPECT_EQ(px[1], 0x0001);
  // White would turn the pixels into 0xFFFF, so the 0x0001 left by the previous fill proves that a
  // width of 0 writes nothing.
  op.width = 0;
  op.color = &white;
  CBlit::Rectangle_To_R5G5B5A1(op);
  EXPECT_EQ(px[1], 0x0001);
  // Depth keeps its low 24 bits.
  uint32_t depth = 0;
  const uint32_t value = 0xABCDEF12;
  // The top byte 0xAB is dropped and 0xCDEF12 is stored, with zeros in the upper eight bits.
  CBlit::RectangleOpDesc z{4, reinterpret_cast<uint8_t*>(&depth), Z32, &value, 1, 1};
  CBlit::Rectangle_To_Z32(z);
  EXPECT_EQ(depth, 0xCDEF12u);
}

// ---- Whole rows: the vectorised loops, runs and fill patterns ----

// A stream that holds its bytes but cannot hand them over in place, so the
// stream members take the copying path.
class CopyOnlyStream : public CInputStream {
 public:
  // Takes its own copy of the bytes by value, so the caller's vector stays whole for the reference
  // walk.
  explicit CopyOnlyStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

 protected:
  bool IsOpenInternal() override { return true; }
  // Reports nothing left once an error is set. Later reads and skips of at least one byte
  // therefore fail as well, even if bytes remain.
  uint32_t AvailableInternal() override {
    return m_bError ? 0 : static_cast<uint32_t>(m_bytes.size() - m_at);
  }
  // A skip beyond the end sets the error and leaves the position where it was; there is no partial
  // skip.
  void SkipInternal(uint32_t n) override {
    if (n > AvailableInternal()) {
      m_bError = 1;
      return;
    }
    m_at += n;
  }
  void ReadInternal(void* out, uint32_t n) override {
    if (out == nullptr || n == 0) return;
    // A read that cannot be met in full delivers zeros throughout and not the few bytes that are
    // left. This keeps the output defined, so a caller may go on decoding after the error.
    if (n > AvailableInternal()) {
      m_bError = 1;
      memset(out, 0, n);
      return;
    }
    memcpy(out, m_bytes.data() + m_at, n);
    m_at += n;
  }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_at = 0;
};

bool IsRegistered(const char* name) {
  // Compared as whole strings with the names that the M macro makes, so a function renamed in the
  // table has to be renamed here too, or it silently loses its large picture.
  static const char* const kRegistered[] = {
      "Buffer_R5G6B5_To_R5G6B5",     "Buffer_R5G5B5A1_To_R5G5B5A1", "Buffer_R4G4B4A4_To_R4G4B4A4",
      "Buffer_B8G8R8_To_B8G8R8",     "Buffer_A8B8G8R8_To_A8B8G8R8", "Buffer_A8B8G8R8_To_R5G6B5",
      "Buffer_A8B8G8R8_To_R5G5B5A1", "Buffer_A8B8G8R8_To_R4G4B4A4"};
  for (const char* r : kRegistered)
    if (strcmp(r, name) == 0) return true;
  return false;
}

// Every buffer member over rows long enough for the vector loops and the
// block moves, forwards and mirrored, at odd and even pitches; the members
// the GL device registers also over the benchmark's 1024 x 768 picture.
TEST(WideRows, EveryBufferMemberEqualsTheReferenceWalk) {
  std::mt19937 rng(1025);
  uint32_t palette[256];
  for (auto& e : palette) e = RandomPixel(rng, XRGB) ^ (rng() % 3 == 0 ? 0xFF000000u : 0);
  for (const BufferMember& m : kBufferMembers) {
    SCOPED_TRACE(m.name);
    const int sb = blitref::BytesOf(m.rule.src), db = blitref::BytesOf(m.rule.dst);
    struct Size {
      int w, h;
    };
    // The widths 1023, 1024 and 1025 lie on both sides of a power of two, so block loops finish
    // with and without a remainder.
    std::vector<Size> sizes = {{33, 3}, {1023, 3}, {1024, 2}, {1025, 3}};
    if (IsRegistered(m.name)) sizes.push_back({1024, 768});
    for (const Size& size : sizes)
      for (int flags = 0; flags < 4; ++flags) {
        // The large picture runs once, unmirrored and with tight rows, which keeps the time of the
        // test down.
        if (size.h == 768 && flags != 0) continue;
        const int srcRow = size.w * sb, dstRow = size.w * db;
        // The flags set more than mirroring: they also give the source's spare bytes and its lead,
        // and turn one pitch negative, the source's at 3 and the destination's at 2. The small
        // sizes leave one spare byte between destination rows.
        const int srcPitch = (srcRow + (size.h == 768 ? 0 : flags)) * (flags == 3 ? -1 : 1);
        const int dstPitch = (dstRow + (size.h == 768 ? 0 : 1)) * (flags == 2 ? -1 : 1);
        Area src(size.h, srcRow, srcPitch, flags);
        Area dstA(size.h, dstRow, dstPitch, static_cast<int>(rng() % 4));
        Area dstB(size.h, dstRow, dstPitch, 0);
        for (int r = 0; r < size.h; ++r)
          for (int k = 0; k < size.w; ++k) {
            uint8_t* p = src.origin + static_cast<long>(r) * srcPitch + static_cast<long>(k) * sb;
            if (sb == 1)
              *p = static_cast<uint8_t>(rng());
            else
              blitref::Write(m.rule.src, p, RandomPixel(rng, m.rule.src));
          }
        FillRandom(rng, dstA.block, dstA.size);
        memcpy(dstB.block, dstA.block + (dstA.size - dstB.size), dstB.size);
        CBlit::BufferOpDesc op{static_cast<int16_t>(srcPitch),
                               src.origin,
                               palette,
                               static_cast<int16_t>(dstPitch),
                               dstA.origin,
                               size.w,
                               size.h,
                               static_cast<uint8_t>(flags & 1),
                               static_cast<uint8_t>(flags >> 1 & 1),
                               static_cast<uint8_t>(1 + rng() % 255),
                               0x10000,
                               0x10000};
        m.op(op);
        op.dst = dstB.origin;
        blitref::Buffer(m.rule, op);
        ASSERT_EQ(0, memcmp(dstA.block + (dstA.size - dstB.size), dstB.block, dstB.size))
            << size.w << "x" << size.h << " flags " << flags;
      }
  }
}

// A block copy inside one buffer whose rows overlap moves pixel by pixel,
// as the walk does, not as a block move would.
TEST(WideRows, OverlappingCopyWalksPixelByPixel) {
  // Consecutive values differ by 37 and do not wrap within 200 entries, so each one tells where it
  // came from.
  std::vector<uint16_t> a(200), b;
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint16_t>(i * 37 + 1);
  b = a;
  // The destination starts three pixels into the source row. Reading pixel 3 after it was written
  // makes the first three values, 1, 38 and 75, repeat up to index 152, while a block move would
  // shift the row unchanged.
  CBlit::BufferOpDesc op{400,
                         reinterpret_cast<uint8_t*>(a.data()),
                         nullptr,
                         400,
                         reinterpret_cast<uint8_t*>(a.data() + 3),
                         150,
                         1,
                         0,
                         0,
                         255,
                         0x10000,
                         0x10000};
  CBlit::Buffer_R5G6B5_To_R5G6B5(op);
  // The expected result, made by the same forward walk. The direction matters: running k downwards
  // would give the shifted row.
  for (int k = 0; k < 150; ++k) b[3 + k] = b[k];
  EXPECT_EQ(a, b);
}

// Every stream member over rows longer than one run, from an array stream,
// a view of one, a stream that only copies out and a stream that runs dry
// in the middle of a row (the rest of the picture from zeros); the members
// the GL device registers also over a 1024 x 768 picture.
TEST(WideRows, EveryStreamMemberEqualsTheReferenceWalk) {
  std::mt19937 rng(1026);
  uint32_t palette[256];
  for (auto& e : palette) e = rng() % 4 == 0 ? 0x00FF00FF : static_cast<uint32_t>(rng());
  static const char* const kRegisteredDst[] = {"A8B8G8R8", "B8G8R8", "R5G5B5A1", "R5G6B5",
                                               "R4G4B4A4"};
  for (const StreamMember& m : kStreamMembers) {
    SCOPED_TRACE(m.name);
    bool registered = false;
    for (const char* d : kRegisteredDst) {
      // The leading To_ keeps B8G8R8 from matching inside A8B8G8R8 and limits the search to the
      // destination part of the name.
      if (strstr(m.name, (std::string("To_") + d + "_").c_str()) != nullptr &&
          !(m.src == ARGB && strcmp(d, "B8G8R8") == 0) &&
          !(m.src == ARGB && strcmp(d, "R5G5B5A1") == 0) &&
          !(m.src != ARGB && strcmp(d, "R4G4B4A4") == 0))
        registered = true;
    }
    struct Size {
      int w, h;
    };
    std::vector<Size> sizes = {{1023, 3}, {1024, 2}, {1025, 3}, {2051, 2}};
    if (registered) sizes.push_back({1024, 768});
    for (const Size& size : sizes)
      for (int kind = 0; kind < 4; ++kind) {
        if (size.h == 768 && kind != 0) continue;
        const uint8_t transpose = size.h != 768 && rng() % 3 == 0;
        const int cols = transpose ? size.h : size.w, rows = transpose ? size.w : size.h;
        const int db = StreamDstBytes(m.dst);
        const int pitch = (cols * db + static_cast<int>(rng() % 3)) * (rng() % 2 ? -1 : 1);
        Area a(rows, cols * db, pitch, static_cast<int>(rng() % 4));
        Area b(rows, cols * db, pitch, 0);
        FillRandom(rng, a.block, a.size);
        memcpy(b.block, a.block + (a.size - b.size), b.size);
        const uint32_t rowSkip = rng() % 3;
        const int rowIn = m.src == P16X ? (size.w + 1) / 2
                                        : size.w * (m.src == P256X ? 1
                                                    : m.src == RGB ? 3
                                                                   : 4);
        size_t total = static_cast<size_t>(size.h) * (rowIn + rowSkip);
        // Dry in the middle of the second row (a 32-bit pixel that is cut
        // short reads as 0: the reference takes whole pixels there).
        if (kind == 3)
          total = static_cast<size_t>(rowIn + rowSkip) +
                  (m.src == ARGB ? 4 * (size.w / 2) : rowIn / 2 + 1);
        std::vector<uint8_t> bytes(total);
        for (auto& v : bytes)
          v = rng() % 5 == 0 ? (rng() % 2 ? 0xFF : 0x00) : static_cast<uint8_t>(rng());
        // Declared before the view that reads from it, so the array stream is destroyed last.
        CArrayInputStream array;
        array.Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
        CInputStream view;
        CopyOnlyStream copying(bytes);
        CInputStream* in = &array;
        if (kind == 1) {
          view.Open(&array, static_cast<uint32_t>(bytes.size()));
          in = &view;
        } else if (kind == 2) {
          in = &copying;
        }
        CBlit::StreamOpDesc op{in,
                               rowSkip,
                               palette,
                               static_cast<int16_t>(pitch),
                               a.origin,
                               size.w,
                               size.h,
                               rng() % 2 ? 0xAAFF00FFu : static_cast<uint32_t>(rng()),
                               static_cast<uint8_t>(rng() % 2),
                               transpose,
                               static_cast<uint8_t>(rng() % 2),
                               static_cast<uint8_t>(rng() % 2)};
        m.op(op);
        op.dst = b.origin;
        uint32_t pos = 0;
        blitref::Stream(m.src, m.dst, bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, op);
        ASSERT_EQ(0, memcmp(a.block + (a.size - b.size), b.block, b.size))
            << size.w << "x" << size.h << " stream kind " << kind;
        // The error has to appear for the short stream and must stay clear for the other kinds,
        // which hold exactly the bytes of their picture and skips.
        EXPECT_EQ(in->m_bError != 0, kind == 3);
        if (kind != 3) {
          EXPECT_EQ(in->Available(), bytes.size() - pos);
        }
      }
  }
}

// Every fill over rows below, at and past the fill patterns' lengths; the
// five the GL device registers also over 1024 x 768.
TEST(WideRows, EveryRectangleMemberEqualsTheReferenceWalk) {
  std::mt19937 rng(1027);
  for (const FillMember& m : kFillMembers) {
    SCOPED_TRACE(m.name);
    const int db = blitref::BytesOf(m.dst);
    // Picks the fills without a line function, apart from the depth fill: A8B8G8R8, B8G8R8,
    // R4G4B4A4 and R5G5B5A1.
    const bool registered = m.line == nullptr && m.dst != Z32;
    std::vector<int> widths = {15, 16, 17, 31, 32, 33, 1025};
    for (int width : widths)
      for (int round = 0; round < (registered ? 3 : 2); ++round) {
        // The third round exists for the registered members. At width 1025 it becomes the 1024 x
        // 768 picture; at the other widths it is one more small case of height 3.
        const int height = round == 2 && width == 1025 ? 768 : 3;
        const int w = height == 768 ? 1024 : width;
        const int pitch = (w * db + static_cast<int>(rng() % 5)) * (rng() % 2 ? -1 : 1);
        Area a(height, w * db, pitch, static_cast<int>(rng() % 4));
        Area b(height, w * db, pitch, 0);
        FillRandom(rng, a.block, a.size);
        memcpy(b.block, a.block + (a.size - b.size), b.size);
        RSBFormat format;
        uint32_t color;
        RandomColor(rng, &format, &color);
        CBlit::RectangleOpDesc op{static_cast<int16_t>(pitch), a.origin, format, &color, w, height};
        m.rect(op);
        op.dst = b.origin;
        blitref::Rectangle(m.dst, m.test, m.rule, op);
        ASSERT_EQ(0, memcmp(a.block + (a.size - b.size), b.block, b.size)) << w << "x" << height;
      }
  }
}

}  // namespace blit_ops_test
