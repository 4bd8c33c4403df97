// Each positioned fix moves the active car and, unless the user moved the map away, the view.
#include "car_follow.h"

#include <cmath>
#include <cstring>

#include "geometry.h"
#include "map_bind.h"
#include "map_layers.h"
#include "nav_modules.h"
#include "map_view_move.h"
#include "sys_param.h"

namespace {

// Map_SetGpsFix turns a fix into a record of screen position, angle and icon for the active car,
// and writes the centre and angle of g_MainMap. MAP_GetCarInfo later copies that record and
// projects it again for the caller's own view. MAP_GetMapInfo and MAP_GetCurRoadName read only the
// map centre, which is the car's place just while the view follows it.
constexpr int16_t kOffScreen = -20;

// Angle b of the icon for a turn a (degrees): 90 - a within 0..90, else 450 - a.
int32_t IconAngle(double a) {
  // Turns 0..90 map to 90..0 and the rest wrap: 310 gives 140.
  const double b = a >= 0 && a <= 90 ? 90 - a : 450 - a;
  return static_cast<int32_t>(b);
}

}  // namespace

void Map_SetGpsFix(int32_t lon, int32_t lat, double azimuth) {
  KQNEGLOBAL& g = g_kqNEGlobal;
  if (g.ulFlags & KQFLAG_FREEZE_CAR) return;
  if (!kqnav::OnGlobe(lon, lat)) return;  // no car goes off the globe
  const int32_t T = g.lSteplessZoom != 0 ? 11 : 3;
  const int32_t count = g.cCarIconNum;
  // Converting a NaN or a value outside int32_t is undefined, so such an azimuth counts as heading
  // 0 here.
  int32_t h =
      std::isfinite(azimuth) && std::fabs(azimuth) < 1e9 ? static_cast<int32_t>(azimuth) : 0;
  int32_t icon = PUB_GetCarId(h, count);
  MAPPOINT scr{g_MainMap.lScreenCX, g_MainMap.lScreenCY};
  const bool moved = (g.ulFlags & KQFLAG_MAP_MOVED) != 0;
  if (moved) {
    if (PUB_PointClip(lon, lat, &scr, &g_MainMap, 0) == 0) scr = {kOffScreen, kOffScreen};
  } else {
    g_MainMap.lCenterLon = lon;
    g_MainMap.lCenterLat = lat;
  }
  if (g_MainMap.cViewMode == 0 || g_MainMap.nScaleLevel <= T) {
    g_MainMap.lMapAngle = 0;
  } else if (moved) {
    // Map angle and azimuth together can reach 720, so a can fall to -630 and needs up to two
    // turns added. Map angle 300 and azimuth 200 give -410, then 310, and IconAngle makes that
    // 140.
    double a = 90.0 - g_MainMap.lMapAngle - azimuth;
    if (a < 0) a += 360;
    if (a < 0) a += 360;
    icon = PUB_GetCarId(IconAngle(a), count);
  } else {
    icon = count / 4;
    if (g_MainMap.cViewMode == 2) {
      const int o = g_MainMap.c3DCarDir;
      if (o == 1) h -= 90;
      if (o == 2) h -= 270;
      if (o == 3) h -= 180;
      if (h < 0) h += 360;
      // The heading cancels out in h - azimuth, so the icon depends on c3DCarDir alone: direction
      // 1 at azimuth 200 gives h 110, a 270 and icon angle 180. The turned h is also what the car
      // record keeps.
      if (o != 0) {
        double a = h - azimuth;
        if (a < 0) a += 360;
        icon = PUB_GetCarId(IconAngle(a), count);
      }
    }
  }
  CARINFO* car = Map_ActiveCar(g.ulFlags);
  car->nScrX = static_cast<int16_t>(scr.x);
  car->nScrY = static_cast<int16_t>(scr.y);
  car->lLon = lon;
  car->lLat = lat;
  car->lAngle = h;
  car->lCarID = icon;
  MAP_SetMainMapObj();
}

// The whole car record is copied even when the result is 0; only the screen position then becomes
// kOffScreen.
int MAP_GetCarInfo(CARINFO* out, MAPOBJ view) {
  if (out == nullptr) return 0;
  *out = *Map_ActiveCar(g_kqNEGlobal.ulFlags);
  MAPPOINT scr{};
  if (PUB_PointClip(out->lLon, out->lLat, &scr, &view, 0) != 0) {
    out->nScrX = static_cast<int16_t>(scr.x);
    out->nScrY = static_cast<int16_t>(scr.y);
    return 1;
  }
  out->nScrX = out->nScrY = kOffScreen;
  return 0;
}

void MAP_GetMapInfo(MAPINFO* out) {
  if (out == nullptr) return;
  out->nScrX = static_cast<int16_t>(g_MainMap.lScreenCX);
  out->nScrY = static_cast<int16_t>(g_MainMap.lScreenCY);
  out->lLon = g_MainMap.lCenterLon;
  out->lLat = g_MainMap.lCenterLat;
  out->lAngle = g_MainMap.cViewMode == 0 ? 0 : static_cast<int16_t>(g_MainMap.lMapAngle);
}

// Below the lowest level out stays untouched. The buffer must hold a full szTownName plus a
// terminator, as the fallback adds one after the copied bytes.
int MAP_GetCurRoadName(char* out, int32_t nameWanted, int32_t linkId) {
  if (out == nullptr) return 0;
  const int32_t low = g_kqNEGlobal.lSteplessZoom != 0 ? 35 : 8;
  if (g_MainMap.nScaleLevel < low) return 0;
  const int32_t lon = g_MainMap.lCenterLon, lat = g_MainMap.lCenterLat;
  const int r = Mapbind_GetNearLine(out, nameWanted, nullptr, lon, lat, linkId);
  if (r != 0) return r;
  const int32_t code = Maplay0_GetNearCode(lon, lat);
  if (code == 0) {
    std::memcpy(out, "--", 3);
    return 0;
  }
  ADMININFOEX info{};
  POI_GetAdminInfo(code, &info);
  // Ordered from the smallest area to the largest; the first name that is not empty wins.
  const char* names[3] = {info.szTownName, info.szCityName, info.szProvName};
  for (const char* n : names) {
    const std::size_t len = strnlen(n, sizeof info.szTownName);  // fields need not be terminated
    if (len > 0) {
      std::memcpy(out, n, len);
      out[len] = '\0';
      return 1;
    }
  }
  std::memcpy(out, "--", 3);
  return 1;
}

void MAP_SetGpsInfo(GPSDRINFO fix) { Map_SetGpsFix(fix.Gps.lLon, fix.Gps.lLat, fix.Gps.dAzimuth); }
