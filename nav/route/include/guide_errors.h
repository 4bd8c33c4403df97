// Error words of guidance (module guide): the guide route, its file, its recovery and geometry,
// the prompts and the route graphics leave these in g_ul32ErrorCode, each defined once here.
#pragma once
#include "pub_error.h"

// clang-format off
#define KQNAV_GUIDE_ERROR_LIST(X, M)                                                           \
  /* The guide route cannot be built: its recovery failed, or the building call lacks its */   \
  /* points or chain. */                                                                       \
  X(M, kErrGuideBuildFailed, kCatNormal, 0x17, 1)                                              \
  /* The guide-road index yields no entry. */                                                  \
  X(M, kErrGuideNoIndexEntry, kCatNormal, 0x18, 1)                                             \
  /* Some roads had no readable guide data and became connectors (set on success). */          \
  X(M, kErrGuideRoadsReplaced, kCatNormal, 0x19, 1)                                            \
  /* The guide route is saved while no route is guided. */                                     \
  X(M, kErrGuideNotGuiding, kCatNormal, 0x1A, 1)                                               \
  /* A route planned outside is refused. */                                                    \
  X(M, kErrGuideOutsideRouteRefused, kCatNormal, 0x1B, 1)                                      \
  /* The current maneuver has no prompt to repeat. */                                          \
  X(M, kErrGuideNoPrompt, kCatNormal, 0x1C, 1)                                                 \
  /* The guide-route file's version text is not the one written. */                            \
  X(M, kErrGuideFileVersion, kCatNormal, 0x21, 1)                                              \
  /* A guide route (a file's or one planned outside) holds a point off the globe. */           \
  X(M, kErrGuideOffGlobe, kCatNormal, 0x22, 1)                                                 \
  /* An allocation failed. */                                                                  \
  X(M, kErrGuideNoMemory, kCatMemory, 0, 1)                                                    \
  /* A guide-route file or a guide data file cannot be opened. */                              \
  X(M, kErrGuideOpenFailed, kCatIO, kIOInvalidPath, 1)                                         \
  /* The guide-route file is too short to hold a route. */                                     \
  X(M, kErrGuideFileShort, kCatIO, 0x08, 1)
// clang-format on

namespace kqnav {
KQNAV_ERROR_WORDS(kModGuide, KQNAV_GUIDE_ERROR_LIST, kGuideErrorWords);
}  // namespace kqnav
