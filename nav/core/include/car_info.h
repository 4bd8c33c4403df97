// Car records: the live car and the cars of the simulated drive and of track replay.
#pragma once

#include <cstdint>

struct CARINFO {
  int16_t nScrX;  // screen point of the car in the main view
  int16_t nScrY;
  int32_t lLon;  // 1e-6 degree
  int32_t lLat;
  int32_t lAngle;  // heading, degrees
  int32_t lCarID;  // car icon index
};

extern CARINFO g_CarInfo;      // live fixes
extern CARINFO g_DemoCarInfo;  // simulated drive (settings flag 0x2000)
extern CARINFO g_TpCarInfo;    // track replay (settings flag 0x4000)

// The car the views follow: simulated, else replayed, else live.
CARINFO* Map_ActiveCar(uint32_t settingsFlags);
