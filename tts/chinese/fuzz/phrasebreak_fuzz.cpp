// Phrase-break model files: the input is loaded as znt_zh_CN.pb and, when it loads, predicts the
// breaks of a short tagged sentence.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "chinese.h"

namespace {

// Empty until the first input creates the file; later inputs in the same process reuse that name.
std::string path;

void RemoveFile() { unlink(path.c_str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (path.empty()) {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zh_pb_fuzz_XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) abort();
    // Only the unique name is kept, since each input reopens the file by path.
    close(fd);
    path = pattern;
    atexit(RemoveFile);
  }
  // Mode "wb" truncates, so a short input keeps no tail of a longer earlier one.
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (size > 0 && fwrite(data, 1, size, f) != size) abort();
  fclose(f);

  CrfModel model;
  if (CHINESE_InitPhraseBreak(&model, path.c_str()) == 0) {
    MyVector words;
    CHINESE_InitSent(&words);
    // The 4 must match the tags and loop below, one tag per word.
    if (CHINESE_SetEojeolSize(&words, 4) == 0) {
      const char* tags[] = {"n", "c", "etc", "v"};
      for (int i = 0; i < 4; ++i)
        strcpy(static_cast<ChineseWord*>(GetValueMyVector(&words, i))->pos, tags[i]);
      CHINESE_PredictPhraseBreak(&model, &words);
    }
    CHINESE_ClearSent(&words);
  }
  // Also runs after a failed load, which leaves the model empty.
  CHINESE_ClearPhraseBreak(&model);
  return 0;
}
