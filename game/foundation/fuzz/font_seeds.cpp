// Seeds of game_font_fuzz: two faces of the Debian package fonts-dejavu-core (its licence in
// /usr/share/doc/fonts-dejavu-core/copyright) copied as they are, and the first 4 KiB of one.
// Usage: vaylo_font_seeds <folder>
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
    if (std::string(face) == "DejaVuSansMono.ttf")
      std::ofstream(dir + "DejaVuSansMono-cut.ttf", std::ios::binary).write(bytes.data(), 4096);
  }
  return 0;
}
