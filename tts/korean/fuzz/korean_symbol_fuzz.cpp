// Arbitrary bytes as a voice's ".symbol" dictionary: loaded through KOREAN_InitPreProcess, then
// used on a sentence that reaches every section, and cleared.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "korean_g2p.h"
#include "korean_preprocess.h"
#include "korean_sent.h"
#include "kq/fuzz_dir.h"

namespace {

const std::string& DictionaryPath() {
  static const std::string path = [] {
    return kq::fuzz::WorkDir("kq_symbol_fuzz") + "/dictionary.symbol";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen(DictionaryPath().c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  KoreanPreProcess pre;
  if (KOREAN_InitPreProcess(&pre, DictionaryPath().c_str()) != 0) return 0;
  MyVector sent;
  KOREAN_InitSent(&sent);
  // 3켤레 0303123456 @ etc kbs Zq 3개년
  char text[] = "3\xC4\xD2\xB7\xB9 0303123456 @ etc kbs Zq 3\xB0\xB3\xB3\xE2";
  if (KOREAN_FillSent(&sent, text) == 0 && KOREAN_DoPreProcess(&pre, &sent) == 0 &&
      GetSizeMyVector(&sent) > 0)
    KOREAN_G2PConvert(&sent);
  KOREAN_ClearSent(&sent);
  KOREAN_ClearPreProcess(&pre);
  return 0;
}
