#include "frame3d.h"

#include <GLES/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "block3d_fixture.h"
#include "camera3d.h"
#include "gl_renderer.h"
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

// A point just south of the 5 x 5 buildings of the sample centre's sub-block: the 3D view looks
// north over them.
void CityViewPoint(int32_t* lon, int32_t* lat) {
  const int mesh = kqnav::mesh::MeshNumber(0, fx::kCentreLon, fx::kCentreLat);
  const int sub = fx::SubBlockOf(mesh, fx::kCentreLon, fx::kCentreLat);
  const int32_t subW = static_cast<int32_t>(7.5 / 8 * 1000000 / 60);
  const int32_t subH = static_cast<int32_t>(5.0 / 8 * 1000000 / 60);
  *lon = fx::MeshWest(mesh) + ((sub - 1) % 8) * subW + 750;
  *lat = fx::MeshNorth(mesh) - ((sub - 1) / 8) * subH - 1500;
}

}  // namespace

bool StartCityEngine(const std::string& base, int w, int h, std::string* why) {
  fx::Roots roots;
  fx::MapRootOptions opt;
  opt.with3D = true;
  // The city's mesh counts as covered by 3D data throughout, so the coverage test around the
  // view passes.
  fx::Block3dData city = fx::SampleCity(fx::kCentreLon, fx::kCentreLat, 2);
  const int mesh = city.blocks.empty() ? 0 : city.blocks.front().mesh;
  for (int sub = 1; sub <= 64; ++sub) city.coveredOnly.emplace_back(mesh, sub);
  if (!fx::WriteSampleRoots(base, &roots, opt) || !fx::WriteSampleMap(roots.map, kCityBias) ||
      !fx::Write3dData(roots.map, city)) {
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
  int32_t lon = 0, lat = 0;
  CityViewPoint(&lon, &lat);
  MAP_MoveMap(1, lon, lat);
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
  GRE_EndRend3DES();
  glFinish();
  ok = ok && glGetError() == GL_NO_ERROR;
  if (counts != nullptr) {
    counts->areas = areas.lCount;
    counts->lines = lines.lCount;
    counts->buildings = drawn;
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
