// The facade operations that other modules call on every fix and every plan: kept in an object of
// their own, so that a test of such a module can link its own doubles beside this library.
#include "mis.h"

int MIS_RecodeGpsData(GPSDRINFO fix, int a, int b) { return Track_RecodeGPSData(fix.Gps, a, b); }
int MIS_SetGpsTime(TIMEINFO time) { return Track_SetGpsTime(time); }
int MIS_GetAllAvoidInfo(AVOIDINFO** list, int mode) { return Avoid_GetAllAvoidInfo(list, mode); }
