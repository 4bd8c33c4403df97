/*
 * Generates two repeatable benchmark libraries in memory, both starting from SearchLibrary and
 * driven by random generators with fixed seeds. The search-around library copies the template city
 * into a 2 x 2 block of cities and notes the positions as it draws them. The keyword library swaps
 * in its own dictionary, fills the template city, then lists expanded names and positions in
 * PlaceOrder order, the numbering of the place file. The order of the draws is part of the data:
 * an added or moved draw changes what follows it.
 */
#include "poi_bench_data.h"

#include <random>
#include <string>
#include <utility>

namespace kqnav::poifixture {

AroundData AroundProvince() {
  AroundData d;
  d.lib = SearchLibrary();
  // A copy, so that SearchCity(d.lib) still finds the template city while the new cities are
  // collected here.
  Area prov = d.lib.provinces[0];
  prov.children.clear();
  std::mt19937 rng(5);
  // Scaled by 4 and 3 below, the draws reach 124996 and 83331; the place file divides offsets by
  // the same steps, so positions survive exactly.
  std::uniform_int_distribution<int32_t> dx(0, 31249), dy(0, 27777), ch(1, 26);
  for (int c = 0; c < kAroundCities; ++c) {
    Area city = SearchCity(d.lib);
    city.code = static_cast<uint8_t>(c + 1);
    city.children.clear();
    city.spell = "CITY";
    for (int m = 0; m < kAroundSide * kAroundSide; ++m) {
      // City c = 3 starts at column 10, row 10, so its mesh m = 37 lands at column 17, row 13.
      const int col = (c % 2) * kAroundSide + m % kAroundSide,
                row = (c / 2) * kAroundSide + m / kAroundSide;
      for (int i = 0; i < kAroundPerMesh; ++i) {
        // One draw after another (an argument list's order is the compiler's): the character,
        // then the place's offsets down and across.
        const auto character = static_cast<uint16_t>(ch(rng));
        const int32_t down = 3 * dy(rng);
        const int32_t across = 4 * dx(rng);
        Place p = PlaceAt(static_cast<uint16_t>(101 + 100 * (i % 3)), col, row, across, down,
                          {character});
        d.places.push_back({p.lon, p.lat});
        city.places.push_back(std::move(p));
      }
    }
    prov.children.push_back(std::move(city));
  }
  d.lib.provinces = {prov};
  d.lib.classes = {{0, {1}, "One", {}}, {1, {2}, "Two", {}}, {2, {3}, "Three", {}}};
  const Place& corner = d.lib.provinces[0].children[0].places[0];
  d.west = corner.lon - corner.lon % 125000;
  d.north = corner.lat;
  return d;
}

uint16_t KeywordGbk(int c) {
  const int i = c - 1;
  // There are 94 second bytes from 0xA1 per lead byte: c = 95 gives i = 94, hence 0xA1B1.
  return static_cast<uint16_t>((0xA1 + i % 94) << 8 | (0xB0 + i / 94));
}

KeywordData KeywordCity(int places) {
  constexpr int kWords = 300;
  KeywordData c;
  c.lib = SearchLibrary();
  Library& lib = c.lib;
  lib.chars.clear();
  lib.syllables.clear();
  for (int i = 0; i < 26; ++i) lib.syllables.push_back(std::string(1, static_cast<char>('A' + i)));
  for (int i = 1; i <= kKeywordChars; ++i)
    lib.chars.push_back({KeywordGbk(i), KeywordGbk(i), static_cast<uint16_t>(1 + i % 26)});
  std::mt19937 rng(2024);
  // Character frequencies fall with rank, as in place names.
  std::vector<double> weights(kKeywordChars);
  for (int i = 0; i < kKeywordChars; ++i) weights[i] = 1.0 / (i + 1);
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  lib.words.clear();
  for (int w = 0; w < kWords; ++w) {
    Word word;
    const int len = 2 + w % 2;
    for (int j = 0; j < len; ++j) {
      word.chars.push_back(static_cast<uint16_t>(1 + pick(rng)));
      word.spells.push_back(lib.chars[word.chars.back() - 1].spell);
    }
    lib.words.push_back(word);
  }
  std::uniform_int_distribution<int> length(2, 6), wordPick(0, kWords - 1), chance(0, 9);
  Area& city = SearchCity(lib);
  city.places.reserve(static_cast<size_t>(places));
  for (int i = 0; i < places; ++i) {
    Units name;
    const int len = length(rng);
    for (int j = 0; j < len; ++j) {
      if (chance(rng) == 0) {
        // Word units follow the 3000 characters and run from 3001 to 3300.
        name.push_back(static_cast<uint16_t>(kKeywordChars + 1 + wordPick(rng)));
      } else {
        name.push_back(static_cast<uint16_t>(1 + pick(rng)));
      }
    }
    const int mesh = i / 400;  // 1,250 meshes of 400 places
    // Place 16500 falls in mesh 41, so column 1, row 1, with offsets 4 * 100 * 50 = 20000 and 3 *
    // 6 = 18.
    city.places.push_back(PlaceAt(101, mesh % 40, mesh / 40, 4 * (i % 400) * 50,
                                  3 * ((i / 400) % 7), std::move(name)));
  }
  for (size_t k : PlaceOrder(city)) {
    const Place& p = city.places[k];
    std::vector<uint16_t> chars;
    for (uint16_t u : p.name) {
      if (u <= kKeywordChars) {
        chars.push_back(u);
      } else {
        const Word& w = lib.words[u - kKeywordChars - 1];
        chars.insert(chars.end(), w.chars.begin(), w.chars.end());
      }
    }
    c.expanded.push_back(chars);
    c.where.push_back({p.lon, p.lat});
  }
  return c;
}

}  // namespace kqnav::poifixture
