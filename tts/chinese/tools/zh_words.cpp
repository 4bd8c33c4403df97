// Prints how the front end reads each line of UTF-8 text on standard input: one line per input
// line, its words as "written/pos/readings" separated by " | " (UTF-8, readings blank-separated).
// tools/gen_zh_readings.py reads the segmentation and tags of the words it weighs from it.
#include <iconv.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "chinese.h"
#include "chinese_g2p.h"

namespace {

std::string Convert(const std::string& text, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in = text, out(text.size() * 4 + 16, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t srcLeft = in.size(), dstLeft = out.size();
  const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return {};
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace

int main() {
  ChinesePreprocess_Initialize();
  MyVector words;
  CHINESE_InitSent(&words);
  std::vector<char> written(CHINESE_NORMAL_TEXT_SIZE), spoken(CHINESE_NORMAL_TEXT_SIZE);
  char line[4096];
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\r\n")] = '\0';
    const std::string gbk = Convert(line, "UTF-8", "GBK");
    std::string out;
    if (!gbk.empty()) {
      ChinesePreprocess_Do(spoken.data(), written.data(), gbk.c_str());
      CHINESE_FillSent(&words, spoken.data(), written.data());
      CHINESE_TaggingPosTag(&words);
      CHINESE_ConversionG2P(nullptr, &words);
      for (int i = 0; i < words.count; ++i) {
        const ChineseWord* w = static_cast<const ChineseWord*>(GetValueMyVector(&words, i));
        if (i) out += " | ";
        out += Convert(w->spoken, "GBK", "UTF-8") + "/" + w->pos + "/" + w->readings;
      }
    }
    printf("%s\n", out.c_str());
  }
  CHINESE_ClearSent(&words);
  ChinesePreprocess_Finalize();
  return 0;
}
