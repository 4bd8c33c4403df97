// The engine's exported forwarders to the 3D view services of the map
// drawing: ground transforms, the 3D view settings and the renderer's record.
#pragma once

#include <cstdint>

#include "camera3d.h"
#include "ground_transf.h"
#include "kq/export.h"
#include "map_object.h"

extern "C" {
KQ_EXPORT int32_t PUB_Transf(int32_t lon, int32_t lat, int32_t* x, int32_t* y, int32_t* z);
KQ_EXPORT int32_t PUB_Transf_f(int32_t lon, int32_t lat, double* x, double* y, double* z);
KQ_EXPORT void PUB_AreaTransf(MAPPOINT* ring, int32_t count, GROUNDPOINT* out, int32_t* outCount,
                              const MAPOBJ* view);
KQ_EXPORT void PUB_AreaTransfEx(MAPPOINT* ring, int32_t count, int32_t minX, int32_t maxY,
                                int32_t maxX, int32_t minY, GROUNDPOINT* out, int32_t* outCount,
                                const MAPOBJ* view);
KQ_EXPORT void PUB_AreaTransfOut(const GROUNDPOINT* pts, int32_t count, MAPPOINT** out,
                                 int32_t* outCount, const MAPOBJ* view);
// Cut to the trapezium when the view angle of the view's level is above 9
// degrees, else to its outer rectangle.
KQ_EXPORT int32_t PUB_LineTransf(const MAPPOINT* pts, int32_t count, GROUNDPOINT* out,
                                 int32_t* parts, const MAPOBJ* view);
KQ_EXPORT int32_t PUB_LineTransfEx(const MAPPOINT* pts, int32_t count, GROUNDPOINTF* out,
                                   int32_t* parts, const MAPOBJ* view);
KQ_EXPORT void PUB_Set3DMapInfo(int32_t level, int32_t angle);
KQ_EXPORT void PUB_GetMatrixInfoEx(MatrixInfo* info);
KQ_EXPORT void PUB_GetMatrixInfo(MatrixInfo* info);  // fills nothing
}
