// The engine's use of the 16.16 fixed-point library (only its fixed-point routines).
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <cmath>

#include "geometry.h"

namespace {

// The library reports range errors through the global allegro_errno, which is
// null until the library is installed (we never install it): point it at a
// private int before the first call.
int g_fixErrno = 0;
struct FixErrnoSetUp {
  FixErrnoSetUp() { allegro_errno = &g_fixErrno; }
} const g_fixErrnoSetUp;

constexpr int32_t kSqrtLimit = 32767;  // largest integer whose 16.16 form fits

fixed ToFix(double v) {
  if (v >= 32767.0) return 0x7FFFFFFF;
  if (v <= -32768.0) return static_cast<fixed>(0x80000000u);
  return ftofix(v);
}

}  // namespace

double PUB_sqrt(int32_t n) {
  // 16.16 holds only 0..32767; larger values take the floating-point root.
  if (n <= 0) return 0.0;
  if (n > kSqrtLimit) return std::sqrt(static_cast<double>(n));
  return fixtof(fixsqrt(itofix(n)));
}

double PUB_cos(double a) { return fixtof(fixcos(ToFix(a))); }
double PUB_sin(double a) { return fixtof(fixsin(ToFix(a))); }
double PUB_tan(double a) { return fixtof(fixtan(ToFix(a))); }
double PUB_acos(double a) { return fixtof(fixacos(ToFix(a))); }
double PUB_asin(double a) { return fixtof(fixasin(ToFix(a))); }
double PUB_atan_fixed(double a) { return fixtof(fixatan(ToFix(a))); }
int32_t PUB_fixatan2(int32_t y, int32_t x) { return fixatan2(y, x); }
