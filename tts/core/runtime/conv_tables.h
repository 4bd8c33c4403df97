// Sorted tables of the UTF-8 conversions (generated into conv_tables.cpp).
#pragma once

#include <stdint.h>

struct Gb18030Pair {
  uint16_t nCodePoint;
  uint16_t nGb;  // high byte first
};

struct TradToSimp {
  uint32_t nUtf8;  // the three UTF-8 bytes, big-endian
  uint16_t nGb;    // GB code of the simplified form, high byte first
};

struct Ksx1001Pair {
  int32_t nUtf8;  // the two or three UTF-8 bytes, big-endian
  uint16_t nEuckr;
};

extern const int kGb18030PairCount;
extern const Gb18030Pair kGb18030Pairs[];
extern const int kTradToSimpCount;
extern const TradToSimp kTradToSimp[];
extern const int kKsx1001PairCount;
extern const Ksx1001Pair kKsx1001Pairs[];
