// Services the map-object modules call in other modules of the engine (POI text, label placement,
// drawing passes, road binding). Each is defined by its own module; until that module is linked
// into a build, a weak stand-in of this folder answers "nothing done" (0).
#pragma once
#include <cstdint>

#include "display_records.h"
#include "map_object.h"
#include "nav_types.h"

// POI library: decodes `count` 16-bit text indices (little-endian bytes) into GBK text of at most
// `maxChars` characters; result the text length in bytes.
int POI_GetTextByIndex(const unsigned char* indices, int count, char* text, int maxChars);

// Label placement of the view drawing: place one label; results are not used by the callers here.
int Maptext_AllPoint(int32_t x, int32_t y, const char* text, int32_t kind, int32_t a, int32_t len, int32_t b,
                     int32_t* scratch, int32_t scaleLevel);
int MapEntext_AllPoint(int32_t x, int32_t y, const char* text, int32_t kind, int32_t a, int32_t len, int32_t b,
                       int32_t* scratch, int32_t scaleLevel);
int Maptext_Point(const MAPOBJ& view, MAPPOINT pt, const char* text, int32_t kind, int32_t a, int32_t len,
                  int32_t b, int32_t c, int32_t* scratch);
int Maptext_PointWJ(const MAPOBJ& view, MAPPOINT pt, const char* text, int32_t kind, int32_t a, int32_t len,
                    int32_t b, int32_t c, int32_t* scratch);
// Copies the frame's placed labels into the point layer: 1 when at least one was copied.
int Maptext_GetPoint(POINTLAYER* layer);

// World-line layer of the view drawing: 1 when at least one record was built.
int Maplay0_WorldLine(LINELAYER* layer, const MAPOBJ& view);

// Road binding and area codes: the road nearest a point (name into `out`, up to 80 bytes) and the
// area code at a point.
int Mapbind_GetNearLine(char* out, int32_t nameWanted, int32_t kind, int32_t lon, int32_t lat, int32_t linkId);
int32_t Maplay0_GetNearCode(int32_t lon, int32_t lat);

struct ADMININFOEX {
  int32_t lAdminCode;
  char szProvName[64];
  char szCityName[64];
  char szTownName[64];
};
int POI_GetAdminInfo(int32_t code, ADMININFOEX* info);
