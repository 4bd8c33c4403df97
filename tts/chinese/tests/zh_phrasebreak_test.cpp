// Phrase breaks: the model's features and labels, the comma and conjunction rules, and models
// that fail to load.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chinese.h"
#include "crf_writer.h"
#include "gbk.h"
#include "kq/testing.h"
#include "zh_pb_model.h"

namespace {

using zhtest::Gbk;
namespace cf = znt::crfwriter;

class PhraseBreak : public ::testing::Test {
 protected:
  void SetUp() override { CHINESE_InitSent(&words_); }
  void TearDown() override {
    CHINESE_ClearSent(&words_);
    CHINESE_ClearPhraseBreak(&model_);
  }

  void Load(const cf::Model& m) {
    CHINESE_ClearPhraseBreak(&model_);
    const std::string path = dir_.file("znt_zh_CN.pb");
    ASSERT_TRUE(kq::testing::WriteFile(path, cf::Build(m)));
    ASSERT_EQ(CHINESE_InitPhraseBreak(&model_, path.c_str()), 0);
  }

  // Words given as "text/pos" (UTF-8); written and spoken are the same text.
  std::vector<int> Levels(const std::vector<std::pair<std::string, std::string>>& sentence) {
    CHINESE_ClearSent(&words_);
    CHINESE_InitSent(&words_);
    if (!sentence.empty()) {
      EXPECT_EQ(CHINESE_SetEojeolSize(&words_, int(sentence.size())), 0);
    }
    for (size_t i = 0; i < sentence.size(); ++i) {
      ChineseWord* w = Word(int(i));
      strcpy(w->written, Gbk(sentence[i].first).c_str());
      strcpy(w->spoken, Gbk(sentence[i].first).c_str());
      strcpy(w->pos, sentence[i].second.c_str());
    }
    EXPECT_EQ(CHINESE_PredictPhraseBreak(&model_, &words_), 0);
    std::vector<int> levels;
    for (size_t i = 0; i < sentence.size(); ++i) levels.push_back(Word(int(i))->breakLevel);
    return levels;
  }

  ChineseWord* Word(int i) { return static_cast<ChineseWord*>(GetValueMyVector(&words_, i)); }

  kq::testing::TempDir dir_;
  CrfModel model_{};
  MyVector words_;
};

// A model that knows one feature, which votes for label "3".
cf::Model OneFeature(const std::string& feature) {
  cf::Model m;
  m.labels = {"1", "3"};
  m.features = {feature, cf::Edge("1"), cf::Edge("3")};
  m.lists = {{{1, 2.0f}}, {{0, 0.0f}, {1, 0.0f}}, {{0, 0.0f}, {1, 0.0f}}};
  return m;
}

TEST_F(PhraseBreak, FeaturesAreThePosTextsAroundTheWord) {
  // The one-word sentence, and the third word of six.
  const std::vector<std::pair<std::string, std::string>> six = {
      {"我", "r"}, {"看", "v"}, {"书", "n"}, {"和", "c"}, {"报", "nx"}, {"吧", "etc"}};
  for (const char* feature : {"a", "b", "cnx", "d", "e", "f"}) {
    SCOPED_TRACE(feature);
    Load(OneFeature(feature));
    EXPECT_EQ(Levels({{"Ｘ", "nx"}}), std::vector<int>{3});
  }
  for (const char* feature : {"ar", "bv", "cn", "dc", "enx", "fetc"}) {
    SCOPED_TRACE(feature);
    Load(OneFeature(feature));
    EXPECT_EQ(Levels(six)[2], 3);
  }
  for (const char* feature : {"an", "bnx", "cx", "dx", "c"}) {  // features the word does not have
    SCOPED_TRACE(feature);
    Load(OneFeature(feature));
    EXPECT_EQ(Levels({{"Ｘ", "nx"}}), std::vector<int>{1});
  }
}

TEST_F(PhraseBreak, LabelsAndCommas) {
  const std::vector<std::pair<std::string, std::string>> sentence = {
      {"我", "r"}, {"，", "etc"}, {"你", "r"}, {"、", "etc"}, {"他", "r"}};
  Load(zh::pbmodel::Constant("1"));
  EXPECT_EQ(Levels(sentence), (std::vector<int>{1, 3, 1, 3, 1}));
  Load(zh::pbmodel::Constant("3"));
  EXPECT_EQ(Levels(sentence), (std::vector<int>{3, 3, 3, 3, 3}));
  Load(zh::pbmodel::Constant("10"));  // any label but "1" is a break
  EXPECT_EQ(Levels(sentence), (std::vector<int>{3, 3, 3, 3, 3}));
  EXPECT_TRUE(Levels({}).empty());
}

TEST_F(PhraseBreak, ConjunctionRules) {
  Load(zh::pbmodel::Constant("1"));
  const std::pair<const char*, const char*> pairs[] = {
      {"不是", "就是"}, {"与其", "不如"}, {"若", "则"}, {"虽然", "可"}, {"非", "即"}};
  for (const auto& [before, after] : pairs) {
    SCOPED_TRACE(before);
    EXPECT_EQ(Levels({{before, "c"}, {"他", "r"}, {after, "c"}, {"好", "a"}}),
              (std::vector<int>{1, 3, 1, 1}));
    EXPECT_EQ(Levels({{after, "v"}, {"他", "r"}, {before, "v"}}),
              (std::vector<int>{1, 1, 1}));  // reversed
  }
  // A word before an introducing conjunction tagged "c" breaks; tagged otherwise the model decides.
  EXPECT_EQ(Levels({{"我", "r"}, {"因为", "c"}, {"累", "a"}}), (std::vector<int>{3, 1, 1}));
  EXPECT_EQ(Levels({{"我", "r"}, {"因为", "p"}, {"累", "a"}}), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(Levels({{"好", "a"}, {"即使", "c"}}), (std::vector<int>{3, 1}));
  EXPECT_EQ(Levels({{"好", "a"}, {"或", "c"}}), (std::vector<int>{3, 1}));
  // Three characters have no code; nor do the texts around them.
  EXPECT_EQ(Levels({{"好", "a"}, {"总而言", "c"}}), (std::vector<int>{1, 1}));
  EXPECT_EQ(Levels({{"好", "a"}, {"因为吧", "c"}}), (std::vector<int>{1, 1}));
}

TEST_F(PhraseBreak, MissingOrDamagedModelBreaksOnlyByRule) {
  CHINESE_ClearPhraseBreak(&model_);
  EXPECT_EQ(CHINESE_InitPhraseBreak(&model_, dir_.file("missing.pb").c_str()), -1);
  EXPECT_EQ(Levels({{"我", "r"}, {"，", "etc"}, {"你", "r"}, {"因为", "c"}, {"累", "a"}}),
            (std::vector<int>{1, 3, 3, 1, 1}));
  const std::string damaged = dir_.file("damaged.pb");
  ASSERT_TRUE(kq::testing::WriteFile(
      damaged, cf::BuildCorrupt(zh::pbmodel::Default(), cf::Corruption::kTruncated)));
  CHINESE_ClearPhraseBreak(&model_);
  EXPECT_EQ(CHINESE_InitPhraseBreak(&model_, damaged.c_str()), -1);
  EXPECT_EQ(Levels({{"我", "r"}, {"好", "a"}}), (std::vector<int>{1, 1}));
}

// The trained model breaks where the training text's punctuation pauses: the word before a comma
// (so that its pause follows the word's phones; the comma itself has none) and the sentence's last
// word; not inside a clause.
TEST_F(PhraseBreak, DefaultModelBreaksBeforeCommasAndAtTheEnd) {
  Load(zh::pbmodel::Default());
  EXPECT_EQ(Levels({{"在", "p"},
                    {"路口", "n"},
                    {"左转", "v"},
                    {"，", "etc"},
                    {"然后", "c"},
                    {"直行", "v"},
                    {"五百", "m"},
                    {"米", "q"}}),
            (std::vector<int>{1, 1, 3, 3, 1, 1, 1, 3}));
  EXPECT_EQ(Levels({{"我", "r"}, {"看", "v"}, {"书", "n"}, {"、", "etc"}, {"报", "n"}}),
            (std::vector<int>{1, 1, 3, 3, 3}));
}

}  // namespace
