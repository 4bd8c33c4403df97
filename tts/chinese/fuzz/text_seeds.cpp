// Seed inputs of the Chinese text fuzz targets: sentences with numbers, dates, times, amounts,
// English words and punctuation, in GBK as the front end takes them.
//   tts_chinese_text_seeds normalise <dir>  the sentences
//   tts_chinese_text_seeds segment <dir>    each sentence's spoken text, a NUL, its written text,
//                                           as the normaliser makes them
#include <iconv.h>

#include <cstdio>
#include <string>
#include <vector>

#include "chinese.h"

namespace {

const char* const kSentences[] = {
    "今天天气很好，我们下午三点去公园散步。",
    "2012年3月15日，价格上涨了12.5%，共计3,450元。",
    "请拨打010-62345678或13912345678，第2号窗口。",
    "他说：“GPS信号弱！”然后用了Wi-Fi定位，速度是60km/h。",
    "第一章 1/2的人在18:30到家；温度-5℃~3℃。",
    "《北京晚报》报道：ABC公司的CEO于2011-10-01访问了上海、广州和深圳。",
};

std::string ToGbk(const std::string& utf8) {
  iconv_t cd = iconv_open("GB18030", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(utf8.size() * 2 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* at = out.data();
  const size_t rc = iconv(cd, &in, &inLeft, &at, &outLeft);
  iconv_close(cd);
  if (rc == static_cast<size_t>(-1)) return {};
  out.resize(out.size() - outLeft);
  return out;
}

bool Put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s normalise|segment <dir>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], dir = std::string(argv[2]) + "/";
  if (kind != "normalise" && kind != "segment") {
    std::fprintf(stderr, "unknown seed kind %s\n", argv[1]);
    return 2;
  }
  int n = 0;
  for (const char* s : kSentences) {
    const std::string gbk = ToGbk(s);
    if (gbk.empty()) {
      std::fprintf(stderr, "cannot convert a sentence to GBK\n");
      return 1;
    }
    std::string seed = gbk;
    if (kind == "segment") {
      std::vector<char> spoken(CHINESE_NORMAL_TEXT_SIZE), written(CHINESE_NORMAL_TEXT_SIZE);
      ChinesePreprocess_Do(spoken.data(), written.data(), gbk.c_str());
      seed = std::string(spoken.data()) + '\0' + std::string(written.data());
    }
    if (!Put(dir + "sentence" + std::to_string(n++), seed)) {
      std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
      return 1;
    }
  }
  return 0;
}
