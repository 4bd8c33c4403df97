// Phone information of a sentence: pauses, indices and counts per entry; the analysis of whole
// sentences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chinese.h"
#include "gbk.h"

namespace {

// Feeds hand-written words to the phone-information builder and checks the entries it makes, then
// sends whole sentences through the analysis. The fixture holds one sentence and one
// phone-information record; Make fills the words and builds the entries in one step, so a test
// calls it first and then reads words_ and lab_. The builder changes the words as well as the
// record, which is why tests look at both afterwards. The last test goes through the analysis
// context instead: initialise it, process several texts with the same record, clear it.
struct DriverWord {
  const char* phones;
  int breakLevel;
  const char* pos;
};

// SetUp must initialise both members before Make uses them, and TearDown releases them even when
// an assertion ends the test early.
class ChineseInfoLabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CHINESE_InitSent(&words_);
    CHINESE_InitInfoLab(&lab_);
  }
  void TearDown() override {
    CHINESE_ClearInfoLab(&lab_);
    CHINESE_ClearSent(&words_);
  }
  void Make(const std::vector<DriverWord>& ws) {
    // The words must exist before Word(i) can hand out pointers to them, so the resize comes
    // first.
    CHINESE_SetEojeolSize(&words_, int(ws.size()));
    for (size_t i = 0; i < ws.size(); ++i) {
      ChineseWord* w = Word(int(i));
      snprintf(w->phones, sizeof w->phones, "%s", ws[i].phones);
      snprintf(w->pos, sizeof w->pos, "%s", ws[i].pos);
      w->breakLevel = ws[i].breakLevel;
    }
    // ASSERT leaves Make alone, not the calling test, so a test body goes on after a failure here.
    ASSERT_EQ(CHINESE__MakeInfoLab(&words_, &lab_), 0);
  }
  ChineseWord* Word(int i) { return static_cast<ChineseWord*>(GetValueMyVector(&words_, i)); }
  std::vector<std::string> Phones() const {
    std::vector<std::string> out;
    for (int i = 0; i < lab_.count; ++i) out.push_back(lab_.entries[i].phone);
    return out;
  }

  // The builder edits this: it writes pauses into the phones, and it drops a closing word without
  // phones.
  MyVector words_;
  ChineseInfoLab lab_;
};

// The third word has no phones, so it is dropped (3 words become 2) and its level 3 replaces the
// level 1 of the word before it. The break of level 3 after the first word becomes pau2, while the
// sentence opens and closes with pau3: 6 + 5 = 11 entries.
TEST_F(ChineseInfoLabTest, WorkedExample) {
  Make({{"n ii3 h ao3 ", 3, "l"}, {"d aa4 j ia1 ", 1, "r"}, {"", 3, "w"}});
  ASSERT_EQ(words_.count, 2);
  EXPECT_EQ(Word(1)->breakLevel, 3);
  EXPECT_STREQ(Word(0)->phones, "pau3 n ii3 h ao3 pau2");
  EXPECT_STREQ(Word(1)->phones, "d aa4 j ia1 pau3");
  ASSERT_EQ(lab_.count, 11);
  // A syllable ends with its toned phone: ii3 is still syllable 0 and h starts syllable 1. Pauses
  // end in a digit too, but they have tone x and start no syllable, so pau2 stays with ao3. The
  // rest columns count the current item: 2 syllables at position 1 give 2 - 1 + 1 = 2.
  const struct {
    const char* phone;
    char tone;
    int wordIndex, syllableIndex, wordSyllables, syllableInWord, syllableRest, wordInSentence,
        sentenceRest;
  } rows[] = {
      {"pau3", 'x', 0, 0, 2, 1, 2, 1, 2}, {"n", 'x', 0, 0, 2, 1, 2, 1, 2},
      {"ii3", '3', 0, 0, 2, 1, 2, 1, 2},  {"h", 'x', 0, 1, 2, 2, 1, 1, 2},
      {"ao3", '3', 0, 1, 2, 2, 1, 1, 2},  {"pau2", 'x', 0, 1, 2, 2, 1, 1, 2},
      {"d", 'x', 1, 2, 2, 1, 2, 2, 1},    {"aa4", '4', 1, 2, 2, 1, 2, 2, 1},
      {"j", 'x', 1, 3, 2, 2, 1, 2, 1},    {"ia1", '1', 1, 3, 2, 2, 1, 2, 1},
      {"pau3", 'x', 1, 3, 2, 2, 1, 2, 1},
  };
  for (int n = 0; n < 11; ++n) {
    const ChinesePhoneInfo& e = lab_.entries[n];
    const auto& r = rows[n];
    SCOPED_TRACE(n);
    EXPECT_STREQ(e.phone, r.phone);
    EXPECT_EQ(e.tone, r.tone);
    EXPECT_EQ(e.wordIndex, r.wordIndex);
    EXPECT_EQ(e.syllableIndex, r.syllableIndex);
    EXPECT_EQ(e.wordSyllables, r.wordSyllables);
    EXPECT_EQ(e.syllableInWord, r.syllableInWord);
    EXPECT_EQ(e.syllableRest, r.syllableRest);
    EXPECT_EQ(e.wordInSentence, r.wordInSentence);
    EXPECT_EQ(e.sentenceRest, r.sentenceRest);
    EXPECT_EQ(e.sentenceWords, 2);
    // Both words are closed by a level 3 break, so each is a phrase of one word and these values
    // are 1 throughout.
    EXPECT_EQ(e.majorPhraseWords, 1);
    EXPECT_EQ(e.wordInMinorPhrase, 1);
    EXPECT_EQ(e.majorPhraseRest, 1);
    EXPECT_EQ(e.breakLevel, 3);
    EXPECT_EQ(e.wordPos, CHINESE__PosNumber(n < 6 ? "l" : "r"));
    // The neighbour counts include pauses: 6 is "pau3 n ii3 h ao3 pau2" and 5 is "d aa4 j ia1
    // pau3".
    if (n >= 6) {
      EXPECT_EQ(e.prevWordPhones, 6);
      EXPECT_EQ(e.prevWordSyllables, 2);
    } else {
      EXPECT_EQ(e.nextWordPhones, 5);
      EXPECT_EQ(e.prevWordPhones, 0);
    }
  }
  // A neighbour outside the sentence is named "nil". Entry 8 is j, two places before the closing
  // pau3 at index 10.
  EXPECT_STREQ(lab_.entries[0].prev2Phone, "nil");
  EXPECT_STREQ(lab_.entries[0].prevPhone, "nil");
  EXPECT_STREQ(lab_.entries[1].prevPhone, "pau3");
  EXPECT_STREQ(lab_.entries[10].nextPhone, "nil");
  EXPECT_STREQ(lab_.entries[10].next2Phone, "nil");
  EXPECT_STREQ(lab_.entries[8].next2Phone, "pau3");
}

TEST_F(ChineseInfoLabTest, ClosingPauseAndBlanks) {
  // Level 1 at the end: a pau3 is appended; tabs and runs of blanks count as one separator; a
  // word without phones in the middle stays and is skipped.
  Make({{" n\tii3   h ao3 ", 1, "l"}, {"", 1, "w"}, {"d aa4", 1, "r"}});
  EXPECT_EQ(words_.count, 3);
  EXPECT_EQ(Phones(),
            (std::vector<std::string>{"pau3", "n", "ii3", "h", "ao3", "d", "aa4", "pau3"}));
  // Entry 5 is d, in the third word of the vector, yet its place is 2 because the word without
  // phones is not counted.
  EXPECT_EQ(lab_.entries[5].wordInSentence, 2);
  // The closing pause keeps the index of the last syllable: ii3 is 0, ao3 is 1 and aa4 is 2.
  EXPECT_EQ(lab_.entries[7].syllableIndex, 2);
  EXPECT_EQ(lab_.entries[7].breakLevel, 1);
}

TEST_F(ChineseInfoLabTest, OneWordSentence) {
  Make({{"d aa4 j ia1 ", 3, "r"}});
  EXPECT_EQ(Phones(), (std::vector<std::string>{"pau3", "d", "aa4", "j", "ia1", "pau3"}));
  for (int n = 0; n < lab_.count; ++n) {
    const ChinesePhoneInfo& e = lab_.entries[n];
    // One sum covers four counts: with no neighbouring word each of them is 0.
    EXPECT_EQ(e.prevWordPhones + e.nextWordPhones + e.prevWordSyllables + e.nextWordSyllables, 0);
    EXPECT_EQ(e.sentenceWords + e.wordInSentence + e.sentenceRest, 3);
  }
}

// Phones made of a single blank count as none. Building still succeeds with 0 and leaves the entry
// pointer null.
TEST_F(ChineseInfoLabTest, NoPhonesNoEntries) {
  Make({{"", 3, "w"}, {" ", 1, "w"}});
  EXPECT_EQ(lab_.count, 0);
  EXPECT_EQ(lab_.entries, nullptr);
}

TEST(ChineseCountPhones, BlanksAndTabs) {
  ChineseWord w{};
  EXPECT_EQ(CHINESE__CountPhones(&w), 0);
  snprintf(w.phones, sizeof w.phones, "n ii3\th ao3 ");
  EXPECT_EQ(CHINESE__CountPhones(&w), 5);
}

TEST(ChineseLingAnal, SentencesThroughTheStages) {
  ChineseLingAnal context{};
  ASSERT_EQ(CHINESE_InitLingAnal(&context), 0);
  ChineseInfoLab lab;
  CHINESE_InitInfoLab(&lab);
  ASSERT_EQ(CHINESE_ProcessLingAnal(&context, zhtest::Gbk("你好，大家。").c_str(), &lab), 0);
  // Stops the test before entries[0] and entries[count - 1] are read from an empty record.
  ASSERT_GT(lab.count, 0);
  EXPECT_STREQ(lab.entries[0].phone, "pau3");
  EXPECT_STREQ(lab.entries[lab.count - 1].phone, "pau3");
  CHINESE_ClearInfoLab(&lab);
  // Punctuation only: analysed, no entry.
  EXPECT_EQ(CHINESE_ProcessLingAnal(&context, zhtest::Gbk("，。").c_str(), &lab), 0);
  EXPECT_EQ(lab.count, 0);
  // No word at all.
  EXPECT_EQ(CHINESE_ProcessLingAnal(&context, "", &lab), -1);
  EXPECT_EQ(lab.count, 0);
  CHINESE_ClearLingAnal(&context);
}

}  // namespace
