// Guide records as route building reads them. The input is [mode, 1 byte][bytes]:
//   mode % 3 == 0: the bytes are the route-network record of road 2 between two good records; a
//                  route over roads 1-3 (backwards with mode bit 2) is built and released, and the
//                  shape nodes and road pictures of the roads are read;
//   mode % 3 == 1: the bytes are an up-level block (inflated, or as stored with mode bit 3) read
//                  through the up-level loader and decoded as a run of three roads;
//   mode % 3 == 2: u16 guide-block length, u16 offset of the second road's record, the guide
//                  block, then the geometry block of an older-layout mesh whose two roads are
//                  decoded (the first backwards with mode bit 2).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "guide_fixture.h"
#include "guide_prompts.h"
#include "guide_route.h"
#include "map_traffic.h"
#include "nav_modules.h"
#include "pub_path.h"
#include "search/route_search.h"
#include "sys_param.h"
#include "version_check.h"
#include "kq/fuzz_dir.h"

namespace {

namespace gfx = kqroute::guidefixture;
constexpr int32_t kBias = 12;

const std::string& Root() {
  static const std::string root = [] {
    std::string base = kq::fuzz::WorkDir("guide_fuzz") + "/";
    if (mkdir((base + "idx").c_str(), 0700) != 0 || mkdir((base + "china").c_str(), 0700) != 0)
      abort();
    GuidePrompt_InitTables();
    std::snprintf(g_szMapDataPath, sizeof g_szMapDataPath, "%s", base.c_str());
    g_chSlash = '/';
    return base;
  }();
  return root;
}

gfx::Record Good(int x) {
  gfx::Record r;
  r.points = {gfx::Pt{116000000 + x, 40000000}, gfx::Pt{116000000 + x + 1000, 40000000}};
  gfx::Conn c;
  c.road = 2;
  c.sound = 40;
  r.conns = {c};
  return r;
}

void RouteNetworkRecord(uint8_t mode, const gfx::Bytes& rec) {
  gfx::GuideData g;
  g.records[1] = Good(0);
  g.records[2] = Good(1000);
  g.records[3] = Good(2000);
  gfx::Bytes index, data;
  gfx::BuildGuideFiles(g, kBias, &index, &data);
  // Road 2's record replaced by the input: the words of roads 3 and 4 move with it.
  const size_t at2 = (index[116 + 8] | index[116 + 9] << 8 | index[116 + 10] << 16 |
                      static_cast<size_t>(index[116 + 11]) << 24) /
                         2 -
                     kBias;
  const size_t at3 = (index[116 + 12] | index[116 + 13] << 8 | index[116 + 14] << 16 |
                      static_cast<size_t>(index[116 + 15]) << 24) /
                         2 -
                     kBias;
  const gfx::Bytes third(data.begin() + static_cast<long>(at3), data.end());
  data.resize(at2);
  data.insert(data.end(), rec.begin(), rec.end());
  const size_t new3 = data.size();
  data.insert(data.end(), third.begin(), third.end());
  auto put = [&](int road, size_t off) {
    const uint32_t w = static_cast<uint32_t>(off + kBias) << 1;
    for (int i = 0; i < 4; ++i) index[116 + 4 * road + i] = static_cast<uint8_t>(w >> (8 * i));
  };
  put(3, new3);
  put(4, data.size());
  if (!gfx::WriteBytes(Root() + "idx/guideidx0.dat", index) ||
      !gfx::WriteBytes(Root() + "china/guide0.dat", data))
    abort();
  g_lDataoff = kBias;
  RouteLinkNode chain{1u << 4 | ((mode & 4) ? 1u : 0u), 2, nullptr};
  ROADINFO pts[6];
  std::memset(pts, 0, sizeof pts);
  pts[0].lLon = 116000100;
  pts[0].lLat = 40000010;
  pts[5].lLon = 116002900;
  pts[5].lLat = 39999990;
  pts[1].lLon = 116001500;
  pts[1].lLat = 40000005;
  g_kqNEGlobal.cRouteStyle = 0;
  g_kqNEGlobal.cGuideMode = 4;
  if (RoutePro_GetGuideRouteEx(pts, 6, 0, &chain) == 1) {
    RoutePro_CalcRoadDis(g_pGuideData, 0, 1);
    RoutePro_NeedCalcDis(g_pGuideData, 0);
  }
  GUIDE_ReleaseGuide();
  ShapeNode* nodes = nullptr;
  const int n = D_GUIDE_GetShapNodeInfo(&nodes, 1, &chain);
  D_GUIDE_FreeShapNodeInfo(&nodes, n);
  RoadPicRecord* pics = nullptr;
  const int p = RoutePro_GetRoadPicInfo(&pics, 2);
  RoutePro_FreeRoadPicInfo(&pics, p);
}

void Decode(GuideRoadIndexEntry* e, int count, MeshDataObject* o, bool older) {
  GuideRoad roads[4] = {};
  if (older) {
    RoutePro_GetRoad(e, 0, count, roads, o);
  } else {
    RoutePro_GetRoadEx(e, 0, count, roads, o);
  }
  for (GuideRoad& r : roads) RoutePro_FreeRoad(&r);
}

void UpLevel(uint8_t mode, const gfx::Bytes& bytes) {
  const gfx::Bytes stored = (mode & 8) ? bytes : gfx::UpLevelBlock(bytes);
  if (!gfx::WriteBytes(Root() + "china/guide1.dat", stored)) abort();
  MeshDataObject* o = nullptr;
  if (!DATA_CreateMeshDataObject(Root().c_str(), &o)) return;
  GuideRoadIndexEntry e[4] = {};
  for (int i = 0; i < 4; ++i) {
    e[i].lGuideNo = 10 + i;
    std::memcpy(e[i].szDir, "china", 6);
  }
  e[0].nLevel = 1;
  e[0].nRunLen = 2;
  e[0].cReverse = (mode & 4) ? 1 : 0;
  e[3].lGuideNo = 900;
  if (DATA_GetUpRoadGuideData(o, &e[0], 1) == 1) Decode(e, 4, o, false);
  DATA_DestroyMeshDataObject(o);
}

void Older(uint8_t mode, const gfx::Bytes& bytes) {
  if (bytes.size() < 4) return;
  const size_t len = std::min<size_t>(bytes[0] | bytes[1] << 8, bytes.size() - 4);
  const int32_t second = bytes[2] | bytes[3] << 8;
  MeshDataObject* o = nullptr;
  if (!DATA_CreateMeshDataObject(Root().c_str(), &o)) return;
  const size_t geom = bytes.size() - 4 - len;
  o->pGuideBlock = static_cast<uint8_t*>(std::malloc(len + 1));
  o->pGeomBlock = static_cast<uint8_t*>(std::malloc(geom + 1));
  if (o->pGuideBlock != nullptr && o->pGeomBlock != nullptr) {
    std::memcpy(o->pGuideBlock, bytes.data() + 4, len);
    std::memcpy(o->pGeomBlock, bytes.data() + 4 + len, geom);
    o->lGuideBlockLen = static_cast<int32_t>(len);
    o->lGeomBlockLen = static_cast<int32_t>(geom);
    o->lOriginLon = 116000000;
    o->lOriginLat = 40000000;
    GuideRoadIndexEntry e[2] = {};
    e[0].lGuideNo = 60;
    e[0].lSameMesh = 1;
    e[0].cReverse = (mode & 4) ? 1 : 0;
    e[1].lGuideNo = 61;
    e[1].lOffset = second;
    Decode(e, 2, o, true);
  }
  DATA_DestroyMeshDataObject(o);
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
  if (size < 1 || size > 600000) return 0;
  Root();
  const gfx::Bytes bytes(data + 1, data + size);
  switch (data[0] % 3) {
    case 0:
      RouteNetworkRecord(data[0], bytes);
      break;
    case 1:
      UpLevel(data[0], bytes);
      break;
    default:
      Older(data[0], bytes);
      break;
  }
  return 0;
}
