// Clipping of 3D views: rotated world polylines and polygons are cut to the
// visible ground (the view's TRAPEZIUM) and projected with the 3D camera.
#pragma once

#include <cstdint>

#include "clip_info.h"
#include "map_object.h"
#include "nav_types.h"

// One segment against the trapezium: first its outer rectangle, then the
// side lines for ends beside the inner rectangle. Accepted: both ends to
// out[0], out[1], *partLen + 1, and 1 when the far end was cut (the polyline
// leaves the ground there), else 0. Dropped: 0, nothing written.
// Sgltlineclip forms the rectangle crossings with integers (64-bit products),
// SgltlineclipEx in doubles.
int32_t Sgltlineclip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out,
                     int32_t* partLen, const TRAPEZIUM* trap);
int32_t SgltlineclipEx(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out,
                       int32_t* partLen, const TRAPEZIUM* trap);

// Polylines of a 3D view (already rotated): parts as Graph_Line2dClip builds
// them, each point projected to the screen. Result: number of parts.
int32_t Graph_TrapeziumClip(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                            const MAPOBJ* view);
int32_t Graph_TrapeziumClipEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                              const MAPOBJ* view);

// One polygon edge against side 0 (left line), 1 (far edge), 2 (right line)
// or 3 (near edge), appending to out[*outCount] up to `capacity` points.
// Returns 0 when a point had to be dropped for lack of room, else 1.
int32_t SglLandtClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out,
                     const TRAPEZIUM* trap, int32_t side, int32_t* outCount, int32_t capacity);

// Polygon (closed ring) against the trapezium; `out` holds KQ_PT_BUF_SIZE
// points. Graph_AreatClip projects the result when the view is in 3D mode,
// Graph_AreatClipEx leaves it in world units. *outCount 0 when nothing is left.
void Graph_AreatClip(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                     const MAPOBJ* view);
void Graph_AreatClipEx(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                       const MAPOBJ* view);
