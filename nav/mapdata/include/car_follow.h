// The car and the main view following positioned fixes, and the car, view and road-name queries.
#pragma once
#include <cstdint>

#include "car_info.h"
#include "gps_record.h"
#include "kq/export.h"
#include "map_object.h"

struct MAPINFO {
  int16_t nScrX;  // screen centre of the main view
  int16_t nScrY;
  int32_t lLon;  // view centre
  int32_t lLat;
  int16_t lAngle;  // map angle, 0 in view mode 0
};

// One positioned fix (longitude, latitude, heading in degrees as positioning leaves it): the body
// of MAP_SetGpsInfo, which takes the fix record of the location module.
void Map_SetGpsFix(int32_t lon, int32_t lat, double azimuth);

extern "C" {
// The active car with its screen point in `view`: 1 when it lies inside the view, else 0 with the
// point (-20, -20).
KQ_EXPORT int MAP_GetCarInfo(CARINFO* out, MAPOBJ view);
KQ_EXPORT void MAP_GetMapInfo(MAPINFO* out);
// `out` must hold 80 bytes. 1 when a name was written.
KQ_EXPORT int MAP_GetCurRoadName(char* out, int32_t nameWanted, int32_t linkId);
// A positioned fix (positioning, the simulated drive, track replay) moves the car and the view.
KQ_EXPORT void MAP_SetGpsInfo(GPSDRINFO fix);
}
