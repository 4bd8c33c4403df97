// Writes the small Chinese voice (znt_zh_CN_f01.qs, .dt, .am, .cfg, znt_zh_CN.pb, znt_zh_CN.cart)
// into the folder given.
#include <stdio.h>

#include "chinese_voice.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  if (!zh::voice::WriteChineseVoice(argv[1])) {
    perror(argv[1]);
    return 1;
  }
  return 0;
}
