// 16.16 fixed-point scalars: the number base of the engine's geometry and 2D
// drawing. Angles are degrees in the same format (90 degrees is 0x5A0000).
// Every product and quotient of the math library goes through Mul and Div, so
// all of it rounds the same way: products toward minus infinity, quotients
// toward zero, nothing saturates and results outside 32 bits wrap.
#ifndef VAYLO_CMATHFIXED_H
#define VAYLO_CMATHFIXED_H

#include <stdint.h>

static_assert(sizeof(int) == 4, "16.16 values are 32-bit ints");

class CMath {
 public:
  // Largest r with r * r <= n; 0 for a negative n.
  static int Sqrt(int n);
};

class CMathFixed {
 public:
  static constexpr int FBits = 16;
  static constexpr int One = 0x10000;
  static constexpr int PI = 0x3243F;
  static constexpr int PI2 = 0x9DE9E;  // pi squared, not two pi
  static constexpr int Degrees_15 = 0xF0000;
  static constexpr int Degrees_33 = 0x210000;
  static constexpr int Degrees_45 = 0x2D0000;
  static constexpr int Degrees_90 = 0x5A0000;
  static constexpr int Degrees_180 = 0xB40000;
  static constexpr int Degrees_270 = 0x10E0000;
  static constexpr int Degrees_360 = 0x1680000;
  static constexpr int UnitTolerance = 0x28F;       // about 0.01
  static constexpr int ClampToUnitError = 0x1028F;  // One + UnitTolerance

  // Fixed product: 64-bit product shifted right by FBits, low 32 bits.
  static int Mul(int a, int b) {
    return static_cast<int>(
        static_cast<uint32_t>(static_cast<uint64_t>((static_cast<int64_t>(a) * b) >> FBits)));
  }
  // Fixed quotient: a widened and shifted left by FBits, divided by b
  // (truncating), low 32 bits. b must not be 0.
  static int Div(int a, int b) {
    return static_cast<int>(
        static_cast<uint32_t>(static_cast<uint64_t>((static_cast<int64_t>(a) * One) / b)));
  }
  // 32-bit sums and differences wrap rather than overflow.
  static int Add(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  }
  static int Sub(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  }
  static int Neg(int a) { return static_cast<int>(0u - static_cast<uint32_t>(a)); }

  // Square root of a 16.16 value, 8 significant fraction bits; 0 below 0.
  static int Sqrt(int x);
  // Angles in 16.16 degrees, above -32768 degrees.
  static inline int Sin(int angle);
  // Magnitudes beyond 1.0 count as 1.0.
  static int ASin(int x);
  static int ACos(int x);
  // Direction of (x, y) in (-180, 180] degrees from +x toward +y; 0 for a
  // vector too short (or too long) to measure.
  static int ATan2(int y, int x);
  // The same for plain integer components of at most 32,767 in magnitude.
  static int ATan2i(int y, int x);
  static int ATan(int x);
  // Real roots of a t^2 + b t + c = 0: 1 with both written (root1 the
  // larger for a > 0), or 0 with neither written.
  static int SolveQuadraticForReals(int& root1, int& root2, int a, int b, int c);
};

// Lookup tables (math_tables.cpp, written by tools/math_tables_gen.cpp).
constexpr int kSinLUTSize = 1023;
extern const unsigned char kSqrtTable[256];  // integer square root of 256 k
extern const int SinLUT[kSinLUTSize];        // 65536 sin(k 90/1023 degrees)
extern const int ASinLUT[kSinLUTSize];       // asin(k/1023) in 16.16 degrees

// Inline and without jumps: the folds into the first quarter turn are
// selects, so a run of unrelated angles costs no mispredicted branches, and
// the divisions by constants become multiplications. The magnitude is split
// into whole half turns and the rest: an odd count of half turns is the
// lower half of the circle (negated), and the rest past a quarter turn is
// mirrored back into it.
inline int CMathFixed::Sin(int angle) {
  const bool negative = angle < 0;
  const uint32_t b = negative ? 0u - static_cast<uint32_t>(angle) : static_cast<uint32_t>(angle);
  const uint32_t halves = b / static_cast<uint32_t>(Degrees_180);
  uint32_t rest = b - halves * static_cast<uint32_t>(Degrees_180);
  rest = rest > static_cast<uint32_t>(Degrees_90) ? Degrees_180 - rest : rest;
  // Table step 90/1023 degrees, 5,765.6 units, truncated (the division as
  // its reciprocal, exact for every int of 0 or more); exactly 90 degrees is
  // index 1023, past the table: One.
  const uint32_t index = static_cast<uint32_t>((static_cast<uint64_t>(rest) * 762887513u) >> 42);
  const uint32_t last = kSinLUTSize - 1;
  const int value = index > last ? One : SinLUT[index > last ? last : index];
  return negative != ((halves & 1u) != 0) ? -value : value;
}

#endif  // VAYLO_CMATHFIXED_H
