/*
 * Forwards coordinate, area, line and matrix calls to the Graph_ functions. PUB_LineTransf alone
 * makes a choice: it reads the view's angle level and picks one of two Graph_ line routines.
 */
#include "pub_3d.h"

#include <algorithm>

#include "scale_tables.h"

namespace {
constexpr int32_t kTrapeziumLineAngle =
    9;  // degrees; flatter views cut lines to the outer rectangle
}

int32_t PUB_Transf(int32_t lon, int32_t lat, int32_t* x, int32_t* y, int32_t* z) {
  return Graph_Transf(lon, lat, x, y, z);
}

int32_t PUB_Transf_f(int32_t lon, int32_t lat, double* x, double* y, double* z) {
  return Graph_Transf_f(lon, lat, x, y, z);
}

void PUB_AreaTransf(MAPPOINT* ring, int32_t count, GROUNDPOINT* out, int32_t* outCount,
                    const MAPOBJ* view) {
  Graph_AreaTransf(ring, count, out, outCount, view);
}

void PUB_AreaTransfEx(MAPPOINT* ring, int32_t count, int32_t minX, int32_t maxY, int32_t maxX,
                      int32_t minY, GROUNDPOINT* out, int32_t* outCount, const MAPOBJ* view) {
  Graph_AreaTransfEx(ring, count, minX, maxY, maxX, minY, out, outCount, view);
}

void PUB_AreaTransfOut(const GROUNDPOINT* pts, int32_t count, MAPPOINT** out, int32_t* outCount,
                       const MAPOBJ* view) {
  Graph_AreaTransfOutUse(pts, count, out, outCount, view);
}

// With the start-up angles, levels 0 to 7 (42 down to 10 degrees) take Graph_LineTransf, while
// levels 8 and 9 (8 and 6 degrees) take the rectangle routine. A null view gives 0.
int32_t PUB_LineTransf(const MAPPOINT* pts, int32_t count, GROUNDPOINT* out, int32_t* parts,
                       const MAPOBJ* view) {
  if (view == nullptr) return 0;
  // A level past the table is read as the last one, which keeps the index inside g_lViewAngle.
  const int32_t level = std::min<int32_t>(view->cViewAngleLevel, kViewAngleLevels - 1);
  if (g_lViewAngle[level] > kTrapeziumLineAngle)
    return Graph_LineTransf(pts, count, out, parts, view);
  return Graph_LineTransfRect(pts, count, out, parts, view);
}

// Takes the rectangle routine whatever the angle, with GROUNDPOINTF output.
int32_t PUB_LineTransfEx(const MAPPOINT* pts, int32_t count, GROUNDPOINTF* out, int32_t* parts,
                         const MAPOBJ* view) {
  return Graph_LineTransfRect_f(pts, count, out, parts, view);
}

void PUB_Set3DMapInfo(int32_t level, int32_t angle) { Graph_Set3DMapInfo(level, angle); }

void PUB_GetMatrixInfoEx(MatrixInfo* info) { Graph_GetMatrixInfo(info); }

void PUB_GetMatrixInfo(MatrixInfo*) {}
