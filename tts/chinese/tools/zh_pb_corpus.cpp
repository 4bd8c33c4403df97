// Writes the training examples of the Chinese phrase-break model: each UTF-8 sentence of standard
// input is normalised, segmented and tagged by the front end, and every word becomes one line:
// its break label then its six features as the model reads them (the part-of-speech texts of the
// two words before it, itself and the three after it, behind the letters a to f). The label comes
// from the text's punctuation: "3" (a pause follows) when the next word is a punctuation mark or
// the word ends the sentence, else "1". A sentence is taken twice, as written and without its
// closing mark, since prompts come with and without one.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "chinese.h"
#include "znt_runtime.h"

namespace {

const ChineseWord* WordAt(const MyVector* words, int32_t i) {
  return static_cast<const ChineseWord*>(GetValueMyVector(words, i));
}

// GBK punctuation after which the text pauses: ， 、 。 ？ ！ ； ：
bool IsPause(const char* written) {
  static const char* const kMarks[] = {"\xA3\xAC", "\xA1\xA2", "\xA1\xA3", "\xA3\xBF",
                                       "\xA3\xA1", "\xA3\xBB", "\xA3\xBA"};
  for (const char* m : kMarks)
    if (strcmp(written, m) == 0) return true;
  return false;
}

// One example line per word of the first n words of `words`.
void Examples(const MyVector* words, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const bool pause = i + 1 == n || IsPause(WordAt(words, i + 1)->written);
    std::string out = pause ? "3" : "1";
    const char letters[] = "abcdef";
    for (int k = 0; k < 6; ++k) {
      const int32_t at = i - 2 + k;
      out += ' ';
      out += letters[k];
      if (at >= 0 && at < n) out += WordAt(words, at)->pos;
    }
    printf("%s\n", out.c_str());
  }
}

}  // namespace

int main() {
  std::vector<char> spoken(10240), written(10240);
  MyVector words;
  CHINESE_InitSent(&words);
  char line[4096];
  while (fgets(line, sizeof line, stdin) != nullptr) {
    line[strcspn(line, "\r\n")] = '\0';
    std::vector<char> gbk(strlen(line) + 1);
    ConvertUtf8ToGb18030(line, gbk.data());
    ChinesePreprocess_Do(spoken.data(), written.data(), gbk.data());
    CHINESE_FillSent(&words, spoken.data(), written.data());
    CHINESE_TaggingPosTag(&words);
    // Each sentence is an example as written and again without its closing mark, since prompts
    // come with and without one.
    const int32_t n = words.count;
    Examples(&words, n);
    if (n > 1 && IsPause(WordAt(&words, n - 1)->written)) Examples(&words, n - 1);
  }
  CHINESE_ClearSent(&words);
  return 0;
}
