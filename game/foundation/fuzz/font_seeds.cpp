// Seeds of game_font_fuzz: two faces of the Debian package fonts-dejavu-core (its licence in
// /usr/share/doc/fonts-dejavu-core/copyright) copied as they are, the first 4 KiB of one, and
// one whose em is 16 units instead of 2048, so that every glyph is over a hundred ems large.
// Usage: vaylo_font_seeds <folder>
#include <stdint.h>
#include <stdio.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const char* const faces[] = {"DejaVuSansMono.ttf", "DejaVuSerif.ttf"};
  for (const char* face : faces) {
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + face, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (bytes.size() < 4096) {
      fprintf(stderr, "%s missing (fonts-dejavu-core)\n", face);
      return 1;
    }
    std::ofstream(dir + face, std::ios::binary).write(bytes.data(), bytes.size());
    if (std::string(face) != "DejaVuSansMono.ttf") continue;
    std::ofstream(dir + "DejaVuSansMono-cut.ttf", std::ios::binary).write(bytes.data(), 4096);
    std::vector<char> tiny = bytes;
    const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<uint8_t>(tiny[i])); };
    const size_t tables = byte(4) << 8 | byte(5);
    for (size_t i = 0; i < tables && 12 + 16 * i + 16 <= tiny.size(); ++i) {
      const size_t rec = 12 + 16 * i;
      if (std::string(tiny.data() + rec, 4) != "head") continue;
      const size_t off =
          byte(rec + 8) << 24 | byte(rec + 9) << 16 | byte(rec + 10) << 8 | byte(rec + 11);
      if (off + 20 > tiny.size()) return 1;
      tiny[off + 18] = 0;
      tiny[off + 19] = 16;  // unitsPerEm
    }
    std::ofstream(dir + "DejaVuSansMono-tiny-em.ttf", std::ios::binary)
        .write(tiny.data(), tiny.size());
  }
  return 0;
}
