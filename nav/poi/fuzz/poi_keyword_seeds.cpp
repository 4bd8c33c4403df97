// Seeds of the POI keyword fuzz target (layout in poi_keyword_fuzz.h): from the sample library the
// writer makes, the names, initials, addresses and telephone numbers of its places and the names
// of its roads, in every search type, in each city, in whole-area and small-memory mode, after
// predictive words, and each matched against the place's name.
#include <cstdio>
#include <string>
#include <vector>

#include "poi_fixture.h"
#include "poi_keyword_fuzz.h"

namespace {

namespace pf = kqnav::poifixture;
using namespace poikeyfuzz;

// Characters of text units (word units expand to their characters).
std::vector<uint16_t> Chars(const pf::Library& lib, const pf::Units& units) {
  std::vector<uint16_t> out;
  const size_t c = lib.chars.size();
  for (uint16_t u : units) {
    if (u >= 1 && u <= c) {
      out.push_back(u);
    } else if (u > c && u - c - 1 < lib.words.size()) {
      for (uint16_t w : lib.words[u - c - 1].chars) out.push_back(w);
    }
  }
  return out;
}

std::string Gbk(const pf::Library& lib, const pf::Units& units) {
  std::string s;
  for (uint16_t ch : Chars(lib, units)) {
    const uint16_t g = lib.chars[ch - 1].gbk;
    s += static_cast<char>(g & 0xFF);
    s += static_cast<char>(g >> 8);
  }
  return s;
}

std::string Initials(const pf::Library& lib, const pf::Units& units) {
  std::string s;
  for (uint16_t ch : Chars(lib, units)) {
    const uint16_t spell = lib.chars[ch - 1].spell;
    if (spell >= 1 && spell <= lib.syllables.size()) s += lib.syllables[spell - 1][0];
  }
  return s;
}

uint8_t AreaByte(int32_t code, int userMode = 0) {
  for (int i = 0; i < Count(kAreas); ++i)
    if (kAreas[i] == code) return static_cast<uint8_t>(i | userMode << 6);
  return 0;
}

uint8_t ClassByte(int16_t cls) {
  for (int i = 0; i < Count(kClasses); ++i)
    if (kClasses[i] == cls) return static_cast<uint8_t>(i);
  return 0;
}

struct Seeds {
  std::string dir;
  int n = 0;
  bool ok = true;
  void Add(uint8_t request, int16_t cls, int32_t area, uint8_t place, const std::string& key,
           const std::string& name = std::string(), int userMode = 0) {
    std::string b;
    b += static_cast<char>(request);
    b += static_cast<char>(ClassByte(cls));
    b += static_cast<char>(AreaByte(area, userMode));
    b += static_cast<char>(place);
    b += key;
    if (!name.empty()) {
      b += '\0';
      b += name;
    }
    FILE* f = std::fopen((dir + "/seed" + std::to_string(n++)).c_str(), "wb");
    ok = ok && f != nullptr && std::fwrite(b.data(), 1, b.size(), f) == b.size();
    ok = f != nullptr && std::fclose(f) == 0 && ok;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  Seeds s;
  s.dir = argv[argc - 1];
  const pf::Library lib = pf::SampleLibrary(0);
  for (const pf::Area& prov : lib.provinces) {
    for (const pf::Area& city : prov.children) {
      const int32_t code = prov.code * 10000 + city.code * 100;
      for (const pf::Place& p : city.places) {
        const std::string name = Gbk(lib, p.name), letters = Initials(lib, p.name);
        s.Add(0, 0, code, 0, name, name);
        s.Add(0 | kSmallMemory, 0, code, 0, name);
        s.Add(0 | kWordsFirst, 0, code, 0, name.substr(0, 2), name);
        s.Add(2, 0, code, 0, letters, letters);
        s.Add(2 | kWordsFirst | kSmallMemory, 0, code, 0, letters);
        s.Add(0, p.cls, code, 0, name);
        s.Add(2, p.cls, prov.code * 10000, 0, letters, std::string(), 1);
        s.Add(1, p.cls, code, 0, std::string());
        if (!p.address.empty()) {
          s.Add(6, 0, code, 0, Gbk(lib, p.address));
          s.Add(6 | kInitials | kSmallMemory, 0, code, 0, Initials(lib, p.address));
        }
        if (p.hasTel) {
          s.Add(3, 0, code, 0, std::to_string(p.tel));
          s.Add(3 | kSmallMemory, 0, code, 0, std::to_string(p.tel).substr(2));
        }
      }
      // Street points of each road, crossings of two roads, and the roads' predictive words.
      for (size_t r = 0; r < city.roads.size(); ++r) {
        const pf::Road& road = city.roads[r];
        s.Add(5, 0, code, static_cast<uint8_t>(r + 1), std::string());
        s.Add(5 | kSmallMemory, 0, code, static_cast<uint8_t>(r + 1), std::string());
        const std::string first = Gbk(lib, road.name), firstLetters = Initials(lib, road.name);
        s.Add(kPredictiveOnly, 850, code, 0, first);
        s.Add(kPredictiveOnly | kInitials, 850, code, 0, firstLetters);
        for (const pf::Road& other : city.roads) {
          if (&other == &road) continue;
          s.Add(0 | kWordsFirst, 850, code, 0, first + "\xA3\xAD" + Gbk(lib, other.name));
          s.Add(2, 850, code, 0, firstLetters + "-" + Initials(lib, other.name));
        }
        s.Add(5, 850, code, 0, std::string());
      }
    }
  }
  // Around each point, near and far, with and without a keyword and a class.
  for (int i = 0; i < Count(kPoints); ++i) {
    s.Add(4, 0, 0, static_cast<uint8_t>(i << 2), std::string());
    s.Add(4, 101, 0, static_cast<uint8_t>(i << 2 | 3 << 5), Gbk(lib, {10}));
    s.Add(4 | kInitials, 0, 0, static_cast<uint8_t>(i << 2 | 1 << 5), "D");
  }
  // The whole country and a province, English and traditional script, the user library first,
  // alone and off.
  const std::string beijing = Gbk(lib, {1, 2});
  s.Add(0, 0, 0, 0, beijing);
  s.Add(0 | 1 << kLanguageShift, 0, 110000, 0, beijing, std::string(), 1);
  s.Add(0 | 2 << kLanguageShift, 0, 110100, 0, Gbk(lib, {6}), std::string(), 2);
  s.Add(kPredictiveOnly, 0, 110100, 0, beijing.substr(0, 2), std::string(), 1);
  // Keywords at the bounds of their searches.
  s.Add(2, 0, 110100, 0, std::string(64, 'B'));
  s.Add(3, 0, 110100, 0, std::string(32, '1'));
  s.Add(0, 0, 110100, 0, std::string(128, '\xB1'));
  if (!s.ok) std::fprintf(stderr, "cannot write the seeds into %s\n", s.dir.c_str());
  return s.ok ? 0 : 1;
}
