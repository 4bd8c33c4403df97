// Arbitrary bytes as a Korean sentence through preprocessing and pronunciation, with the
// built-in tables only.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "korean_g2p.h"
#include "korean_preprocess.h"
#include "korean_sent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static KoreanPreProcess pre;
  static const bool ready = KOREAN_InitPreProcess(&pre, nullptr) == 0;
  if (!ready) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  MyVector sent;
  KOREAN_InitSent(&sent);
  if (KOREAN_FillSent(&sent, text.data()) == 0 && KOREAN_DoPreProcess(&pre, &sent) == 0 &&
      GetSizeMyVector(&sent) > 0)
    KOREAN_G2PConvert(&sent);
  KOREAN_ClearSent(&sent);
  return 0;
}
