// Phone information records and the POS numbers they carry.
#include <stdlib.h>
#include <string.h>

#include "chinese.h"

int CHINESE_InitInfoLab(ChineseInfoLab* lab) {
  if (!lab) return -1;
  lab->count = 0;
  lab->entries = nullptr;
  return 0;
}

int CHINESE_ClearInfoLab(ChineseInfoLab* lab) {
  if (!lab) return -1;
  if (lab->count > 0) free(lab->entries);
  lab->entries = nullptr;
  lab->count = 0;
  return 0;
}

int CHINESE__PosNumber(const char* pos) {
  if (!pos) return 0;
  if (strcmp(pos, "nx") == 0) return 2;
  if (pos[0] == '\0' || pos[1] != '\0') return 0;
  // Letters without a number (g, h, k, q, w, x, y) and 15, which no text has, stay 0.
  static const struct {
    char letter;
    int number;
  } kNumbers[] = {{'p', 1},  {'a', 3},  {'c', 4},  {'b', 5},  {'e', 6},  {'d', 7},  {'f', 8},
                  {'i', 9},  {'j', 10}, {'m', 11}, {'l', 12}, {'o', 13}, {'n', 14}, {'s', 16},
                  {'r', 17}, {'u', 18}, {'t', 19}, {'v', 20}, {'z', 21}};
  for (const auto& row : kNumbers)
    if (row.letter == pos[0]) return row.number;
  return 0;
}
