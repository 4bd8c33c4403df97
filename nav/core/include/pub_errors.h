// Error words of the engine core (module public), each defined once here.
#pragma once
#include "pub_error.h"

// clang-format off
#define KQNAV_PUBLIC_ERROR_LIST(X, M)                                                          \
  /* A data root passed to the start-up does not fit its buffer. */                            \
  X(M, kErrPubBadRoot, kCatIO, kIOInvalidPath, 1)
// clang-format on

namespace kqnav {
KQNAV_ERROR_WORDS(kModPublic, KQNAV_PUBLIC_ERROR_LIST, kPublicErrorWords);
}  // namespace kqnav
