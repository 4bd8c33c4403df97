// Error words of vehicle positioning (module loc), each defined once here.
#pragma once
#include "pub_error.h"

// clang-format off
#define KQNAV_LOC_ERROR_LIST(X, M)                                                             \
  /* A positioning sample whose mode is neither GPS-only road matching nor sensor fusion. */   \
  X(M, kErrLocBadMode, kCatModuleCall, kModLoc, 1)                                         \
  /* A positioning sample holding a value no GPS receiver reports (loc_limits.h). */          \
  X(M, kErrLocImpossibleFix, kCatModuleCall, 3, 1)                                         \
  /* A position handed to the positioning lies off the globe (loc_limits.h). */              \
  X(M, kErrLocOffGlobe, kCatModuleCall, 4, 1)
// clang-format on

namespace kqnav {
KQNAV_ERROR_WORDS(kModLoc, KQNAV_LOC_ERROR_LIST, kLocErrorWords);
}  // namespace kqnav
