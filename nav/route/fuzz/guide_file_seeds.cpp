// Writes seed inputs of the guide-route file fuzz target (files without their check code):
//   guide_file_fuzz_seeds file <folder>
#include <cstdio>
#include <string>

#include "guide_file_fixture.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "file") {
    std::fprintf(stderr, "usage: %s file <folder>\n", argv[0]);
    return 2;
  }
  namespace gf = kqroute::guidefile;
  // The last: a road ahead of the simulated car too far away for any foot or nearest point.
  const gf::Bytes seeds[] = {gf::GoodFile(1, 2), gf::GoodFile(3, 4), gf::GoodFile(8, 20),
                             gf::GoodFile(3, 20, 2)};
  int n = 0;
  for (const gf::Bytes& s : seeds) {
    const std::string path = std::string(argv[2]) + "/file" + std::to_string(n++);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    const bool ok = std::fwrite(s.data() + 4, 1, s.size() - 4, f) == s.size() - 4;
    if (std::fclose(f) != 0 || !ok) return 1;
  }
  return 0;
}
