// Memory wrappers of the object selection over the C library, and the arithmetic helpers the
// library exports.
#pragma once

#include <cstddef>

#include "kq/export.h"

// Null when count x size overflows or memory is exhausted.
void* qm_malloc(size_t count, size_t size);
void* qm_calloc(size_t count, size_t size);
void* qm_realloc(void* block, size_t size);
void qm_free(void* block);
void* qm_memset(void* block, int value, size_t length);
void* qm_memcpy(void* target, const void* source, size_t length);

// Error value of the fixed-point helpers: 34 after a division by zero or an overflow.
int qm_fix_errno();
void qm_clear_fix_errno();

extern "C" {
// Integer square root rounded to the nearest integer (0 for negative input).
KQ_EXPORT int isqrt_(int value);
// Division rounded to the nearest integer, halves away from zero.
KQ_EXPORT int idiv(int dividend, int divisor);
// Truncating division, minus 1 when the operands have opposite signs.
KQ_EXPORT int iidiv(int dividend, int divisor);
// Halves away from zero; clamped to the int range, 0 for NaN.
KQ_EXPORT int round__(double value);
}
