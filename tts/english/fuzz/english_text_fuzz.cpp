// Arbitrary bytes as one English sentence through the English text module alone: accent folding,
// reading marks, the library's text analysis (numbers, money, dates, times, abbreviations and
// letters read out as words), long sentences cut into pieces, and one label per segment.
#include <cstddef>
#include <cstdint>

#include "module_text_fuzz.h"
#include "usenglish.h"
#include "znt_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ttsfuzz::RunModuleText(data, size, ZNT_LANG_US_ENGLISH, USENGLISH_SetAPIs);
}
