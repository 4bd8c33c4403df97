// Integer signal-processing library: the basic 16/32-bit saturating operators (with the global
// Overflow and Carry flags), 32-bit extensions (multiplication, division, square root, base-2,
// natural and base-10 exponentials and logarithms), the power-of-two function and a table-driven
// natural exponential and logarithm. Every function is an exported C function of the library.
#pragma once

#include <stdint.h>

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t Word16;
typedef int32_t Word32;

#define MAX_16 ((Word16)0x7FFF)
#define MIN_16 ((Word16)0x8000)
#define MAX_32 ((Word32)0x7FFFFFFFL)
#define MIN_32 ((Word32)0x80000000L)

// Set to 1 by any operator that saturates; `saturate` clears it when it does not, `L_sat` too.
KQ_EXPORT extern Word32 Overflow;
// Carry of L_add_c / L_sub_c.
KQ_EXPORT extern Word32 Carry;

// e^(k/128) in Q18, k = 0..128.
KQ_EXPORT extern const Word32 Exp_table1[129];
// e^(-k/16) in Q18, k = 0..16.
KQ_EXPORT extern const Word32 Exp_table2[17];
// e^i for i = 1..6 as (shift, Q15 mantissa) pairs.
KQ_EXPORT extern const Word16 Exp_table3[12];
// e^-i for i = 1..8 in Q15.
KQ_EXPORT extern const Word16 Exp_table4[8];
// ln(0.5 + k/256) in Q31, k = 0..128.
KQ_EXPORT extern const Word32 LogTable[129];
// 2^(k/32) x 16384 for k = 0..31, then 32767.
extern const Word16 tabpow[33];

// ---- Basic operators ---------------------------------------------------------------------------
KQ_EXPORT Word16 saturate(Word32 x);
KQ_EXPORT Word16 add(Word16 a, Word16 b);
KQ_EXPORT Word16 sub(Word16 a, Word16 b);
KQ_EXPORT Word16 abs_s(Word16 a);
KQ_EXPORT Word16 negate(Word16 a);
KQ_EXPORT Word16 extract_h(Word32 a);
KQ_EXPORT Word16 extract_l(Word32 a);
KQ_EXPORT Word16 shl(Word16 a, Word16 n);
KQ_EXPORT Word16 shr(Word16 a, Word16 n);
KQ_EXPORT Word16 shr_r(Word16 a, Word16 n);
KQ_EXPORT Word16 mult(Word16 a, Word16 b);
KQ_EXPORT Word16 mult_r(Word16 a, Word16 b);
KQ_EXPORT Word32 L_mult(Word16 a, Word16 b);
KQ_EXPORT Word32 L_add(Word32 a, Word32 b);
KQ_EXPORT Word32 L_sub(Word32 a, Word32 b);
KQ_EXPORT Word32 L_mac(Word32 acc, Word16 a, Word16 b);
KQ_EXPORT Word32 L_msu(Word32 acc, Word16 a, Word16 b);
KQ_EXPORT Word32 L_add_c(Word32 a, Word32 b);
KQ_EXPORT Word32 L_sub_c(Word32 a, Word32 b);
KQ_EXPORT Word32 L_macNs(Word32 acc, Word16 a, Word16 b);
KQ_EXPORT Word32 L_msuNs(Word32 acc, Word16 a, Word16 b);
KQ_EXPORT Word16 round1(Word32 a);
KQ_EXPORT Word16 mac_r(Word32 acc, Word16 a, Word16 b);
KQ_EXPORT Word16 msu_r(Word32 acc, Word16 a, Word16 b);
KQ_EXPORT Word32 L_negate(Word32 a);
KQ_EXPORT Word32 L_abs(Word32 a);
KQ_EXPORT Word32 L_shl(Word32 a, Word16 n);
KQ_EXPORT Word32 L_shr(Word32 a, Word16 n);
KQ_EXPORT Word32 L_shr_r(Word32 a, Word16 n);
KQ_EXPORT Word32 L_deposit_h(Word16 a);
KQ_EXPORT Word32 L_deposit_l(Word16 a);
KQ_EXPORT Word32 L_sat(Word32 a);
KQ_EXPORT Word16 norm_s(Word16 a);
KQ_EXPORT Word16 norm_l(Word32 a);
// a / b in Q15 for 0 <= a <= b, b > 0; 0 for a < 0 or b <= 0, 32767 with Overflow for a > b.
KQ_EXPORT Word16 div_s(Word16 a, Word16 b);

// ---- Extensions --------------------------------------------------------------------------------
KQ_EXPORT Word32 L_Comp(Word16 hi, Word16 lo);
KQ_EXPORT Word32 L_mpy_ls(Word32 a, Word16 b);
KQ_EXPORT Word32 L_mpy_ll(Word32 a, Word32 b);
KQ_EXPORT Word16 divide_s(Word16 a, Word16 b);
KQ_EXPORT Word32 L_divide(Word32 a, Word32 b);
KQ_EXPORT Word16 sqroot(Word32 x);
KQ_EXPORT Word32 fnExp2(Word32 x);
KQ_EXPORT Word32 fnExp(Word32 x);
KQ_EXPORT Word32 fnExp10(Word32 x);
KQ_EXPORT Word32 fnLog2(Word32 x);
KQ_EXPORT Word32 fnLog(Word32 x);
KQ_EXPORT Word32 fnLog10(Word32 x);
KQ_EXPORT Word32 Log2Ln32(Word32 x);
KQ_EXPORT Word32 Ln2Log32(Word32 x);
KQ_EXPORT Word16 Log2Ln(Word16 x);
KQ_EXPORT Word16 Ln2Log(Word16 x);
// 2^(exponent + fraction) in Q0, fraction in Q15.
KQ_EXPORT Word32 Pow2(Word16 exponent, Word16 fraction);
// e^x, x in Q20, result in Q18. Arguments outside -9 <= x <= 7 are clamped to that range.
KQ_EXPORT Word32 Exp(Word32 x);
// ln(x / 2^31) in Q20 for x > 0; 0 for x <= 0.
KQ_EXPORT Word32 Log(Word32 x);

#ifdef __cplusplus
}
#endif
