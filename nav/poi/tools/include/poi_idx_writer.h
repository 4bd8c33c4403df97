// Writes keyword index files (allpoi.idx) for generated POI libraries: posting lists sorted by
// place and position with next units, and initials tables with next letters and positions.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "poi_fixture.h"

namespace kqnav::poifixture {

struct IdxPosting {
  uint32_t entry;  // place (bits 0-23), gap mark (bit 24), position (bits 25-31)
  uint16_t next;   // text unit that follows the occurrence, 0 at the end of the name
};

struct IdxCity {
  int16_t key = 0;                             // admin code / 100
  bool noDirectory = false;                    // record with directory offset 0
  std::vector<std::vector<IdxPosting>> terms;  // per index term: characters, then words
  std::vector<uint32_t> initials[26][26];      // per letter pair, sorted by place
};

// Index of one city of `lib` from its places' names. Word units post under the word and under
// each of their characters; positions count characters. Initials take the first letter of each
// character's syllable.
IdxCity IndexCity(const Library& lib, const Area& city, int32_t code);

// File bytes for the cities, in record order.
std::vector<uint8_t> KeyIndexBytes(const std::vector<IdxCity>& cities);
bool WriteKeyIndex(const std::string& path, const std::vector<IdxCity>& cities);

}  // namespace kqnav::poifixture
