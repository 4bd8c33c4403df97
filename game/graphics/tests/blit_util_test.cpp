// The blit registry and the clipping of rectangles and lines.
#include <gtest/gtest.h>

#include "CApplet.h"
#include "CBlit.h"
#include "CBlitUtil.h"
#include "RecordingApp.h"
#include "np_mem.h"

namespace blit_util_test {

// Two empty operations, needed only for their addresses: the registry stores and hands back a
// pointer, and these tests compare it without calling it. OpB serves as the second registration
// wherever a test must tell which of two entries was kept or found.
void OpA(const CBlit::RectangleOpDesc&) {}
void OpB(const CBlit::RectangleOpDesc&) {}

// The registry takes operations as void*, so the typed function pointer is cast here once, for
// registering and for comparing.
void* Fn(void (*f)(const CBlit::RectangleOpDesc&)) { return reinterpret_cast<void*>(f); }

// A running application with a singleton table for the registry to live in.
class BlitRegistry : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, but TearDown still runs, so Unload is
  // also called after a failed Load.
  void SetUp() override { ASSERT_EQ(applet.Load(), 0); }
  void TearDown() override { applet.Unload(); }

  // Returns GetBlitOp's result and passes the operation found through out, so that a test can
  // check both.
  static int Lookup(RSBFormat src, RSBFormat dst, CBlitUtil::ColorKeyTest key,
                    CBlitUtil::BlitOpId id, void** out,
                    CBlitUtil::AlphaTest test = CBlitUtil::NoAlphaTest,
                    CBlitUtil::Blend blend = CBlitUtil::NoBlending) {
    // The operation field starts as the non-null value 1, so a miss has to overwrite it with null;
    // a lookup that left the field alone would be noticed.
    CBlitUtil::BlitOpDesc d{src, dst, key, test, blend, id, reinterpret_cast<void*>(1)};
    const int r = CBlitUtil::GetBlitOp(d);
    *out = d.blitOp;
    return r;
  }

  // Declared before applet, so it is constructed first and destroyed last.
  RecordingApp::Use use;
  CApplet applet{10, 10};
};

TEST_F(BlitRegistry, EmptyLookupCreatesTheRegistryAndFails) {
  // This must come before the lookup, which creates the registry as a side effect even though it
  // finds nothing.
  EXPECT_EQ(CSingleton::GetFromSingletonTable(CBlitUtil::kClassId), nullptr);
  void* op;
  EXPECT_EQ(
      Lookup(RSBFormat_R5G6B5, RSBFormat_R5G6B5, CBlitUtil::NoColorKey, CBlitUtil::Buffer, &op), 0);
  EXPECT_EQ(op, nullptr);
  EXPECT_NE(CSingleton::GetFromSingletonTable(CBlitUtil::kClassId), nullptr);
}

TEST_F(BlitRegistry, MatchingRules) {
  using U = CBlitUtil;
  // The only entry for R8G8B8 to R5G6B5, so the NoColorKey request that succeeds below can only
  // have been served by this ColorKeyE one. The next entry sets up the opposite direction, which
  // must miss.
  U::AddBlitOp(RSBFormat_R8G8B8, RSBFormat_R5G6B5, U::ColorKeyE, U::NoAlphaTest, U::NoBlending,
               U::Stream, Fn(OpA));
  U::AddBlitOp(RSBFormat_A8R8G8B8, RSBFormat_R5G6B5, U::NoColorKey, U::NoAlphaTest, U::NoBlending,
               U::Stream, Fn(OpA));
  // The wildcard entry has destination X8R8G8B8. The request for source 0 asks for R5G6B5 instead,
  // so it meets only the two entries below, whose source is named, and must fail.
  U::AddBlitOp(RSBFormat_Unknown, RSBFormat_X8R8G8B8, U::NoColorKey, U::NoAlphaTest, U::NoBlending,
               U::Rectangle, Fn(OpA));
  U::AddBlitOp(RSBFormat_R5G6B5, RSBFormat_R5G6B5, U::NoColorKey, U::NoAlphaTest, U::NoBlending,
               U::Rectangle, Fn(OpA));
  // Same key as the entry before with another operation: the lookup must still give OpA, so a
  // later registration does not replace an earlier one.
  U::AddBlitOp(RSBFormat_R5G6B5, RSBFormat_R5G6B5, U::NoColorKey, U::NoAlphaTest, U::NoBlending,
               U::Rectangle, Fn(OpB));
  const struct {
    const char* what;
    RSBFormat src, dst;
    U::ColorKeyTest key;
    U::BlitOpId id;
    U::AlphaTest test;
    U::Blend blend;
    void* want;
  } kCases[] = {
      {"ColorKeyE serves NoColorKey", RSBFormat_R8G8B8, RSBFormat_R5G6B5, U::NoColorKey, U::Stream,
       U::NoAlphaTest, U::NoBlending, Fn(OpA)},
      {"ColorKeyE serves ColorKeyE", RSBFormat_R8G8B8, RSBFormat_R5G6B5, U::ColorKeyE, U::Stream,
       U::NoAlphaTest, U::NoBlending, Fn(OpA)},
      {"NoColorKey does not serve ColorKeyE", RSBFormat_A8R8G8B8, RSBFormat_R5G6B5, U::ColorKeyE,
       U::Stream, U::NoAlphaTest, U::NoBlending, nullptr},
      {"source 0 serves any source", RSBFormat_A8R8G8B8, RSBFormat_X8R8G8B8, U::NoColorKey,
       U::Rectangle, U::NoAlphaTest, U::NoBlending, Fn(OpA)},
      {"a request for source 0 is no wildcard", RSBFormat_Unknown, RSBFormat_R5G6B5, U::NoColorKey,
       U::Rectangle, U::NoAlphaTest, U::NoBlending, nullptr},
      {"the first of two equal registrations", RSBFormat_R5G6B5, RSBFormat_R5G6B5, U::NoColorKey,
       U::Rectangle, U::NoAlphaTest, U::NoBlending, Fn(OpA)},
      {"blend must match", RSBFormat_R5G6B5, RSBFormat_R5G6B5, U::NoColorKey, U::Rectangle,
       U::NoAlphaTest, U::OneOneAdd, nullptr},
      {"alpha test must match", RSBFormat_R5G6B5, RSBFormat_R5G6B5, U::NoColorKey, U::Rectangle,
       U::SrcAlphaTest, U::NoBlending, nullptr},
      {"kind must match", RSBFormat_R5G6B5, RSBFormat_R5G6B5, U::NoColorKey, U::Line,
       U::NoAlphaTest, U::NoBlending, nullptr},
      {"destination must match", RSBFormat_R8G8B8, RSBFormat_X8R8G8B8, U::NoColorKey, U::Stream,
       U::NoAlphaTest, U::NoBlending, nullptr},
  };
  for (const auto& c : kCases) {
    void* op;
    // A null want stands for a miss, so the expected return value follows from it: 1 for a hit, 0
    // otherwise.
    EXPECT_EQ(Lookup(c.src, c.dst, c.key, c.id, &op, c.test, c.blend), c.want != nullptr ? 1 : 0)
        << c.what;
    EXPECT_EQ(op, c.want) << c.what;
  }
}

TEST_F(BlitRegistry, WithoutMemoryRegistrationsAreDroppedQuietly) {
  np_set_alloc_failure(0);
  CBlitUtil::AddBlitOp(RSBFormat_R5G6B5, RSBFormat_R5G6B5, CBlitUtil::NoColorKey,
                       CBlitUtil::NoAlphaTest, CBlitUtil::NoBlending, CBlitUtil::Buffer, Fn(OpA));
  // Allocation is restored before the lookup because that lookup creates the registry. The
  // allowance of one allocation set further down then goes to the first entry and not to the
  // registry itself.
  np_set_alloc_failure(-1);
  void* op;
  EXPECT_EQ(
      Lookup(RSBFormat_R5G6B5, RSBFormat_R5G6B5, CBlitUtil::NoColorKey, CBlitUtil::Buffer, &op), 0);
  // With the registry in place, the first entry is had and the second refused.
  np_set_alloc_failure(1);
  CBlitUtil::AddBlitOp(RSBFormat_R5G6B5, RSBFormat_R5G6B5, CBlitUtil::NoColorKey,
                       CBlitUtil::NoAlphaTest, CBlitUtil::NoBlending, CBlitUtil::Buffer, Fn(OpA));
  CBlitUtil::AddBlitOp(RSBFormat_R5G6B5, RSBFormat_R5G6B5, CBlitUtil::NoColorKey,
                       CBlitUtil::NoAlphaTest, CBlitUtil::NoBlending, CBlitUtil::Buffer, Fn(OpB));
  // Switched back before the checks, so that the failure setting does not reach the lookup, the
  // teardown or later tests.
  np_set_alloc_failure(-1);
  EXPECT_EQ(
      Lookup(RSBFormat_R5G6B5, RSBFormat_R5G6B5, CBlitUtil::NoColorKey, CBlitUtil::Buffer, &op), 1);
  EXPECT_EQ(op, Fn(OpA));
}

// A plain TEST without the fixture: no applet is loaded, so there is no singleton table to hold a
// registry, and the operation just added cannot be found.
TEST(BlitRegistryWithoutApp, LookupsFailAndNothingLeaks) {
  CBlitUtil::AddBlitOp(RSBFormat_R5G6B5, RSBFormat_R5G6B5, CBlitUtil::NoColorKey,
                       CBlitUtil::NoAlphaTest, CBlitUtil::NoBlending, CBlitUtil::Buffer, Fn(OpA));
  CBlitUtil::BlitOpDesc d{RSBFormat_R5G6B5,
                          RSBFormat_R5G6B5,
                          CBlitUtil::NoColorKey,
                          CBlitUtil::NoAlphaTest,
                          CBlitUtil::NoBlending,
                          CBlitUtil::Buffer,
                          nullptr};
  EXPECT_EQ(CBlitUtil::GetBlitOp(d), 0);
  EXPECT_EQ(d.blitOp, nullptr);
}

// The field types match ClipSubRectangle's reference parameters, since the clipped values are
// written back into them.
struct SubRect {
  int x, y;
  int16_t srcX, srcY, w, h;
};

// Clips r in place against a 20 x 10 rectangle at the origin. In the result 0x20 means something
// is left to draw and 0x40 that nothing is; 1, 2, 4 and 8 mark the left, right, top and bottom
// edges.
uint32_t Clip(SubRect& r, bool mirrorX, bool mirrorY = false) {
  return CBlitUtil::ClipSubRectangle(r.x, r.y, 0, 0, 20, 10, r.srcX, r.srcY, r.w, r.h, mirrorX,
                                     mirrorY);
}

TEST(BlitClip, SubRectangles) {
  SubRect inside{2, 3, 5, 6, 10, 4};
  EXPECT_EQ(Clip(inside, false), 0x20u);
  EXPECT_EQ(inside.x, 2);
  EXPECT_EQ(inside.w, 10);

  SubRect left{-4, 0, 5, 0, 10, 4};
  // Four columns lie left of 0, so x becomes 0, the width 10 - 4 = 6 and srcX 5 + 4 = 9. Mirrored,
  // the columns lost on the left are the last ones of the source, so srcX stays 5.
  EXPECT_EQ(Clip(left, false), 0x21u);
  EXPECT_EQ(left.x, 0);
  EXPECT_EQ(left.w, 6);
  EXPECT_EQ(left.srcX, 9);
  SubRect leftMirrored{-4, 0, 5, 0, 10, 4};
  EXPECT_EQ(Clip(leftMirrored, true), 0x21u);
  EXPECT_EQ(leftMirrored.srcX, 5);

  SubRect onRight{10, 0, 0, 0, 10, 4};
  // 10 + 10 = 20 just touches the right edge and cuts nothing. Starting at 11 loses one column,
  // which in a mirrored source is the first, so srcX moves from 0 to 1.
  EXPECT_EQ(Clip(onRight, false), 0x20u);
  SubRect pastRight{11, 0, 0, 0, 10, 4};
  EXPECT_EQ(Clip(pastRight, true), 0x22u);
  EXPECT_EQ(pastRight.w, 9);
  EXPECT_EQ(pastRight.srcX, 1);

  SubRect whollyLeft{-30, 0, 0, 0, 10, 4};
  EXPECT_EQ(Clip(whollyLeft, false), 0x41u);
  SubRect wholelyBelow{-2, 12, 0, 0, 10, 4};
  EXPECT_EQ(Clip(wholelyBelow, false), 0x49u);

  SubRect top{0, -1, 0, 3, 4, 4};
  // Mirrored vertically, the row cut at the top comes from the end of the source: the height drops
  // to 3 and srcY stays 3.
  EXPECT_EQ(Clip(top, false, true), 0x24u);
  EXPECT_EQ(top.srcY, 3);
  EXPECT_EQ(top.h, 3);
}

struct LineCase {
  const char* what;
  int x, y, dx, dy;
  uint32_t bits;
  int cx, cy, cdx, cdy;  // after clipping, when drawable
};

// In the last case the line runs from (-10, -3) to (20, 1) and reaches y = 0 only at x = 12.5,
// beyond the right edge. No single side rejects it at the start; it is dropped once the left and
// right cuts leave it above.
TEST(BlitClip, Lines) {
  // Clip rectangle (0, 0) 10 x 10.
  const LineCase kCases[] = {
      {"inside", 2, 3, 4, 5, 0x20, 2, 3, 4, 5},
      {"a point inside", 4, 4, 0, 0, 0x20, 4, 4, 0, 0},
      {"wholly left", -8, 2, 3, 1, 0x50, 0, 0, 0, 0},
      {"wholly below", 2, 12, 3, -1, 0x50, 0, 0, 0, 0},
      {"horizontal from the left", -5, 2, 10, 0, 0x01000021, 0, 2, 5, 0},
      // The 13-bit fraction truncates: the delta comes out one short.
      {"horizontal past the right", 6, 2, 10, 0, 0x22, 6, 2, 3, 0},
      {"vertical from above", 3, -4, 0, 8, 0x04000024, 3, 0, 0, 4},
      {"left and right passes leave it above", -10, -3, 30, 4, 0x40, 0, 0, 0, 0},
  };
  for (const LineCase& c : kCases) {
    int x = c.x, y = c.y;
    int16_t dx = static_cast<int16_t>(c.dx), dy = static_cast<int16_t>(c.dy);
    const uint32_t bits = CBlitUtil::ClipLine(x, y, 0, 0, 10, 10, dx, dy);
    EXPECT_EQ(bits, c.bits) << c.what;
    // Without 0x20 the line is rejected and its coordinates mean nothing, so the zeros in the
    // table are not compared.
    if ((bits & 0x20) == 0) continue;
    EXPECT_EQ(x, c.cx) << c.what;
    EXPECT_EQ(y, c.cy) << c.what;
    EXPECT_EQ(dx, c.cdx) << c.what;
    EXPECT_EQ(dy, c.cdy) << c.what;
  }
}

// Every clipped line stays inside the clip rectangle and keeps its direction.
TEST(BlitClip, ClippedLinesStayInside) {
  // The steps never give a delta of 0 (dx is -12, -7, -2, 3 or 8), so horizontal and vertical
  // lines are covered only by the table above.
  for (int x = -6; x <= 16; x += 3)
    for (int y = -6; y <= 16; y += 4)
      for (int dx = -12; dx <= 12; dx += 5)
        for (int dy = -12; dy <= 12; dy += 7) {
          int cx = x, cy = y;
          int16_t cdx = static_cast<int16_t>(dx), cdy = static_cast<int16_t>(dy);
          const uint32_t bits = CBlitUtil::ClipLine(cx, cy, 0, 0, 10, 10, cdx, cdy);
          if ((bits & 0x20) == 0) continue;
          ASSERT_TRUE(cx >= 0 && cx < 10 && cy >= 0 && cy < 10)
              << x << "," << y << " " << dx << "," << dy;
          // The start must be a pixel inside, but the end may equal 10, the exclusive edge.
          ASSERT_TRUE(cx + cdx >= 0 && cx + cdx <= 10 && cy + cdy >= 0 && cy + cdy <= 10);
          // A product of 0 is accepted because clipping may shorten a delta to nothing; only a
          // reversed sign fails.
          ASSERT_TRUE(cdx * dx >= 0 && cdy * dy >= 0);
        }
}

}  // namespace blit_util_test
