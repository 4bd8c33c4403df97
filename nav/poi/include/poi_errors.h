// Error words of the POI module: the libraries, their indexes and the searches leave these in
// g_ul32ErrorCode, each defined once here.
#pragma once
#include "pub_error.h"

// clang-format off
#define KQNAV_POI_ERROR_LIST(X, M)                                                             \
  /* An allocation failed. */                                                                  \
  X(M, kErrPoiNoMemory, kCatMemory, 0, 1)                                                      \
  /* A file cannot be opened or is not a library file. */                                      \
  X(M, kErrPoiOpenFailed, kCatIO, kIOOpenFailed, 1)                                            \
  /* A count, length or offset of a file points outside it. */                                 \
  X(M, kErrPoiBadSeek, kCatIO, kIOBadSeek, 1)                                                  \
  /* A bad administrative or class code, or a missing output pointer. */                       \
  X(M, kErrPoiBadArgument, kCatModuleCall, kModPOI, 1)
// clang-format on

namespace kqnav {
KQNAV_ERROR_WORDS(kModPOI, KQNAV_POI_ERROR_LIST, kPoiErrorWords);
}  // namespace kqnav
