// The readings of the Mandarin words that the per-character reading tables read wrong
// (tools/gen_zh_word_readings.py), sorted by their GBK bytes.
#pragma once

struct ChineseWordReading {
  const char* word;      // GBK, two characters or more
  const char* readings;  // one reading name per character, blank-separated
};
extern const ChineseWordReading kChineseWordReadings[];
extern const int kChineseWordReadingCount;
