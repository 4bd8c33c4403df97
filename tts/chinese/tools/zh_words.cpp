// Prints how the front end reads each line of UTF-8 text on standard input: one line per input
// line, its words as "written/pos/readings" separated by " | " (UTF-8, readings blank-separated).
// tools/gen_zh_readings.py reads the segmentation and tags of the words it weighs from it.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "kq/text_convert.h"
#include "chinese.h"
#include "chinese_g2p.h"
#include "zh_reference.h"

int main() {
  ChinesePreprocess_Initialize();
  MyVector words;
  CHINESE_InitSent(&words);
  std::vector<char> written(CHINESE_NORMAL_TEXT_SIZE), spoken(CHINESE_NORMAL_TEXT_SIZE);
  char line[4096];
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\r\n")] = '\0';
    const std::string gbk = kq::ConvertText(line, "UTF-8", "GBK");
    std::string out;
    if (!gbk.empty()) {
      ChinesePreprocess_Do(spoken.data(), written.data(), gbk.c_str());
      CHINESE_FillSent(&words, spoken.data(), written.data());
      CHINESE_TaggingPosTag(&words);
      CHINESE_ConversionG2P(nullptr, &words);
      for (int i = 0; i < words.count; ++i) {
        const ChineseWord* w = static_cast<const ChineseWord*>(GetValueMyVector(&words, i));
        if (i) out += " | ";
        out += kq::ConvertText(w->spoken, "GBK", "UTF-8") + "/" + w->pos + "/" + w->readings;
      }
    }
    printf("%s\n", out.c_str());
  }
  CHINESE_ClearSent(&words);
  ChinesePreprocess_Finalize();
  return 0;
}
