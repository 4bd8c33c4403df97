// The generated word-to-tag tables (zh_lexicon_data.cpp, from tools/gen_zh_lexicon.py): keys in
// LexiconKey packing, sorted as unsigned numbers word by word; one tag letter per row.
#pragma once

#include <stdint.h>

namespace zh {

extern const uint32_t kShortKeys[];  // words of 1 to 4 bytes: key word 0
extern const char kShortTags[];
extern const int kShortCount;
extern const uint32_t kPos2Keys[][2];  // 5 to 8 bytes
extern const char kPos2Tags[];
extern const int kPos2Count;
extern const uint32_t kPos3Keys[][3];  // 9 to 12 bytes
extern const char kPos3Tags[];
extern const int kPos3Count;
extern const uint32_t kPos4Keys[][4];  // 13 to 16 bytes
extern const char kPos4Tags[];
extern const int kPos4Count;

}  // namespace zh
