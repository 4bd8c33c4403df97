// Arrow queries: one-way arrows of a view at near scale levels, arrows along world polylines.
#include "arrows.h"
#include "map_object.h"
#include "map_view.h"
#include "map_view_move.h"
#include "sys_param.h"

// Answers arrow queries in two forms: arrows of a view, and arrows along polylines given by the
// caller. The Mapall_ functions apply the level rule and pass the work on to the Maplay0_
// routines, and the MAP_ functions turn the resulting layer into a pointer and a count. View
// arrows appear strictly above a threshold level, chosen by the zoom numbering in use, and a null
// layer gives none.
int Mapall_GetArrowObject(ARROWLAYER* layer, const MAPOBJ& view) {
  const int16_t above =
      g_kqNEGlobal.lSteplessZoom != 0 ? kArrowLevelAboveStepless : kArrowLevelAbove;
  if (layer == nullptr || view.nScaleLevel <= above) return 0;
  return Maplay0_GetArrowObject(layer, view);
}

int Mapall_GetLinetoArrow(const MAPPOINT* const* lines, const int32_t* counts, int32_t lineCount,
                          ARROWLAYER* layer, int32_t spacing, const MAPOBJ& view) {
  return Maplay0_LinetoArrow(lines, counts, lineCount, layer, spacing, view);
}

// The result is kept in g_stLineArrow, and the previous one is released first, so a pointer from
// an earlier call must not be used after this one. *out is written only on success.
int MAP_GetArrowObject(ARROWOBJECT** out) {
  Mapall_FreeLineArrow();
  if (Mapall_GetArrowObject(&g_stLineArrow, g_MainMap) == 1 && out != nullptr)
    *out = g_stLineArrow.pObj;
  return g_stLineArrow.lCount;
}

// The level rule for view arrows does not apply here. *out is left untouched on failure, so
// callers should go by the returned count.
int MAP_GetLinetoArrow(ARROWOBJECT** out, const MAPPOINT* const* lines, const int32_t* counts,
                       int32_t lineCount, int32_t spacing, MAPOBJ view) {
  ARROWLAYER layer{};
  if (Mapall_GetLinetoArrow(lines, counts, lineCount, &layer, spacing, view) == 1 && out != nullptr)
    *out = layer.pObj;
  return layer.lCount;
}
