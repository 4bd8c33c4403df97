// Writes the image fixtures into a folder: seeds of the image fuzz target,
// with the stored surface descriptions that name the target's resources.
#include <stdio.h>

#include <string>

#include "../fuzz/image_resources.h"
#include "ImageFixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  auto seeds = imagewriters::Fixtures();
  for (auto& seed : image_resources::DescriptionSeeds()) seeds.push_back(seed);
  for (const auto& [name, bytes] : seeds) {
    const std::string path = std::string(argv[1]) + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (fclose(f) != 0 || !ok) return 1;
  }
  return 0;
}
