// Pack strings used as formats of one integer (the game result and the
// volume text): any text is either formatted within its buffer or shown as
// it stands.
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include <vector>

#include "CScreens.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int value = static_cast<int>(data[0] | data[1] << 8 | data[2] << 16 |
                                     static_cast<uint32_t>(data[3]) << 24);
  // Two bytes a character, as the pack's raw text holds them.
  std::vector<wchar_t> format;
  for (size_t i = 4; i + 1 < size; i += 2)
    format.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
  format.push_back(0);
  wchar_t out[CTextScreen::kResultChars];
  FormatPackInt(out, CTextScreen::kResultChars, format.data(), value);
  // The result always ends inside its buffer.
  if (wcsnlen(out, CTextScreen::kResultChars) >= static_cast<size_t>(CTextScreen::kResultChars))
    __builtin_trap();
  return 0;
}
