// Seed tools of the net fuzz targets: each answer written whole as
// <folder>/<stem><n>.bin, the folder given on the command line.
#ifndef VAYLO_NET_TOOLS_SEED_FILES_H
#define VAYLO_NET_TOOLS_SEED_FILES_H

#include <stdio.h>

#include <string>
#include <vector>

namespace seed_files {

inline int WriteAll(int argc, char** argv, const char* stem,
                    const std::vector<std::string>& answers) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  int index = 0;
  for (const std::string& answer : answers) {
    const std::string path = std::string(argv[1]) + "/" + stem + std::to_string(index++) + ".bin";
    FILE* f = fopen(path.c_str(), "wb");
    bool ok = f != nullptr && fwrite(answer.data(), 1, answer.size(), f) == answer.size();
    if (f != nullptr) ok = fclose(f) == 0 && ok;
    if (!ok) {
      fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace seed_files

#endif  // VAYLO_NET_TOOLS_SEED_FILES_H
