// Truncated quotients by a divisor fixed for a whole run of points (a view's scale units),
// through a reciprocal taken once: one multiplication per point instead of a division.
#pragma once

#include <bit>
#include <cstdint>

namespace kqnav::draw {

// a / b truncated toward zero as C++ integer division gives it, for |a| < 2^34; a zero divisor
// gives 0 (a view without scale units keeps its centre).
//
// The reciprocal of d = |b| is rounded, then raised by four units in its last place, so it
// exceeds 1 / d by a relative 2^-52 to 2^-49. The product with a (exact as a double) then lies
// above |a| / d even after its own rounding, and by less than 2^34 / d * 2^-49 = 2^-15 / d: less
// than 1 / d, the least gap from a quotient that is not whole to the next whole number. So the
// product truncates to the integer quotient, whole quotients included; rounding is symmetric,
// so negative a and b follow.
class UnitQuotient {
 public:
  explicit UnitQuotient(int32_t b) : m_inv(Reciprocal(b)) {}

  int64_t operator()(int64_t a) const {
    return static_cast<int64_t>(static_cast<double>(a) * m_inv);
  }

 private:
  static double Reciprocal(int32_t b) {
    if (b == 0) return 0.0;
    const double d = b < 0 ? -static_cast<double>(b) : static_cast<double>(b);
    const double up = std::bit_cast<double>(std::bit_cast<uint64_t>(1.0 / d) + 4);
    return b < 0 ? -up : up;
  }

  double m_inv;  // about 1 / b, or 0 for no divisor
};

}  // namespace kqnav::draw
