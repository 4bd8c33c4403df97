#include "map_object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "car_info.h"
#include "clip_window.h"
#include "scale_tables.h"
#include "sys_param.h"

MAPOBJ g_MainMap;
MAPOBJ g_ZoomMapObject;
MAPOBJ g_GpsMap;

namespace {

constexpr int32_t kWideScreenDistance = 900;  // units of y above level 2 that force level 1
constexpr double kLevel2Ratio = 6.0;          // (T[1] - u) / T[2] below this steps back to level 1
constexpr double kDegToRad = M_PI / 180.0;

struct ZoomThresholds {
  int32_t correction;  // from this level units x are corrected for latitude
  int32_t rotation;    // above this level a heading-up view turns
  int32_t smallest3D;  // lowest level of the perspective view
  int32_t maxLevel;
};

ZoomThresholds Thresholds(bool stepless) {
  if (stepless) return {4, 11, 35, kScaleLevelsWJ - 1};
  return {2, 3, 8, kScaleLevels - 1};
}

// Map angle of a heading-up view: 90 - heading, in 0..359.
int32_t HeadingAngle(int32_t heading) { return ((90 - heading % 360) % 360 + 360) % 360; }

// Near a pole the correction grows without bound: it is held within the int range.
int32_t LatCorrected(int32_t unitY, int32_t lat, double bias) {
  const double x = unitY / std::cos(lat / 1000000.0 * kDegToRad) + bias;
  return static_cast<int32_t>(std::clamp(x, double{INT32_MIN}, double{INT32_MAX}));
}

// Screen corners to world points, then the projection set-up; the world
// rectangle it returns becomes rcWorld.
void SetUpProjection(MAPOBJ* v, bool mainClip, int32_t screenClass) {
  int32_t wl, wt, wr, wb;
  Global_SenToWor(v->rcScreen.left, v->rcScreen.top, &wl, &wt, v);
  Global_SenToWor(v->rcScreen.right, v->rcScreen.bottom, &wr, &wb, v);
  RECT out{};
  const int32_t mode = v->cViewMode == 2 ? 1 : 0;
  auto* fn = mainClip ? &ClipInit : &ClipInitEx;
  fn(&out, wl, wt, wr, wb, v->rcScreen.left, v->rcScreen.top, v->rcScreen.right, v->rcScreen.bottom,
     v->lCenterLon, v->lCenterLat, mode, v->lMapAngle, v->cViewAngleLevel, &v->stClip, v,
     screenClass);
  v->rcWorld = out;
}

void SetViewAngleTable(const int32_t* table) {
  std::memcpy(g_lViewAngle, table, sizeof g_lViewAngle);
}

// First k with unitY >= table[k]; n when none.
int32_t FirstReached(int32_t unitY, const int32_t* table, int32_t n) {
  int32_t k = 0;
  while (k < n && unitY < table[k]) ++k;
  return k;
}

void SetView(MAPOBJ* v, const MAINVIEWSETTINGS& s, bool block) {
  const int64_t width = static_cast<int64_t>(s.rcScreen.right) - s.rcScreen.left;
  const int64_t height = static_cast<int64_t>(s.rcScreen.bottom) - s.rcScreen.top;
  const bool landscape = width > height;
  const bool big = width > 500 || height > 500;
  const int32_t* screenTable;
  int32_t screenClass;
  if (block) {
    screenTable = landscape ? g_lScreenSmallLand : g_lScreenSmallPort;
    screenClass = kScreenBigLandscape;
  } else if (big) {
    screenTable = landscape ? g_lScreenBigLand : g_lScreenBigPort;
    screenClass = landscape ? kScreenBigLandscape : kScreenBigPortrait;
  } else {
    screenTable = landscape ? g_lScreenSmallLand : g_lScreenSmallPort;
    screenClass = kScreenSmall;
  }

  const bool stepless = s.lWJMode == 1;
  const ZoomThresholds th = Thresholds(stepless);
  // The stored level comes from the configuration file: keep it inside the tables.
  int32_t level = std::clamp<int32_t>(v->nScaleLevel, 0, th.maxLevel);
  const int32_t angleLevel = std::min<int32_t>(v->cViewAngleLevel, kViewAngleLevels - 1);
  v->cViewAngleLevel = static_cast<uint8_t>(angleLevel);

  if (!(s.ulFlags & KQFLAG_MAP_MOVED)) {
    const bool turns = v->cViewMode != 0 && (block || level > th.rotation);
    v->lMapAngle = turns ? HeadingAngle(s.lCarHeading) : 0;
  }

  if (block && level < th.smallest3D) level = th.smallest3D;
  int32_t unitX = stepless ? g_fBlcWJX[level] : g_fBlcX[level];
  int32_t unitY = stepless ? g_fBlcWJY[level] : g_fBlcY[level];
  if (block && stepless) unitX = unitY = g_lBlockScaleWJ[level - 35];

  if (v->cViewMode == 2) {
    if (level < th.smallest3D) level = th.smallest3D;
    if (s.l3DStyle == 1) {
      unitX = unitY = screenTable[angleLevel];
      SetViewAngleTable(g_lViewAngle3DStyle1);
    } else if (stepless) {
      if (block) {
        unitX = unitY = g_lBlock3DScaleWJ[level - 35];
        SetViewAngleTable(g_lViewAngleMiddle);
        v->dScaleLevel = FirstReached(unitY, g_lBlock3DScale, k3DLevels) + 8;
      } else {
        unitX = unitY = g_l3DScaleWJ[level - 35];
        SetViewAngleTable(g_lViewAngle3D);
        v->dScaleLevel = FirstReached(unitY, g_l3DScale, k3DLevels) + 8;
      }
      v->dScaleLevelWJ = level;
    } else if (s.l3DStyle == 0) {
      if (block) {
        unitX = unitY = g_lBlock3DScale[level - 8];
        SetViewAngleTable(level >= 12   ? g_lViewAngleNear
                          : level == 11 ? g_lViewAngleMiddle
                                        : g_lViewAngleFar);
        v->dScaleLevelWJ = FirstReached(unitY, g_lBlock3DScaleWJ, k3DLevelsWJ) + 35;
      } else {
        unitX = unitY = g_l3DScale[level - 8];
        SetViewAngleTable(g_lViewAngle3D);
        v->dScaleLevelWJ = FirstReached(unitY, g_l3DScaleWJ, k3DLevelsWJ) + 35;
      }
      v->dScaleLevel = level;
    } else {
      unitX = unitY = 1;
    }
  }

  const int32_t correctionLevel = block ? th.smallest3D : th.correction;
  if (level >= correctionLevel) {
    if (v->lMapAngle > 0)
      unitX = unitY;
    else
      unitX = LatCorrected(unitY, v->lCenterLat, block ? 0.0 : 0.2);
  }
  v->nScaleLevel = static_cast<int16_t>(level);
  v->lUnitX = unitX;
  v->lUnitY = unitY;
  SetUpProjection(v, true, screenClass);
}

}  // namespace

int16_t Map_ScaleLevelOfUnits(int32_t unitY, bool wideScreen) {
  const int32_t* t = g_fBlcY;
  int32_t level = 0;
  while (level <= kScaleLevels - 1 && t[level] > unitY) {
    ++level;
    if (t[level] >= unitY) continue;
    // unitY lies between t[level] and t[level - 1]: step back to the larger one?
    const bool nearLevel1 = level == 2 && (t[1] - unitY) / static_cast<double>(t[2]) < kLevel2Ratio;
    const bool nearerLarger = t[level - 1] - unitY < (t[level - 1] - t[level]) / 2;
    const bool wideRule = wideScreen && level == 2 && unitY - t[2] > kWideScreenDistance;
    if (nearLevel1 || nearerLarger || wideRule) --level;
    break;
  }
  return static_cast<int16_t>(std::min(level, kScaleLevels - 1));
}

void Public_SetMapOBJ(int32_t lon, int32_t lat, int32_t left, int32_t top, int32_t right,
                      int32_t bottom, int32_t unitX, int32_t unitY, uint8_t viewMode,
                      uint8_t viewAngleLevel, double heading, MAPOBJ* view) {
  if (view == nullptr) return;
  const bool wide = right > left;
  // A heading that is not a number or beyond int range would make the
  // conversion undefined: such values count as 0.
  if (!(std::fabs(heading) < 1e9)) heading = 0;
  int32_t h = static_cast<int32_t>(heading);
  if (h > 360) h -= 360;
  if (h < 0) h += 360;
  view->cViewMode = viewMode;
  view->cViewAngleLevel = std::min<uint8_t>(viewAngleLevel, kViewAngleLevels - 1);

  const int16_t level = Map_ScaleLevelOfUnits(unitY, wide);
  view->nScaleLevel = level;
  view->lMapAngle = (level < 4 || viewMode == 0) ? 0 : HeadingAngle(h);

  view->rcScreen = {left, top, right, bottom};
  // In 64 bits: the width or height of a rectangle from the caller may not fit 32. The centre
  // lies between the edges, so it does.
  const int64_t w = int64_t{right} - left, h64 = int64_t{bottom} - top;
  view->lScreenCX = static_cast<int32_t>(left + w / 2);
  view->lScreenCY = static_cast<int32_t>(viewMode == 2 ? top + 2 * h64 / 3 : top + h64 / 2);

  view->lUnitX = unitX;
  view->lUnitY = unitY;
  if (level > 1) view->lUnitX = view->lMapAngle == 0 ? LatCorrected(unitY, lat, 0.0) : unitY;
  view->lCenterLon = lon;
  view->lCenterLat = lat;
  SetUpProjection(view, false, kScreenSmall);
}

void PUB_GetMapObj(int32_t lon, int32_t lat, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, int32_t unitX, int32_t unitY, uint8_t viewMode,
                   uint8_t viewAngleLevel, double heading, MAPOBJ* view) {
  Public_SetMapOBJ(lon, lat, left, top, right, bottom, unitX, unitY, viewMode, viewAngleLevel,
                   heading, view);
}

void Map_SetMainView(MAPOBJ* view, const MAINVIEWSETTINGS& settings) {
  if (view != nullptr) SetView(view, settings, false);
}

void Map_SetBlockView(MAPOBJ* view, const MAINVIEWSETTINGS& settings) {
  if (view != nullptr) SetView(view, settings, true);
}

namespace {
MAINVIEWSETTINGS CurrentSettings() {
  MAINVIEWSETTINGS s{};
  s.rcScreen = g_kqNEGlobal.rcScreen;
  s.lWJMode = g_kqNEGlobal.lSteplessZoom;
  s.l3DStyle = g_kqNEGlobal.l3DStyle;
  s.ulFlags = g_kqNEGlobal.ulFlags;
  s.lCarHeading = Map_ActiveCar(g_kqNEGlobal.ulFlags)->lAngle;
  return s;
}
}  // namespace

void Public_SetMainMapOBJ() { Map_SetMainView(&g_MainMap, CurrentSettings()); }
void PUB_SetMainMapOBJ() { Public_SetMainMapOBJ(); }
void Public_SetBlockMapOBJ() { Map_SetBlockView(&g_MainMap, CurrentSettings()); }
void PUB_SetBlockMapOBJ() { Public_SetBlockMapOBJ(); }

void Global_SenToWor(int32_t x, int32_t y, int32_t* lon, int32_t* lat, const MAPOBJ* view) {
  if (view == nullptr) return;
  // 32-bit wrap-around as the stored formats expect: differences widened before they are taken,
  // products and sums in unsigned 64 bits (defined wrap), the low 32 bits kept.
  auto wrap = [](int64_t d, int32_t unit, int32_t centre) {
    return static_cast<int32_t>(static_cast<uint64_t>(d) * static_cast<uint64_t>(int64_t{unit}) +
                                static_cast<uint64_t>(int64_t{centre}));
  };
  if (lon) *lon = wrap(static_cast<int64_t>(x) - view->lScreenCX, view->lUnitX, view->lCenterLon);
  if (lat) *lat = wrap(static_cast<int64_t>(view->lScreenCY) - y, view->lUnitY, view->lCenterLat);
}

void Global_WorToSen(int32_t lon, int32_t lat, int32_t* x, int32_t* y, const MAPOBJ* view) {
  if (view == nullptr) return;
  // A view without a scale has no screen position: keep the centre.
  const int64_t dx = static_cast<int64_t>(lon) - view->lCenterLon;
  const int64_t dy = static_cast<int64_t>(view->lCenterLat) - lat;
  if (x)
    *x = static_cast<int32_t>((view->lUnitX ? kqnav::ScreenQuotient(dx, view->lUnitX) : 0) +
                              view->lScreenCX);
  if (y)
    *y = static_cast<int32_t>((view->lUnitY ? kqnav::ScreenQuotient(dy, view->lUnitY) : 0) +
                              view->lScreenCY);
}

void PUB_SenToWor(int32_t x, int32_t y, int32_t* lon, int32_t* lat, const MAPOBJ* view) {
  Global_SenToWor(x, y, lon, lat, view);
}

void PUB_WorToSen(int32_t lon, int32_t lat, int32_t* x, int32_t* y, const MAPOBJ* view) {
  Global_WorToSen(lon, lat, x, y, view);
}
