// The engine's printf-style formatter: integers (always 32-bit), characters,
// texts and pointers; no floating point. Two twins over the same routines:
// 8-bit output from an 8-bit format, 32-bit wide output from a wide format.
#ifndef VAYLO_FORMATTER_H
#define VAYLO_FORMATTER_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

// Flag bits of pf_number.
enum : int {
  kPfZeroPad = 1,
  kPfSigned = 2,
  kPfPlus = 4,
  kPfSpace = 8,
  kPfLeft = 16,
  kPfAlternate = 32,
  kPfUpper = 64,
};

// Unbounded forms: the buffer must hold the whole output and its terminator.
// Each answers the number of characters written before the terminator.
int bvsprintf(char* out, const char* format, va_list args);
int bwsprintf(wchar_t* out, const wchar_t* format, va_list args);
// Bounded forms: at most size - 1 characters and always a terminator (size 0
// writes nothing); the answer counts the characters written.
int bvsnprintf(char* out, size_t size, const char* format, va_list args);
int bwsnprintf(wchar_t* out, size_t size, const wchar_t* format, va_list args);

// Value of the decimal digits at *cursor; advances past them.
int pf_skip_atoi(const char** cursor);
int pf_skip_atoi(const wchar_t** cursor);
// Divides *value in place as an unsigned 32-bit number; answers the remainder.
uint32_t pf_do_div(uint32_t* value, uint32_t base);
// One number at out; answers the position after it, or null for a base
// outside 2..36 (nothing written).
char* pf_number(char* out, uint32_t value, int base, int width, int precision, int flags);
wchar_t* pf_number(wchar_t* out, uint32_t value, int base, int width, int precision, int flags);

#endif  // VAYLO_FORMATTER_H
