// The front end's readings of what the phone says (the navigation's prompts, the camera engine's
// warnings, the sample map's names) and of the most frequent words, against the readings of an
// outside reference (tools/zh_reference_data.cpp); the phrase breaks of the navigation's prompts.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kq/text_convert.h"
#include "arbiter.h"
#include "chinese.h"
#include "chinese_g2p.h"
#include "chinese_voice.h"
#include "crf_writer.h"
#include "gbk.h"
#include "kq/testing.h"
#include "label_queue.h"
#include "linguistic_analysis.h"
#include "zh_pb_model.h"
#include "zh_reference.h"

namespace prompts {
#include "guide_prompt_texts.inc"
}  // namespace prompts

namespace {

using zhtest::Gbk;

std::string Utf8(const std::string& gbk) { return kq::ConvertText(gbk, "GBK", "UTF-8"); }

// A sentence through normalisation, segmentation, tagging and readings, as the module runs it.
class Analysis {
 public:
  Analysis() {
    ChinesePreprocess_Initialize();
    CHINESE_InitSent(&words_);
  }
  ~Analysis() {
    CHINESE_ClearSent(&words_);
    ChinesePreprocess_Finalize();
  }
  void Read(const std::string& gbk) {
    ChinesePreprocess_Do(spoken_.data(), written_.data(), gbk.c_str());
    CHINESE_FillSent(&words_, spoken_.data(), written_.data());
    CHINESE_TaggingPosTag(&words_);
    CHINESE_ConversionG2P(nullptr, &words_);
  }
  int count() const { return words_.count; }
  ChineseWord* word(int i) { return static_cast<ChineseWord*>(GetValueMyVector(&words_, i)); }
  MyVector* words() { return &words_; }
  // The toneless codes of the words' phones, in order.
  std::string Codes(const std::string& gbk) {
    Read(gbk);
    std::vector<std::string> phones;
    for (int i = 0; i < count(); ++i) {
      std::istringstream in(word(i)->phones);
      for (std::string p; in >> p;) phones.push_back(p);
    }
    return zhref::CodesOfPhones(phones);
  }

 private:
  MyVector words_;
  std::vector<char> written_ = std::vector<char>(CHINESE_NORMAL_TEXT_SIZE);
  std::vector<char> spoken_ = std::vector<char>(CHINESE_NORMAL_TEXT_SIZE);
};

// The Chinese prompts of the navigation's prompt tables, GBK, as the tables hold them.
std::vector<std::string> ChinesePrompts() {
  std::vector<std::string> out;
  for (const char* p : prompts::kTableSound)
    if (p && *p) out.push_back(p);
  for (const char* p : prompts::kTableCommon)
    if (p && *p) out.push_back(p);
  for (const char* p : prompts::kTableTCommon)
    if (p && *p) out.push_back(p);
  return out;
}

// A prompt as it is said: the reading marks ("[...]") and pause marks ("*") taken out.
std::string WithoutMarks(const std::string& gbk) {
  std::string out;
  for (size_t i = 0; i < gbk.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c >= 0x81 && i + 1 < gbk.size()) {
      out.append(gbk, i++, 2);
    } else if (c == '[') {
      const size_t close = gbk.find(']', i);
      if (close == std::string::npos) break;
      i = close;
    } else if (c != '*') {
      out.push_back(char(c));
    }
  }
  return out;
}

// The runs of hanzi (lead bytes B0 to F7, and the GBK extension) of a GBK text.
std::vector<std::string> HanziRuns(const std::string& gbk) {
  std::vector<std::string> out;
  std::string run;
  for (size_t i = 0; i < gbk.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(gbk[i]);
    if (c >= 0x81 && i + 1 < gbk.size() && (c < 0xA1 || c > 0xA9)) {
      run.append(gbk, i++, 2);
      continue;
    }
    if (c >= 0x81) ++i;
    if (!run.empty()) out.push_back(run);
    run.clear();
  }
  if (!run.empty()) out.push_back(run);
  return out;
}

// Every text the phone says, prompt, camera warning or map name, and every named word reads as the
// reference gives it, syllable by syllable; and every prompt of the tables has its reference.
TEST(ChineseReferenceReadings, SpokenTextsReadAsTheReference) {
  Analysis analysis;
  int checked = 0;
  for (int i = 0; i < zhref::kReferenceRowCount; ++i) {
    const zhref::ReferenceRow& row = zhref::kReferenceRows[i];
    const std::string group = row.group;
    if (group != "prompts" && group != "camera" && group != "map" && group != "named") continue;
    ++checked;
    EXPECT_EQ(analysis.Codes(row.text), row.codes) << group << ": " << Utf8(row.text);
  }
  EXPECT_GT(checked, 100);
  for (const std::string& prompt : ChinesePrompts())
    for (const std::string& run : HanziRuns(WithoutMarks(prompt)))
      EXPECT_NE(zhref::FindReference(run), nullptr) << "no reference for " << Utf8(run);
}

// Words and names a listener hears in the navigation's own texts and beyond, and the tones the
// reference (which writes no tones) leaves open.
TEST(ChineseReferenceReadings, NamedWordsAndTones) {
  const struct {
    const char* word;
    const char* readings;  // the words' readings, joined
  } cases[] = {
      {"调头", "dib4 tou2"},        {"目的地", "muu4 dii4 dii4"},
      {"都是", "dou1 oih4"},        {"都有", "dou1 iu3"},
      {"都会", "dou1 hui4"},        {"还有", "hai2 iu3"},
      {"还好", "hai2 hao3"},        {"调查", "dib4 aaa2"},
      {"强调", "qid2 dib4"},        {"接近目的地", "jie1 jin4 muu4 dii4 dii4"},
      {"出发地", "auu1 faa1 dii4"}, {"认真地说", "ren4 uen1 dee5 ouo1"},
  };
  Analysis analysis;
  for (const auto& c : cases) {
    analysis.Read(Gbk(c.word));
    std::string readings;
    for (int i = 0; i < analysis.count(); ++i) readings += analysis.word(i)->readings;
    while (!readings.empty() && readings.back() == ' ') readings.pop_back();
    EXPECT_EQ(readings, c.readings) << c.word;
  }
}

// The share in percent of a group's rows that the front end reads otherwise than the reference,
// printed with the words.
double MisreadShare(const std::string& group) {
  Analysis analysis;
  int words = 0, misread = 0;
  std::string list;
  for (int i = 0; i < zhref::kReferenceRowCount; ++i) {
    const zhref::ReferenceRow& row = zhref::kReferenceRows[i];
    if (row.group != group) continue;
    ++words;
    if (analysis.Codes(row.text) == row.codes) continue;
    ++misread;
    list += " " + Utf8(row.text);
  }
  if (words == 0) return 100;
  const double share = 100.0 * misread / words;
  printf("%s: %d of %d misread (%.1f %%):%s\n", group.c_str(), misread, words, share, list.c_str());
  return share;
}

// Of the navigation, camera and place words we keep (place names whose reading is not their
// characters' usual one among them) and of the most frequent words, few are misread.
TEST(ChineseReferenceReadings, ListenerAndFrequentWordsMisreadShare) {
  EXPECT_LE(MisreadShare("listener"), 2.0);
  EXPECT_LE(MisreadShare("frequent"), 0.3);
}

// No prompt of the navigation's tables, nor a number of the forms they and the camera warnings
// use, pauses inside a number ("大约*三佰米后": three hundred metres, not three ... hundred).
TEST(ChinesePromptBreaks, NoBreakInsideANumber) {
  kq::testing::TempDir dir;
  const std::string path = dir.file("znt_zh_CN.pb");
  ASSERT_TRUE(kq::testing::WriteFile(path, znt::crfwriter::Build(zh::pbmodel::Default())));
  CrfModel model;
  ASSERT_EQ(CHINESE_InitPhraseBreak(&model, path.c_str()), 0);
  const std::string digits = Gbk("零一二两三四五六七八九十百千万亿壹贰叁肆伍陆柒捌玖拾佰仟");
  auto isDigit = [&](const std::string& text, size_t at) {
    if (at + 2 > text.size()) return false;
    for (size_t i = 0; i < digits.size(); i += 2)
      if (text.compare(at, 2, digits, i, 2) == 0) return true;
    return false;
  };
  std::vector<std::string> texts;
  for (const std::string& prompt : ChinesePrompts()) texts.push_back(WithoutMarks(prompt));
  for (const char* t :
       {"前方三仟五佰米有测速点", "大约一万三千二百米后右转", "壹仟零伍拾米后进入主路"})
    texts.push_back(Gbk(t));
  Analysis analysis;
  int inside = 0;
  for (const std::string& text : texts) {
    analysis.Read(text);
    CHINESE_PredictPhraseBreak(&model, analysis.words());
    std::string spoken;
    for (int i = 0; i < analysis.count(); ++i) spoken += analysis.word(i)->spoken;
    size_t at = 0;
    for (int i = 0; i + 1 < analysis.count(); ++i) {
      at += strlen(analysis.word(i)->spoken);
      // Inside a number: digits on both sides.
      const bool number = at >= 2 && isDigit(spoken, at - 2) && isDigit(spoken, at);
      if (!number) continue;
      ++inside;
      EXPECT_EQ(analysis.word(i)->breakLevel, 1)
          << Utf8(text) << ": a pause after " << Utf8(analysis.word(i)->spoken);
    }
  }
  EXPECT_GT(inside, 8);
  CHINESE_ClearPhraseBreak(&model);
}

// The language module as the engine runs it, with the phrase-break model of the voice the build
// writes.
class ChineseModule {
 public:
  ChineseModule() {
    ARBITER_Get()->eLanguage = ZNT_LANG_CHINESE;
    ARBITER_GetModelFiles()->pszPbPath = pb_.c_str();
    CHINESE_SetAPIs(&apis_);
    LABEL_Finalize();
    ok_ = apis_.Initialize() == 0;
  }
  ~ChineseModule() {
    apis_.Finalize();
    LABEL_Finalize();
    ARBITER_GetModelFiles()->pszPbPath = savedPb_;
    ARBITER_Get()->eLanguage = savedLanguage_;
  }
  bool ok() const { return ok_; }
  // The current phone of each label queued for a UTF-8 sentence.
  std::vector<std::string> Phones(const std::string& utf8) {
    std::vector<char> buffer(utf8.begin(), utf8.end());
    buffer.push_back('\0');
    std::vector<std::string> out;
    if (apis_.Process(buffer.data(), int(utf8.size())) == 0)
      for (const LabelNode* n = ARBITER_GetLabel()->pHead; n; n = n->pNext) {
        const std::string label = n->pszLabel;
        const size_t minus = label.find('-'), plus = label.find('+');
        out.push_back(label.substr(minus + 1, plus - minus - 1));
      }
    apis_.Clean();
    LABEL_Finalize();
    return out;
  }

 private:
  const uint32_t savedLanguage_ = ARBITER_Get()->eLanguage;
  const char* const savedPb_ = ARBITER_GetModelFiles()->pszPbPath;
  const std::string pb_ = zh::voice::BuiltVoiceDir() + "/znt_zh_CN.pb";
  LinguisticAnalysisAPIs apis_{};
  bool ok_ = false;
};

bool IsPause(const std::string& phone) { return phone == "sp" || phone.rfind("pau", 0) == 0; }

// Every way an application writes a number is said as that number written out, with no pause
// inside it (a pause is a pause label between its first and last sounds).
TEST(ChinesePromptBreaks, NumberFormsReadWholeWithoutAPause) {
  ChineseModule module;
  ASSERT_TRUE(module.ok());
  const struct {
    const char* written;
    const char* said;
  } cases[] = {
      {"1,250米", "一千二百五十米"},
      {"1,234,567元", "一百二十三万四千五百六十七元"},
      {"3:45", "三点四十五分"},
      {"10:30", "十点三十分"},
      {"12:30:45", "十二点三十分四十五秒"},
      {"10:30am", "上午十点三十分"},
      {"2026年12月25日", "二零二六年十二月二十五日"},
      {"2026-12-25", "二零二六年十二月二十五日"},
      {"5-10公里", "五到十公里"},
      {"5~10公里", "五到十公里"},
      {"23.6公里", "二十三点六公里"},
      {"3.5km", "三点五公里"},
      {"120km/h", "一百二十公里每小时"},
      {"-5度", "负五度"},
      {"-12.5%", "负百分之十二点五"},
      {"第3个路口", "第三个路口"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const std::vector<std::string> phones = module.Phones(c.written);
    std::string all;
    size_t first = phones.size(), last = 0;
    for (size_t i = 0; i < phones.size(); ++i) {
      all += " " + phones[i];
      if (IsPause(phones[i])) continue;
      first = std::min(first, i);
      last = i;
    }
    for (size_t i = first; i < last; ++i) EXPECT_FALSE(IsPause(phones[i])) << all;
    const std::string said = zhref::CodesOfPhones(module.Phones(c.said));
    EXPECT_FALSE(said.empty());
    EXPECT_EQ(zhref::CodesOfPhones(phones), said);
  }
}

}  // namespace
