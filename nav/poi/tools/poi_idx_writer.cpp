// Keyword index writer for generated POI libraries.
#include "poi_idx_writer.h"

#include <algorithm>
#include <cstdio>

#include "poi_idx_format.h"

namespace kqnav::poifixture {
namespace {

namespace ix = kqnav::poiidx;

// Stores v little-endian over four bytes that must already exist; b is not grown here, so offsets
// can be filled in after their space is reserved.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Add32(std::vector<uint8_t>& b, uint32_t v) {
  b.resize(b.size() + 4);
  Put32(b, b.size() - 4, v);
}
void Add16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

// Units in a name are 1-based: 1..c are characters and c+1 onwards are words, so unit u owns
// terms[u - 1]. Postings carry k, the rank in PlaceOrder, not the index into city.places.
IdxCity IndexCity(const Library& lib, const Area& city, int32_t code) {
  IdxCity out;
  out.key = static_cast<int16_t>(code / 100);
  const size_t c = lib.chars.size();
  out.terms.resize(c + lib.words.size());
  const std::vector<size_t> order = PlaceOrder(city);
  auto letter = [&](uint16_t ch) -> char {
    if (ch == 0 || ch > c) return 0;
    const uint16_t s = lib.chars[ch - 1].spell;
    return s > 0 && s <= lib.syllables.size() && !lib.syllables[s - 1].empty()
               ? lib.syllables[s - 1][0]
               : 0;
  };
  for (size_t k = 0; k < order.size(); ++k) {
    const Units& name = city.places[order[k]].name;
    uint32_t pos = 0;
    std::string initials;
    for (size_t i = 0; i < name.size(); ++i) {
      const uint16_t u = name[i];
      const uint16_t after = i + 1 < name.size() ? name[i + 1] : 0;
      // An unknown unit is skipped without advancing pos, so later characters close up over it.
      if (u == 0 || u > out.terms.size()) continue;
      std::vector<uint16_t> chars;
      if (u <= c) {
        chars.push_back(u);
      } else {
        chars = lib.words[u - c - 1].chars;
        // A word is posted at its first character's position, and its characters are posted again
        // below. With c = 100, name {5, 103} and word 103 = {7, 8}, the postings (position, next)
        // are 5 (0, 103), 103 (1, 0), 7 (1, 8) and 8 (2, 0).
        if (pos <= ix::kKwMaxPos)
          out.terms[u - 1].push_back({ix::KwEntry(static_cast<uint32_t>(k), pos), after});
      }
      for (size_t j = 0; j < chars.size(); ++j) {
        const uint32_t at = pos + static_cast<uint32_t>(j);
        const uint16_t next = j + 1 < chars.size() ? chars[j + 1] : after;
        if (at <= ix::kKwMaxPos)
          out.terms[chars[j] - 1].push_back({ix::KwEntry(static_cast<uint32_t>(k), at), next});
        if (const char l = letter(chars[j])) initials += l;
      }
      pos += static_cast<uint32_t>(chars.size());
    }
    // Positions here count letters, not characters, since characters without a spelling add none.
    // "BJX" gives pair B,J at 0 with next 24 (X) and pair J,X at 1 with next 0, meaning no third
    // letter.
    for (size_t i = 0; i + 1 < initials.size() && i <= ix::kSpMaxPos; ++i) {
      const uint32_t next =
          i + 2 < initials.size() ? static_cast<uint32_t>(initials[i + 2] - 'A' + 1) : 0;
      out.initials[initials[i] - 'A'][initials[i + 1] - 'A'].push_back(
          ix::SpEntry(static_cast<uint32_t>(k), next, static_cast<uint32_t>(i)));
    }
  }
  for (auto& t : out.terms) {
    std::stable_sort(t.begin(), t.end(), [](const IdxPosting& a, const IdxPosting& b) {
      return ix::KwPlace(a.entry) != ix::KwPlace(b.entry)
                 ? ix::KwPlace(a.entry) < ix::KwPlace(b.entry)
                 : ix::KwPos(a.entry) < ix::KwPos(b.entry);
    });
  }
  return out;
}

std::vector<uint8_t> KeyIndexBytes(const std::vector<IdxCity>& cities) {
  std::vector<uint8_t> b(ix::kHeadSize, 0);
  b[0] = 'K';
  b[1] = 'Q';
  Add32(b, static_cast<uint32_t>(cities.size()));
  const size_t records = b.size();
  // All city records are reserved first, so that each can receive its offsets once its data has
  // been appended. Offsets count from the start of the buffer.
  b.resize(records + ix::kCitySize * cities.size(), 0);
  for (size_t i = 0; i < cities.size(); ++i) {
    const IdxCity& city = cities[i];
    const size_t rec = records + ix::kCitySize * i;
    b[rec + ix::kCityKey] = static_cast<uint8_t>(city.key);
    b[rec + ix::kCityKey + 1] = static_cast<uint8_t>(static_cast<uint16_t>(city.key) >> 8);
    // Keyword directory, then the posting lists with their next units.
    const size_t dir = b.size();
    b.resize(dir + ix::kDirEntrySize * city.terms.size(), 0);
    for (size_t t = 0; t < city.terms.size(); ++t) {
      const auto& list = city.terms[t];
      // An empty list keeps the zero count and zero offset from the resize.
      if (list.empty()) continue;
      Put32(b, dir + 8 * t, static_cast<uint32_t>(list.size()));
      Put32(b, dir + 8 * t + 4, static_cast<uint32_t>(b.size()));
      // All entries come before all next units: a list of 3 takes 12 + 6 bytes, with its next
      // units starting 12 bytes in.
      for (const IdxPosting& e : list) Add32(b, e.entry);
      for (const IdxPosting& e : list) Add16(b, e.next);
    }
    // With noDirectory the directory bytes are still written, but the record's offset stays 0.
    if (!city.noDirectory) Put32(b, rec + ix::kCityDirOff, static_cast<uint32_t>(dir));
    // Initials table; each block's lists follow one another.
    const size_t table = b.size();
    b.resize(table + ix::kSpellTableSize, 0);
    for (int l1 = 0; l1 < ix::kSpellLetters; ++l1) {
      for (int l2 = 0; l2 < ix::kSpellLetters; ++l2) {
        // The first 8 bytes of each block stay zero, hence l2 + 1: pair B,J lies 80 bytes into
        // block 1.
        const size_t e = table + ix::kSpellBlockSize * l1 + 8 * (l2 + 1);
        Put32(b, e, static_cast<uint32_t>(city.initials[l1][l2].size()));
        Put32(b, e + 4, static_cast<uint32_t>(b.size()));
        for (uint32_t v : city.initials[l1][l2]) Add32(b, v);
      }
    }
    Put32(b, rec + ix::kCitySpellOff, static_cast<uint32_t>(table));
  }
  return b;
}

bool WriteKeyIndex(const std::string& path, const std::vector<IdxCity>& cities) {
  const std::vector<uint8_t> b = KeyIndexBytes(cities);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose runs first so the file is closed even after a short write, and a failed final flush
  // also gives false.
  return std::fclose(f) == 0 && ok;
}

}  // namespace kqnav::poifixture
