// Shared set-up of the search tests: the search library, keywords and a collecting callback.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "poi_env.h"
#include "poi_search.h"

namespace poitest {

// Batches handed to the callback.
inline std::vector<std::vector<POI>>& Batches() {
  static std::vector<std::vector<POI>> b;
  return b;
}
inline int Collect(POI* list, int n) {
  // Copies the n hits by value, so a batch stays readable after the search has returned, whatever
  // becomes of its list.
  Batches().emplace_back(list, list + n);
  return 0;
}
inline std::vector<POI> AllHits() {
  std::vector<POI> all;
  for (const auto& b : Batches()) all.insert(all.end(), b.begin(), b.end());
  return all;
}

inline SEARCHCONDITION Cond(int16_t type, int16_t cls, const char* key, int32_t roadId = 0,
                            int32_t code = pf::kSearchCityCode) {
  // The condition keeps the bare keyword pointer, so the string must live until the search
  // returns: Text({7}).c_str() works inside the call itself, not in a stored condition.
  SEARCHCONDITION c{};
  c.nSearchType = type;
  c.nClassType = cls;
  c.lAdminCode = code;
  c.lRoadId = roadId;
  c.szKeyWord = key;
  return c;
}

// GBK bytes of dictionary characters of a library.
inline std::string Gbk(const pf::Library& lib, const pf::Units& chars) {
  std::string s;
  for (uint16_t c : chars) {
    // Units count from 1, so 7 reads chars[6], and 0 is no valid unit. The low byte goes first:
    // 0xA3BA appends BA, then A3.
    const uint16_t g = lib.chars[c - 1].gbk;
    s += static_cast<char>(g & 0xFF);
    s += static_cast<char>(g >> 8);
  }
  return s;
}

inline std::string Name(const POI& p) {
  return std::string(p.szName, strnlen(p.szName, sizeof p.szName));
}

class PoiSearch : public PoiLib {
 protected:
  void SetUp() override {
    PoiLib::SetUp();
    // Batches() is one static shared by the whole program, so hits of an earlier test would
    // otherwise count in this one.
    Batches().clear();
    lib_ = pf::SearchLibrary();
  }
  void TearDown() override {
    Batches().clear();
    PoiLib::TearDown();
  }
  pf::Area& SCity() { return pf::SearchCity(lib_); }
  int OpenLib() { return Open(lib_); }
  std::string Text(const pf::Units& chars) const { return Gbk(lib_, chars); }

  pf::Library lib_;
};

}  // namespace poitest
