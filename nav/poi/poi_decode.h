// Decoding of stored text units against one library's dictionary (system or user library).
#pragma once
#include <cstdint>

#include "poi_params.h"

namespace kqnav::poi {

// The dictionary tables of a library state record.
struct Dict {
  int32_t chars = 0, words = 0, spells = 0;
  const uint16_t* cur = nullptr;
  const uint16_t* charSpell = nullptr;
  const POIWORDINFO* wordList = nullptr;
  const POISPELLINFO* spellList = nullptr;
};

template <class P>
Dict DictOf(const P& p) {
  Dict d;
  d.chars = p.siCharNum;
  d.words = p.siWordNum;
  d.spells = p.siSpellNum;
  d.cur = p.pusCurChars;
  d.charSpell = p.pusCharSpell;
  d.wordList = p.pstWordList;
  d.spellList = p.pstSpellList;
  return d;
}

// Each writes at most cap - 1 outputs and returns the number written; a word is written whole
// or not at all, and units outside the dictionary are passed over.
int DecodeChars(const Dict& d, const uint16_t* units, int count, uint16_t* out, int cap);
int DecodeCharNumbers(const Dict& d, const uint16_t* units, int count, uint16_t* out, int cap);
int DecodeSpellNumbers(const Dict& d, const uint16_t* units, int count, uint16_t* out, int cap);
// Initials; `digits` turns full-width digits into ASCII digits.
int DecodeInitials(const Dict& d, const uint16_t* units, int count, char* out, int cap,
                   bool digits);
int DecodeEnglish(const Dict& d, const uint16_t* units, int count, unsigned char* out, int cap);
// Character numbers of GBK characters up to the first one missing (its 0 is written).
int CharNumbers(const Dict& d, const uint16_t* chars, int count, uint16_t* out);

// GBK codes as held in u16 (lead byte low).
inline bool FullWidthDigit(uint16_t code) {
  return (code & 0xFF) == 0xA3 && (code >> 8) >= 0xB0 && (code >> 8) <= 0xB9;
}
inline bool FullWidthLower(uint16_t code) {
  return (code & 0xFF) == 0xA3 && (code >> 8) >= 0xE1 && (code >> 8) <= 0xFA;
}

}  // namespace kqnav::poi
