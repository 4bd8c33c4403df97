#include "frame3d.h"

#include <GLES/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "block3d_fixture.h"
#include "camera3d.h"
#include "gl_renderer.h"
#include "guide_facade.h"
#include "route_map.h"
#include "jvq_3d_api.h"
#include "jvq_api.h"
#include "map_bind.h"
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
constexpr int kParamBuildingData = 65;

constexpr GRECOLOR Rgb3D(uint8_t r, uint8_t g, uint8_t b) { return GRECOLOR{b, g, r, 255}; }

// Colours of the flat blocks, as the 2D frame paints the same kinds of ground.
GRECOLOR AreaColour3D(int kind) {
  switch (kind) {
    case fx::kBlockWater:
      return Rgb3D(96, 160, 228);
    case fx::kBlockGreen:
      return Rgb3D(168, 214, 150);
    case fx::kBlockRoad:
      return Rgb3D(kRoad3D[0], kRoad3D[1], kRoad3D[2]);
    default:
      return Rgb3D(kBuiltUp3D[0], kBuiltUp3D[1], kBuiltUp3D[2]);
  }
}

bool IsBelt(const BlockAreaObj& a) { return a.cType == 67 || a.cType == 70 || a.cType == 71; }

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

// The town the frame shows: the sample centre's level-0 town mesh and the route planned in it
// along the national street northward, a kilometre on to a street east of it, so that it runs
// ahead of the view and turns.
const fx::MeshEntry& TownMesh(const std::vector<fx::MeshEntry>& meshes) {
  const int column = kqnav::mesh::ColumnOf(0, fx::kCentreLon),
            row = kqnav::mesh::RowOf(0, fx::kCentreLat);
  for (const fx::MeshEntry& e : meshes)
    if (e.level == 0 && e.column == column && e.row == row) return e;
  return meshes.front();
}

// World point of a level-0 local point of the town mesh.
MAPPOINT TownPoint(int x, int y) {
  const int column = kqnav::mesh::ColumnOf(0, fx::kCentreLon),
            row = kqnav::mesh::RowOf(0, fx::kCentreLat);
  return MAPPOINT{kqnav::mesh::MeshWest(0, column) + kqnav::mesh::kUnitX[0] * x,
                  kqnav::mesh::MeshNorth(0, row) - kqnav::mesh::kUnitY[0] * y};
}

// The car mark's texture: an arrowhead pointing ahead in kCar3D with a white rim, clear around it.
constexpr int kCarSide = 32;
constexpr int kCarTexId = 90;

std::vector<uint8_t> CarMarkPixels() {
  std::vector<uint8_t> px(static_cast<size_t>(kCarSide) * kCarSide * 4, 0);
  // Inside the arrowhead: below the two sides from the tip (the texture's last row is the mark's
  // far end) and above the notch.
  auto inside = [](double x, double y, double grow) {
    const double u = x - kCarSide / 2.0, v = y;  // v from the back (0) to the tip (kCarSide)
    const double half = (kCarSide - v) * 0.45 + grow;
    const double notch = 6 + std::abs(u) * 0.5 - grow;
    return v >= 2 - grow && v <= kCarSide - 2 + grow && std::abs(u) <= half && v >= notch;
  };
  for (int y = 0; y < kCarSide; ++y)
    for (int x = 0; x < kCarSide; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * kCarSide + x) * 4];
      if (inside(x + 0.5, y + 0.5, 0)) {
        p[0] = kCar3D[0], p[1] = kCar3D[1], p[2] = kCar3D[2], p[3] = 255;
      } else if (inside(x + 0.5, y + 0.5, 1.5)) {
        p[0] = p[1] = p[2] = p[3] = 255;
      }
    }
  return px;
}

}  // namespace

// Binds the two ends and plans the route as the application does; its start.
bool PlanCityRoute(ROADINFO* start) {
  const MAPPOINT from = TownPoint(15500, 20700), to = TownPoint(18000, 16650);
  ROADINFO pts[2] = {};
  for (int i = 0; i < 2; ++i) {
    const MAPPOINT p = i == 0 ? from : to;
    ROADINFO* bound = nullptr;
    if (MAP_GetBindRoad(&bound, p.x, p.y, 0) < 1 || bound == nullptr) return false;
    pts[i] = bound[0];
  }
  g_kqNEGlobal.cRouteStyle = 0;
  if (ROUTE_GetRoutePlan(2, pts, 0, 0) != 1) return false;
  *start = pts[0];
  return true;
}

fixture::Block3dData CityBlocks() { return fx::BlocksOfMesh(TownMesh(fx::TownMeshes())); }

bool StartCityEngine(const std::string& base, int w, int h, std::string* why) {
  fx::Roots roots;
  const std::vector<fx::MeshEntry> town = fx::TownMeshes();
  if (!fx::WriteSampleRoots(base, &roots) || !fx::WriteMeshes(roots.map, town, kCityBias) ||
      !fx::WriteOverview(roots.map, fx::SampleOverview()) ||
      !fx::WriteRouteDataOfRoads(roots.map, town, kCityBias) ||
      !fx::Write3dData(roots.map, fx::BlocksOfMesh(TownMesh(town)))) {
    *why = "could not write the town roots under " + base;
    return false;
  }
  if (PUB_Initialize(roots.map.c_str(), roots.poi.c_str(), roots.user.c_str()) != 1) {
    char word[32];
    std::snprintf(word, sizeof word, "0x%08X", g_ul32ErrorCode);
    *why = std::string("engine start-up failed, error word ") + word;
    return false;
  }
  // The application's view: the screen centre at five sixths of the height, so the ground ahead
  // fills the screen above the car.
  g_kqNEGlobal.rcScreen = g_MainMap.rcScreen = RECT{0, 0, w, h};
  g_kqNEGlobal.lScrCenterX = g_MainMap.lScreenCX = w / 2;
  g_kqNEGlobal.lScrCenterY = g_MainMap.lScreenCY = h * 5 / 6;
  g_kqNEGlobal.lSteplessZoom = 0;
  g_kqNEGlobal.nPOIPriority = 0;
  g_kqNEGlobal.l3DBuilding = 1;
  g_kqNEGlobal.l3DBlockJudge = 1;
  g_MainMap.cViewMode = 0;
  g_MainMap.nScaleLevel = 10;
  ROADINFO start{};
  if (!PlanCityRoute(&start)) {
    char word[32];
    std::snprintf(word, sizeof word, "0x%08X", g_ul32ErrorCode);
    *why = std::string("no route planned across the town, error word ") + word;
    return false;
  }
  MAP_MoveMap(1, start.pVtct.x, start.pVtct.y);
  return true;
}

bool DrawFrame3D(int w, int h, int scaleLevel, Frame3DCounts* counts, bool buildings) {
  g_MainMap.cViewMode = 2;
  g_MainMap.cViewAngleLevel = 5;
  g_MainMap.nScaleLevel = static_cast<int16_t>(scaleLevel);
  Public_SetMainMapOBJ();
  // As the application does before a 3D frame: parameter 65 tells whether 3D blocks cover the
  // view (and switches the engine to them).
  const bool blockMode = JVQ_GetParam(kParamBuildingData) == 1;
  MatrixInfo info{};
  Graph_GetMatrixInfo(&info);
  if (GRE_InitGLES(0, w, h, 0) != 1) return false;

  // The frame's objects, fetched once as the renderer bridge does: the blocks' flat areas, road
  // surfaces and buildings (the engine's list, valid until the next fetch), the route's path and
  // its turn arrows.
  BlockAreaObj* blocks = nullptr;
  const int nBlocks = blockMode ? JVQ_Get3DBuildingArea(&blocks) : 0;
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
  // The ground's areas, then the road surfaces over them.
  int areas = 0, roads = 0;
  for (const bool road : {false, true}) {
    for (int i = 0; ok && blocks != nullptr && i < nBlocks; ++i) {
      const BlockAreaObj& a = blocks[i];
      if (IsBuilding(a) || IsBelt(a) || (a.cType == fx::kBlockRoad) != road) continue;
      const GRECOLOR c = AreaColour3D(a.cType);
      GRE_DrawAreaES(&a, &c, -1, info.lUnitY10);
      ++(road ? roads : areas);
    }
  }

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
    } else if (IsBelt(a)) {
      GRE_DrawIsolationBeltES(&a, &belt, info.lUnitY10);
    }
  }
  // The route as the renderer bridge draws it: path 10 wide (colours 0xAARRGGBB), arrows of
  // size 15 every 30 units.
  if (ok && nPath > 0 && path != nullptr) GRE_PolyPathRE3D2(path, 10.0f, 0xFF187DDE, 0xFFB3E5FE, 0);
  const GRECOLOR arrowFirst = Rgb3D(0, 100, 186), arrowSecond = Rgb3D(0, 27, 27);
  if (ok && nArrows > 0 && arrows != nullptr)
    GRE_Arrow2(arrows, nArrows, 30.0f, 15.0f, 1, &arrowFirst, &arrowSecond);
  // The car last, over the route, where the view is centred (the car's place in a drive), as
  // the bridge's car native does: its model point, then the mark there at size 2.
  std::pair<int, int> carSpot{-1, -1};
  const std::vector<uint8_t> car = CarMarkPixels();
  Point3DObject mark{};
  ok = ok && GRE_InitBuildingTextureES(car.data(), kCarSide, kCarSide, 1, 2, kCarTexId) > 0 &&
       JVQ_TransfTo3dWor(g_MainMap.lCenterLon, g_MainMap.lCenterLat, &mark.stPos.x, &mark.stPos.y,
                         &mark.stPos.z) == 1 &&
       GRE_DrawMarkES(&mark, kCarTexId, 0, 0, 2.0f) == 1;
  if (ok) {
    int sx = 0, sy = 0;
    if (Project(proj, model, -static_cast<float>(mark.stPos.x), static_cast<float>(mark.stPos.y),
                -static_cast<float>(mark.stPos.z), w, h, &sx, &sy))
      carSpot = {sx, sy};
  }
  GRE_EndRend3DES();
  glFinish();
  ok = ok && glGetError() == GL_NO_ERROR;
  if (counts != nullptr) {
    counts->areas = areas;
    counts->lines = roads;
    counts->buildings = drawn;
    counts->paths = nPath;
    counts->arrows = nArrows;
    counts->buildingSpots = std::move(spots);
    counts->carSpot = carSpot;
    counts->milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  GRE_ClearGLES();
  return ok;
}

}  // namespace kqnav::demo
