// Writer of settings.dat files for tests and fuzz seeds, sound or damaged:
// per table a count and its entries; counts and string sizes may be given
// falsely to make damaged files.
#ifndef VAYLO_FLIGHT_SETTINGSWRITER_H
#define VAYLO_FLIGHT_SETTINGSWRITER_H

#include <stdint.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

namespace settingswriter {

using Bytes = std::vector<uint8_t>;

struct Settings {
  std::vector<std::pair<int32_t, int32_t>> ints;
  std::vector<std::pair<int32_t, float>> floats;
  std::vector<std::pair<int32_t, int32_t>> booleans;
  std::vector<std::pair<int32_t, std::string>> strings;
  // When set, written in place of the true count of table i (0 ints .. 3 strings).
  bool overrideCount[4] = {false, false, false, false};
  int32_t count[4] = {0, 0, 0, 0};
  // When set, written in place of every string's true size.
  bool overrideSize = false;
  int32_t size = 0;
};

inline void Put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline Bytes Build(const Settings& s) {
  Bytes out;
  auto count = [&](int table, size_t real) {
    Put32(out, static_cast<uint32_t>(s.overrideCount[table] ? s.count[table]
                                                            : static_cast<int32_t>(real)));
  };
  count(0, s.ints.size());
  for (const auto& [k, v] : s.ints) {
    Put32(out, static_cast<uint32_t>(k));
    Put32(out, static_cast<uint32_t>(v));
  }
  count(1, s.floats.size());
  for (const auto& [k, v] : s.floats) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    Put32(out, static_cast<uint32_t>(k));
    Put32(out, bits);
  }
  count(2, s.booleans.size());
  for (const auto& [k, v] : s.booleans) {
    Put32(out, static_cast<uint32_t>(k));
    Put32(out, static_cast<uint32_t>(v));
  }
  count(3, s.strings.size());
  for (const auto& [k, v] : s.strings) {
    Put32(out, static_cast<uint32_t>(k));
    Put32(out, static_cast<uint32_t>(s.overrideSize ? s.size : static_cast<int32_t>(v.size())));
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}

// A store's worth of every kind, for tests and seeds.
inline Settings Sample() {
  Settings s;
  for (int i = 0; i < 7; ++i) s.ints.push_back({0x100 + i, i * 1000 - 3});
  s.floats = {{0x2E530077, -0.55f}, {0x2DBCFB30, 0.0f}, {0x12D90A17, -0.8f}};
  s.booleans = {{0x13736799, 1}, {0x3EA7F665, 0}};
  s.strings = {{0x7001, std::string("name\0", 5)}, {0x7002, std::string("\x01\x02\x03", 3)}};
  return s;
}

}  // namespace settingswriter

#endif  // VAYLO_FLIGHT_SETTINGSWRITER_H
