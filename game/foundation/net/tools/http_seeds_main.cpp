// Writes well-formed HTTP answers as the HTTP fuzz target's seeds into the
// folder given on the command line.
#include <stdio.h>

#include <string>

#include "../fuzz/http_seed_answers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  int index = 0;
  for (const std::string& answer : http_seeds::SeedAnswers()) {
    std::string path = std::string(argv[1]) + "/http" + std::to_string(index++) + ".bin";
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(answer.data(), 1, answer.size(), f) != answer.size()) {
      fprintf(stderr, "cannot write %s\n", path.c_str());
      if (f != nullptr) fclose(f);
      return 1;
    }
    fclose(f);
  }
  return 0;
}
