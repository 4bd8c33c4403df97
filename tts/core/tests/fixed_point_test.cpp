// Saturating operators, their flags and the table-driven transcendental functions.
#include "fixed_point.h"

#include <math.h>

#include <gtest/gtest.h>

namespace {

TEST(FixedPoint, SixteenBitOperatorsSaturateAndSetOverflow) {
  Overflow = 0;
  EXPECT_EQ(add(32767, 1), 32767);
  EXPECT_EQ(Overflow, 1);
  EXPECT_EQ(add(1, 1), 2);  // every 16-bit result passes through saturate
  EXPECT_EQ(Overflow, 0);
  EXPECT_EQ(sub(-32768, 1), -32768);
  EXPECT_EQ(abs_s(-32768), 32767);
  EXPECT_EQ(negate(-32768), 32767);
  EXPECT_EQ(mult(-32768, -32768), 32767);
  EXPECT_EQ(mult_r(16384, 3), 2);  // 1.5 rounds up
  EXPECT_EQ(shl(0x4000, 1), 32767);
  EXPECT_EQ(shl(-0x4001, 1), -32768);
  EXPECT_EQ(shl(3, -1), 1);
  EXPECT_EQ(shr(-1, 20), -1);
  EXPECT_EQ(shr(100, 15), 0);
  EXPECT_EQ(shr(3, -32768), 32767);  // a negative count shifts left, without wrapping the count
  EXPECT_EQ(shr_r(3, 1), 2);
  EXPECT_EQ(shr_r(3, 16), 0);
  EXPECT_EQ(norm_s(0), 0);
  EXPECT_EQ(norm_s(-1), 15);
  EXPECT_EQ(norm_s(1), 14);
  EXPECT_EQ(norm_l(-1), 31);
  EXPECT_EQ(norm_l(1), 30);
  EXPECT_EQ(extract_l(0x12348765), int16_t(0x8765));
  EXPECT_EQ(extract_h(int32_t(0x87654321)), int16_t(0x8765));
}

TEST(FixedPoint, ThirtyTwoBitOperatorsSaturate) {
  Overflow = 0;
  EXPECT_EQ(L_mult(-32768, -32768), 0x7FFFFFFF);
  EXPECT_EQ(Overflow, 1);
  EXPECT_EQ(L_add(1, 1), 2);
  EXPECT_EQ(Overflow, 1);  // 32-bit results leave the flag as it was
  EXPECT_EQ(round1(0x7FFF8000), 32767);
  EXPECT_EQ(L_shl(0x20000000, 2), 0x7FFFFFFF);
  EXPECT_EQ(L_shl(int32_t(0xE0000000), 3), int32_t(0x80000000));
  EXPECT_EQ(L_shr(-1, 40), -1);
  EXPECT_EQ(L_shr(1000, -2), 4000);
  EXPECT_EQ(L_shr_r(3, 1), 2);
  EXPECT_EQ(L_shr_r(-1, 32), 0);
  EXPECT_EQ(L_add(0x7FFFFFFF, 1), 0x7FFFFFFF);
  EXPECT_EQ(L_sub(int32_t(0x80000000), 1), int32_t(0x80000000));
  EXPECT_EQ(L_negate(int32_t(0x80000000)), 0x7FFFFFFF);
  EXPECT_EQ(L_abs(int32_t(0x80000000)), 0x7FFFFFFF);
  EXPECT_EQ(L_mac(0, 2, 3), 12);
  EXPECT_EQ(L_msu(0, 2, 3), -12);
  EXPECT_EQ(L_deposit_h(-1), int32_t(0xFFFF0000));
  EXPECT_EQ(L_deposit_l(-1), -1);
  EXPECT_EQ(L_Comp(1, 1), 0x10002);
}

TEST(FixedPoint, CarryArithmeticAndLSat) {
  Carry = 0;
  Overflow = 0;
  EXPECT_EQ(L_add_c(-1, 2), 1);
  EXPECT_EQ(Carry, 1);
  EXPECT_EQ(L_add_c(1, 1), 3);  // carry in
  EXPECT_EQ(Carry, 0);
  Carry = 0;
  EXPECT_EQ(L_add_c(0x7FFFFFFF, 1), int32_t(0x80000000));  // no saturation
  EXPECT_EQ(Overflow, 1);
  EXPECT_EQ(L_sat(5), 0x7FFFFFFF);
  EXPECT_EQ(Overflow, 0);
  EXPECT_EQ(L_sat(5), 5);
  Carry = 0;
  EXPECT_EQ(L_add_c(int32_t(0x80000000), -1), 0x7FFFFFFF);
  EXPECT_EQ(Carry, 1);
  EXPECT_EQ(L_sat(5), int32_t(0x80000000));
  EXPECT_EQ(Carry, 0);
  Carry = 0;
  EXPECT_EQ(L_sub_c(5, 3), 1);  // without carry in, one is borrowed
  Carry = 1;
  EXPECT_EQ(L_sub_c(5, 3), 2);
  Carry = 0;
  EXPECT_EQ(L_macNs(0, 2, 3), 12);
}

TEST(FixedPoint, Division) {
  EXPECT_EQ(div_s(1, 2), 16384);
  EXPECT_EQ(div_s(5, 5), 32767);
  EXPECT_EQ(div_s(0, 5), 0);
  EXPECT_EQ(div_s(1, 3), 10922);
  EXPECT_EQ(div_s(1, 0), 0);  // outside the domain: no division by zero
  EXPECT_EQ(div_s(-1, 3), 0);
  EXPECT_EQ(div_s(4, 3), 32767);
  EXPECT_EQ(divide_s(1, 2), 16384);
  EXPECT_EQ(divide_s(3, 2), 0);
  EXPECT_EQ(divide_s(0, 0), 32767);
  EXPECT_EQ(divide_s(-1, 2), 0);
  // 0.25 / 0.5 and 0.3 / 0.9 in Q31.
  EXPECT_NEAR(L_divide(0x20000000, 0x40000000) / 2147483648.0, 0.5, 1e-3);
  EXPECT_NEAR(L_divide(int32_t(0.3 * 2147483648.0), int32_t(0.9 * 2147483648.0)) / 2147483648.0,
              1.0 / 3, 1e-3);
  EXPECT_EQ(L_divide(2, 1), 0);
  EXPECT_EQ(L_divide(-1, 5), 0);
}

TEST(FixedPoint, ProductsSquareRootAndPowers) {
  EXPECT_NEAR(L_mpy_ls(1 << 20, 16384), 1 << 19, 1);
  EXPECT_NEAR(L_mpy_ll(0x40000000, 0x40000000) / 2147483648.0, 0.25, 1e-6);
  EXPECT_NEAR(L_mpy_ll(int32_t(-0.5 * 2147483648.0), 0x40000000) / 2147483648.0, -0.25, 1e-4);
  const double roots[] = {0.3, 0.5, 0.8, 0.99};
  for (double x : roots)
    EXPECT_NEAR(sqroot(int32_t(x * 2147483648.0)) / 32768.0, sqrt(x), 0.01) << x;
  EXPECT_EQ(sqroot(0), 0);
  EXPECT_EQ(Pow2(0, 0), 1);
  EXPECT_NEAR(Pow2(30, 16384), pow(2.0, 30.5), pow(2.0, 30.5) * 1e-4);
  EXPECT_NEAR(Pow2(10, 8192), pow(2.0, 10.25), 1.0);
  EXPECT_EQ(Pow2(3, -5),
            8);  // a negative fraction is taken as 0 rather than indexing before the table
  // Base-2, natural and base-10 exponentials and logarithms.
  EXPECT_NEAR(fnExp2(-(1 << 26)) / 2147483648.0, 0.5, 2e-3);
  EXPECT_NEAR(fnExp2(-(5 << 25)) / 2147483648.0, pow(2.0, -2.5), 2e-3);
  EXPECT_EQ(fnExp2(0), 0x7FFFFFFF);
  EXPECT_NEAR(fnExp(-(1 << 26)) / 2147483648.0, exp(-1.0), 3e-3);
  EXPECT_NEAR(fnExp10(-(1 << 25)) / 2147483648.0, pow(10.0, -0.5), 3e-3);
  EXPECT_NEAR(fnLog2(0x40000000) / 67108864.0, -1.0, 0.01);  // a second-order polynomial
  EXPECT_NEAR(fnLog2(int32_t(0.3 * 2147483648.0)) / 67108864.0, log2(0.3), 0.01);
  EXPECT_NEAR(fnLog(int32_t(0.3 * 2147483648.0)) / 67108864.0, log(0.3), 0.01);
  EXPECT_NEAR(fnLog10(int32_t(0.3 * 2147483648.0)) / 67108864.0, log10(0.3), 0.01);
  EXPECT_EQ(fnLog2(0), 0);
  EXPECT_EQ(Log2Ln(16384), 11356);
  EXPECT_EQ(Ln2Log(16384), 11818);
  EXPECT_EQ(Log2Ln32(1 << 20), 726816);
  EXPECT_EQ(Ln2Log32(1 << 20), 756384);
}

TEST(FixedPoint, ExpAtTableKnotsAndBetween) {
  EXPECT_EQ(Exp(0), 262144);
  EXPECT_EQ(Exp(0x100000), 712581);
  EXPECT_EQ(Exp(-0x100000), 96437);
  EXPECT_NEAR(Exp(-0x300000), 13050, 10);
  // Across the whole domain the result follows e^x to the precision of the tables and their
  // linear interpolation (the Q15 powers e^-i lose up to 0.3 %).
  for (int32_t x = -9 * 0x100000; x <= 7 * 0x100000; x += 0x100000 / 7) {
    const double want = exp(x / 1048576.0) * 262144.0;
    EXPECT_NEAR(Exp(x), want, want * 4e-3 + 2) << x / 1048576.0;
  }
}

TEST(FixedPoint, ExpOutsideItsDomainIsClamped) {
  // Beyond e^7 and e^-9 the tables end: the result holds at the ends instead of reading past them.
  EXPECT_EQ(Exp(8 * 0x100000), Exp(7 * 0x100000));
  EXPECT_EQ(Exp(0x7FFFFFFF), Exp(7 * 0x100000));
  EXPECT_EQ(Exp(-12 * 0x100000), Exp(-9 * 0x100000));
  EXPECT_EQ(Exp(int32_t(0x80000000)), Exp(-9 * 0x100000));
  EXPECT_NEAR(Exp(7 * 0x100000), exp(7.0) * 262144.0, exp(7.0) * 262144.0 * 1e-3);
  // The largest argument the vocoder's gain can give: a Q7 coefficient of 32767 times 8192.
  EXPECT_EQ(Exp(32767 * 8192), Exp(7 * 0x100000));
}

TEST(FixedPoint, LogMatchesNaturalLogarithm) {
  const double xs[] = {1.0 / 2147483648.0, 0.001, 0.25, 0.5, 0.6180339, 0.9999};
  for (double x : xs) {
    const int32_t q = int32_t(x * 2147483648.0);
    EXPECT_NEAR(Log(q) / 1048576.0, log(q / 2147483648.0), 1e-3) << x;
  }
  EXPECT_EQ(Log(0), 0);
  EXPECT_EQ(Log(-5), 0);
}

}  // namespace
