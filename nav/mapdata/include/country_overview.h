// Country overview china/china.dat: loaded on first use, indexed once, turned into area and line
// layers and place labels of a view.
#pragma once
#include <cstdint>

#include "display_records.h"
#include "map_object.h"

struct MAPCHASTATE {
  uint8_t cLoaded;  // 1 once a load was attempted since the last release
  uint16_t nLineCount;
  uint16_t nAreaCount;
  uint16_t nPointCount;
  unsigned char* pImage;  // whole file
  uint32_t ulImageSize;
  uint32_t* pAreaIndex;  // record offsets in the image
  uint32_t* pLineIndex;
  uint32_t* pPointIndex;
};

extern MAPCHASTATE m_pMapcha;

int Mapcha_Init(void);
int Mapcha_Final(void);
int Mapcha_Read(void);
void Mapcha_MapFree(void);
int Mapcha_Area(AREALAYER* layer, const MAPOBJ& view);
int Mapcha_Line(LINELAYER* layer, const MAPOBJ& view);
int Mapcha_Point(const MAPOBJ& view);
int Mapcha_AutoPoint(const MAPOBJ& view);
