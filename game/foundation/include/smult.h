// Fixed-point multiplies: 64-bit products shifted right arithmetically, low
// 32 bits kept. smult16 is the 16.16 product the graphics engine uses.
#ifndef VAYLO_SMULT_H
#define VAYLO_SMULT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int smultv(int a, int b, int shift);
int smult16(int a, int b);
int smult24(int a, int b);
int smult30(int a, int b);
// (a × b + c × d + e × f) >> shift; x is ignored.
int smultv333(int a, int b, int c, int d, int e, int f, int x, int shift);
// For each of count groups of stride ints from v: group[slot] =
// smultv333(group[0], m0, group[1], m1, group[2], m2, 0, 16).
void smult333n(int* v, int count, int stride, int slot, int m0, int m1, int m2, int x);
typedef int (*SmultCallFn)(int a, int b, int c);
int fcall(SmultCallFn function, int a, int b, int c);
int fcall2(SmultCallFn function, int a, int b, int c);

#ifdef __cplusplus
}
#endif

#endif  // VAYLO_SMULT_H
