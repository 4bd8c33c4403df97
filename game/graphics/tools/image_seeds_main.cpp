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
  // A 1 x 1 PNG whose suggested-palette chunk claims 256 MiB and whose file ends 25 bytes into
  // it: the decoder must refuse it without asking for the memory the length field names.
  const imagewriters::Bytes tiny =
      imagewriters::TrueColorPng(1, 1, false, [](int, int) { return 0xFF102030u; }).Build();
  seeds.emplace_back("png_splt_256mib",
                     imagewriters::WithChunk(tiny, "sPLT", imagewriters::Bytes(25, 8), 256u << 20));
  for (const auto& [name, bytes] : seeds) {
    const std::string path = std::string(argv[1]) + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (fclose(f) != 0 || !ok) return 1;
  }
  return 0;
}
