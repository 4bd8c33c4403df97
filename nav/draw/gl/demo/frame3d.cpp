#include "frame3d.h"

#include <GLES/gl.h>

#include <chrono>
#include <cstdlib>

#include "camera3d.h"
#include "gl_renderer.h"
#include "map_layers.h"
#include "map_object.h"

namespace kqnav::demo {
namespace {

GRECOLOR AreaColour3D(int kind) {
  switch (kind % 4) {
    case 0:
      return {200, 170, 120, 255};  // water
    case 1:
      return {150, 210, 170, 255};  // green land
    case 2:
      return {210, 205, 225, 255};  // built-up
    default:
      return {190, 225, 235, 255};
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

}  // namespace

bool DrawFrame3D(int w, int h, int scaleLevel, Frame3DCounts* counts) {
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

  const auto t0 = std::chrono::steady_clock::now();
  const GRECOLOR clear{255, 255, 255, 255}, sky{235, 200, 150, 255}, ground{225, 235, 240, 255};
  bool ok = GRE_BeginRend3DES(&info, &clear) == 1;
  ok = ok && GRE_DrawSkyES(&sky, -1, &info) == 1;
  ok = ok && GRE_DrawGroundES(&ground, -1, &info) == 1;
  for (int32_t i = 0; ok && i < areas.lCount; ++i) {
    const GRECOLOR c = AreaColour3D(areas.pObj[i].cType);
    GRE_Area25D(&areas.pObj[i], &c, -1);
  }
  const GRECOLOR border{120, 120, 120, 255}, inner{255, 255, 255, 255};
  if (ok && lines.lCount > 0) GRE_PolyLineWithBorderRE3D(lines.pObj, lines.lCount, &border, &inner);
  GRE_EndRend3DES();
  glFinish();
  ok = ok && glGetError() == GL_NO_ERROR;
  if (counts != nullptr) {
    counts->areas = areas.lCount;
    counts->lines = lines.lCount;
    counts->milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  FreeAreas(&areas);
  FreeLines(&lines);
  GRE_ClearGLES();
  return ok;
}

}  // namespace kqnav::demo
