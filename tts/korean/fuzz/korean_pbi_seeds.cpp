// Writes the seed files of the ".pbi" fuzz target into the folder given: the language's weights
// text, and copies with a line cut short, an index past the table, a line without a tab and
// Windows line ends.
#include <stdio.h>

#include <string>
#include <vector>

#include "korean_voice.h"
#include "korean_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string sample = korean::voice::PhraseBreakWeightsText();
  std::string crlf;
  for (char c : sample) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::vector<std::string> texts = {
      sample,
      "PBWeight\t1 1\nPBSyllCnt\t4\n",
      sample + "PBSyllCnt\t99999 1\nPBSyllCnt\t-3 1\n",
      "PBWeight 1 1 0.8\n" + sample,
      crlf,
  };
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(k);
    if (!korean::writer::WriteFile(path, texts[k])) {
      perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
