// Route network blocks as the search reads them. The input is [mode, 1 byte][bytes]: mode bit 0
// clear: the bytes are an inflated block, stored deflated as the end and transit block of level-0
// mesh 1 and the block of level-1 mesh 1 beside a normal mesh 2; set: the bytes are the whole route
// data file under a fixed index. Each input reads guide-road numbers, the preload block and runs
// legs from mesh 1 to meshes 1 and 2.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "map_traffic.h"
#include "nav_modules.h"
#include "route_api.h"
#include "route_fixture.h"
#include "route_search.h"
#include "version_check.h"
#include "kq/fuzz_dir.h"

namespace {

namespace rfx = kqroute::fixture;
using namespace kqroute::fmt;
constexpr int32_t kBias = 12;

const std::string& Root() {
  static const std::string root = [] {
    std::string base = kq::fuzz::WorkDir("route_fuzz") + "/";
    if (mkdir((base + "idx").c_str(), 0700) != 0 || mkdir((base + "china").c_str(), 0700) != 0)
      abort();
    return base;
  }();
  return root;
}

// The companion mesh 2: a few roads meeting at node 1.
rfx::Mesh Companion() {
  rfx::Mesh m;
  m.number = 2;
  for (int i = 0; i < 3; ++i) m.AddNode();
  for (uint16_t i = 1; i <= 3; ++i) {
    rfx::Road r;
    r.start = 1;
    r.end = static_cast<uint16_t>(i == 3 ? 2 : i + 1);
    r.guide = 40 + i;
    m.AddRoad(r);
  }
  return m;
}

// Index and data with mesh 1's blocks replaced by `block` (stored as given).
void Files(const rfx::Bytes& stored, rfx::Bytes* index, rfx::Bytes* data) {
  rfx::Network net;
  net.meshesPerBlock = 1;
  rfx::Mesh one = Companion();
  one.number = 1;
  for (int l = 0; l < 3; ++l) {
    net.levels[l].meshCount = 4;
    net.levels[l].meshes = {one, Companion()};
  }
  rfx::BuildFiles(net, kBias, index, data);
  const auto at = static_cast<uint32_t>(data->size() + kBias);
  data->insert(data->end(), stored.begin(), stored.end());
  for (int l = 0; l < 3; ++l) {
    const uint32_t table = Get32(index->data() + kLevelRecOff + kLevelRecSize * l + kLevelOffTable);
    Put32(index->data() + table, at);
    if (l == 0) Put32(index->data() + table + 4, at);
  }
  Put32(index->data() + kPreloadOff, at);
}

void Leg(uint32_t destMesh, uint16_t destRoad, int style) {
  RoutePointInfo b{}, e{};
  b.lDistFromSt = 5;
  e.lDistFromSt = 7;
  e.nPtNo = 1;
  m_pstBRoadinfo = &b;
  m_pstERoadinfo = &e;
  g_ucLeadStyle = static_cast<uint8_t>(style);
  Route_InitRoute();
  SearchPoint s{1, 1, 0xFFFF, 0, 1, 1, 1 * 2};
  SearchPoint d{0, destRoad, 0xFFFF, 0, 1, 1, destMesh * 2};
  RouteLinkNode* chain = nullptr;
  if (Route_DJStart(s, d, &chain) == 1) {
    int n = 0;
    for (const RouteLinkNode* l = chain; l != nullptr; l = l->pNext)
      if (++n > 1000000) abort();  // a chain must end
  }
  Route_FreeRoute();
}

}  // namespace

int MAP_GetEventSDT(EventSDT** table, int32_t* count) {
  *table = nullptr;
  *count = 0;
  return 0;
}

int MIS_GetAllAvoidInfo(AVOIDINFO** /*list*/, int /*mode*/) { return 0; }
int MIS_AddReplanAvoid(AVOIDINFO /*info*/) { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  rfx::Bytes index, file;
  const rfx::Bytes bytes(data + 1, data + size);
  if (data[0] & 1) {
    Files({}, &index, &file);
    file = bytes;
  } else {
    Files(rfx::StoredBlock(bytes), &index, &file);
  }
  if (!rfx::WriteRouteBytes(Root(), index, file)) abort();
  ROUTE_VarInit();
  g_lDataoff = kBias;
  g_pRouteIdxFp = fopen((Root() + "idx/rouidx.dat").c_str(), "rb");
  g_pRouteDataFp = fopen((Root() + "china/route.dat").c_str(), "rb");
  if (g_pRouteIdxFp == nullptr || g_pRouteDataFp == nullptr) abort();
  Route_SetDefaultParam();
  for (int r = 0; r < 4; ++r) ROUTE_GetLinkID(1, r);
  Route_ReadMeshToBackup();
  Leg(1, 2, data[0] >> 1 & 3);
  Leg(2, 2, 4);
  g_ucCurLevel = 1;  // a re-plan
  Leg(2, 3, 0);
  g_ucCurLevel = 0;
  ROUTE_Release();
  return 0;
}
