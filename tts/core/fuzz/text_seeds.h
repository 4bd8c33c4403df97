// Seed writer of the text fuzz targets: each text into a file of its own in the folder given.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace ttsfuzz {

// Writes texts[i] to <folder>/seed<i>; the program's exit status (2 for a wrong call).
inline int WriteTextSeeds(int argc, char** argv, const std::vector<std::string>& texts) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(i);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok =
        f != nullptr && std::fwrite(texts[i].data(), 1, texts[i].size(), f) == texts[i].size();
    if (f == nullptr || std::fclose(f) != 0 || !ok) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace ttsfuzz
