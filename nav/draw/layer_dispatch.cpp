// Data source of the main view's area and line layers by scale level: the
// country overview, the coarse mesh levels 1 and 2, or level 0.
#include "map_files.h"
#include "map_layers.h"
#include "neighbours.h"
#include "sys_param.h"

namespace kqnav::draw {

namespace {

// Last scale level of each band (normal numbering / stepless numbering).
struct Bands {
  int areaOverview, areaCoarse;    // areas: overview up to the first, levels 1/2 up to the second
  int lineOverview, lineCoarse;    // lines
  int pointOverview, pointCoarse;  // point labels
};
constexpr Bands kNormal{3, 7, 1, 7, 2, 7};
constexpr Bands kStepless{11, 34, 3, 34, 7, 34};
constexpr int32_t kSplitStepless = 16;

Source Pick(int32_t level, int overviewUpTo, int coarseUpTo) {
  if (level <= overviewUpTo) return Source::kOverview;
  if (level <= coarseUpTo) return Source::kLevel12;
  return Source::kLevel0;
}

// The point pass of a band.
void RunPoints(Source src, const MAPOBJ& view, bool stepless) {
  switch (src) {
    case Source::kOverview:
      Mapcha_Point(view);
      break;
    case Source::kLevel12:
      stepless ? Maplay1_PointWJ(view) : Maplay1_Point(view);
      break;
    case Source::kLevel0:
      Maplay0_Point(view);
      break;
  }
}

int RunLines(Source src, LINELAYER* layer, const MAPOBJ& view, int32_t split) {
  switch (src) {
    case Source::kOverview:
      return Mapcha_Line(layer, view);
    case Source::kLevel12:
      return Maplay1_Line(layer, view, split);
    case Source::kLevel0:
      return Maplay0_Line(layer, view);
  }
  return 0;
}

int RunAreas(Source src, AREALAYER* layer, const MAPOBJ& view) {
  switch (src) {
    case Source::kOverview:
      return Mapcha_Area(layer, view);
    case Source::kLevel12:
      return Maplay1_Area(layer, view);
    case Source::kLevel0:
      return Maplay0_Area(layer, view);
  }
  return 0;
}

// The line chooser: the point pass first while the POI class mask is set, else the lines first.
int LineChooser(LINELAYER* layer, const MAPOBJ& view, int32_t split, bool stepless) {
  const BandChoice c = ChooseBands(view.nScaleLevel, stepless);
  // Normal numbering drops the overview image once lines come from level 0.
  if (!stepless && c.line == Source::kLevel0) Mapcha_MapFree();
  const bool pointsFirst = g_kqNEGlobal.nPOIPriority != 0;
  if (pointsFirst) RunPoints(c.point, view, stepless);
  const int result = RunLines(c.line, layer, view, split);
  if (!pointsFirst) RunPoints(c.point, view, stepless);
  return result;
}

}  // namespace

BandChoice ChooseBands(int32_t level, bool stepless) {
  const Bands& b = stepless ? kStepless : kNormal;
  return BandChoice{Pick(level, b.areaOverview, b.areaCoarse),
                    Pick(level, b.lineOverview, b.lineCoarse),
                    Pick(level, b.pointOverview, b.pointCoarse)};
}

}  // namespace kqnav::draw

using kqnav::draw::ChooseBands;
using kqnav::draw::Source;

int Mapall_Area(AREALAYER* layer, const MAPOBJ& view) {
  const Source src = ChooseBands(view.nScaleLevel, false).area;
  if (src != Source::kOverview) Mapcha_MapFree();
  return kqnav::draw::RunAreas(src, layer, view);
}

int Mapall_AreaWJ(AREALAYER* layer, const MAPOBJ& view) {
  g_lLay12Part = kqnav::draw::kSplitStepless;
  return kqnav::draw::RunAreas(ChooseBands(view.nScaleLevel, true).area, layer, view);
}

int Mapall_Line(LINELAYER* layer, const MAPOBJ& view, int32_t split) {
  return kqnav::draw::LineChooser(layer, view, split, false);
}

int Mapall_LineWJ(LINELAYER* layer, const MAPOBJ& view, int32_t split) {
  g_lLay12Part = kqnav::draw::kSplitStepless;
  return kqnav::draw::LineChooser(layer, view, split, true);
}
