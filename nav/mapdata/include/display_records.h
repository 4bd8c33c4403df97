// Display records of the 2D map and the layers of the main view that the map object getters fill
// and the layer manager frees. The drawing passes build the records; the layer manager owns them.
#pragma once
#include <cstdint>

#include "nav_types.h"

struct AREAOBJECT {
  int8_t cType;          // area kind
  int32_t nCount;        // points, at least 3
  MAPPOINT* pPntArray;   // own heap block (malloc)
};

struct LINEOBJECT {
  int8_t cType;          // line kind
  uint8_t cTypeDt;       // 0x01 one way, 0x02 current road, 0x04 avoided road
  int32_t nCount;        // points, at least 2
  MAPPOINT* pPntArray;   // own heap block (malloc)
};

struct POINTOBJECT {
  int8_t cType;
  int16_t nImageID;
  int16_t wAngle;
  int16_t wFlag;
  MAPPOINT ptPnt;
  MAPPOINT ptName;
  char szName[100];      // GBK, zero-terminated
};

struct ARROWOBJECT {
  MAPPOINT ptArrow;
  int32_t lAngle;        // degrees 0..359
};

// A layer: record count and an owned array (malloc) of at least that many records.
struct AREALAYER {
  int32_t lCount;
  AREAOBJECT* pObj;
};
struct LINELAYER {
  int32_t lCount;
  LINEOBJECT* pObj;
};
struct POINTLAYER {
  int32_t lCount;
  POINTOBJECT* pObj;
};
struct ARROWLAYER {
  int32_t lCount;
  ARROWOBJECT* pObj;
};

// Layers of the main view.
extern AREALAYER g_stPolyLayer;
extern LINELAYER g_stLineLayer;
extern POINTLAYER g_stPointLayer;
extern LINELAYER g_stBlockLineLayerEx;  // level-0 lines in world coordinates
extern ARROWLAYER g_stLineArrow;
extern AREALAYER g_stBlkScrArea;        // 3D block areas on screen
extern LINELAYER g_stBlkScrLine;        // 3D block lines on screen

void Mapall_FreePoly(AREALAYER* layer);
void Mapall_FreeLine(LINELAYER* layer);
void Mapall_FreePoint(void);
void Mapall_FreeWorldLine(void);
void Mapall_FreeLineArrow(void);
// Owned by the 3D block and traffic modules; no-ops until they are linked.
void Mapall_FreeBlockArea(void);
void Mapall_FreeBlockLine(void);
void Mapall_FreeTraficInfo(void);
