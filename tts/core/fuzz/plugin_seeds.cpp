// Seeds of the plug-in fuzz targets.
//   ttsznt_plugin_seeds text <folder>      sentences of each language (UTF-8, as the speech
//                                          service hands them over) with numbers, abbreviations,
//                                          punctuation and sentence-end markers, the dictionary
//                                          voice's "text//transcription" form, and the control
//                                          commands between texts (layout in plugin_text_fuzz.cpp)
//   ttsznt_plugin_seeds settings <folder>  settings files as the settings application writes them:
//                                          every voice effect and variant, a digit beyond the
//                                          variants, a value that is no digit, a cut line
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool Put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Voice indices of ttsfuzz::kVoices.
enum { kKorean, kEnglish, kChinese, kSpanish, kDictionary };

struct TextSeed {
  int voice;
  std::vector<std::string> texts;
};

const TextSeed kTexts[] = {
    {kKorean, {"나는 학교에 간다. 오늘은 3월 15일입니다!"}},
    {kKorean, {"(주의) 사항: KBS가 3.5km, 12% 올랐다 [sp1]", "e-mail은 abc@d.com 입니다?"}},
    {kKorean, {"<ZNT:VoiceEffects>5", "1,234,567원과 010-1234-5678, 東京 カナ &amp; 끝."}},
    {kEnglish, {"Hello? World! It is 3:45 pm on Jan. 5th, 2012, Dr. Smith said."}},
    {kEnglish, {"<ZNT:Spectrum>1.25", "The price rose 12.5% to $3,450 [sp0]", "OK."}},
    {kEnglish, {"<ZNT:VoiceEffects>3", "\"Quoted,\" she said; GPS & Wi-Fi at 60km/h."}},
    {kChinese, {"今天天气很好，我们下午三点去公园散步。"}},
    {kChinese, {"2012年3月15日，价格上涨了12.5%，共计3,450元。", "请拨打010-62345678！"}},
    {kChinese, {"<ZNT:VoiceEffects>6", "他说：“GPS信号弱！”然后用了Wi-Fi定位，速度是60km/h。"}},
    {kSpanish, {"El niño comió 25 manzanas el 3 de mayo de 2011. ¿Qué tal?"}},
    {kSpanish, {"<ZNT:VoiceEffects>1", "Él pagó 12,50 € a la Sra. Pérez [sp2]", "¡Olé!"}},
    {kDictionary, {"hello//hh ax0 l ow1", "world//w er1 l d"}},
    {kDictionary, {"<ZNT:VoiceEffects>2", "speech//s p iy1 ch", "plain text without a slash"}},
};

bool TextSeeds(const std::string& dir) {
  int n = 0;
  for (const TextSeed& t : kTexts) {
    std::string bytes(1, static_cast<char>(t.voice));
    for (size_t i = 0; i < t.texts.size(); ++i) {
      if (i > 0) bytes += '\0';
      bytes += t.texts[i];
    }
    if (!Put(dir + "text" + std::to_string(n), bytes)) return false;
    bytes[0] = static_cast<char>(t.voice | 0x80);  // the normal speaking rate
    if (!Put(dir + "rate" + std::to_string(n++), bytes)) return false;
  }
  return true;
}

std::string Settings(const std::vector<std::pair<std::string, std::string>>& values) {
  std::string s = "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<map>\n";
  for (const auto& [key, value] : values)
    s += "<int name=\"ZNT " + key + "\" value=\"" + value + "\" />\n";
  return s + "</map>\n";
}

bool SettingsSeeds(const std::string& dir) {
  const char* const keys[] = {"Voice Effects", "Korean Variant", "USEnglish Variant",
                              "CNChinese Variant", "ESSpanish Variant"};
  int n = 0;
  auto put = [&](const std::string& bytes) {
    return Put(dir + "settings" + std::to_string(n++), bytes);
  };
  bool ok = true;
  // Every effect, with the Korean variants in turn and the dictionary English voice.
  for (int effect = 0; effect <= 6; ++effect) {
    ok = ok && put(Settings({{keys[0], std::to_string(effect)},
                             {keys[1], std::to_string(effect % 4)},
                             {keys[2], effect % 2 == 0 ? "0" : "4"},
                             {keys[3], "0"},
                             {keys[4], "0"}}));
  }
  ok = ok && put(Settings({{keys[0], "9"}, {keys[1], "7"}, {"German Variant", "x"}}));
  ok = ok && put(Settings({{keys[2], "2"}, {keys[4], "5"}}));
  ok = ok && put(Settings({{keys[1], "3"}}) + "<int name=\"ZNT USEnglish Variant\"\n" +
                 "<int name=\"ZNT Voice Effects\" value=\"" + std::string(300, '4') + "\" />\n");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s text|settings <folder>\n", argv[0]);
    return 2;
  }
  const std::string kind = argv[1], dir = std::string(argv[2]) + "/";
  bool ok;
  if (kind == "text") {
    ok = TextSeeds(dir);
  } else if (kind == "settings") {
    ok = SettingsSeeds(dir);
  } else {
    std::fprintf(stderr, "unknown seed kind %s\n", kind.c_str());
    return 2;
  }
  if (!ok) std::fprintf(stderr, "cannot write the %s seeds into %s\n", kind.c_str(), dir.c_str());
  return ok ? 0 : 1;
}
