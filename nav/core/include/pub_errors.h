// Error words of the engine core (module public), each defined once here.
#pragma once
#include "pub_error.h"

// clang-format off
#define KQNAV_PUBLIC_ERROR_LIST(X, M)                                                          \
  /* A data root passed to the start-up does not fit its buffer. */                            \
  X(M, kErrPubBadRoot, kCatIO, kIOInvalidPath, 1)                                            \
  /* A point handed to a geometry service lies off the globe (latitude beyond 90 degrees or */ \
  /* longitude beyond 180). */                                                                 \
  X(M, kErrPubOffGlobe, kCatNormal, 1, 1)
// clang-format on

namespace kqnav {
KQNAV_ERROR_WORDS(kModPublic, KQNAV_PUBLIC_ERROR_LIST, kPublicErrorWords);
}  // namespace kqnav
