// The map index files as the engine reads them: the mesh indexes idx/mapidx0..2.dat and the 3D
// grid indexes idx/3didx.dat and idx/3didx1.dat. The input is [file, 1 byte][window bytes]: the
// file byte picks the index (modulo 5) and, with bit 7, cuts the file where the input ends; the
// window bytes replace the parts of that file the engine reads around the sample view (see
// index_windows.h). For each input the engine starts on the sample roots with the 3D blocks of the
// sample city, draws 2D frames at the scale levels the mesh index serves, asks whether the view has
// 3D block data, fetches the blocks of a perspective view, binds a point to roads and is released.
#include <cstdint>
#include <utility>
#include <vector>

#include "index_windows.h"
#include "map_bind.h"
#include "map_block3d.h"

namespace {

// Scale levels whose 2D frames read each mesh index.
constexpr int16_t kScales[3][2] = {{8, 10}, {6, 7}, {4, 5}};

void View3d() {
  g_kqNEGlobal.lSteplessZoom = 0;
  g_kqNEGlobal.l3DBuilding = 1;
  g_MainMap.cViewMode = 2;
  g_MainMap.nScaleLevel = 10;
  MAP_MoveMap(1, navfuzz::fx::kCentreLon, navfuzz::fx::kCentreLat);
  PUB_GetParam(65);  // the application's question: does the view have 3D block data?
  g_kqNEGlobal.l3DBlockJudge = 1;
  MAP_MoveMap(1, navfuzz::fx::kCentreLon, navfuzz::fx::kCentreLat);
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

// Binding on the main road and beside the water area of the sample centre's mesh.
void Bind() {
  const kqnav::demo::SampleSpots s = kqnav::demo::Spots();
  for (const auto& [lon, lat] :
       {std::pair{s.roadLon, s.roadLat}, std::pair{s.viewLon, s.viewLat}}) {
    ROADINFO* out = nullptr;
    const int n = MAP_GetBindRoad(&out, lon, lat, 0);
    if (n < 0 || n > 4 || (n > 0 && out == nullptr)) abort();
  }
}

std::vector<navfuzz::WindowedFile>& Files() {
  static std::vector<navfuzz::WindowedFile> files = [] {
    const navfuzz::fx::Roots& roots = navfuzz::RootsWith3d();
    std::vector<navfuzz::WindowedFile> f;
    for (int i = 0; i < navfuzz::kIndexFiles; ++i)
      f.push_back(
          navfuzz::Keep(roots.map + navfuzz::kIndexPath[i], navfuzz::IndexWindows(i, roots.map)));
    return f;
  }();
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<navfuzz::WindowedFile>& files = Files();
  if (size < 1) return 0;
  const int which = data[0] % navfuzz::kIndexFiles;
  navfuzz::Patch(files[static_cast<size_t>(which)], data + 1, size - 1, (data[0] & 0x80) != 0);
  if (navfuzz::Start()) {
    if (which <= navfuzz::kMapIdx2)
      for (int16_t scale : kScales[which]) navfuzz::DrawAt(scale);
    View3d();
    Bind();
  }
  PUB_Release();
  navfuzz::Restore(files[static_cast<size_t>(which)]);
  return 0;
}
