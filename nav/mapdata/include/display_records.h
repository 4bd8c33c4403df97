// Display records of the 2D map and the layers of the main view that the map object getters fill
// and the layer manager frees. The drawing passes build the records; the layer manager owns them.
#pragma once
#include <cstdint>

#include "car_info.h"
#include "nav_types.h"

struct AREAOBJECT {
  int8_t cType;         // area kind
  int32_t nCount;       // points, at least 3
  MAPPOINT* pPntArray;  // own heap block (malloc)
};

struct LINEOBJECT {
  int8_t cType;         // line kind
  uint8_t cTypeDt;      // 0x01 one way, 0x02 current road, 0x04 avoided road
  int32_t nCount;       // points, at least 2
  MAPPOINT* pPntArray;  // own heap block (malloc)
};

struct POINTOBJECT {
  int8_t cType;
  int16_t nImageID;
  int16_t wAngle;
  int16_t wFlag;
  MAPPOINT ptPnt;
  MAPPOINT ptName;
  char szName[100];  // GBK, zero-terminated
};

struct ARROWOBJECT {
  MAPPOINT ptArrow;
  int32_t lAngle;  // degrees 0..359
};

// Point of the 3D camera's model space: the ground plane around the view centre in pixels of the
// 2D view, x = -(dlon / lUnitX), y height, z = dlat / lUnitY. Integer (or 16.16) and double forms.
struct GROUNDPOINT {
  int32_t x, y, z;
};
struct GROUNDPOINTF {
  double x, y, z;
};

// A line of the 3D view in model space: the world-line layer's records, the route path's 3D
// lines and the turn arrows' shafts. The renderer converts the points in place.
struct WorldLineObj {
  int8_t cType;           // line kind
  uint8_t cFlag;          // 0
  int32_t nCount;         // points, at least 2
  GROUNDPOINTF* pPoints;  // own heap block (malloc)
};

// Polyline of a shown track (filled by the user-data module).
struct TRACKOBJECT {
  int8_t cType;
  int32_t nCount;
  MAPPOINT* pPntArray;
};

// Route graphics of a view; filled and freed by guidance only.
struct PATHOBJECT {
  int32_t lPointNum;
  POINTOBJECT* pPoint;
  int32_t lLineNum;
  LINEOBJECT* pLine;
  int32_t l3DLineNum;  // 3D line list of a perspective view
  WorldLineObj* p3DLine;
  ARROWOBJECT Arrow;
  LINEOBJECT ArrowTail;
  int32_t lWord[2];  // guidance's own words
  int32_t lLineArrowNum;
  ARROWOBJECT* pLineArrow;
  int32_t lWord2;
};

// Combined record of a view picture of guidance (whole route, crossing, alternatives). The map
// part (points, lines, areas, arrows, car) is filled by MAP_GetMapViewObj and freed by
// MAP_FreeAllMapLayer; tracks and Path belong to their builders.
struct MAPVIEWOBJECT {
  int32_t lScaleLevel;
  int32_t lScaleValue;
  int16_t nMapAngle;
  int16_t nMapMode;
  int32_t lCenterLon;
  int32_t lCenterLat;
  int32_t lPointNum;
  POINTOBJECT* pPoint;
  int32_t lLineNum;
  LINEOBJECT* pLine;
  int32_t lAreaNum;
  AREAOBJECT* pArea;
  int32_t lTrackNum;
  TRACKOBJECT* pTrack;
  int32_t lArrowNum;
  ARROWOBJECT* pArrow;
  PATHOBJECT Path;
  CARINFO Car;
};

// Junction zoom record of guidance: the point and line lists are built by the zoom pass and freed
// by MAP_FreeZoomObject; lFlag, Path, lPicNo and lArrNo belong to guidance.
struct ZOOMOBJECT {
  int32_t lFlag;
  int32_t lPointNum;
  POINTOBJECT* pPoint;
  int32_t lLineNum;
  LINEOBJECT* pLine;
  int32_t lWord;
  PATHOBJECT Path;
  CARINFO Car;
  int32_t lPicNo;
  int32_t lArrNo;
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
struct WORLDLINELAYER {
  int32_t lCount;
  WorldLineObj* pObj;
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
extern WORLDLINELAYER g_stBlockLineLayerEx;  // level-0 lines in model space (3D view)
extern ARROWLAYER g_stLineArrow;
extern AREALAYER g_stBlkScrArea;  // 3D block areas on screen
extern LINELAYER g_stBlkScrLine;  // 3D block lines on screen

void Mapall_FreePoly(AREALAYER* layer);
void Mapall_FreeLine(LINELAYER* layer);
void Mapall_FreePoint(void);
void Mapall_FreeWorldLine(void);
void Mapall_FreeLineArrow(void);
