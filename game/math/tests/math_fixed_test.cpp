// Scalar 16.16 math: rounding of products and quotients, the square roots,
// the lookup tables and the trigonometry built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "CMathFixed.h"

namespace math_fixed_test {

using F = CMathFixed;
constexpr int kOne = F::One;
// Degrees are stored in 16.16 too. The cast truncates, so 0.05 degrees becomes 3276.
constexpr int Deg(double d) { return static_cast<int>(d * 65536.0); }

// The two roundings differ for negative values: a product of -1 raw by 1 raw gives -1, while -1/3
// gives -21845 from -21845.33, where rounding down would give -21846. On overflow the low 32 bits
// remain: 0x7FFFFFFF times 2.0 leaves 0xFFFFFFFE, which is -2.
TEST(FixedArithmetic, ProductsRoundDownQuotientsTruncateAndBothWrap) {
  struct Row {
    const char* name;
    int got, want;
  } rows[] = {
      {"product", F::Mul(3 * kOne, kOne / 2), 3 * kOne / 2},
      {"negative product rounds toward minus infinity", F::Mul(-1, 1), -1},
      {"tiny positive product rounds to 0", F::Mul(1, 1), 0},
      {"product beyond 32 bits wraps", F::Mul(0x7FFFFFFF, 2 * kOne), -2},
      {"quotient", F::Div(3 * kOne, 2 * kOne), 3 * kOne / 2},
      {"negative quotient truncates toward zero", F::Div(-1, 2 * kOne), 0},
      {"quotient -1/3", F::Div(-kOne, 3 * kOne), -21845},
      {"quotient beyond 32 bits keeps the low word", F::Div(0x40000000, 1), 0},
      {"sum wraps", F::Add(0x7FFFFFFF, 1), static_cast<int>(0x80000000u)},
      {"difference wraps", F::Sub(static_cast<int>(0x80000000u), 1), 0x7FFFFFFF},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << r.name;
}

TEST(IntegerSqrt, NamedValues) {
  // Negative input gives 0. 46340 is the largest root an int can need, since 46341 squared is
  // 2147488281, above INT32_MAX. The last two rows sit on either side of a perfect square.
  const int rows[][2] = {{0, 0},
                         {1, 1},
                         {255, 15},
                         {256, 16},
                         {65535, 255},
                         {65536, 256},
                         {-1, 0},
                         {INT32_MIN, 0},
                         {0x7FFFFFFF, 46340},
                         {46340 * 46340, 46340},
                         {46340 * 46340 - 1, 46339}};
  for (const auto& r : rows) EXPECT_EQ(CMath::Sqrt(r[0]), r[1]) << r[0];
}

// r * r <= n < (r + 1) * (r + 1), in 64 bits.
bool IsRoot(int n, int r) {
  // For r = 46340 the upper bound is already beyond 32 bits, so both squares are formed in 64.
  const int64_t lo = int64_t{r} * r, hi = int64_t{r + 1} * (r + 1);
  return lo <= n && n < hi;
}

TEST(IntegerSqrt, ExactBelowTwoToThe24) {
  // Stops after five failures, so a broken root does not flood the log with millions of lines.
  int bad = 0;
  for (int n = 0; n < (1 << 24) && bad < 5; ++n)
    if (!IsRoot(n, CMath::Sqrt(n))) {
      ADD_FAILURE() << "n " << n << " root " << CMath::Sqrt(n);
      ++bad;
    }
}

TEST(IntegerSqrt, ExactAboveTwoToThe24) {
  int bad = 0;
  // Takes 64-bit input so that the loops may run past the range: 4096 squared minus 1 lies below
  // 2^24, and 46341 squared lies above INT32_MAX. Both are skipped here before the narrowing cast.
  auto check = [&bad](int64_t n) {
    if (n < (1 << 24) || n > INT32_MAX || bad >= 5) return;
    const int v = static_cast<int>(n);
    if (!IsRoot(v, CMath::Sqrt(v))) {
      ADD_FAILURE() << "n " << v << " root " << CMath::Sqrt(v);
      ++bad;
    }
  };
  // Every perfect square and its neighbours, where a seed off by one shows.
  for (int64_t r = 4096; r <= 46341; ++r)
    for (int64_t d = -2; d <= 2; ++d) check(r * r + d);
  // A dense sweep over the rest.
  for (int64_t n = 1 << 24; n <= INT32_MAX; n += 997) check(n);
}

// The expected values are the integer root of the raw value times 256, so the low eight bits are
// zero. For 2.0 the raw value is 131072, its integer root is 362, and 362 x 256 = 92672, a little
// under the exact 92681.9.
TEST(FixedSqrt, EightFractionBits) {
  EXPECT_EQ(F::Sqrt(kOne), kOne);
  EXPECT_EQ(F::Sqrt(2 * kOne), 92672);
  EXPECT_EQ(F::Sqrt(4 * kOne), 2 * kOne);
  EXPECT_EQ(F::Sqrt(-kOne), 0);
  EXPECT_EQ(F::Sqrt(1), 256);  // the smallest root: 1/256
}

TEST(LookupTables, SqrtSeedsAreExact) {
  // Entry k holds the integer root of 256 * k: entry 64 is the root of 16384, which is 128, and
  // entry 255 is the root of 65280, rounded down to 255.
  for (int k = 0; k < 256; ++k) EXPECT_TRUE(IsRoot(256 * k, kSqrtTable[k])) << k;
  EXPECT_EQ(kSqrtTable[64], 128);
  EXPECT_EQ(kSqrtTable[255], 255);
}

TEST(LookupTables, SineHoldsTheEngineRowsAndFollowsItsRule) {
  const int rows[][2] = {{0, 0},       {1, 100},     {2, 201},     {23, 2314},    {341, 32767},
                         {511, 46305}, {512, 46376}, {682, 56755}, {1000, 65495}, {1022, 65535}};
  for (const auto& r : rows) EXPECT_EQ(SinLUT[r[0]], r[1]) << "entry " << r[0];
  // Entry k is the sine of k * 90 / 1023 degrees, truncated. Entry 341 is 30 degrees and holds
  // 32767, one below a half. The tolerance of one raw unit covers truncation falling on either
  // side of a whole number.
  for (int k = 0; k < kSinLUTSize; ++k) {
    const double rule = std::trunc(65536.0 * std::sin(k * 90.0 / 1023 * M_PI / 180.0));
    EXPECT_LE(std::fabs(SinLUT[k] - rule), 1.0) << "entry " << k;
  }
}

TEST(LookupTables, ArcSineHoldsTheEngineRowsAndFollowsItsRule) {
  const int rows[][2] = {{0, 0},          {1, 3670},       {2, 7341},      {100, 367638},
                         {256, 949745},   {511, 1963959},  {512, 1968197}, {767, 3183028},
                         {1000, 5100485}, {1021, 5663350}, {1022, 5732123}};
  for (const auto& r : rows) EXPECT_EQ(ASinLUT[r[0]], r[1]) << "entry " << r[0];
  // The rounding errors of the repeated addition are part of the rule. Computing k / 1023 afresh
  // for each entry would give slightly different arguments, and near 1 the arc sine is steep
  // enough to magnify them.
  float x = 0.0f;  // k/1023 accumulated in single precision
  for (int k = 0; k < kSinLUTSize; ++k) {
    if (k > 0) x += static_cast<float>(1.0 / 1023);
    const double rule = std::trunc(std::asin(static_cast<double>(x)) * 180.0 / M_PI * 65536.0);
    EXPECT_LE(std::fabs(ASinLUT[k] - rule), 1.0) << "entry " << k;
  }
}

TEST(Trigonometry, SineOfAngles) {
  // Results come from table steps without interpolation. 45 degrees is 2949120 raw, and 2949120 /
  // 5765 falls in entry 511, so 46305 is expected rather than 46341. Anything below the first
  // step, such as 0.05 degrees, gives 0.
  const int rows[][2] = {
      {0, 0},
      {Deg(30), 32767},
      {Deg(45), 46305},
      {Deg(60), 56755},
      {Deg(90), kOne},
      {Deg(180), 0},
      {Deg(270), -kOne},
      {Deg(-30), -32767},
      {Deg(210), -32767},
      {Deg(390), 32767},
      {Deg(0.05), 0},
      {Deg(-90), -kOne},
      {Deg(150), 32767},
      {Deg(720 + 90), kOne},
      {Deg(-32767), -F::Sin(Deg(7))},  // 32767 = 91 x 360 + 7
  };
  for (const auto& r : rows) EXPECT_EQ(F::Sin(r[0]), r[1]) << "angle " << r[0] / 65536.0;
}

// The jump-free Sin against the step-by-step walk it replaced (magnitude,
// modulo a turn when at or past it, the half-turn and quarter-turn folds,
// the table read): every table step and fold edge of the first turns either
// way, every whole turn of the range, and random angles over the whole
// range and over two turns either way (the benchmark's inputs).
TEST(Trigonometry, SineEqualsTheFoldingWalk) {
  // Reference version, one fold at a time: 210 degrees folds to 150 with the sign flipped, then to
  // 30, and gives -32767.
  auto walk = [](int angle) {
    // The magnitude is formed in unsigned arithmetic, where negation cannot overflow.
    uint32_t b = angle < 0 ? 0u - static_cast<uint32_t>(angle) : static_cast<uint32_t>(angle);
    if (b >= static_cast<uint32_t>(F::Degrees_360)) b %= static_cast<uint32_t>(F::Degrees_360);
    bool negate = angle < 0;
    if (b > static_cast<uint32_t>(F::Degrees_180)) {
      // Sine is odd around the half turn, so mirroring the angle here also flips the sign. The
      // quarter-turn fold below keeps it.
      b = F::Degrees_360 - b;
      negate = !negate;
    }
    if (b > static_cast<uint32_t>(F::Degrees_90)) b = F::Degrees_180 - b;
    // 90 degrees is 5898240 raw, and dividing by 5765 gives 1023, one past the last entry. The
    // test for that index is what makes the sine there exactly one, and it also catches angles
    // from 5897595 up.
    const uint32_t index = b / 5765;
    const int value = index > kSinLUTSize - 1 ? kOne : SinLUT[index];
    return negate ? -value : value;
  };
  std::vector<int> angles;
  for (int turn = -2; turn <= 2; ++turn)
    for (int fold = 0; fold <= 4; ++fold) {
      // Steps run both ways from each quarter turn, up to 1024 of them, so that they cross the
      // neighbouring fold. The offsets of one raw unit hit both sides of each table step.
      const int base = turn * F::Degrees_360 + fold * F::Degrees_90;
      for (int k = 0; k <= 1024; ++k)
        for (int d = -1; d <= 1; ++d) {
          angles.push_back(base + k * 5765 + d);
          angles.push_back(base - k * 5765 + d);
        }
    }
  // Counted in 64 bits, so that the last increment past the end cannot overflow.
  for (int64_t a = -32767LL * kOne; a <= 32767LL * kOne; a += F::Degrees_360)
    for (int d = -1; d <= 1; ++d) angles.push_back(static_cast<int>(a + d));
  angles.push_back(INT32_MAX);
  angles.push_back(INT32_MIN + 1);
  // A fixed seed gives the same angles on each run. The generator relies on unsigned wrap-around.
  uint32_t seed = 18;
  for (int i = 0; i < 1 << 20; ++i) {
    seed = seed * 1664525u + 1013904223u;
    // Setting the lowest bit makes the value odd, which rules out INT32_MIN because that is even.
    const int wide = static_cast<int>(seed | 1u);  // INT32_MIN itself is outside the range
    angles.push_back(wide);
    // The remainder covers 1440 degrees, and subtracting 720 centres it on zero. The subtraction
    // is done in 64 bits so that it can go negative.
    angles.push_back(static_cast<int>(static_cast<int64_t>(seed % (1440u * kOne)) - 720 * kOne));
  }
  // Stops at the first mismatch, since there are more than two million angles.
  for (int a : angles) ASSERT_EQ(F::Sin(a), walk(a)) << "angle " << a;
}

TEST(Trigonometry, ArcSineAndArcCosine) {
  // The rows fit a step of 64 raw units: 32768 / 64 reads entry 512, 65471 still reads entry 1022,
  // and 65472 = 1023 x 64 is past the table and gives 90 degrees. Input outside -1 to 1 is
  // clamped, including INT32_MIN, whose negation does not fit an int.
  const int asinRows[][2] = {{0, 0},
                             {kOne / 2, 1968197},
                             {65471, 5732123},
                             {65472, F::Degrees_90},
                             {65531, F::Degrees_90},
                             {65532, F::Degrees_90},
                             {kOne, F::Degrees_90},
                             {-kOne, -F::Degrees_90},
                             {5 * kOne, F::Degrees_90},
                             {INT32_MIN, -F::Degrees_90}};
  for (const auto& r : asinRows) EXPECT_EQ(F::ASin(r[0]), r[1]) << "x " << r[0];
  EXPECT_EQ(F::ACos(kOne), 0);
  EXPECT_EQ(F::ACos(0), F::Degrees_90);
  EXPECT_EQ(F::ACos(-kOne), F::Degrees_180);
}

TEST(Trigonometry, ArcTangent) {
  struct Row {
    // The table steps show here too: 2945853 is about 44.95 degrees, not 45. The opposite diagonal
    // is its exact supplement with the sign of y, as 2945853 + 8850627 is 180 degrees. The zero
    // vector gives 0.
    int y, x, want;
  } rows[] = {
      {kOne, kOne, 2945853},
      {0, -kOne, F::Degrees_180},
      {-kOne, -kOne, -8850627},
      {kOne, 0, F::Degrees_90},
      {-kOne, 0, -F::Degrees_90},
      {0, kOne, 0},
      {0, 0, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(F::ATan2(r.y, r.x), r.want) << r.y << ", " << r.x;
  EXPECT_EQ(F::ATan(kOne), F::ATan2(kOne, kOne));

  // This form takes plain integers. Read as 16.16, a vector of 3 and 4 raw units would be too
  // short to measure and would give 0.
  const Row intRows[] = {
      {3, 4, 2412638}, {0, -5, F::Degrees_180}, {-1, 0, -F::Degrees_90}, {0, 0, 0}};
  for (const Row& r : intRows) EXPECT_EQ(F::ATan2i(r.y, r.x), r.want) << r.y << ", " << r.x;
}

// Vectors without a measurable length have no direction: 0, not a division
// by a zero length.
TEST(Trigonometry, ArcTangentOfUnmeasurableVectorsIsZero) {
  // For 255 raw units the square is 65025, which is 0 after the shift by 16. Two squares of 200
  // add up to 80000, beyond the 32767 that 16.16 can hold, and 256 squared is 65536, which wraps
  // to 0. The integer form meets the same limits at 40000 and 65536.
  struct Row {
    const char* name;
    int y, x;
  } rows[] = {
      {"shorter than 1/256", 1, 1},
      {"just short", 0, -255},
      {"squared length overflows", 200 * kOne, 200 * kOne},
      {"squared length wraps to 0", 0, 256 * kOne},
  };
  for (const Row& r : rows) EXPECT_EQ(F::ATan2(r.y, r.x), 0) << r.name;
  EXPECT_EQ(F::ATan2i(40000, 40000), 0);
  EXPECT_EQ(F::ATan2i(0, 65536), 0);
}

TEST(Quadratic, RealRootsOrNothingWritten) {
  // Nonzero starting values, so that a root that was not written would show.
  int r1 = 7, r2 = 9;
  // x^2 - 3x + 2 has discriminant 9 - 8 = 1. The first root takes the plus sign, (3 + 1) / 2 = 2,
  // and the second the minus sign, 1. Negating all coefficients keeps the roots but divides by -2,
  // which swaps them.
  EXPECT_EQ(F::SolveQuadraticForReals(r1, r2, kOne, -3 * kOne, 2 * kOne), 1);
  EXPECT_EQ(r1, 2 * kOne);
  EXPECT_EQ(r2, kOne);

  EXPECT_EQ(F::SolveQuadraticForReals(r1, r2, -kOne, 3 * kOne, -2 * kOne), 1);
  EXPECT_EQ(r1, kOne);  // a < 0: root1 is the smaller
  EXPECT_EQ(r2, 2 * kOne);

  // With a = 0 the equation is not solved as a linear one: x + 1 = 0 also returns 0. In both rows
  // the outputs keep their old values.
  struct Row {
    const char* name;
    int a, b, c;
  } none[] = {{"a = 0", 0, kOne, kOne}, {"negative discriminant", kOne, 0, kOne}};
  for (const Row& r : none) {
    int a1 = 7, a2 = 9;
    EXPECT_EQ(F::SolveQuadraticForReals(a1, a2, r.a, r.b, r.c), 0) << r.name;
    EXPECT_EQ(a1, 7) << r.name;
    EXPECT_EQ(a2, 9) << r.name;
  }
}

}  // namespace math_fixed_test
