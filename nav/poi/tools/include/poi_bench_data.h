// The generated data of the POI benchmarks, shared with the answer tables that keep the searches'
// answers on data of the benchmarks' size.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "poi_fixture.h"

namespace kqnav::poifixture {

// Search around a point: one province (the search library's) of 4 cities of 10 x 10 meshes with
// 500 places each (classes 101, 201 and 301 in turn, a one-character name), 200,000 places.
struct AroundData {
  Library lib;
  std::vector<std::pair<int32_t, int32_t>> places;  // positions, in generation order
  int32_t west = 0, north = 0;                      // north-west corner of the 20 x 20 meshes
};
AroundData AroundProvince();
constexpr int kAroundCities = 4, kAroundSide = 10, kAroundPerMesh = 500;

// Keyword search: one city (the search library's) of `places` places in 1,250 meshes of 400,
// named with 2..6 units of a dictionary of 3,000 GB2312 characters (frequencies falling with
// rank) and 300 words of two or three of them.
struct KeywordData {
  Library lib;
  std::vector<std::vector<uint16_t>> expanded;     // names as character numbers, place order
  std::vector<std::pair<int32_t, int32_t>> where;  // positions, place order
};
KeywordData KeywordCity(int places);
constexpr int kKeywordChars = 3000;
// GBK code of character number c (1-based) of KeywordCity, lead byte in the low half.
uint16_t KeywordGbk(int c);

}  // namespace kqnav::poifixture
