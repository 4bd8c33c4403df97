// Normalisation of arbitrary sentences: both texts stay inside their buffers and in step.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "chinese.h"

namespace {

int Delimiters(const char* text) {
  int n = 0;
  for (; *text; ++text) n += *text == '\xFF';
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4 * CHINESE_NORMAL_TEXT_SIZE) return 0;
  std::string sentence(reinterpret_cast<const char*>(data), size);
  sentence = sentence.c_str();  // up to the first NUL
  std::vector<char> written(CHINESE_NORMAL_TEXT_SIZE), spoken(CHINESE_NORMAL_TEXT_SIZE);
  ChinesePreprocess_Do(spoken.data(), written.data(), sentence.c_str());
  if (Delimiters(spoken.data()) != Delimiters(written.data())) abort();
  // The same bytes as one token, read into a small buffer.
  char reading[64];
  const std::string token = sentence.substr(0, CHINESE_NORMAL_TEXT_SIZE - 1);
  ChinesePreprocess_ReadToken(reading, sizeof reading, token.c_str(), "");
  if (strlen(reading) >= sizeof reading) abort();
  return 0;
}
