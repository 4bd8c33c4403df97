// The Chinese language module as the engine drives it: set-up, sentences into queued labels,
// tear-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "chinese.h"
#include "label_queue.h"
#include "linguistic_analysis.h"

namespace {

class ChineseModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLanguage_ = ARBITER_Get()->eLanguage;
    ARBITER_Get()->eLanguage = ZNT_LANG_CHINESE;
    CHINESE_SetAPIs(&apis_);
    LABEL_Finalize();
  }
  void TearDown() override {
    apis_.Finalize();
    LABEL_Finalize();
    ARBITER_Get()->eLanguage = savedLanguage_;
  }
  // Process as the engine calls it, on a writable copy; the labels it queued.
  int Process(std::string& text, int* labels) {
    LABEL_Finalize();
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    const int rc = apis_.Process(buffer.data(), int(text.size()));
    *labels = ARBITER_GetLabel()->nAdded;
    apis_.Clean();
    text = buffer.data();
    return rc;
  }
  // The labels Process queues for `sentence`, none when it fails.
  std::vector<std::string> Labels(const std::string& sentence) {
    LABEL_Finalize();
    std::vector<char> buffer(sentence.begin(), sentence.end());
    buffer.push_back('\0');
    std::vector<std::string> out;
    if (apis_.Process(buffer.data(), int(sentence.size())) == 0)
      for (const LabelNode* n = ARBITER_GetLabel()->pHead; n; n = n->pNext)
        out.push_back(n->pszLabel);
    apis_.Clean();
    LABEL_Finalize();
    return out;
  }
  std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }

  LinguisticAnalysisAPIs apis_{};
  uint32_t savedLanguage_ = 0;
};

TEST_F(ChineseModuleTest, SetUpAndTearDown) {
  ARBITER_Get()->eLanguage = ZNT_LANG_US_ENGLISH;
  EXPECT_EQ(apis_.Initialize(), LANGUAGE_ERR_WRONG_LANGUAGE);
  apis_.Finalize();  // nothing was set up
  ARBITER_Get()->eLanguage = ZNT_LANG_CHINESE;
  EXPECT_EQ(apis_.Initialize(), 0);
  EXPECT_EQ(apis_.Initialize(), 11001);
  apis_.Clean();
  apis_.Clean();
  apis_.Finalize();
  apis_.Finalize();
  EXPECT_EQ(apis_.Initialize(), 0);
}

TEST_F(ChineseModuleTest, SentencesQueueOneLabelPerPhone) {
  ASSERT_EQ(apis_.Initialize(), 0);
  int labels = 0;
  std::string text = "大家";
  EXPECT_EQ(Process(text, &labels), 0);
  EXPECT_EQ(labels, 6);  // pau3 d aa4 j ia1 pau3
  EXPECT_EQ(text, "\xB4\xF3\xBC\xD2");

  text = "，。";
  EXPECT_EQ(Process(text, &labels), 0);
  EXPECT_EQ(labels, 0);

  text = "\xF0\x9F\x98\x80\xF0\x9F\x98\x80";
  EXPECT_EQ(Process(text, &labels), LANGUAGE_ERR_ANALYSIS);
  EXPECT_EQ(labels, 0);
  EXPECT_EQ(text, "");
}

// The reading marks of navigation prompts and camera warnings are not said: a marked sentence
// queues the labels of the same sentence without its marks (where a reading mark names another
// reading than the tables', the sentence with only that mark). Brackets that are no mark are text.
TEST_F(ChineseModuleTest, ReadingMarksAreNotSaid) {
  ASSERT_EQ(apis_.Initialize(), 0);
  const struct {
    const char* marked;
    const char* plain;
  } cases[] = {
      {"大约*1公里后*右转[=zhuan3][n1]北京路[n2]", "大约1公里后右转北京路"},
      {"大约*伍佰米[=mi3]后*有*高速公路*服务区", "大约伍佰米后有高速公路服务区"},
      {"[n2]前方大约50米有监控摄像头[n0]", "前方大约50米有监控摄像头"},
      {"进入*环岛*到达途经地[=di4]", "进入环岛到达途经地[=di4]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marked);
    const std::vector<std::string> plain = Labels(c.plain);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(Labels(c.marked), plain);
  }
  // "[n]" marks nothing: its letter is read.
  EXPECT_GT(Labels("北京[n]路").size(), Labels("北京路").size());
}

// A reading mark names the reading of the character before it: that character takes the marked
// syllable and tone in the labels (a polyphone read otherwise by the tables, a tone the tables give
// otherwise), the rest of the sentence reads as it would. A reading that is no syllable, a mark
// after no character, after a digit or after a comma, only goes.
TEST_F(ChineseModuleTest, ReadingMarksNameTheReading) {
  ASSERT_EQ(apis_.Initialize(), 0);
  // Current phone and tone field of each label.
  auto phones = [&](const std::string& sentence) {
    std::string out;
    for (const std::string& label : Labels(sentence)) {
      const size_t minus = label.find('-'), plus = label.find('+'), slash = label.find('/');
      out += (out.empty() ? "" : " ") + label.substr(minus + 1, plus - minus - 1);
      if (label[slash + 1] != 'x') out += label[slash + 1];
    }
    return out;
  };
  const struct {
    const char* text;
    const char* phones;
  } cases[] = {
      {"银行", "sp in2 h ab2 sp"},
      {"银行[=xing2]", "sp in2 x ig2 sp"},
      {"请直行[=hang2]", "sp q ig3 u ih2 h ab2 sp"},
      {"右转", "sp iu4 u uc3 sp"},
      {"右转[=zhuan4]", "sp iu4 u uc4 sp"},
      {"右转[=zhuan4]*[n1]北京路[n2]", "sp iu4 u uc4 b ei3 j ig1 l uu4 sp"},
      {"途经地", "sp t uu2 j ig1 d ii4 sp"},
      {"途经地[=de5]", "sp t uu2 j ig1 d ee5 sp"},
      // The second 行 alone is marked.
      {"银行行[=xing2]", "sp in2 h ab2 x ig2 sp"},
      {"绿[=lv4]地", "sp l vv4 d ii4 sp"},
      {"绿[=lu4]地", "sp l uu4 d ii4 sp"},
      // Dropped: no such syllable, no character before, a digit or a comma before.
      {"银行[=xong2]", "sp in2 h ab2 sp"},
      {"[=xing2]银行", "sp in2 h ab2 sp"},
      {"5[=xing2]米", "sp uu3 m ii3 sp"},
      {"银行，[=xing2]银行", "sp in2 h ab2 in2 h ab2 sp"},
  };
  for (const auto& c : cases) EXPECT_EQ(phones(c.text), c.phones) << c.text;
}

TEST_F(ChineseModuleTest, LabelStillQueued) {
  ASSERT_EQ(apis_.Initialize(), 0);
  ASSERT_EQ(LABEL_Add("x^x-sp+x=x/x_x/S:x@x_x/U:x=x_x"), 0);
  char text[] = "大家";
  EXPECT_EQ(apis_.Process(text, 0), LABEL_ERR_NOT_IDLE);
  EXPECT_STREQ(text, "大家");
  apis_.Clean();
}

TEST_F(ChineseModuleTest, LongSentencesAreAnalysedInPieces) {
  ASSERT_EQ(apis_.Initialize(), 0);
  // Each repeat is 8 GBK bytes ending in a comma: pieces of 128 repeats, cut after a comma.
  const std::string unit = "大家好，";
  int whole = 0, rest = 0, all = 0;
  std::string text = Repeat(unit, 128);
  ASSERT_EQ(Process(text, &whole), 0);
  text = Repeat(unit, 116);
  ASSERT_EQ(Process(text, &rest), 0);
  text = Repeat(unit, 500);
  ASSERT_EQ(Process(text, &all), 0);
  EXPECT_GT(whole, 128 * 4);
  EXPECT_EQ(all, 3 * whole + rest);

  // Without punctuation the cut falls between characters.
  text = Repeat("大", 3000);
  ASSERT_EQ(Process(text, &all), 0);
  EXPECT_GT(all, 3000 * 2);
}

}  // namespace
