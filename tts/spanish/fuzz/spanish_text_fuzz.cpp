// Arbitrary bytes as one Spanish sentence through the Spanish text module alone: the conversion to
// ISO-8859-1 and its tidying, the library's tokenizer with the module's token expansion (numbers,
// ordinals, money, dates, times, abbreviations and letters read out as words), lexicon and
// letter-to-sound rules, phrasing, end tones, long sentences cut into pieces, and one label per
// segment.
#include <cstddef>
#include <cstdint>

#include "module_text_fuzz.h"
#include "spanish.h"
#include "znt_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ttsfuzz::RunModuleText(data, size, ZNT_LANG_SPANISH, SPANISH_SetAPIs);
}
