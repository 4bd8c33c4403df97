// English words read as a whole by the Mandarin front end (tools/gen_zh_english.py).
#pragma once

#include "chinese_g2p.h"

enum { kChineseEnglishWordCount = 6848 };
// Sorted under CHINESE_word_casecmp.
extern const ChineseEnglishWord kChineseEnglishWords[kChineseEnglishWordCount];
