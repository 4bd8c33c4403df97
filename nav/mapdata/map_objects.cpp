// The frame's display requests of the main view: each frees its layer and refills it.
#include "map_objects.h"

#include "country_overview.h"
#include "map_files.h"
#include "draw_objects.h"
#include "map_bind.h"
#include "map_layers.h"
#include "point_labels.h"
#include "map_view_move.h"
#include "sys_param.h"

namespace {
bool Stepless() { return g_kqNEGlobal.lSteplessZoom != 0; }
}  // namespace

// The data-source choosers Mapall_Area, Mapall_AreaWJ, Mapall_Line and Mapall_LineWJ live with the
// drawing passes they call (nav/draw).

int Mapall_Point(POINTLAYER* layer) {
  // A successful fetch that found no points also gives 0, so a caller never sees 1 with an empty
  // layer.
  return Maptext_GetPoint(layer) == 1 && layer->lCount > 0 ? 1 : 0;
}

int MAP_GetAreaObject(AREAOBJECT** out) {
  // Freeing first ends the array handed out through out by the previous call; the new pointer
  // stays owned by the layer and holds until the layer is next freed.
  Mapall_FreePoly(&g_stPolyLayer);
  g_lLay12Part = 4;
  const int r = Stepless() ? Mapall_AreaWJ(&g_stPolyLayer, g_MainMap)
                           : Mapall_Area(&g_stPolyLayer, g_MainMap);
  if (r != 1) return 0;
  if (out != nullptr) *out = g_stPolyLayer.pObj;
  return g_stPolyLayer.lCount;
}

int MAP_GetLineObject(LINEOBJECT** out) {
  Mapall_FreeLine(&g_stLineLayer);
  Maptext_Init();
  g_lZoomObjCnt = 0;
  g_lArrowObjCnt = 0;
  g_lLay12Part = 4;
  // The last argument follows the scale table in use: 16 for stepless zoom, 4 otherwise, the same
  // pair that MAP_RealseFree uses as its lower bound.
  const int r = Stepless() ? Mapall_LineWJ(&g_stLineLayer, g_MainMap, 16)
                           : Mapall_Line(&g_stLineLayer, g_MainMap, 4);
  if (r != 1) return 0;
  if (out != nullptr) *out = g_stLineLayer.pObj;
  return g_stLineLayer.lCount;
}

int MAP_GetPointObject(POINTOBJECT** out) {
  Mapall_FreePoint();
  // On 0, which includes an empty layer, *out keeps whatever the caller had in it.
  if (Mapall_Point(&g_stPointLayer) != 1) return 0;
  if (out != nullptr) *out = g_stPointLayer.pObj;
  return g_stPointLayer.lCount;
}

int MAP_GetWorldLineObject(WorldLineObj** out) {
  MAP_SetMainMapObj();
  Mapall_FreeWorldLine();
  if (Maplay0_WorldLine(&g_stBlockLineLayerEx, g_MainMap) != 1) return 0;
  if (out != nullptr) *out = g_stBlockLineLayerEx.pObj;
  return g_stBlockLineLayerEx.lCount;
}
