// Route search test support: route files written into a temporary map root and opened for the
// module, doubles of the traffic and avoided-road services, and a leg runner.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "kq/testing.h"
#include "map_traffic.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "route_api.h"
#include "route_fixture.h"
#include "route_search.h"
#include "version_check.h"

namespace routetest {

namespace fx = kqroute::fixture;
using fx::Bytes;

// What the doubles of MAP_GetEventSDT and MIS_GetAllAvoidInfo hand out.
struct Doubles {
  std::vector<EventSDT> events;
  bool haveEvents = false;
  std::vector<AVOIDINFO> avoid;
  std::vector<AVOIDINFO> replanAvoid;  // roads handed to MIS_AddReplanAvoid
};
Doubles& TheDoubles();

constexpr int32_t kBias = 12;

class RouteFiles {
 public:
  RouteFiles() : root_(dir_.path() + "/") {
    kq::testing::WriteFile(root_ + "idx/.keep", std::string());
    kq::testing::WriteFile(root_ + "china/.keep", std::string());
  }
  ~RouteFiles() { Close(); }
  // Writes both files and opens them as the module's files with the bias set.
  bool Open(const Bytes& index, const Bytes& data, int32_t bias = kBias) {
    Close();
    if (!fx::WriteRouteBytes(root_, index, data)) return false;
    Route_FreeKeptBlocks();  // the files are new whatever their names and sizes
    g_lDataoff = bias;
    g_pRouteIdxFp = std::fopen((root_ + "idx/rouidx.dat").c_str(), "rb");
    g_pRouteDataFp = std::fopen((root_ + "china/route.dat").c_str(), "rb");
    return g_pRouteIdxFp != nullptr && g_pRouteDataFp != nullptr;
  }
  bool Open(const fx::Network& net, int32_t bias = kBias) {
    Bytes index, data;
    fx::BuildFiles(net, bias, &index, &data);
    return Open(index, data, bias);
  }
  void Close() {
    if (g_pRouteIdxFp != nullptr) std::fclose(g_pRouteIdxFp);
    if (g_pRouteDataFp != nullptr) std::fclose(g_pRouteDataFp);
    g_pRouteIdxFp = g_pRouteDataFp = nullptr;
    Route_FreeKeptBlocks();
  }
  const std::string& root() const { return root_; }

 private:
  kq::testing::TempDir dir_;
  std::string root_;
};

// A leg end on road `road` of level-0 mesh `mesh`, leaving toward the road's end node (dirBit 0)
// or its start node (1).
inline SearchPoint Point(uint32_t mesh, uint16_t road, int dirBit = 0, bool origin = false) {
  SearchPoint p{};
  p.usOrigin = origin ? 1 : 0;
  p.usRoad = road;
  p.usNode = 0xFFFF;
  p.lLon = 1;
  p.lLat = 1;
  p.ulMeshField = mesh * 2 + static_cast<uint32_t>(dirBit);
  return p;
}

// A plan's worth of set-up around one leg; the chain stays valid until the object goes.
struct Leg {
  RoutePointInfo b{}, e{};
  RouteLinkNode* chain = nullptr;
  int result = 0;
  Leg() { Route_InitRoute(); }
  ~Leg() { Route_FreeRoute(); }
  int Run(SearchPoint s, SearchPoint d) {
    m_pstBRoadinfo = &b;
    m_pstERoadinfo = &e;
    g_ul32ErrorCode = 0;
    result = Route_DJStart(s, d, &chain);
    return result;
  }
  std::vector<RouteLinkNode> Links() const {
    std::vector<RouteLinkNode> v;
    for (const RouteLinkNode* n = chain; n != nullptr && v.size() < 100000; n = n->pNext)
      v.push_back(*n);
    return v;
  }
};

}  // namespace routetest
