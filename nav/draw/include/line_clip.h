// Line and polygon clipping of flat views: polylines are cut segment by
// segment with outcodes into at most kMaxClipParts parts, polygons edge by
// edge against the four sides of the window.
#pragma once

#include <cstdint>

#include "map_object.h"
#include "nav_types.h"

inline constexpr int32_t kMaxClipParts = 20;

// Outcode bits; edges belong to the inside. "Top" is the larger y.
enum : int32_t { kCodeLeft = 1, kCodeRight = 2, kCodeBottom = 4, kCodeTop = 8 };

int32_t Graph_Encode(int32_t x, int32_t y, const RECT* rect);

// Clip one segment. Accepted: writes the (possibly cut) ends to out[0], out[1],
// adds 1 to *partLen and returns 1 when the far end was cut, else 0. A segment
// wholly outside writes nothing and returns 0.
int32_t Sgllineclip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out, int32_t* partLen,
                    const RECT* rect);
int32_t SgllineclipEx(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out,
                      int32_t* partLen, const RECT* rect);

// Polylines. `out` receives every kept part one after the other (screen
// points) and must hold count + kMaxClipParts points (at most KQ_PT_BUF_SIZE
// are written); `parts` holds kMaxClipParts counts. Result: number of parts.
// Inputs of more than KQ_PT_BUF_SIZE points are refused (0).
int32_t Graph_Line2dClip(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                         const MAPOBJ* view);
int32_t Graph_Line2dClipEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                           const MAPOBJ* view);
// The same cut to the outer rectangle of a perspective view's ground (its trapezium's
// rcOuter), each part converted with the view's 3D point transform.
int32_t Graph_Line2dClipFor3D(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                              const MAPOBJ* view);
int32_t Graph_Line2dClipFor3DEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                                const MAPOBJ* view);
int32_t LineClip(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                 const MAPOBJ* view);
int32_t LineClipEx(const MAPPOINT* pts, int32_t count, MAPPOINT* out, int32_t* parts,
                   const MAPOBJ* view);

// One polygon edge against one side (0 left, 1 top, 2 right, 3 bottom),
// appending to out[*outCount]; at most `capacity` points are kept. Returns 0
// when a point had to be dropped for lack of room, else 1.
int32_t SglLandClip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, MAPPOINT* out, int32_t left,
                    int32_t top, int32_t right, int32_t bottom, int32_t side, int32_t* outCount,
                    int32_t capacity);

// Polygons: closed ring in, closed ring out (last point repeats the first);
// *outCount 0 when nothing is left. `out` must hold KQ_PT_BUF_SIZE points; a
// ring that would need more (or an input above KQ_PT_BUF_SIZE) gives 0.
void Graph_AreasClip(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                     const MAPOBJ* view);
void Graph_AreasClipEx(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                       const MAPOBJ* view);
void Graph_AreasClipOut(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
                        int32_t left, int32_t top, int32_t right, int32_t bottom);
void AreaClip(const MAPPOINT* ring, int32_t count, MAPPOINT* out, int32_t* outCount,
              const MAPOBJ* view);
