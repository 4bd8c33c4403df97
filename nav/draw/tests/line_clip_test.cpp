#include "line_clip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "pub_buffers.h"
#include "unit_quotient.h"
#include "view_fixture.h"

namespace {

bool Same(const MAPPOINT& a, const MAPPOINT& b) { return a.x == b.x && a.y == b.y; }

// Window: longitude 0..100, latitude 0..100; screen x = lon - 50, y = 50 - lat.
MAPOBJ Window(int32_t angle = 0) { return MakeUnitView({0, 100, 100, 0}, 50, 50, angle); }

TEST(LineClip, Outcodes) {
  const RECT r{0, 100, 100, 0};
  const struct {
    int32_t x, y, code;
  } cases[] = {
      {50, 50, 0},
      {0, 50, 0},
      {100, 100, 0},
      {-1, 50, kCodeLeft},
      {101, 50, kCodeRight},
      {50, 101, kCodeTop},
      {50, -1, kCodeBottom},
      {-1, -1, kCodeLeft | kCodeBottom},
      {101, 101, kCodeRight | kCodeTop},
  };
  for (const auto& c : cases) EXPECT_EQ(Graph_Encode(c.x, c.y, &r), c.code) << c.x << "," << c.y;
}

TEST(LineClip, SegmentOnTheLeftEdgeIsInside) {
  const RECT r{0, 100, 100, 0};
  MAPPOINT out[2];
  int32_t k = 1;
  EXPECT_EQ(Sgllineclip(0, 10, 0, 90, out, &k, &r), 0);
  EXPECT_EQ(k, 2);
  EXPECT_TRUE(Same(out[0], {0, 10}));
  EXPECT_TRUE(Same(out[1], {0, 90}));
  // Wholly outside: nothing written.
  out[0] = {7, 7};
  EXPECT_EQ(Sgllineclip(-5, 10, -1, 90, out, &k, &r), 0);
  EXPECT_EQ(k, 2);
  EXPECT_TRUE(Same(out[0], {7, 7}));
  // Far end cut: result 1.
  k = 1;
  EXPECT_EQ(Sgllineclip(50, 50, 150, 50, out, &k, &r), 1);
  EXPECT_TRUE(Same(out[1], {100, 50}));
}

TEST(LineClip, LeavesAndReentersAsSeparateParts) {
  const MAPOBJ v = Window();
  const MAPPOINT pts[] = {{50, 10},  {150, 10}, {150, 30}, {50, 30}, {50, 50},
                          {-50, 50}, {-50, 70}, {50, 70},  {50, 90}};
  MAPPOINT out[64];
  int32_t parts[kMaxClipParts];
  ASSERT_EQ(Graph_Line2dClip(pts, 9, out, parts, &v), 3);
  EXPECT_EQ(parts[0], 2);
  EXPECT_EQ(parts[1], 4);
  EXPECT_EQ(parts[2], 3);
  // Screen points: x = lon - 50, y = 50 - lat.
  const MAPPOINT expected[] = {{0, 40},    {50, 40},                     // part 1
                               {50, 20},   {0, 20},  {0, 0},  {-50, 0},  // part 2
                               {-50, -20}, {0, -20}, {0, -40}};          // part 3
  for (int i = 0; i < 9; ++i)
    EXPECT_TRUE(Same(out[i], expected[i])) << i << ": " << out[i].x << "," << out[i].y;

  MAPPOINT outEx[64];
  int32_t partsEx[kMaxClipParts];
  ASSERT_EQ(LineClipEx(pts, 9, outEx, partsEx, &v), 3);
  ASSERT_EQ(LineClip(pts, 9, out, parts, &v), 3);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(Same(out[i], outEx[i])) << i;
}

// Segments with both ends outside: beyond one side they leave nothing; across a corner of the
// window they give a part when they pass through it and nothing when they miss it.
TEST(LineClip, SegmentsWithBothEndsOutside) {
  const MAPOBJ v = Window();
  const MAPPOINT pts[] = {{50, 50},   {150, 50},  {50, 120}, {-20, 120}, {-20, 50}, {30, 150},
                          {120, 150}, {120, -10}, {90, -30}, {130, 20},  {60, 60},  {40, 60}};
  MAPPOINT out[64];
  int32_t parts[kMaxClipParts];
  ASSERT_EQ(Graph_Line2dClip(pts, 12, out, parts, &v), 4);
  const int32_t lengths[] = {2, 2, 2, 3};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(parts[i], lengths[i]) << i;
  // Screen points: x = lon - 50, y = 50 - lat.
  const MAPPOINT expected[] = {{0, 0},     {50, 0},                  // out through the right side
                               {50, -35},  {29, -50},                // across the top right corner
                               {-50, -40}, {-45, -50},               // across the top left corner
                               {50, 13},   {10, -10},  {-10, -10}};  // back in from the right
  for (int i = 0; i < 9; ++i)
    EXPECT_TRUE(Same(out[i], expected[i])) << i << ": " << out[i].x << "," << out[i].y;
}

TEST(LineClip, AtMostTwentyParts) {
  const MAPOBJ v = Window();
  std::vector<MAPPOINT> zigzag;
  for (int i = 0; i < 31; ++i) zigzag.push_back({i % 2 ? 110 : -10, 5 + 3 * i});  // 30 crossings
  std::vector<MAPPOINT> out(zigzag.size() * 2 + kMaxClipParts);
  int32_t parts[kMaxClipParts];
  EXPECT_EQ(LineClip(zigzag.data(), static_cast<int32_t>(zigzag.size()), out.data(), parts, &v),
            kMaxClipParts);
  for (int i = 0; i < kMaxClipParts; ++i) EXPECT_EQ(parts[i], 2) << i;
}

TEST(LineClip, ShortAndOversizedInputsGiveNoParts) {
  const MAPOBJ v = Window();
  const MAPPOINT one[] = {{50, 50}};
  MAPPOINT out[4];
  int32_t parts[kMaxClipParts];
  EXPECT_EQ(LineClip(one, 1, out, parts, &v), 0);
  std::vector<MAPPOINT> big(KQ_PT_BUF_SIZE + 1, MAPPOINT{50, 50});
  std::vector<MAPPOINT> bigOut(KQ_PT_BUF_SIZE + kMaxClipParts);
  EXPECT_EQ(LineClip(big.data(), KQ_PT_BUF_SIZE + 1, bigOut.data(), parts, &v), 0);
}

TEST(LineClip, RotatedViewClipsTheTurnedPoints) {
  const MAPOBJ v = Window(90);
  const MAPPOINT pts[] = {{50, 50}, {50, 90}};  // north of the centre, turned to the west
  MAPPOINT out[8];
  int32_t parts[kMaxClipParts];
  ASSERT_EQ(LineClip(pts, 2, out, parts, &v), 1);
  EXPECT_EQ(parts[0], 2);
  EXPECT_TRUE(Same(out[0], {0, 0}));
  EXPECT_TRUE(Same(out[1], {-40, 0}));
}

TEST(AreaClip, TriangleOutOfTheLeftEdgeGainsACorner) {
  const MAPOBJ v = Window();
  const MAPPOINT tri[] = {{-20, 50}, {60, 20}, {60, 80}, {-20, 50}};
  MAPPOINT out[16];
  int32_t n = 0;
  Graph_AreasClipEx(tri, 4, out, &n, &v);
  ASSERT_EQ(n, 5);
  const MAPPOINT expected[] = {{0, 43}, {60, 20}, {60, 80}, {0, 58}, {0, 43}};
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(Same(out[i], expected[i])) << i << ": " << out[i].x << "," << out[i].y;

  AreaClip(tri, 4, out, &n, &v);  // converted to screen points
  ASSERT_EQ(n, 5);
  EXPECT_TRUE(Same(out[0], {-50, 7}));
  EXPECT_TRUE(Same(out[4], {-50, 7}));
}

TEST(AreaClip, CornerOutsideAddsPointsOnBothSides) {
  MAPPOINT out[16];
  int32_t n = 0;
  const MAPPOINT sq[] = {{50, 50}, {150, 50}, {150, 150}, {50, 150}, {50, 50}};
  Graph_AreasClipOut(sq, 5, out, &n, 0, 100, 100, 0);
  ASSERT_EQ(n, 5);  // the top-right quarter of the window
  EXPECT_TRUE(Same(out[0], out[4]));
  int32_t corners = 0;
  for (int i = 0; i < 4; ++i) corners += Same(out[i], {100, 100});
  EXPECT_EQ(corners, 1);
}

TEST(AreaClip, InsideRingKeepsItsPointsAndOutsideRingVanishes) {
  const MAPOBJ v = Window();
  const MAPPOINT inside[] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}, {10, 10}};
  MAPPOINT out[16];
  int32_t n = 0;
  Graph_AreasClipEx(inside, 5, out, &n, &v);
  ASSERT_EQ(n, 5);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Same(out[i], inside[(i + 1) % 4])) << i;
  EXPECT_TRUE(Same(out[4], out[0]));

  const MAPPOINT outside[] = {{200, 200}, {300, 200}, {300, 300}, {200, 200}};
  n = 9;
  Graph_AreasClipEx(outside, 4, out, &n, &v);
  EXPECT_EQ(n, 0);
}

// The per-run quotient against plain integer division: every divisor sign, the largest and
// smallest divisors, and numerators at whole multiples, one either side of them, and at the ends
// of the range a point's offset from the centre can take (two int32 apart).
TEST(UnitQuotient, MatchesIntegerDivisionAtMultiplesSignsAndExtremes) {
  constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
  constexpr int64_t kSpan = int64_t{kMax32} - kMin32;  // largest offset, 2^32 - 1
  // Besides the round and extreme divisors, the small ones whose reciprocal rounds down far
  // enough that a whole multiple's product falls short of the quotient (49, 98, 103, ...), and
  // every divisor up to 300 of either sign.
  std::vector<int32_t> divisors = {255,        1000,   -1000,      4096,    65535,
                                   65536,      -65537, 999983,     1 << 20, kMax32,
                                   kMax32 - 1, kMin32, kMin32 + 1, 46341,   -46341};
  for (int32_t b = 1; b <= 300; ++b) {
    divisors.push_back(b);
    divisors.push_back(-b);
  }
  for (const int32_t b : divisors) {
    const kqnav::draw::UnitQuotient q(b);
    std::vector<int64_t> numerators = {
        0, 1, -1, kSpan, -kSpan, kMax32, kMin32, int64_t{kMax32} + 1, kSpan - 1, -kSpan + 1};
    // Whole multiples of b up to the span and their neighbours, from both ends.
    const int64_t d = b < 0 ? -int64_t{b} : int64_t{b};
    for (int64_t k :
         {int64_t{1}, int64_t{2}, int64_t{3}, int64_t{1000}, kSpan / d - 1, kSpan / d}) {
      if (k < 1 || k * d > kSpan) continue;
      for (int64_t m : {k * d, k * d - 1, k * d + 1}) {
        if (m > kSpan) continue;
        numerators.push_back(m);
        numerators.push_back(-m);
      }
    }
    for (const int64_t a : numerators) EXPECT_EQ(q(a), a / b) << a << " / " << b;
  }
  // A dense sweep where rounding errors gather: every numerator near the top of the range for
  // small divisors, both signs.
  for (const int32_t b : {1, 2, 3, 5, 6, 7, 9, 10, 11, 12, 100, -3, -7}) {
    const kqnav::draw::UnitQuotient q(b);
    for (int64_t a = kSpan - 2000; a <= kSpan; ++a) {
      ASSERT_EQ(q(a), a / b) << a << " / " << b;
      ASSERT_EQ(q(-a), -a / b) << -a << " / " << b;
    }
  }
}

TEST(UnitQuotient, ZeroDivisorGivesZero) {
  const kqnav::draw::UnitQuotient q(0);
  for (const int64_t a :
       {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{4294967295}, int64_t{-4294967295}})
    EXPECT_EQ(q(a), 0) << a;
}

}  // namespace
