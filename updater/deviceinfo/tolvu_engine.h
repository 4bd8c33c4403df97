// libTolvuEngine: device information for the firmware update service.
//
// Texts written by the item readers (_tolvuGet*) and GetPropData hold at most
// kTolvuItemCapacity bytes with their terminating zero.
#pragma once

#include "kq/export.h"

constexpr int kTolvuItemCapacity = 256;

extern "C" {
KQ_EXPORT int tolvuStart(char* a, char* b, char* c);
KQ_EXPORT int tolvuLocation(char* internalDir, char* externalDir);
KQ_EXPORT int tolvuGetBattery(int* level, int* charging);
// `length` is the buffer's capacity on entry and the length of the text written on return.
KQ_EXPORT int selfGetDeviceInfo(char* buffer, int* length);
KQ_EXPORT int tolvuGetVersion(char* buffer);
}

// Exported with their C++ (type-encoding) names, as the service's callers bind them.
KQ_EXPORT int IsExistFile(const char* path);
KQ_EXPORT int IsMountPath(const char* path);
KQ_EXPORT int GetPropData(const char* name, char* out);
KQ_EXPORT int IsSupportIntStorage();
KQ_EXPORT bool IsSupportTolvu();
KQ_EXPORT int _tolvuStart(char* a, char* b, char* c);
KQ_EXPORT int _tolvuGetIntSDCARD(char* out);
KQ_EXPORT int _tolvuGetExtSDCARD(char* out);
KQ_EXPORT int _tolvuGetChargingMode(char* out);
KQ_EXPORT int _tolvuGetBattLevel(char* out);
KQ_EXPORT int _tolvuGetModelName(char* out);
KQ_EXPORT int _tolvuGetSWVersion(char* out);
KQ_EXPORT int _tolvuGetHIDVersion(char* out);
KQ_EXPORT int _tolvuGetDISPVersion(char* out);
KQ_EXPORT int _tolvuGetProductCode(char* out);
KQ_EXPORT int _tolvuGetBuyerCode(char* out);
KQ_EXPORT int _tolvuGetPlatformCode(char* out);
KQ_EXPORT int _tolvuGetIMEI(char* out);
KQ_EXPORT int _tolvuGetSN(char* out);
KQ_EXPORT int _tolvuGetPN(char* out);
KQ_EXPORT int _tolvuGetVersion(char* buffer);
