// KQ_ASAN: defined where the code is built with AddressSanitizer (GCC says so by a macro, clang by
// a feature test), for tests that ask its leak checker or step aside from its allocator.
#ifndef KQ_SANITIZER_H
#define KQ_SANITIZER_H

#if defined(__SANITIZE_ADDRESS__)
#define KQ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KQ_ASAN 1
#endif
#endif

#ifdef KQ_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#endif  // KQ_SANITIZER_H
