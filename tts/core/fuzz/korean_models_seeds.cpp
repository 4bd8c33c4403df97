// Seeds of ttsznt_korean_models_fuzz: the small Korean test voice's ".cart" and ".pb" models, each
// behind the byte that picks it.
// Usage: ttsznt_korean_models_seeds <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "korean_voice.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  // The voice is written into the seed folder, its two models read back, and its files removed.
  if (!korean::voice::WriteLanguageFiles(dir)) return 1;
  bool ok = true;
  const char* const models[2] = {"znt_ko_KR.cart", "znt_ko_KR.pb"};
  for (int i = 0; i < 2; ++i) {
    std::vector<unsigned char> bytes = {static_cast<unsigned char>(i)};
    FILE* in = std::fopen((dir + models[i]).c_str(), "rb");
    if (in == nullptr) return 1;
    int c;
    while ((c = std::fgetc(in)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(in);
    FILE* out = std::fopen((dir + (i == 0 ? "cart" : "phrase-break")).c_str(), "wb");
    ok = out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
         std::fclose(out) == 0 && ok;
  }
  for (const char* name : {"znt_ko_KR.cart", "znt_ko_KR.pb", "znt_ko_KR.pbi", "znt_ko_KR.symbol"})
    std::remove((dir + name).c_str());
  return ok ? 0 : 1;
}
