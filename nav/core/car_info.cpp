/*
 * Holds three car records and picks one by settings flags, demo winning over replay.
 */
#include "car_info.h"

#include "sys_param.h"

CARINFO g_CarInfo;
CARINFO g_DemoCarInfo;
CARINFO g_TpCarInfo;

CARINFO* Map_ActiveCar(uint32_t settingsFlags) {
  if (settingsFlags & KQFLAG_DEMO) return &g_DemoCarInfo;
  if (settingsFlags & KQFLAG_REPLAY) return &g_TpCarInfo;
  return &g_CarInfo;
}
