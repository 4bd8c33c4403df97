// Silent saturation of wide integer results to 32 and 16 bits (no Overflow flag, unlike the
// fixed-point library's operators).
#pragma once

#include <stdint.h>

namespace znt {

inline int32_t Sat32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

inline int16_t Sat16(int64_t v) {
  if (v > INT16_MAX) return INT16_MAX;
  if (v < INT16_MIN) return INT16_MIN;
  return int16_t(v);
}

}  // namespace znt
