// Error words of route planning (module route): every word the route search, the route files
// and the plan requests leave in g_ul32ErrorCode, each defined once here.
#pragma once
#include "pub_error.h"

// clang-format off
#define KQNAV_ROUTE_ERROR_LIST(X, M)                                                           \
  /* The start mesh cannot be loaded. */                                                       \
  X(M, kErrRouteStartMesh, kCatNormal, 0x17, 1)                                                \
  /* The start road (or node) lies outside the start mesh. */                                  \
  X(M, kErrRouteStartRoad, kCatNormal, 0x18, 1)                                                \
  /* Neither direction of the start road leads anywhere. */                                    \
  X(M, kErrRouteStartDeadEnd, kCatNormal, 0x19, 1)                                             \
  /* The destination mesh cannot be loaded. */                                                 \
  X(M, kErrRouteDestMesh, kCatNormal, 0x1A, 1)                                                 \
  /* The destination road (or node) lies outside the destination mesh. */                      \
  X(M, kErrRouteDestRoad, kCatNormal, 0x1B, 1)                                                 \
  /* The destination road cannot be reached from either end. */                                \
  X(M, kErrRouteDestUnreachable, kCatNormal, 0x1C, 1)                                          \
  /* The route style is not one the planner knows. */                                          \
  X(M, kErrRouteBadStyle, kCatNormal, 0x1D, 1)                                                 \
  /* No chain results for a found meeting or a direct reach. */                                \
  X(M, kErrRouteNoChain, kCatNormal, 0x1E, 1)                                                  \
  /* The walked route takes a banned move with its penalty (the chain is still returned). */   \
  X(M, kErrRouteBannedMoveTaken, kCatNormal, 0x1F, 1)                                          \
  /* The two searches met on no level: no route. */                                            \
  X(M, kErrRouteNotFound, kCatNormal, 0x20, 1)                                                 \
  /* No leg of the request could be formed. */                                                 \
  X(M, kErrRouteNoLeg, kCatNormal, 0x21, 1)                                                    \
  /* A mesh block cannot be read or adds no mesh (also: a level past its mesh positions). */   \
  X(M, kErrRouteMeshLoad, kCatNormal, 0x22, 1)                                                 \
  /* The straight-line length of the request is beyond what is planned or guided. */           \
  X(M, kErrRouteTooLong, kCatNormal, 0x23, 1)                                                  \
  /* Two consecutive points coincide, or start and destination lie too close on one road. */   \
  X(M, kErrRouteSamePoint, kCatNormal, 0x24, 1)                                                \
  /* Point i of the request (0-based, plus i) is outside the map or has no mesh or road. */    \
  X(M, kErrRouteBadPoint, kCatNormal, 0x25, kRouteErrorPoints)                                 \
  /* An allocation of the search or the route mesh cache failed. */                            \
  X(M, kErrRouteNoMemory, kCatMemory, 0, 1)                                                    \
  /* The route data file cannot be opened or is not open. */                                   \
  X(M, kErrRouteNoDataFile, kCatIO, 0x09, 1)                                                   \
  /* The route index file cannot be opened or is not open. */                                  \
  X(M, kErrRouteNoIndexFile, kCatIO, 0x0A, 1)                                                  \
  /* Building the guide route from the found chain failed. */                                  \
  X(M, kErrRouteGuideBuild, kCatModuleCall, kModGuide, 1)
// clang-format on

namespace kqnav {
// Points of one request, each with its own bad-point word.
inline constexpr uint32_t kRouteErrorPoints = 6;
KQNAV_ERROR_WORDS(kModRoute, KQNAV_ROUTE_ERROR_LIST, kRouteErrorWords);
}  // namespace kqnav
