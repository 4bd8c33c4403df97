// Arbitrary bytes as a Korean sentence: split into words, then tagged; and as an already joined
// sentence straight into the tagger.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "korean_postag.h"
#include "korean_sent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  static char analysis[KOREAN_SENT_BYTES];
  KOREAN_POSTagSentence(text.c_str(), analysis);

  MyVector sent;
  KOREAN_InitSent(&sent);
  std::string buf = text;
  if (KOREAN_FillSent(&sent, buf.data()) == 0) KOREAN_POSTag(&sent);
  KOREAN_ClearSent(&sent);
  return 0;
}
