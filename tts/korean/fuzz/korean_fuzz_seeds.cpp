// Writes the seed sentences of the Korean text fuzz target (EUC-KR) into the folder given.
#include <stdio.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const char* const seeds[] = {
      "\xB3\xAA\xB4\xC2 [sp1] \xC7\xD0\xB1\xB3\xBF\xA1 [sp2] \xB0\xA3\xB4\xD9",  // 나는 학교에 간다
      "(\xC1\xD6\xC0\xC7) \xBB\xE7\xC7\xD7",                                     // (주의) 사항
      "KBS\xB0\xA1 3.5 12% 10km (abc) e-mail ... \xC1\xA6 \xBB\xF5",  // KBS가 ... 제 새
      "\xC7\xD2 \xBD\xE1\xB5\xB5\xB5\xC7\xB4\xC2\xB5\xA5 a.b 3D?",
  };
  int n = 0;
  for (const char* s : seeds) {
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n++);
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr || fputs(s, f) < 0 || fclose(f) != 0) {
      perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
