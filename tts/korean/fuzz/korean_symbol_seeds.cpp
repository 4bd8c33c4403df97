// Writes the seed dictionaries of the ".symbol" fuzz target into the folder given: the sample
// dictionary and its damaged variants.
#include <stdio.h>

#include <string>

#include "korean_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string sample = korean::writer::SampleSymbolText();
  auto texts = korean::writer::DamagedSymbolTexts(sample);
  texts.insert(texts.begin(), sample);
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(k);
    if (!korean::writer::WriteFile(path, texts[k])) {
      perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
