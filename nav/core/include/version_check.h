// Map data directory, version and limits checks run by the start-up, and the version records.
#pragma once
#include <cstdint>

#include "kq/export.h"

struct VERSIONDATA {
  uint16_t nData1;
  uint16_t nData2;
  uint16_t nData3;
  uint16_t nData4;
  char szVersion[32];  // "V %d.%d.%04d.%04d"
};

struct NAVIVERSION {
  char szClientId[32];
  char szDataFormat[32];
  char szProductDate[32];
  char szISBN[32];
  char szShenTu[32];  // approval number
  VERSIONDATA Engine;
  VERSIONDATA Map;
  char cLanguage;
  char cDriverSide;
};

// Data-offset bias: the first number of the map data version; stored index positions carry it.
extern int32_t g_lDataoff;
// Capacity of the map objects' point buffers, 20000 once the limits check passed.
extern int32_t g_MaxPtNum;
// Set with the point limit; nothing reads it.
extern int32_t g_MaxComSize;

constexpr int32_t KQ_MAX_PT_NUM = 20000;
constexpr int32_t KQ_MAX_COM_SIZE = 4000000;

int Version_Check(void);
int Version_DirCheck(void);
int Version_VerCheck(void);
int Version_SafeCheck(void);
void Version_GetVersionData(VERSIONDATA* out, const char* text);
int Version_GetVer(const char* mapRoot, NAVIVERSION* out);

extern "C" {
// As Version_GetVer after taking the separator from the root; the record is zeroed on 0.
KQ_EXPORT int PUB_GetVersion(const char* mapRoot, NAVIVERSION* out);
}
