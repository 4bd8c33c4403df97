// Generated tables of the Korean front end (korean_hangul_data.cpp, tools/gen_hangul_tables.py).
#pragma once

#include <stdint.h>

namespace korean {

constexpr int kSyllableCount = 2350;
constexpr int kHanjaCount = 4888;
constexpr int kHanjaReadingCount = 473;

// Johab code of each KS X 1001 syllable, index (lead - 0xB0) * 94 + trail - 0xA1.
extern const uint16_t kSyllableJohab[kSyllableCount];

// A reading (EUC-KR syllable) and the number of the first Hanja that has it.
struct HanjaReading {
  uint8_t lead;
  uint8_t trail;
  uint16_t first;
};
extern const HanjaReading kHanjaReadings[kHanjaReadingCount];

}  // namespace korean
