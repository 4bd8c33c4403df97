// Writes the seeds of the key-set, font-metrics, text-model and record fuzz
// target into the folder given last.
#include <stdio.h>

#include <string>

#include "TextRecordSeeds.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[argc - 1];
  bool ok = true;
  int n = 0;
  for (const text_record_seeds::Bytes& seed : text_record_seeds::Seeds()) {
    FILE* f = fopen((dir + "/seed" + std::to_string(n++)).c_str(), "wb");
    if (f == nullptr) return 1;
    ok = fwrite(seed.data(), 1, seed.size(), f) == seed.size() && ok;
    ok = fclose(f) == 0 && ok;
  }
  return ok ? 0 : 1;
}
