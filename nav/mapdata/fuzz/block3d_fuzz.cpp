// 3D blocks as the engine reads them from 3dmap.dat. The input is [version, 1 byte][inflated
// block]: the harness stores it deflated as the block of the view centre's sub-block (beside a
// stored length of 0 when the input is empty), starts the engine, and asks a 3D view for its
// buildings, areas, lines and marks.
#include <cstdint>

#include "block3d_fixture.h"
#include "engine_fuzz.h"
#include "map_block3d.h"
#include "map_mesh_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const navfuzz::fx::Roots& roots = navfuzz::Roots();
  if (size < 1) return 0;
  const kqnav::demo::SampleSpots spots = kqnav::demo::Spots();
  const int meshNo = kqnav::mesh::MeshNumber(0, spots.viewLon, spots.viewLat);
  navfuzz::fx::Block3dData d;
  d.version = data[0] % 2 + 1;
  navfuzz::fx::Block3d b;
  b.mesh = meshNo;
  b.subBlock = navfuzz::fx::SubBlockOf(meshNo, spots.viewLon, spots.viewLat);
  b.rawBody.assign(data + 1, data + size);
  b.emptyBlock = size == 1;
  d.blocks = {b};
  if (!navfuzz::fx::Write3dData(roots.map, d)) abort();
  if (navfuzz::Start()) {
    g_kqNEGlobal.lSteplessZoom = 0;
    g_kqNEGlobal.l3DBuilding = 1;
    g_kqNEGlobal.l3DBlockJudge = 1;
    g_MainMap.cViewMode = 2;
    g_MainMap.nScaleLevel = 10;
    MAP_MoveMap(1, spots.viewLon, spots.viewLat);
    BlockAreaObj* areas = nullptr;
    BlockWorldLine* lines = nullptr;
    AREAOBJECT* flat = nullptr;
    LINEOBJECT* screen = nullptr;
    Point3DObject* marks = nullptr;
    for (int plain = 0; plain < 2; ++plain) MAP_GetBlockBuildAreaObj(&areas, plain);
    MAP_GetBlockAreaObj(&flat);
    MAP_GetBlockWorldLine(&lines);
    MAP_GetBlockLineObj(&screen);
    MAP_GetPoint3DObject(&marks);
  }
  PUB_Release();
  return 0;
}
