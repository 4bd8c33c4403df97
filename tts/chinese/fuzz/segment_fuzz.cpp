// Segmentation of arbitrary normalised texts: the input is the spoken text, a NUL byte, then the
// written text.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "chinese.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 20480) return 0;  // two texts of the front end's 10,240-byte buffers
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string spoken = input.substr(0, nul);
  const std::string written = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  MyVector words;
  CHINESE_InitSent(&words);
  CHINESE_FillSent(&words, spoken.c_str(), written.c_str());
  CHINESE_ClearSent(&words);
  return 0;
}
