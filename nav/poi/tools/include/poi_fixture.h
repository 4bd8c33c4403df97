// Writes small POI libraries from a description: the index file idx/allidx.pdt and the place
// files of data mode 0 (one country set), 2 (per province) or 3 (per city), as a system library
// or as a user library under "userpoi".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kqnav::poifixture {

using Units = std::vector<uint16_t>;  // text units: character numbers 1..C or words C + 1 + w

struct Char {
  uint16_t gbk;    // simplified form
  uint16_t trad;   // traditional form
  uint16_t spell;  // syllable number 1..S, 0 none
};
struct Word {
  std::vector<uint16_t> chars;   // character numbers (at most 6)
  std::vector<uint16_t> spells;  // their syllable numbers
};
struct SubClass {
  Units name;
  std::string english;
  uint8_t minor = 0;
  uint8_t second = 0;
};
struct Class {
  uint16_t number = 0;  // major class - 1
  Units name;
  std::string english;
  std::vector<SubClass> subs;
};
struct Place {
  uint16_t cls = 0;  // major * 100 + minor
  int32_t lon = 0, lat = 0;
  Units name, address;
  bool hasTel = false;
  uint32_t tel = 0;
  uint8_t district = 0;  // position + 1 among the city's districts, 0 the city itself
  uint16_t roadNo = 0;
};
struct Crossing {
  int16_t road = 0;  // crossing road number
  int32_t lon = 0, lat = 0;
};
struct Road {
  Units name;
  uint8_t district = 0;
  std::vector<Crossing> crossings;
  std::vector<uint32_t> points;  // place numbers of the city, ascending
};
struct Area {
  uint8_t code = 0;
  Units name;
  std::string spell;  // as many letters as name bytes (two per character)
  int32_t lon = 0, lat = 0;
  std::vector<Area> children;  // cities of a province, districts of a city
  std::vector<Place> places;   // cities only
  std::vector<Road> roads;     // cities only
  bool noData = false;         // a city whose place data is left out
};

struct Library {
  uint8_t mode = 0;  // 2 per province, 3 per city, else one country set
  std::string version = "1.2.0003.0004";
  std::vector<Char> chars;
  std::vector<Word> words;
  std::vector<std::string> syllables;  // upper-case letters, syllable 1 first
  std::vector<std::pair<uint16_t, uint16_t>> eqPairs;
  std::vector<Class> classes;
  std::vector<Area> provinces;
  // Count block fields left at -1 are computed from the data.
  int32_t maxDataSize = -1, maxPoiNum = -1, meshDataSize = -1, meshPoiNum = -1, maxMeshNum = -1;
  bool withKeyIndex = false;  // an (empty) allpoi.idx beside each place file
};

// Where the writer put a city's data (for tests that reach into the place files).
struct CityLayout {
  int32_t code = 0;
  std::string file;                // path of its place file
  uint32_t headOff = 0;            // area head
  uint32_t roadOff = 0;            // road block
  std::vector<uint32_t> meshOffs;  // mesh record offsets in place order
};

// Writes root/idx/allidx.pdt and the place files; false on a write error.
bool WriteLibrary(const std::string& root, const Library& lib,
                  std::vector<CityLayout>* layout = nullptr);
// The same under root/userpoi/.
bool WriteUserLibrary(const std::string& userRoot, const Library& lib,
                      std::vector<CityLayout>* layout = nullptr);

// A small sample: Beijing (11) with two cities (Beijing 1101 with districts, 1102) and Tianjin
// (12) with one city; a few places per city, roads with crossings, classes, a dictionary.
Library SampleLibrary(uint8_t mode = 0);

// A library for the searches: one province (code 31) with one city (3101) of two districts and
// no places, and a dictionary of
//   characters 1..26: Chinese characters whose syllables are the single letters A..Z;
//   characters 27..36: the full-width digits 0..9 (syllable "L");
//   characters 37..46: the Chinese numerals 0..9 (syllables LING, YI, ER, ...);
//   character 47: the full-width lower-case a (syllable "A");
//   word 0 (unit 48): characters 1, 2, 3.
// Tests fill the city's places and roads: SearchCity(lib).
Library SearchLibrary();
Area& SearchCity(Library& lib);
constexpr int32_t kSearchCityCode = 310100;
constexpr uint16_t kFullDigit0 = 27;
constexpr uint16_t kChineseNumeral0 = 37;
constexpr uint16_t kFullLowerA = 47;
// Mesh record words the tests patch: first place, address block, telephone block.
constexpr int kMwFirstWord = 3;
constexpr int kMwAddrOffWord = 6;
constexpr int kMwTelOffWord = 7;

// A place at column `col`, row `row` of the meshes around the city (exact positions), with
// offsets dx (multiple of 4) and dy (multiple of 3) inside the mesh.
Place PlaceAt(uint16_t cls, int col, int row, int32_t dx, int32_t dy, Units name);

// Place numbers of a city: the indices of its places in the order the place file holds them (by
// mesh, then by major class).
std::vector<std::size_t> PlaceOrder(const Area& city);

// Mesh number (row * 576 + column) of a point.
int32_t MeshOf(int32_t lon, int32_t lat);

}  // namespace kqnav::poifixture
