// Shared part of the fuzz targets of the route files read by planning: the engine starts on the
// sample roots with the sample map's route network and guide data (engine_fuzz.h), binds two
// points of the sample city, plans the route between them as the application does, reads the road
// list, the shape nodes of the planned roads and their road pictures, and is released.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine_fuzz.h"
#include "guide_route.h"
#include "index_windows.h"
#include "jvq_api.h"
#include "jvq_route_api.h"
#include "route_format.h"
#include "search/route_search.h"

namespace navfuzz {

struct RouteEnds {
  int32_t lon, lat, lon2, lat2;
};
// Across two meshes of the sample city, and into the mesh south-east of the centre.
inline constexpr RouteEnds kRouteEnds[] = {{116410896, 39920891, 116304575, 39992922},
                                           {116330000, 39930000, 116480000, 39860000}};
// Planned roads whose shape nodes and road pictures are read.
inline constexpr int kReadRoads = 64;

inline void ReadPlannedRoute() {
  const GuideRoute* g = g_pGuideData;
  if (g == nullptr || g->lTotalRoad < 0 || (g->lTotalRoad > 0 && g->pGuideRoad == nullptr)) abort();
  ROADNODE* list = nullptr;
  JVQ_GetPathList(&list);
  JVQ_FreePathList();
  const int n = g->lTotalRoad < kReadRoads ? g->lTotalRoad : kReadRoads;
  std::vector<RouteLinkNode> chain(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const GuideRoad& r = g->pGuideRoad[i];
    if (r.lPointNum < 0 || (r.lPointNum > 0 && r.pPoint == nullptr)) abort();
    chain[static_cast<size_t>(i)] =
        RouteLinkNode{static_cast<uint32_t>(r.lGuideNo) << 4 | (r.cReverse != 0 ? 1u : 0u), 0,
                      i + 1 < n ? &chain[static_cast<size_t>(i) + 1] : nullptr};
  }
  if (n > 0) {
    ShapeNode* nodes = nullptr;
    const int k = JVQ_GetShapNodeInfo(&nodes, n, chain.data());
    for (int i = 0; i < k; ++i)
      if (nodes[i].lPointNum < 0 || (nodes[i].lPointNum > 0 && nodes[i].pPoint == nullptr)) abort();
    JVQ_FreeShapNodeInfo(&nodes, k);
  }
  for (int i = 0; i < n; ++i) {
    const GuideRoad& r = g->pGuideRoad[i];
    RoadPicRecord* pics = nullptr;
    const int p = JVQ_GetRoadPicInfo(&pics, static_cast<int32_t>(r.ulMeshKey), r.nRoadID);
    JVQ_FreeRoadPicInfo(&pics, p);
  }
}

// The parts of idx/rouidx.dat that planning on the sample map reads: the head (the level records
// and the biased offset of the preload block), the level-0 mesh entries of the 4 x 4 meshes around
// the sample centre's mesh (one run of four per mesh row), and the entry tables of levels 1 and 2
// (those of the sample network beside the map's roads, a few meshes each).
inline std::vector<Window> RouteIndexWindows(const std::string& path) {
  namespace rf = kqroute::fmt;
  namespace mf = kqnav::mesh;
  std::vector<Window> w{{0, rf::kIndexHeadSize}};
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<unsigned char> head;
  if (fd < 0 || !ReadRange(fd, 0, rf::kIndexHeadSize, &head)) abort();
  close(fd);
  for (int l = 0; l < rf::kLevels; ++l) {
    const unsigned char* rec = head.data() + rf::kLevelRecOff + rf::kLevelRecSize * l;
    const long count = rf::Get32(rec + rf::kLevelOffCount),
               table = rf::Get32(rec + rf::kLevelOffTable);
    if (table == 0) continue;
    if (l > 0) {
      if (count * rf::kMeshEntrySize <= 4096) w.push_back({table, count * rf::kMeshEntrySize});
      continue;
    }
    const int c0 = mf::ColumnOf(0, fx::kCentreLon), r0 = mf::RowOf(0, fx::kCentreLat);
    for (long r = r0 - 1; r <= r0 + 2; ++r)
      w.push_back(
          {table + rf::kMeshEntrySize * (r * mf::kColumns[0] + c0 - 2), 4L * rf::kMeshEntrySize});
  }
  std::sort(w.begin(), w.end(), [](const Window& a, const Window& b) { return a.off < b.off; });
  return w;
}

// Plans each pair of route ends in turn.
inline void PlanRoutes() {
  for (const RouteEnds& e : kRouteEnds) {
    ROADINFO pts[2] = {};
    ROADINFO* bound = nullptr;
    if (JVQ_GetBindRoad(&bound, e.lon, e.lat, 0) < 1 || bound == nullptr) continue;
    pts[0] = bound[0];
    if (JVQ_GetBindRoad(&bound, e.lon2, e.lat2, 0) < 1 || bound == nullptr) continue;
    pts[1] = bound[0];
    g_kqNEGlobal.cRouteStyle = 0;
    if (JVQ_GetRoutePlan(2, pts) == 1) ReadPlannedRoute();
    JVQ_FreeGuideInfo();
  }
}

}  // namespace navfuzz
