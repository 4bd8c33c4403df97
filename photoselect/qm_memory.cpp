// Memory wrappers and the exported arithmetic helpers.
#include "photoselect/qm_memory.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int m_fixErrno = 0;

// A zero divisor: 0 for a zero dividend, else the largest value of the dividend's sign.
int DivideByZero(int dividend) {
  if (dividend == 0) return 0;
  m_fixErrno = ERANGE;
  return dividend > 0 ? INT_MAX : -INT_MAX;
}

// Narrows a quotient that can only leave the int range as INT_MIN / -1.
int Narrow(int64_t q) {
  if (q > INT_MAX) {
    m_fixErrno = ERANGE;
    return INT_MAX;
  }
  if (q < INT_MIN) {
    m_fixErrno = ERANGE;
    return INT_MIN;
  }
  return static_cast<int>(q);
}

}  // namespace

void* qm_malloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return std::malloc(count * size);
}
void* qm_calloc(size_t count, size_t size) { return std::calloc(count, size); }
void* qm_realloc(void* block, size_t size) { return std::realloc(block, size); }
void qm_free(void* block) { std::free(block); }
void* qm_memset(void* block, int value, size_t length) { return std::memset(block, value, length); }
void* qm_memcpy(void* target, const void* source, size_t length) {
  return std::memcpy(target, source, length);
}

int qm_fix_errno() { return m_fixErrno; }
void qm_clear_fix_errno() { m_fixErrno = 0; }

extern "C" {

int isqrt_(int value) {
  if (value <= 0) return 0;
  const auto v = static_cast<uint64_t>(value);
  auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
  while (root * root > v) --root;
  while ((root + 1) * (root + 1) <= v) ++root;
  // Nearest: round up when v lies past root^2 + root (the midpoint (root + 0.5)^2 - 0.25).
  if (v > root * root + root) ++root;
  return static_cast<int>(root);
}

int idiv(int dividend, int divisor) {
  if (divisor == 0) return DivideByZero(dividend);
  const int64_t a = dividend < 0 ? -static_cast<int64_t>(dividend) : dividend;
  const int64_t b = divisor < 0 ? -static_cast<int64_t>(divisor) : divisor;
  const int64_t q = (2 * a + b) / (2 * b);
  return Narrow((dividend < 0) != (divisor < 0) ? -q : q);
}

int iidiv(int dividend, int divisor) {
  if (divisor == 0) return DivideByZero(dividend);
  int64_t q = static_cast<int64_t>(dividend) / divisor;
  if ((dividend < 0 && divisor > 0) || (dividend > 0 && divisor < 0)) --q;
  return Narrow(q);
}

int round__(double value) {
  if (std::isnan(value)) return 0;
  const double r = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(r);
}

}  // extern "C"
