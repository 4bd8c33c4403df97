// Writes the Korean voice into the folder given: znt_ko_KR.pb, .pbi, .cart, .symbol and the
// synthetic voice znt_ko_KR_<variant>.qs, .dt, .am, .cfg of every label variant.
#include <stdio.h>

#include "korean_voice.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  if (!korean::voice::WriteAll(argv[1])) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
