// Fixed-point multiply routines.
#include "smult.h"

extern "C" {

int smultv(int a, int b, int shift) {
  int64_t product = static_cast<int64_t>(a) * b;
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(product >> (shift & 63))));
}

int smult16(int a, int b) { return smultv(a, b, 16); }
int smult24(int a, int b) { return smultv(a, b, 24); }
int smult30(int a, int b) { return smultv(a, b, 30); }

int smultv333(int a, int b, int c, int d, int e, int f, int, int shift) {
  // Three products of at most 2^62 each: the sum is kept in unsigned
  // arithmetic so it wraps instead of overflowing, then read back signed.
  uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(a) * b) +
                 static_cast<uint64_t>(static_cast<int64_t>(c) * d) +
                 static_cast<uint64_t>(static_cast<int64_t>(e) * f);
  int64_t value = static_cast<int64_t>(sum);
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value >> (shift & 63))));
}

void smult333n(int* v, int count, int stride, int slot, int m0, int m1, int m2, int) {
  if (v == nullptr || stride < 3 || slot < 0 || slot >= stride) return;
  for (int i = 0; i < count; ++i, v += stride)
    v[slot] = smultv333(v[0], m0, v[1], m1, v[2], m2, 0, 16);
}

int fcall(SmultCallFn function, int a, int b, int c) { return function(a, b, c); }
int fcall2(SmultCallFn function, int a, int b, int c) { return function(a, b, c); }

}  // extern "C"
