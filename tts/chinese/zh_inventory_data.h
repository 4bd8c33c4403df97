// The reading inventory: toned Mandarin syllable names, id i at index i - 1.
#pragma once

enum { kChineseReadingCount = 1618 };
extern const char* const kChineseReadingNames[kChineseReadingCount];
