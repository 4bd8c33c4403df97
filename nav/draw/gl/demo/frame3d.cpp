#include "frame3d.h"

#include <GLES/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "block3d_fixture.h"
#include "camera3d.h"
#include "gl_renderer.h"
#include "guide_facade.h"
#include "guide_fixture.h"
#include "route_fixture.h"
#include "route_map.h"
#include "jvq_3d_api.h"
#include "map_block3d.h"
#include "map_fixture.h"
#include "map_mesh_format.h"
#include "map_layers.h"
#include "map_object.h"
#include "map_view_move.h"
#include "nav_fixture.h"
#include "pub_error.h"
#include "pub_startup.h"
#include "sys_param.h"

namespace kqnav::demo {
namespace {

namespace fx = kqnav::fixture;

// Data-offset bias of the sample roots' version text ("12.3...").
constexpr int32_t kCityBias = 12;
constexpr int kBuildingKindFirst = 25, kBuildingKindLast = 36;

constexpr GRECOLOR Rgb3D(uint8_t r, uint8_t g, uint8_t b) { return GRECOLOR{b, g, r, 255}; }

GRECOLOR AreaColour3D(int kind) {
  switch (kind % 4) {
    case 0:
      return Rgb3D(120, 170, 200);  // water
    case 1:
      return Rgb3D(170, 210, 150);  // green land
    case 2:
      return Rgb3D(225, 205, 210);  // built-up
    default:
      return Rgb3D(235, 225, 190);
  }
}

void FreeAreas(BLOCKAREALAYER* l) {
  for (int32_t i = 0; l->pObj != nullptr && i < l->lCount; ++i) std::free(l->pObj[i].pPoints);
  std::free(l->pObj);
  *l = BLOCKAREALAYER{};
}

void FreeLines(WORLDLINELAYER* l) {
  for (int32_t i = 0; l->pObj != nullptr && i < l->lCount; ++i) std::free(l->pObj[i].pPoints);
  std::free(l->pObj);
  *l = WORLDLINELAYER{};
}

bool IsBuilding(const BlockAreaObj& a) {
  return a.cType >= kBuildingKindFirst && a.cType <= kBuildingKindLast && a.lFloors > 0 &&
         a.lPtNum >= 3 && a.pPoints != nullptr;
}

// Window point (x right, y down) of a model-space point under the current GL matrices.
bool Project(const GLfloat (&proj)[16], const GLfloat (&model)[16], float x, float y, float z,
             int w, int h, int* sx, int* sy) {
  float eye[4], clip[4];
  for (int r = 0; r < 4; ++r)
    eye[r] = model[r] * x + model[4 + r] * y + model[8 + r] * z + model[12 + r];
  for (int r = 0; r < 4; ++r)
    clip[r] =
        proj[r] * eye[0] + proj[4 + r] * eye[1] + proj[8 + r] * eye[2] + proj[12 + r] * eye[3];
  if (clip[3] <= 0) return false;
  const float nx = clip[0] / clip[3], ny = clip[1] / clip[3];
  *sx = static_cast<int>((nx + 1) * 0.5f * static_cast<float>(w));
  *sy = h - 1 - static_cast<int>((ny + 1) * 0.5f * static_cast<float>(h));
  return *sx >= 0 && *sx < w && *sy >= 0 && *sy < h;
}

namespace rfx = kqroute::fixture;
namespace gfx = kqroute::guidefixture;

rfx::Network& CityNetwork() {
  static rfx::Network net = rfx::GridNetwork({.rows = 1, .cols = 2, .n = 4, .seed = 3});
  return net;
}

// The middle of road `id` of level-0 mesh `m` of the network.
ROADINFO OnRoad(size_t m, uint16_t id) {
  const rfx::Mesh& mesh = CityNetwork().levels[0].meshes[m];
  const rfx::Road& r = mesh.roads[id];
  const gfx::Pt a = gfx::NodePosition(mesh, r.start), b = gfx::NodePosition(mesh, r.end);
  ROADINFO p{};
  p.lMeshNo = static_cast<int32_t>(mesh.number * 2);
  p.lRoadID = id;
  p.lLon = (a.x + b.x) / 2;
  p.lLat = (a.y + b.y) / 2;
  p.bVtct = 1;
  p.pStart = MAPPOINT{a.x, a.y};
  p.pVtct = MAPPOINT{p.lLon, p.lLat};
  p.lDistFromSt = static_cast<int32_t>(r.length / 20);
  return p;
}

// Plans from road 1 of the first mesh to a road of the second (the first that plans); its start.
bool PlanCityRoute(ROADINFO* start) {
  const auto& ms = CityNetwork().levels[0].meshes;
  g_kqNEGlobal.cRouteStyle = 0;
  for (uint16_t b = 1; b < ms[1].roads.size(); ++b) {
    ROADINFO pts[2] = {OnRoad(0, 1), OnRoad(1, b)};
    if (ROUTE_GetRoutePlan(2, pts, 0, 0) == 1) {
      *start = pts[0];
      return true;
    }
  }
  return false;
}

// The generated city around the route's start, with a row of buildings just north of it that
// the 3D view (looking north) shows behind the route; the city's mesh counts as covered by 3D
// data throughout, so the coverage test around the view passes.
fx::Block3dData CityAt(int32_t lon, int32_t lat) {
  fx::Block3dData city = fx::SampleCity(lon, lat, 2);
  const int mesh = kqnav::mesh::MeshNumber(0, lon, lat);
  const int sub = fx::SubBlockOf(mesh, lon, lat);
  for (fx::Block3d& b : city.blocks) {
    if (b.subBlock != sub) continue;
    for (int i = 0; i < 7; ++i) {
      const int32_t w = lon - 1600 + 450 * i, n = lat + 1100;
      fx::Block3dArea a;
      a.kind = static_cast<uint8_t>(25 + i);
      a.height = static_cast<int16_t>(4 + (i * 5) % 9);
      a.pts = {fx::LocalOf(mesh, w, n), fx::LocalOf(mesh, w + 250, n),
               fx::LocalOf(mesh, w + 250, n - 400), fx::LocalOf(mesh, w, n - 400)};
      a.tris = {{0, 1, 2}, {0, 2, 3}};
      b.areas.push_back(a);
    }
  }
  for (int s = 1; s <= 64; ++s) city.coveredOnly.emplace_back(mesh, s);
  return city;
}

}  // namespace

fixture::Block3dData CityBlocks() {
  const ROADINFO first = OnRoad(0, 1);
  return CityAt(first.lLon, first.lLat);
}

bool StartCityEngine(const std::string& base, int w, int h, std::string* why) {
  fx::Roots roots;
  fx::MapRootOptions opt;
  opt.with3D = true;
  if (!fx::WriteSampleRoots(base, &roots, opt) || !fx::WriteSampleMap(roots.map, kCityBias) ||
      !fx::Write3dData(roots.map, CityBlocks()) ||
      !rfx::WriteRouteFiles(roots.map, CityNetwork(), kCityBias) ||
      !gfx::WriteGuideFiles(roots.map, gfx::GuideDataForNetwork(CityNetwork()), kCityBias)) {
    *why = "could not write the city roots under " + base;
    return false;
  }
  if (PUB_Initialize(roots.map.c_str(), roots.poi.c_str(), roots.user.c_str()) != 1) {
    char word[32];
    std::snprintf(word, sizeof word, "0x%08X", g_ul32ErrorCode);
    *why = std::string("engine start-up failed, error word ") + word;
    return false;
  }
  g_kqNEGlobal.rcScreen = g_MainMap.rcScreen = RECT{0, 0, w, h};
  g_kqNEGlobal.lScrCenterX = g_MainMap.lScreenCX = w / 2;
  g_kqNEGlobal.lScrCenterY = g_MainMap.lScreenCY = h / 2;
  g_kqNEGlobal.lSteplessZoom = 0;
  g_kqNEGlobal.nPOIPriority = 0;
  g_kqNEGlobal.l3DBuilding = 1;
  g_kqNEGlobal.l3DBlockJudge = 1;
  g_MainMap.cViewMode = 0;
  g_MainMap.nScaleLevel = 10;
  ROADINFO start{};
  if (!PlanCityRoute(&start)) {
    *why = "no route planned across the city";
    return false;
  }
  MAP_MoveMap(1, start.lLon, start.lLat);
  return true;
}

bool DrawFrame3D(int w, int h, int scaleLevel, Frame3DCounts* counts, bool buildings) {
  g_MainMap.cViewMode = 2;
  g_MainMap.cViewAngleLevel = 5;
  g_MainMap.nScaleLevel = static_cast<int16_t>(scaleLevel);
  Public_SetMainMapOBJ();
  MatrixInfo info{};
  Graph_GetMatrixInfo(&info);
  if (GRE_InitGLES(0, w, h, 0) != 1) return false;

  BLOCKAREALAYER areas{};
  WORLDLINELAYER lines{};
  Maplay0_WorldArea(&areas, g_MainMap);
  Maplay0_WorldLine(&lines, g_MainMap);
  // The engine's list of the 3D blocks' objects, valid until the next fetch.
  BlockAreaObj* blocks = nullptr;
  const int nBlocks = JVQ_Get3DBuildingArea(&blocks);
  PATHOBJECT* path = nullptr;
  const int nPath = GUIDE_GetPathObject(&path);
  GuideArrow* arrows = nullptr;
  const int nArrows = GUIDE_GetGuideArrow(&arrows, 1, 10, 40);

  const auto t0 = std::chrono::steady_clock::now();
  const GRECOLOR clear = Rgb3D(255, 255, 255);
  const GRECOLOR sky = Rgb3D(kSky3D[0], kSky3D[1], kSky3D[2]);
  const GRECOLOR ground = Rgb3D(kGround3D[0], kGround3D[1], kGround3D[2]);
  bool ok = GRE_BeginRend3DES(&info, &clear) == 1;
  GLfloat proj[16] = {}, model[16] = {};
  glGetFloatv(GL_PROJECTION_MATRIX, proj);
  glGetFloatv(GL_MODELVIEW_MATRIX, model);
  ok = ok && GRE_DrawSkyES(&sky, -1, &info) == 1;
  ok = ok && GRE_DrawGroundES(&ground, -1, &info) == 1;
  for (int32_t i = 0; ok && i < areas.lCount; ++i) {
    const GRECOLOR c = AreaColour3D(areas.pObj[i].cType);
    GRE_Area25D(&areas.pObj[i], &c, -1);
  }
  const GRECOLOR border = Rgb3D(120, 120, 120), inner = Rgb3D(255, 255, 255);
  if (ok && lines.lCount > 0) GRE_PolyLineWithBorderRE3D(lines.pObj, lines.lCount, &border, &inner);

  int drawn = 0;
  std::vector<std::pair<int, int>> spots;
  BUILDSTYLE building{};
  building.lAlpha = 255;
  building.stWallColor = Rgb3D(200, 120, 90);
  building.stRoofColor = Rgb3D(120, 60, 50);
  building.stEdgeColor = Rgb3D(70, 40, 30);
  BUILDSTYLE belt{};
  belt.lAlpha = 255;
  belt.stWallColor = belt.stRoofColor = belt.stEdgeColor = Rgb3D(90, 150, 90);
  for (int i = 0; ok && buildings && blocks != nullptr && i < nBlocks; ++i) {
    const BlockAreaObj& a = blocks[i];
    if (IsBuilding(a)) {
      if (GRE_DrawBuildingES(&a, &building, info.lUnitY10) != 1) continue;
      ++drawn;
      float cx = 0, cz = 0;
      for (int32_t p = 0; p < a.lPtNum; ++p) {
        cx += static_cast<float>(a.pPoints[p].x);
        cz += static_cast<float>(a.pPoints[p].z);
      }
      int sx = 0, sy = 0;
      // The renderer draws model point (x, y, z) at (-x, y, -z).
      if (Project(proj, model, -cx / static_cast<float>(a.lPtNum), 0.0f,
                  -cz / static_cast<float>(a.lPtNum), w, h, &sx, &sy))
        spots.emplace_back(sx, sy);
    } else if (a.cType == 67 || a.cType == 70 || a.cType == 71) {
      GRE_DrawIsolationBeltES(&a, &belt, info.lUnitY10);
    }
  }
  // The route as the renderer bridge draws it: path 10 wide (colours 0xAARRGGBB), arrows of
  // size 15 every 30 units.
  if (ok && nPath > 0 && path != nullptr) GRE_PolyPathRE3D2(path, 10.0f, 0xFF187DDE, 0xFFB3E5FE, 0);
  const GRECOLOR arrowFirst = Rgb3D(0, 100, 186), arrowSecond = Rgb3D(0, 27, 27);
  if (ok && nArrows > 0 && arrows != nullptr)
    GRE_Arrow2(arrows, nArrows, 30.0f, 15.0f, 1, &arrowFirst, &arrowSecond);
  GRE_EndRend3DES();
  glFinish();
  ok = ok && glGetError() == GL_NO_ERROR;
  if (counts != nullptr) {
    counts->areas = areas.lCount;
    counts->lines = lines.lCount;
    counts->buildings = drawn;
    counts->paths = nPath;
    counts->arrows = nArrows;
    counts->buildingSpots = std::move(spots);
    counts->milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  FreeAreas(&areas);
  FreeLines(&lines);
  GRE_ClearGLES();
  return ok;
}

}  // namespace kqnav::demo
