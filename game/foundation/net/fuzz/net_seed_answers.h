// Well-formed response packets of every service, built field by field: the
// fuzz target's seeds and the damaged-answer test's starting points; Answer
// also builds the packet layer tests' responses.
#ifndef VAYLO_NET_FUZZ_NET_SEED_ANSWERS_H
#define VAYLO_NET_FUZZ_NET_SEED_ANSWERS_H

#include <stdint.h>

#include <string>
#include <vector>

namespace net_seeds {

inline std::string Be16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
inline std::string Be32(uint32_t v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }
// A text: 16-bit byte count and the bytes.
inline std::string Text(const std::string& utf8) {
  return Be16(static_cast<uint32_t>(utf8.size())) + utf8;
}

// A response packet: version 1, header of 3 words, payload length, type.
inline std::string Answer(uint8_t type, const std::string& payload) {
  std::string p(6, '\0');
  p[0] = 1;
  p[1] = 3;
  p[2] = static_cast<char>(payload.size() >> 8);
  p[3] = static_cast<char>(payload.size());
  p[4] = static_cast<char>(type);
  return p + payload;
}

inline std::vector<std::string> SeedAnswers() {
  return {
      Answer(87, std::string("\x01\x05\x02", 3) + Be32(1) + Text("ab") + Be32(2) + Text("c")),
      Answer(128, "\x01\x02" + Be32(9) + "xyzr"),
      Answer(135, Be16(2) + Be32(1) + Be16(0x8001) + Be32(2) + Be16(1) + "a" + Be16(0) + Be32(3) +
                      Be16(0) + Be32(4) + Be16(0) + Be16(2) + "zz" + "r"),
      Answer(136, Be16(0x1000) + Be16(2) + "ab" + Be16(1) + "c"),
      Answer(117,
             Be32(1) + Be16(2) + Be32(1) + Be16(2) + Be16(3) + Be32(4) + Be16(5) + Be16(6) + "r"),
      Answer(119, Be16(2) + Be32(10) + Text("first") + Be32(11) + Text("second") + "r"),
      Answer(133, Be32(5) + "s" + "\x02" + Be32(1) + Be16(0x8000) + Be16(1) + "a" + Be16(0) +
                      Be32(2) + Be16(0) + Be16(0) + Be16(2) + "bc"),
      Answer(1,
             std::string("\x03\x04", 2) + Be16(2) + "-" + "ab" + "\x03\x09" + Be16(1) + "-" + "c"),
      Answer(200, "free form"),
  };
}

}  // namespace net_seeds

#endif  // VAYLO_NET_FUZZ_NET_SEED_ANSWERS_H
