// Writes the palette fuzz seeds into a folder: the first byte of each seed
// selects the form (0 PNG chunks, 1 raw entries), the rest is the stream.
#include <stdio.h>

#include <string>

#include "PngChunkWriter.h"

namespace {

bool WriteSeed(const std::string& path, uint8_t form, const pngchunk::Bytes& data) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(&form, 1, 1, f) == 1 && fwrite(data.data(), 1, data.size(), f) == data.size();
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  int n = 0;
  for (const pngchunk::Bytes& seed : pngchunk::SamplePalettes())
    ok = WriteSeed(dir + "/png" + std::to_string(n++), 0, seed) && ok;
  ok = WriteSeed(dir + "/raw", 1, pngchunk::Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) && ok;
  return ok ? 0 : 1;
}
