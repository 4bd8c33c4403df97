// Seeds of the pack-format fuzz target: the pack's texts (the two formats
// among them) as 4 bytes of value and two bytes a character, one file each.
#include <stdio.h>

#include <string>

#include "ShellPack.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int n = 0;
  for (const shellpack::Text& text : shellpack::kTexts) {
    std::string bytes = {'\x39', '\x30', 0, 0};  // 12345
    for (const char* c = text.en; *c != 0; ++c) {
      bytes.push_back(*c);
      bytes.push_back(0);
    }
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return 0;
}
