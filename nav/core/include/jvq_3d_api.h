// Function API facade: the 3D view's rows (block objects, marks, the view matrix and transforms).
#pragma once
#include <cstdint>

#include "kq/export.h"

struct LINEOBJECT;
struct AREAOBJECT;
struct BlockAreaObj;
struct BlockWorldLine;
struct Point3DObject;
struct MatrixInfo;
struct GROUNDPOINT;
struct MAPPOINT;

extern "C" {
// Engine-owned lists of the main view, valid until the next call of the same query; the count.
KQ_EXPORT int JVQ_Get3DLineObject(LINEOBJECT** out);
KQ_EXPORT int JVQ_GetPoint3DObject(Point3DObject** out);
KQ_EXPORT int JVQ_Get3DAreaObject(AREAOBJECT** out);
// Buildings with the unclipped transform.
KQ_EXPORT int JVQ_Get3DBuildingArea(BlockAreaObj** out);
// plain 0: the unclipped transform, else the clipping one.
KQ_EXPORT int JVQ_Get3DBuildingAreaEx(BlockAreaObj** out, int32_t plain);
KQ_EXPORT int JVQ_Get3DWorldLine(BlockWorldLine** out);
KQ_EXPORT void JVQ_GetMatrixInfo(MatrixInfo* out);
KQ_EXPORT int32_t JVQ_TransfTo3dWor(int32_t x, int32_t y, int32_t* ox, int32_t* oy, int32_t* oz);
KQ_EXPORT void JVQ_Set3DMapInfo(int32_t level, int32_t angle);
// A polygon of model-space points projected into the main view (PUB_AreaTransfOut).
KQ_EXPORT void JVQ_WorldAreaClip(const GROUNDPOINT* pts, int32_t count, MAPPOINT** out,
                                 int32_t* outCount);
}
