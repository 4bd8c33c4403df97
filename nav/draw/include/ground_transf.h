// World points of a 3D view to ground coordinates (the camera's model space:
// x = -(dlon / lUnitX), y height, z = dlat / lUnitY, integer quotients of the
// rotated point), cut to the visible ground first.
#pragma once

#include <cstdint>

#include "display_records.h"  // GROUNDPOINT, GROUNDPOINTF
#include "map_object.h"
#include "nav_types.h"

// One point of g_MainMap: 1 and its ground point (16.16 / double) when it
// lies in rcWorld, on the ground and no more than 15 rows above the horizon
// row; else 0.
int32_t Graph_Transf(int32_t lon, int32_t lat, int32_t* x, int32_t* y, int32_t* z);
int32_t Graph_Transf_f(int32_t lon, int32_t lat, double* x, double* y, double* z);

// Polygon: `ring` is rotated in place, cut to the trapezium, the kept points
// written as ground points (`out` holds KQ_PT_BUF_SIZE); *outCount 0 when
// fewer than three are left.
void Graph_AreaTransf(MAPPOINT* ring, int32_t count, GROUNDPOINT* out, int32_t* outCount,
                      const MAPOBJ* view);
// Polygon with its (unrotated) bounding box: rejected when the box misses
// the ground, else rotated in place and converted whole.
void Graph_AreaTransfEx(MAPPOINT* ring, int32_t count, int32_t minX, int32_t maxY, int32_t maxX,
                        int32_t minY, GROUNDPOINT* out, int32_t* outCount, const MAPOBJ* view);
// Polygon in ground coordinates to screen points clipped to the screen; the
// ring is left in g_stPtBuf (*out points there). *outCount 0 when nothing is
// left, the work array cannot be had, or a point lies at the eye's depth.
void Graph_AreaTransfOutUse(const GROUNDPOINT* pts, int32_t count, MAPPOINT** out,
                            int32_t* outCount, const MAPOBJ* view);

// Polylines to ground points in parts (at most kMaxClipParts; `out` holds
// count + kMaxClipParts points): cut to the trapezium (LineTransf, Ex) or to
// its outer rectangle (Rect, Rect_f). Result: number of parts.
int32_t Graph_LineTransf(const MAPPOINT* pts, int32_t count, GROUNDPOINT* out, int32_t* parts,
                         const MAPOBJ* view);
int32_t Graph_LineTransfEx(const MAPPOINT* pts, int32_t count, GROUNDPOINTF* out, int32_t* parts,
                           const MAPOBJ* view);
int32_t Graph_LineTransfRect(const MAPPOINT* pts, int32_t count, GROUNDPOINT* out, int32_t* parts,
                             const MAPOBJ* view);
int32_t Graph_LineTransfRect_f(const MAPPOINT* pts, int32_t count, GROUNDPOINTF* out,
                               int32_t* parts, const MAPOBJ* view);
