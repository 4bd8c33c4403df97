// Error words of the user-data module (favourites, tracks, avoided roads and their facade): every
// word the module leaves in g_ul32ErrorCode, each defined once here.
#pragma once
#include "pub_error.h"

// clang-format off
#define KQNAV_MISCE_ERROR_LIST(X, M)                                                           \
  /* A favourite class number outside 0..7. */                                                 \
  X(M, kErrMisBadClass, kCatNormal, 0x18, 1)                                                   \
  /* A favourite list index below 0 or not below the count. */                                 \
  X(M, kErrMisBadIndex, kCatNormal, 0x19, 1)                                                   \
  /* Something needed is missing: a null argument or out pointer, no user path, no fixes to */ \
  /* save, or an empty list or class to take from. */                                          \
  X(M, kErrMisMissing, kCatNormal, 0x1A, 1)                                                    \
  /* A position or fix outside longitude 70..140, latitude 15..60 degrees. */                  \
  X(M, kErrMisBadPosition, kCatNormal, 0x1B, 1)                                                \
  /* The favourites and the tracks with the avoided roads did not both start. */               \
  X(M, kErrMisStartFailed, kCatNormal, 0x22, 1)                                                \
  /* A shown track's fix count is out of range. */                                             \
  X(M, kErrMisBadFixCount, kCatNormal, 0x23, 1)                                                \
  /* A month, day, hour or minute out of range. */                                             \
  X(M, kErrMisBadTime, kCatNormal, 0x26, 1)                                                    \
  /* The replay has no recorded fix to hand out. */                                            \
  X(M, kErrMisNoReplayFix, kCatNormal, 0x27, 1)                                                \
  /* A new place in a full favourite class. */                                                 \
  X(M, kErrMisClassFull, kCatNormal, 0x28, 1)                                                  \
  /* No shown track of that name. */                                                           \
  X(M, kErrMisTrackNotShown, kCatNormal, 0x2A, 1)                                              \
  /* The avoided-road list is full. */                                                         \
  X(M, kErrMisAvoidFull, kCatNormal, 0x2E, 1)                                                  \
  /* An allocation failed. */                                                                  \
  X(M, kErrMisNoMemory, kCatMemory, 0, 1)                                                      \
  /* A user file cannot be created, opened or saved, or holds a head it cannot have (count */  \
  /* out of range, wrong version, equal names). */                                             \
  X(M, kErrMisFileFailed, kCatIO, kIOOpenFailed, 1)                                            \
  /* A user path that does not fit or cannot be used. */                                       \
  X(M, kErrMisBadPath, kCatIO, kIOInvalidPath, 1)                                              \
  /* A track file ends inside its head. */                                                     \
  X(M, kErrMisTrackHeadCut, kCatIO, 0x09, 1)                                                   \
  /* A favourite class file is longer than the loader takes. */                                \
  X(M, kErrMisFileTooLong, kCatIO, 0x0A, 1)                                                    \
  /* Renaming a track file failed (the call into the public services). */                      \
  X(M, kErrMisRenameFailed, kCatModuleCall, kModPublic, 1)
// clang-format on

namespace kqnav {
KQNAV_ERROR_WORDS(kModMisce, KQNAV_MISCE_ERROR_LIST, kMisceErrorWords);
}  // namespace kqnav
