// Label queue: sentence positions, breath-group pauses and the dictionary voice's digits.
#include "label_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arbiter.h"

namespace {

class LabelQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ARBITER_Get()->eLanguage;
    LABEL_Finalize();
  }
  void TearDown() override {
    LABEL_Finalize();
    ARBITER_Get()->eLanguage = saved_;
  }
  void Queue(uint32_t language, const std::vector<std::string>& labels) {
    ARBITER_Get()->eLanguage = language;
    ASSERT_EQ(LABEL_Initialize(), 0);
    for (const std::string& l : labels) ASSERT_EQ(LABEL_Add(l.c_str()), 0);
  }
  struct Step {
    std::string label;
    int position;
    int pausePending;
    int pauseStep;
  };
  // Steps until the queue is exhausted.
  std::vector<Step> Drain() {
    std::vector<Step> steps;
    LabelQueue* q = ARBITER_GetLabel();
    while (LABEL_Step() == 0)
      steps.push_back({q->pszCursor, q->ePosition, q->bPausePending, q->bPauseStep});
    return steps;
  }
  uint32_t saved_ = 0;
};

TEST_F(LabelQueueTest, InitializeRefusesAQueuedSentence) {
  EXPECT_EQ(LABEL_Initialize(), 0);
  ASSERT_EQ(LABEL_Add("x^x-a+x=x"), 0);
  EXPECT_EQ(LABEL_Initialize(), LABEL_ERR_NOT_IDLE);
  LABEL_Finalize();
  EXPECT_EQ(LABEL_Initialize(), 0);
  EXPECT_EQ(LABEL_Add(""), LABEL_ERR_EMPTY);
  EXPECT_EQ(LABEL_Add(nullptr), LABEL_ERR_EMPTY);
  EXPECT_EQ(ARBITER_GetLabel()->nAdded, 0);
}

TEST_F(LabelQueueTest, PositionsOfFirstInnerAndLast) {
  Queue(ZNT_LANG_SPANISH, {"only"});
  std::vector<Step> s = Drain();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].position, LABEL_POS_FIRST);
  EXPECT_EQ(LABEL_Step(), LABEL_ERR_EXHAUSTED);
  EXPECT_EQ(ARBITER_GetLabel()->pszCurrent, nullptr);
  LABEL_Finalize();

  Queue(ZNT_LANG_SPANISH, {"x^x-a+b=c", "x^a-b+c=x", "a^b-c+x=x"});
  s = Drain();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].position, LABEL_POS_FIRST);
  EXPECT_EQ(s[1].position, LABEL_POS_INNER);
  EXPECT_EQ(s[2].position, LABEL_POS_LAST);
  EXPECT_EQ(s[1].label, "x^a-b+c=x");
}

TEST_F(LabelQueueTest, PausesByLanguage) {
  struct Case {
    const char* name;
    uint32_t language;
    const char* label;
    int position;  // of the middle label
    bool ends;     // closes a breath group (repeated by the next step)
  } cases[] = {
      {"Korean short pause", ZNT_LANG_KOREAN, "a^b-#s+c=d", LABEL_POS_SHORT_PAUSE, false},
      {"Korean long pause", ZNT_LANG_KOREAN, "a^b-#l+c=d", LABEL_POS_LONG_PAUSE, true},
      {"English pau", ZNT_LANG_US_ENGLISH, "a^b-pau+c=d", LABEL_POS_INNER, true},
      {"Spanish pau", ZNT_LANG_SPANISH, "a^b-pau+c=d", LABEL_POS_INNER, true},
      {"German pau", ZNT_LANG_GERMAN, "a^b-pau+c=d", LABEL_POS_INNER, true},
      {"Chinese sp", ZNT_LANG_CHINESE, "a^b-sp+c=d", LABEL_POS_INNER, true},
      {"Chinese pau is no pause", ZNT_LANG_CHINESE, "a^b-pau+c=d", LABEL_POS_INNER, false},
      {"English without dash", ZNT_LANG_US_ENGLISH, "pau", LABEL_POS_INNER, false},
      {"dictionary voice", ZNT_LANG_US_ENGLISH_DICT, "a^b-pau+c=d", LABEL_POS_INNER, false},
  };
  for (const Case& c : cases) {
    LABEL_Finalize();
    Queue(c.language, {"first", c.label, "last"});
    std::vector<Step> s = Drain();
    ASSERT_EQ(s.size(), c.ends ? 4u : 3u) << c.name;
    EXPECT_EQ(s[1].label, c.label) << c.name;
    EXPECT_EQ(s[1].position, c.position) << c.name;
    EXPECT_EQ(s[1].pausePending, c.ends ? 1 : 0) << c.name;
    if (c.ends) {
      // The same pause opens the next group, then the next label follows normally.
      EXPECT_EQ(s[2].label, c.label) << c.name;
      EXPECT_EQ(s[2].pauseStep, 1) << c.name;
      EXPECT_EQ(s[2].position, c.position) << c.name;
      EXPECT_EQ(s[3].label, "last") << c.name;
      EXPECT_EQ(s[3].pauseStep, 0) << c.name;
    }
  }
}

TEST_F(LabelQueueTest, DictionaryVoiceDigits) {
  struct Case {
    const char* label;
    int b;
    int f;
  } cases[] = {
      {"x^x-a+b=c/B:1_x/C:2", 1, 0}, {"x^x-a+b=c/B:x/C:0/F:7", 0, 7},
      {"x^x-a+b=c/B:2/F:x", 2, 0},   {"x^x-a+b=c/F:5", 0, 0},  // no "/B:": neither digit
      {"x^x-a+b=c/B:", 0, 0},
  };
  for (const Case& c : cases) {
    LABEL_Finalize();
    Queue(ZNT_LANG_US_ENGLISH_DICT, {c.label});
    ASSERT_EQ(LABEL_Step(), 0);
    EXPECT_EQ(ARBITER_GetLabel()->nBDigit, c.b) << c.label;
    EXPECT_EQ(ARBITER_GetLabel()->nFDigit, c.f) << c.label;
  }
}

}  // namespace
