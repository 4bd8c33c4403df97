/*
 * Forwards the 3D map queries to one MAP_ or PUB_ call apiece and hands back its answer unchanged,
 * keeping no state here.
 */
#include "jvq_3d_api.h"

#include "map_block3d.h"
#include "pub_3d.h"

int JVQ_Get3DLineObject(LINEOBJECT** out) { return MAP_GetBlockLineObj(out); }

int JVQ_GetPoint3DObject(Point3DObject** out) { return MAP_GetPoint3DObject(out); }

int JVQ_Get3DAreaObject(AREAOBJECT** out) { return MAP_GetBlockAreaObj(out); }

// Same getter as JVQ_Get3DBuildingAreaEx with plain fixed at 0, so both make the same call when 0
// is passed there.
int JVQ_Get3DBuildingArea(BlockAreaObj** out) { return MAP_GetBlockBuildAreaObj(out, 0); }

int JVQ_Get3DBuildingAreaEx(BlockAreaObj** out, int32_t plain) {
  return MAP_GetBlockBuildAreaObj(out, plain);
}

int JVQ_Get3DWorldLine(BlockWorldLine** out) { return MAP_GetBlockWorldLine(out); }

void JVQ_GetMatrixInfo(MatrixInfo* out) { PUB_GetMatrixInfoEx(out); }

int32_t JVQ_TransfTo3dWor(int32_t x, int32_t y, int32_t* ox, int32_t* oy, int32_t* oz) {
  return PUB_Transf(x, y, ox, oy, oz);
}

void JVQ_Set3DMapInfo(int32_t level, int32_t angle) { PUB_Set3DMapInfo(level, angle); }

// Works on g_MainMap; the caller cannot choose another map.
void JVQ_WorldAreaClip(const GROUNDPOINT* pts, int32_t count, MAPPOINT** out, int32_t* outCount) {
  PUB_AreaTransfOut(pts, count, out, outCount, &g_MainMap);
}
