// Error words of the map module: map data, map objects, 3D blocks, traffic and view drawing
// leave these in g_ul32ErrorCode, each defined once here.
#pragma once
#include "pub_error.h"

// clang-format off
#define KQNAV_MAP_ERROR_LIST(X, M)                                                             \
  /* The view has no data for this area block: a mesh or 3D block that is missing, or does */  \
  /* not read back whole. */                                                                   \
  X(M, kErrMapNoData, kCatNormal, 0x40, 1)                                                     \
  /* A map object's counts or offsets leave its block, or its point count exceeds the point */ \
  /* buffers. */                                                                               \
  X(M, kErrMapBadObject, kCatNormal, 0x41, 1)                                                  \
  /* A point of a query lies off the globe (latitude beyond 90 degrees or longitude beyond */  \
  /* 180). */                                                                                  \
  X(M, kErrMapOffGlobe, kCatNormal, 0x42, 1)                                                   \
  /* An allocation failed. */                                                                  \
  X(M, kErrMapNoMemory, kCatMemory, 0, 1)                                                      \
  /* A map, picture, 3D or traffic file cannot be opened. */                                   \
  X(M, kErrMapOpenFailed, kCatIO, kIOOpenFailed, 1)                                            \
  /* A count, length or offset of a traffic file points outside the file. */                   \
  X(M, kErrMapBadSeek, kCatIO, kIOBadSeek, 1)
// clang-format on

namespace kqnav {
KQNAV_ERROR_WORDS(kModMap, KQNAV_MAP_ERROR_LIST, kMapErrorWords);
}  // namespace kqnav
