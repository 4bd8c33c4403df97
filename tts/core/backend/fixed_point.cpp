// Saturating 16/32-bit operators, their 32-bit extensions and the table-driven Exp and Log.
#include "fixed_point.h"

extern "C" {

// Both flags are shared by all callers. L_add_c and L_sub_c read Carry as an input, so a multiword
// chain must start from a known Carry and must not be interleaved with another one.
Word32 Overflow = 0;
Word32 Carry = 0;

}  // extern "C"

namespace {

// Counts arrive as Word16; negating -32768 must not wrap, so the shifts work on int.
Word16 Shl16(Word16 a, int n);
Word16 Shr16(Word16 a, int n) {
  if (n < 0) return Shl16(a, -n);
  if (n >= 15) return a < 0 ? -1 : 0;
  return Word16(a >> n);
}
Word16 Shl16(Word16 a, int n) {
  if (n < 0) return Shr16(a, -n);
  if (a == 0) return 0;
  // Any nonzero value shifted by 16 or more leaves the 16-bit range, so it saturates here. That
  // also keeps the product below in 32 bits: at n = 15 its magnitude is at most 2^30.
  if (n > 15) {
    Overflow = 1;
    return a > 0 ? MAX_16 : MIN_16;
  }
  const Word32 r = Word32(a) * (Word32(1) << n);
  if (r != Word16(r)) {
    Overflow = 1;
    return a > 0 ? MAX_16 : MIN_16;
  }
  return Word16(r);
}
Word32 Shl32(Word32 a, int n);
Word32 Shr32(Word32 a, int n) {
  if (n < 0) return Shl32(a, -n);
  if (n >= 31) return a < 0 ? -1 : 0;
  return a >> n;
}
Word32 Shl32(Word32 a, int n) {
  // A count of 0 also goes to Shr32, which returns the value as is and calls back only for
  // negative counts, so the pair cannot recurse forever.
  if (n <= 0) return Shr32(a, -n);
  // The limits are tested before each doubling, so a *= 2 never overflows. -1 shifted by 31 passes
  // every test and ends at exactly MIN_32.
  for (; n > 0; --n) {
    if (a > Word32(0x3FFFFFFF)) {
      Overflow = 1;
      return MAX_32;
    }
    if (a < Word32(0xC0000000)) {
      Overflow = 1;
      return MIN_32;
    }
    a *= 2;
  }
  return a;
}

// Going through unsigned keeps the low 32 bits without signed overflow; the carry operators rely
// on this modular result.
Word32 Wrap(int64_t v) { return Word32(uint32_t(uint64_t(v))); }

// A wide result held to 32 bits; Overflow is set when it had to be.
Word32 Saturate32(int64_t v) {
  if (v > MAX_32) {
    Overflow = 1;
    return MAX_32;
  }
  if (v < MIN_32) {
    Overflow = 1;
    return MIN_32;
  }
  return Word32(v);
}

}  // namespace

extern "C" {

Word16 saturate(Word32 x) {
  if (x > 0x7FFF) {
    Overflow = 1;
    return MAX_16;
  }
  if (x < -0x8000) {
    Overflow = 1;
    return MIN_16;
  }
  // Unlike Saturate32, this clears the flag when the value fits, so add, sub, mult and mult_r
  // erase an overflow left by an earlier operator. Read Overflow before calling them.
  Overflow = 0;
  return Word16(x);
}

Word16 add(Word16 a, Word16 b) { return saturate(Word32(a) + b); }
Word16 sub(Word16 a, Word16 b) { return saturate(Word32(a) - b); }
Word16 abs_s(Word16 a) { return a == MIN_16 ? MAX_16 : Word16(a < 0 ? -a : a); }
Word16 negate(Word16 a) { return a == MIN_16 ? MAX_16 : Word16(-a); }
Word16 extract_h(Word32 a) { return Word16(a >> 16); }
Word16 extract_l(Word32 a) { return Word16(uint16_t(uint32_t(a))); }
Word16 shl(Word16 a, Word16 n) { return Shl16(a, n); }
Word16 shr(Word16 a, Word16 n) { return Shr16(a, n); }

Word16 shr_r(Word16 a, Word16 n) {
  if (n > 15) return 0;
  Word16 out = Shr16(a, n);
  // Adding the last bit shifted out rounds halves upward: 5 by 1 gives 2 + 1 = 3, and -5 by 1
  // gives -3 + 1 = -2.
  if (n > 0 && (a & (1 << (n - 1))) != 0) out = Word16(out + 1);
  return out;
}

// Q15 product. Only -32768 * -32768 leaves the range: 2^30 >> 15 is 32768, held to 32767.
Word16 mult(Word16 a, Word16 b) { return saturate((Word32(a) * b) >> 15); }
Word16 mult_r(Word16 a, Word16 b) { return saturate((Word32(a) * b + 16384) >> 15); }

Word32 L_mult(Word16 a, Word16 b) {
  const Word32 p = Word32(a) * b;
  // Doubling turns the Q30 product into Q31. Only -32768 * -32768 reaches 2^30, the one product
  // that cannot be doubled in 32 bits.
  if (p == 0x40000000) {
    Overflow = 1;
    return MAX_32;
  }
  return p * 2;
}

// The flag is set but not cleared here, so an overflow anywhere in a chain of L_mac calls is still
// visible at its end.
Word32 L_add(Word32 a, Word32 b) { return Saturate32(int64_t(a) + b); }

Word32 L_sub(Word32 a, Word32 b) { return Saturate32(int64_t(a) - b); }

Word32 L_mac(Word32 acc, Word16 a, Word16 b) { return L_add(acc, L_mult(a, b)); }
Word32 L_msu(Word32 acc, Word16 a, Word16 b) { return L_sub(acc, L_mult(a, b)); }

Word32 L_add_c(Word32 a, Word32 b) {
  const Word32 out = Wrap(int64_t(a) + b + Carry);
  // The returned sum includes the incoming Carry, while the flags are derived from this sum
  // without it and then corrected below.
  const Word32 test = Wrap(int64_t(a) + b);
  Word32 carry = 0;
  if (a > 0 && b > 0 && test < 0) {
    Overflow = 1;
  } else if (a < 0 && b < 0 && test >= 0) {
    Overflow = 1;
    carry = 1;
  } else if ((a ^ b) < 0 && test > 0) {
    Overflow = 0;
    carry = 1;
  } else {
    Overflow = 0;
  }
  // The incoming carry can change the outcome by itself: a test of -1 plus 1 wraps to 0 and
  // carries out again, and a test of MAX_32 plus 1 leaves the signed range.
  if (Carry != 0) {
    if (test == MAX_32) {
      Overflow = 1;
      Carry = carry;
    } else {
      Carry = test == Word32(0xFFFFFFFF) ? 1 : carry;
    }
  } else {
    Carry = carry;
  }
  return out;
}

Word32 L_sub_c(Word32 a, Word32 b) {
  // Carry = 1 means no borrow: 10 - 3 gives 7 with Carry set and 6 without. Carry is cleared
  // before L_add_c, which would otherwise add it in; MIN_32 has no negation and is subtracted
  // directly.
  if (Carry != 0) {
    Carry = 0;
    if (b != MIN_32) return L_add_c(a, -b);
    if (a > 0) {
      Overflow = 1;
      Carry = 0;
    }
    return Wrap(int64_t(a) - b);
  }
  const Word32 out = Wrap(int64_t(a) - b - 1);
  const Word32 test = Wrap(int64_t(a) - b);
  Word32 carry = 0;
  if (test < 0 && a > 0 && b < 0) {
    Overflow = 1;
  } else if (test > 0 && a < 0 && b > 0) {
    Overflow = 1;
    carry = 1;
  } else if (test > 0 && (a ^ b) > 0) {
    Overflow = 0;
    carry = 1;
  }
  if (test == MIN_32) Overflow = 1;
  Carry = carry;
  return out;
}

Word32 L_macNs(Word32 acc, Word16 a, Word16 b) { return L_add_c(acc, L_mult(a, b)); }
Word32 L_msuNs(Word32 acc, Word16 a, Word16 b) { return L_sub_c(acc, L_mult(a, b)); }

// Adds half of the low word before dropping it. The saturating add keeps 0x7FFF8000 at 0x7FFF
// instead of wrapping to a negative value.
Word16 round1(Word32 a) { return extract_h(L_add(a, 0x8000)); }
Word16 mac_r(Word32 acc, Word16 a, Word16 b) { return round1(L_mac(acc, a, b)); }
Word16 msu_r(Word32 acc, Word16 a, Word16 b) { return round1(L_msu(acc, a, b)); }

Word32 L_negate(Word32 a) { return a == MIN_32 ? MAX_32 : -a; }
Word32 L_abs(Word32 a) { return a == MIN_32 ? MAX_32 : (a < 0 ? -a : a); }
Word32 L_shl(Word32 a, Word16 n) { return Shl32(a, n); }
Word32 L_shr(Word32 a, Word16 n) { return Shr32(a, n); }

Word32 L_shr_r(Word32 a, Word16 n) {
  if (n > 31) return 0;
  Word32 out = Shr32(a, n);
  if (n > 0 && (a & (Word32(1) << (n - 1))) != 0) out = Wrap(int64_t(out) + 1);
  return out;
}

Word32 L_deposit_h(Word16 a) { return Word32(uint32_t(uint16_t(a)) << 16); }
Word32 L_deposit_l(Word16 a) { return a; }

// Meant to follow L_add_c or L_macNs directly: on overflow their Carry tells the side, set for two
// negative operands (MIN_32) and clear for two positive ones (MAX_32). Without overflow, Carry is
// left alone.
Word32 L_sat(Word32 a) {
  if (Overflow == 0) return a;
  const Word32 out = Carry != 0 ? MIN_32 : MAX_32;
  Carry = 0;
  Overflow = 0;
  return out;
}

Word16 norm_s(Word16 a) {
  if (a == 0) return 0;
  // The complement of -1 is 0, which no shift would bring up to 0x4000, so the loop would not end.
  // For other values the result is the left shift that normalizes them: 1 gives 14.
  if (a == -1) return 15;
  int v = a < 0 ? ~a : a;
  Word16 n = 0;
  for (; v < 0x4000; ++n) v <<= 1;
  return n;
}

Word16 norm_l(Word32 a) {
  if (a == 0) return 0;
  if (a == -1) return 31;
  uint32_t v = uint32_t(a < 0 ? ~a : a);
  Word16 n = 0;
  for (; v < 0x40000000u; ++n) v <<= 1;
  return n;
}

Word16 div_s(Word16 a, Word16 b) {
  if (a < 0 || b <= 0) return 0;
  if (a > b) {
    Overflow = 1;
    return MAX_16;
  }
  if (a == 0) return 0;
  if (a == b) return MAX_16;
  Word32 num = a;
  const Word32 den = b;
  Word16 out = 0;
  // Restoring long division, one quotient bit per pass. num stays below den between passes, so the
  // doubling cannot overflow. For 1 / 2 the first pass sets the top bit and 14 shifts make it
  // 16384, 0.5 in Q15.
  for (int i = 0; i < 15; ++i) {
    out = Word16(out << 1);
    num <<= 1;
    if (num >= den) {
      num = L_sub(num, den);
      out = add(out, 1);
    }
  }
  return out;
}

// ---- Extensions --------------------------------------------------------------------------------

Word32 L_Comp(Word16 hi, Word16 lo) { return L_mac(L_deposit_h(hi), lo, 1); }

// Multiplies by a Q15 factor and keeps the Q format of a. The operand splits into a signed high
// word and 15 unsigned low bits, the same layout L_Comp joins; the lowest bit is dropped.
Word32 L_mpy_ls(Word32 a, Word16 b) {
  const Word16 lo = Word16((extract_l(a) >> 1) & 0x7FFF);
  return L_mac(L_shr(L_mult(b, lo), 15), b, extract_h(a));
}

Word32 L_mpy_ll(Word32 a, Word32 b) {
  const Word16 la = Word16((extract_l(a) >> 1) & 0x7FFF);
  const Word16 lb = Word16((extract_l(b) >> 1) & 0x7FFF);
  const Word16 ha = extract_h(a);
  const Word16 hb = extract_h(b);
  // Halving the cross products first leaves room for their sum in 32 bits; the final shift by 14
  // aligns them with the doubled high product.
  const Word32 t = L_add(L_shr(L_mult(ha, lb), 1), L_shr(L_mult(la, lb), 16));
  const Word32 u = L_shr(L_mult(hb, la), 1);
  return L_mac(L_shr(L_add(t, u), 14), ha, hb);
}

Word16 divide_s(Word16 a, Word16 b) {
  // These tests also keep a zero divisor from the division: a > 0 returns 0 here, and 0 / 0 takes
  // the equality branch.
  if (a < 0 || b < 0 || a > b) return 0;
  if (a == b) {
    Overflow = 1;
    return MAX_16;
  }
  return saturate((Word32(a) << 15) / b);
}

Word32 L_divide(Word32 a, Word32 b) {
  if (a < 0 || a > b) return 0;
  // c estimates 0.5 / b, and c * (1 - b * c) refines it to about 0.25 / b, hence the final shift
  // by 2. b must be normalized: with a high word below 16383, divide_s gives 0 and so does the
  // result.
  const Word16 c = divide_s(16383, extract_h(b));
  return L_shl(L_mpy_ll(a, L_mpy_ls(L_sub(MAX_32, L_mpy_ls(b, c)), c)), 2);
}

// Taylor series of sqrt(1 + 2t) about t = 0 with t = x/2 - 1/2.
Word16 sqroot(Word32 x) {
  if (x <= 0) return 0;
  const Word32 t = L_sub(L_shr(x, 1), 0x40000000);
  const Word16 h = extract_h(t);
  // Subtracting MIN_32 adds 1.0 in Q31. t is always negative here, so this cannot saturate.
  Word32 acc = L_sub(t, MIN_32);  // 1 + t
  Word32 p = L_msu(0, h, h);      // -t^2
  const Word16 h2 = round1(p);
  acc = L_add(acc, L_shr(p, 1));
  p = L_msu(0, h, h2);  // t^3
  const Word16 h3 = round1(p);
  acc = L_add(acc, L_shr(p, 1));
  p = L_msu(0, h, h3);  // -t^4
  const Word16 h4 = round1(p);
  acc = L_mac(acc, h4, 0x5000);          // - 0.625 t^4
  p = L_msu(0, h, h4);                   // t^5
  return mac_r(acc, round1(p), 0x7000);  // + 0.875 t^5
}

// 2^x for x < 0 in Q26; 1.0 (saturated Q31) for x >= 0.
Word32 fnExp2(Word32 x) {
  if (x >= 0) return MAX_32;
  // Splits x into 2^-k times 2^e with e in [-1, 0), where a quadratic approximates 2^e. For x =
  // -1.5, k = 1 and e = -0.5: about 0.707, halved to 0.354.
  const Word32 whole = x >> 26;
  const Word16 k = Word16(-1 - whole);
  const Word16 e = Word16(((x & 0x03FFFFFF) >> 11) - 32768);
  Word32 f = L_add(L_mac(L_mult(mult_r(e, e), 5615), e, 21871), Word32(32701) << 16);
  if (k > 0) f = L_shr(f, k);
  return f;
}

// 11819 is log2(e) / 4 in Q15, as log2(e) itself exceeds 1; the shift by 2 restores the factor.
// fnExp10 does the same with log2(10).
Word32 fnExp(Word32 x) { return fnExp2(L_shl(L_mpy_ls(x, 11819), 2)); }
Word32 fnExp10(Word32 x) { return fnExp2(L_shl(L_mpy_ls(x, 27213), 2)); }

Word32 fnLog2(Word32 x) {
  if (x <= 0) return 0;
  const Word16 n = norm_l(x);
  const Word16 h = extract_h(L_shl(x, n));
  // With h in [0.5, 1), poly is log2(h) / 4 in Q31, so >> 3 gives log2(h) in Q26. The mask adds
  // 1.0 to that negative value, which is why the whole part is -(n + 1).
  const Word32 poly =
      L_add(L_mac(L_mult(mult_r(h, h), -11050), h, 32709), Word32(uint32_t(-21712) << 16));
  return L_add((poly >> 3) & 0x03FFFFFF,
               Word32(uint32_t(int32_t(shl(Word16(-(n + 1)), 10))) << 16));
}

Word32 fnLog(Word32 x) { return L_mpy_ls(fnLog2(x), 22713); }
Word32 fnLog10(Word32 x) { return L_mpy_ls(fnLog2(x), 9864); }
Word32 Log2Ln32(Word32 x) { return L_mpy_ls(x, 22713); }
// 23637 is log2(e) / 2 in Q15, so the result is in one Q bit less than x: Q26 in, Q25 out.
Word32 Ln2Log32(Word32 x) { return L_mpy_ls(x, 23637); }
Word16 Log2Ln(Word16 x) { return mult(x, 22713); }
Word16 Ln2Log(Word16 x) { return mult(x, 23637); }

Word32 Pow2(Word16 exponent, Word16 fraction) {
  if (fraction < 0) fraction = 0;  // the table covers fractions 0 to 1 only
  Word32 lx = L_mult(fraction, 32);
  const Word16 i = extract_h(lx);  // bits 10-14
  lx = L_shr(lx, 1);
  const Word16 a = Word16(extract_l(lx) & 0x7FFF);  // bits 0-9 in Q15
  lx = L_deposit_h(tabpow[i]);
  const Word16 diff = sub(tabpow[i], tabpow[i + 1]);
  lx = L_msu(lx, diff, a);
  // The table value in the high word has 1.0 at 2^30. Exponent 3 with fraction 0 shifts by 27 and
  // gives 8; exponents above 30 shift left and saturate.
  return L_shr_r(lx, sub(30, exponent));
}

namespace {

constexpr Word32 kOne20 = 0x100000;  // 1.0 in Q20

// e^x for 0 <= x <= 1.0 (Q20) from the e^(k/128) table.
Word32 ExpUnit(Word32 x) {
  const Word32 k = (x << 3) >> 16;
  // x = 1.0 lands on the last entry, which has no successor to interpolate towards.
  if (k >= 128) return Exp_table1[128];
  const Word16 f = Word16((x - (k << 13)) << 2);
  return Exp_table1[k] + L_mpy_ls(Exp_table1[k + 1] - Exp_table1[k], f);
}

}  // namespace

Word32 Exp(Word32 x) {
  // The tables reach from e^-9 to e^7; beyond them the result would index past their ends.
  if (x > 7 * kOne20) x = 7 * kOne20;
  if (x < -9 * kOne20) x = -9 * kOne20;
  if (x >= 0 && x <= kOne20) return ExpUnit(x);
  if (x > kOne20) {
    int i = 0;
    // Leaves x in (0, 1] and counts the removed units: 2.5 becomes 0.5 with i = 2. The clamp at 7
    // holds i to 6, the last pair of Exp_table3.
    while (x > kOne20) {
      x -= kOne20;
      ++i;
    }
    const Word32 v = ExpUnit(x);
    return L_mpy_ls(L_shl(v, Exp_table3[2 * (i - 1)]), Exp_table3[2 * (i - 1) + 1]);
  }
  Word32 b = -x;
  int i = 0;
  while (b > kOne20) {
    b -= kOne20;
    ++i;
  }
  const Word32 k = b >> 16;
  Word32 v = Exp_table2[k];
  // k = 16 occurs only at b = 1.0, the final table entry. The table falls as k grows, so the
  // interpolated part is subtracted.
  if (k < 16) {
    const Word16 f = Word16((b - (k << 16)) >> 1);
    v = Exp_table2[k] - L_mpy_ls(Exp_table2[k] - Exp_table2[k + 1], f);
  }
  return i == 0 ? v : L_mpy_ls(v, Exp_table4[i - 1]);
}

Word32 Log(Word32 x) {
  if (x <= 0) return 0;
  int c = 0;
  while (x < 0x40000000) {
    x <<= 1;
    ++c;
  }
  // x is now in [0.5, 1) as Q31, so k is at most 127 and k + 1 stays inside LogTable. For 0.25, c
  // = 1 and the result is ln(0.5) - ln(2), about -1.386.
  const Word32 b = x - 0x40000000;
  const Word32 k = b >> 23;
  const Word16 f = Word16((b - (k << 23)) >> 8);
  const Word32 mant = LogTable[k] + L_mpy_ls(LogTable[k + 1] - LogTable[k], f);
  return L_mpy_ls(-(c << 20), 22713) + (mant >> 11);
}

}  // extern "C"
