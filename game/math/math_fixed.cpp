// CMath::Sqrt and the CMathFixed scalar functions: table lookups and integer
// arithmetic only, no state.
#include "CMathFixed.h"

namespace {

constexpr int kLastIndex = kSinLUTSize - 1;

uint32_t Magnitude(int v) {
  return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

uint32_t NewtonStep(uint32_t r, uint32_t n) { return (r + 1 + n / r) >> 1; }

}  // namespace

int CMath::Sqrt(int value) {
  if (value < 0) return 0;
  const uint32_t n = static_cast<uint32_t>(value);
  if (n < 256) return kSqrtTable[n] >> 4;

  // A seed from the table by the magnitude of n, one Newton step from 2^16
  // and two from 2^24, then one correction.
  uint32_t r;
  if (n < 0x10000) {
    if (n >= 0x4000)
      r = kSqrtTable[n >> 8] + 1u;
    else if (n >= 0x1000)
      r = (kSqrtTable[n >> 6] >> 1) + 1u;
    else if (n >= 0x400)
      r = (kSqrtTable[n >> 4] >> 2) + 1u;
    else
      r = (kSqrtTable[n >> 2] >> 3) + 1u;
  } else if (n < 0x1000000) {
    uint32_t s;
    if (n >= 0x400000)
      s = static_cast<uint32_t>(kSqrtTable[n >> 16]) << 4;
    else if (n >= 0x100000)
      s = static_cast<uint32_t>(kSqrtTable[n >> 14]) << 3;
    else if (n >= 0x40000)
      s = static_cast<uint32_t>(kSqrtTable[n >> 12]) << 2;
    else
      s = static_cast<uint32_t>(kSqrtTable[n >> 10]) << 1;
    r = NewtonStep(s, n);
  } else {
    uint32_t s;
    if (n >= 0x40000000)
      s = static_cast<uint32_t>(kSqrtTable[n >> 24]) << 8;
    else if (n >= 0x10000000)
      s = static_cast<uint32_t>(kSqrtTable[n >> 22]) << 7;
    else if (n >= 0x4000000)
      s = static_cast<uint32_t>(kSqrtTable[n >> 20]) << 6;
    else
      s = static_cast<uint32_t>(kSqrtTable[n >> 18]) << 5;
    r = NewtonStep(NewtonStep(s, n), n);
  }
  return static_cast<int>(r * r > n ? r - 1 : r);
}

int CMathFixed::Sqrt(int x) { return CMath::Sqrt(x) << 8; }

int CMathFixed::ASin(int x) {
  // Indexed in steps of 1/1024, although the samples stand for k/1023.
  const uint32_t index = Magnitude(x) >> 6;
  const int value = index > kLastIndex ? Degrees_90 : ASinLUT[index];
  return x < 0 ? -value : value;
}

int CMathFixed::ACos(int x) { return Degrees_90 - ASin(x); }

namespace {

// Steps 5 to 7 of the arc tangent: the direction from the cosine c and the
// sign of y, in (-180, 180].
int AngleFromCosine(int c, int y) {
  int r = CMathFixed::ACos(c);
  if (y < 0 && r != 0) r = CMathFixed::Degrees_360 - r;
  if (r > CMathFixed::Degrees_180) r -= CMathFixed::Degrees_360;
  return r;
}

}  // namespace

int CMathFixed::ATan2(int y, int x) {
  if (x == 0 && y == 0) return 0;
  const int len = Sqrt(Add(Mul(x, x), Mul(y, y)));
  // A vector shorter than 1/256, or one whose squared length overflows,
  // has no measurable length: no direction rather than a zero divisor.
  if (len == 0) return 0;
  return AngleFromCosine(Div(x, len), y);
}

int CMathFixed::ATan2i(int y, int x) {
  if (x == 0 && y == 0) return 0;
  const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  const int len = CMath::Sqrt(static_cast<int>(ux * ux + uy * uy));
  if (len == 0) return 0;  // components out of range: see ATan2
  const int c = static_cast<int>(ux << FBits) / len;
  return AngleFromCosine(c, y);
}

int CMathFixed::ATan(int x) { return ATan2(x, One); }

int CMathFixed::SolveQuadraticForReals(int& root1, int& root2, int a, int b, int c) {
  const int disc = Sub(Mul(b, b), static_cast<int>(static_cast<uint32_t>(Mul(a, c)) << 2));
  if (a == 0 || disc < 0) return 0;
  const int r = Sqrt(disc);
  // 1 / (2a) in 16.16.
  const int inv = static_cast<int>(
      static_cast<uint32_t>(static_cast<uint64_t>((int64_t{1} << 32) / (int64_t{2} * a))));
  root1 = Mul(Sub(r, b), inv);
  root2 = Mul(Sub(Neg(b), r), inv);
  return 1;
}
