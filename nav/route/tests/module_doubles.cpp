// Services of other modules that the route module reaches through planning, guidance and the
// settings, as the route tests and the guide fuzz targets link it without those modules.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "map_pictures.h"
#include "map_view_move.h"
#include "mesh_cache.h"
#include "nav_modules.h"
#include "poi_fixture.h"
#include "sys_param.h"

// Memory the planner frees before a search, and the settings writes that reach the track
// recorder and favourites: not part of these tests.
int POI_FreeAllPOI(int) { return 1; }
void MAP_FreeLayersInMap(void) {}
int MIS_SetRecodeState(int) { return 1; }
int MIS_StopRecode(void) { return 1; }
int MIS_SetFavoriteNum(void) { return 1; }

// Names through the dictionary of the sample POI library (the one the sample roots carry): GBK
// characters of the simplified or traditional table, words as their characters, the syllables in
// English; units outside it give nothing. At most maxBytes - 1 bytes, unterminated.
int POI_GetTextByIndex(const unsigned char* indices, int count, char* text, int maxBytes) {
  static const kqnav::poifixture::Library lib = kqnav::poifixture::SampleLibrary(0);
  if (indices == nullptr || text == nullptr || count <= 0 || maxBytes <= 1) return 0;
  int n = 0;
  auto put = [&](uint16_t c) {
    const auto& ch = lib.chars[c - 1u];
    if (g_kqNEGlobal.cLanguage == 1) {
      const std::string& s = lib.syllables[ch.spell - 1u];
      const int k = std::min<int>(static_cast<int>(s.size()), maxBytes - 1 - n);
      if (k > 0) std::memcpy(text + n, s.data(), static_cast<size_t>(k));
      n += k > 0 ? k : 0;
      return;
    }
    if (n + 2 > maxBytes - 1) return;
    const uint16_t code = g_kqNEGlobal.cLanguage == 2 ? ch.trad : ch.gbk;
    std::memcpy(text + n, &code, 2);
    n += 2;
  };
  for (int i = 0; i < count; ++i) {
    const uint16_t u = static_cast<uint16_t>(indices[2 * i] | indices[2 * i + 1] << 8);
    if (u >= 1 && u <= lib.chars.size()) {
      put(u);
    } else if (u > lib.chars.size() && u - lib.chars.size() <= lib.words.size()) {
      for (uint16_t c : lib.words[u - lib.chars.size() - 1].chars) put(c);
    }
  }
  return n;
}

// The map module's part of the junction zoom and of view pictures: plain arrays to free.
void MAP_FreeZoomObject(ZOOMOBJECT* zoom) {
  if (zoom == nullptr) return;
  for (int32_t i = 0; zoom->pLine != nullptr && i < zoom->lLineNum; ++i)
    std::free(zoom->pLine[i].pPntArray);
  std::free(zoom->pLine);
  std::free(zoom->pPoint);
  zoom->pLine = nullptr;
  zoom->pPoint = nullptr;
  zoom->lLineNum = zoom->lPointNum = 0;
}

// View pictures without map layers, and a junction zoom without lines.
int MAP_GetMapViewObj(MAPVIEWOBJECT*, MAPOBJ) { return 1; }
void MAP_FreeAllMapLayer(MAPVIEWOBJECT*) {}
int MAP_GetZoomObject(int32_t, int32_t, MAPPOINT, MAPPOINT, int32_t, int32_t, int32_t, double,
                      ZOOMOBJECT*) {
  return 0;
}

// No junction pictures.
int MAP_CrossBmp(int32_t, int32_t*, unsigned char** data) {
  *data = nullptr;
  return 0;
}
