// The map part of guidance's view pictures (whole route, crossing, alternatives): areas, lines,
// point labels and one-way arrows from fixed scale bands, and the car.
#include <cstring>

#include "car_info.h"
#include "country_overview.h"
#include "draw_objects.h"
#include "geometry.h"
#include "map_files.h"
#include "map_layers.h"
#include "map_objects.h"
#include "map_view.h"
#include "map_view_move.h"
#include "sys_param.h"

namespace {

// Last scale level of the overview and of the coarse levels, per layer of a view picture.
constexpr int16_t kPicAreaOverview = 3, kPicLineOverview = 1, kPicCoarseLast = 7;

// The screen heading of a car with heading `heading` in a view turned by `mapAngle`.
int32_t ScreenHeading(int32_t mapAngle, int32_t heading) {
  double d = static_cast<double>(mapAngle) - static_cast<double>(heading);
  if (d < 0) d += 360;
  const double h = d <= 90 ? 90 - d : 450 - d;
  return static_cast<int32_t>(h);
}

}  // namespace

int MAP_GetMapViewObj(MAPVIEWOBJECT* out, MAPOBJ view) {
  if (out == nullptr) return 1;
  const int16_t level = view.nScaleLevel;
  g_lLay12Part = kViewPictureSplit;

  AREALAYER areas{};
  int r = level <= kPicAreaOverview ? Mapcha_Area(&areas, view)
          : level <= kPicCoarseLast ? Maplay1_Area(&areas, view)
                                    : Maplay0_Area(&areas, view);
  out->lAreaNum = r == 1 ? areas.lCount : 0;
  out->pArea = r == 1 ? areas.pObj : nullptr;

  g_lZoomObjCnt = 0;
  g_lArrowObjCnt = 0;
  Maptext_Init();

  LINELAYER lines{};
  r = level <= kPicLineOverview ? Mapcha_Line(&lines, view)
      : level <= kPicCoarseLast ? Maplay1_Line(&lines, view, kViewPictureSplit)
                                : Maplay0_Line(&lines, view);
  out->lLineNum = r == 1 ? lines.lCount : 0;
  out->pLine = r == 1 ? lines.pObj : nullptr;

  if (level <= kPicLineOverview)
    Mapcha_AutoPoint(view);
  else if (level <= kPicCoarseLast)
    Maplay1_Point(view);
  else
    Maplay0_Point(view);
  POINTLAYER points{};
  r = Mapall_Point(&points);
  out->lPointNum = r == 1 ? points.lCount : 0;
  out->pPoint = r == 1 ? points.pObj : nullptr;

  ARROWLAYER arrows{};
  r = level > kArrowLevelAbove ? Mapall_GetArrowObject(&arrows, view) : 0;
  out->lArrowNum = r == 1 ? arrows.lCount : 0;
  out->pArrow = r == 1 ? arrows.pObj : nullptr;

  CARINFO car = *Map_ActiveCar(g_kqNEGlobal.ulFlags);
  const int32_t icons = g_kqNEGlobal.cCarIconNum;
  car.lCarID = PUB_GetCarId(
      view.lMapAngle == 0 ? car.lAngle : ScreenHeading(view.lMapAngle, car.lAngle), icons);
  MAPPOINT p{};
  if (PUB_PointClip(car.lLon, car.lLat, &p, &view, 0) == 1) {
    car.nScrX = static_cast<int16_t>(p.x);
    car.nScrY = static_cast<int16_t>(p.y);
  } else {
    car.nScrX = kCarOutside;
    car.nScrY = kCarOutside;
  }
  out->Car = car;
  return 1;
}
