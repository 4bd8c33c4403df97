// Arbitrary bytes as a voice's ".pbi" phrase-break weights, read through the reader the module's
// initialisation uses; every weight stays within its array.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "korean_module.h"
#include "kq/fuzz_dir.h"

namespace {

const std::string& WeightsPath() {
  static const std::string path = [] {
    return kq::fuzz::WorkDir("kq_pbi_fuzz") + "/weights.pbi";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen(WeightsPath().c_str(), "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  float weights[3] = {1, 1, 1};
  float syllables[KOREAN_SYLLCNT_SIZE];
  for (float& v : syllables) v = 1;
  KOREAN_ReadPhraseBreakWeights(WeightsPath().c_str(), weights, syllables);
  return 0;
}
