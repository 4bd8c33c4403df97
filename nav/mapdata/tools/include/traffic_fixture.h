// Writers of the traffic files of a map root (city list, per-city tables and road meshes, events)
// and of small BMP images, for tests, fuzz seeds and benchmarks.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kqnav::fixture {

using TmcBytes = std::vector<unsigned char>;

struct TmcCityDef {
  std::string cname, ename;
  int32_t rect[4] = {0, 0, 0, 0};
  std::string path;  // folder name as stored (16 bytes, may be left unterminated when 16 long)
};

struct TmcLocDef {
  int32_t code = 0;
  int16_t direction = 0;
  int32_t next0 = 0, next1 = 0;
  std::vector<int32_t> roads;  // indexes into Chinaid.dat
};

struct TmcRoadIdDef {
  int32_t id, x, y;
};

struct TmcRoadDef {
  int32_t key;
  std::vector<std::pair<int32_t, int32_t>> points;
};

struct TmcMapsDef {
  uint16_t wtmcCount = 0;                            // uint16 at 112 of tmcidx0.dat
  std::vector<TmcRoadDef> common;                    // mesh 0; empty = no common block
  std::map<int32_t, std::vector<TmcRoadDef>> cells;  // level-0 cell number -> roads
  std::vector<TmcRoadDef> level1, level2;            // whole-city files
};

struct TmcEventDef {
  int32_t f[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::string detail;  // stored after the length word; the event is then 40 + size bytes long
};

TmcBytes CityIdxBytes(const std::vector<TmcCityDef>& cities);
TmcBytes LocIdxBytes(const std::vector<TmcLocDef>& locs);
TmcBytes ChinaIdBytes(const std::vector<TmcRoadIdDef>& roads);
TmcBytes TmcRoadData(const std::vector<TmcRoadDef>& roads);
TmcBytes EventBytes(const std::vector<TmcEventDef>& events);
// tmcidx0.dat and tmcmap0.dat: the cell blocks compressed, in cell order after the common block.
void TmcMap0Bytes(const TmcMapsDef& maps, TmcBytes* idx0, TmcBytes* map0);

// Level-0 cell number of a world point (row x 576 + column, column from 1).
int32_t TmcCellOf(int32_t x, int32_t y);

bool WriteBytes(const std::string& path, const TmcBytes& b);
// A traffic city folder `dir` (ends with '/'): the two TMC tables when `locs`/`ids` are given,
// tmcidx0.dat and tmcmap0-2.dat. Creates the folder.
bool WriteTmcCity(const std::string& dir, const std::vector<TmcLocDef>* locs,
                  const std::vector<TmcRoadIdDef>* ids, const TmcMapsDef& maps);

// BMP file images (rows given top-down as 0xRRGGBB).
TmcBytes Bmp24(int32_t w, int32_t h, const std::vector<uint32_t>& rgb);
// 8 bits: palette entries and indexes; coloursUsed as stored (0 = a 256-entry table is written).
TmcBytes Bmp8(int32_t w, int32_t h, const std::vector<uint32_t>& palette,
              const std::vector<uint8_t>& index, uint32_t coloursUsed);
// 16 bits 5-5-5 from 0xRRGGBB (low 3 bits dropped); compression 3 writes 16 mask bytes.
TmcBytes Bmp16(int32_t w, int32_t h, const std::vector<uint32_t>& rgb, uint32_t compression);

}  // namespace kqnav::fixture

namespace kqnav::fixture {
// Files of the sample traffic city "city" (English name "Sample", rectangle values 1 2 3 4) around
// the world point (x, y): four roads of ids 100..400 about 0.001 degree long, location pairs
// 10, 20, 30 covering them, a common block and the level-1 and level-2 files.
struct SampleTraffic {
  std::vector<TmcCityDef> cities;
  std::vector<TmcLocDef> locs;
  std::vector<TmcRoadIdDef> ids;
  TmcMapsDef maps;
};
SampleTraffic MakeSampleTraffic(int32_t x, int32_t y);
// Writes it under mapRoot + "tmc/" (the folders made).
bool WriteSampleTraffic(const std::string& mapRoot, int32_t x, int32_t y);
}  // namespace kqnav::fixture
