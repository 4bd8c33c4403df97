// Sentence records: splitting a sentence into words with their break marks, and sizing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korean_sent.h"
#include "korean_test_util.h"

namespace {

using korean_test::Euc;

struct WordList {
  MyVector v;
  WordList() { KOREAN_InitSent(&v); }
  ~WordList() { KOREAN_ClearSent(&v); }
  int Size() const { return GetSizeMyVector(&v); }
  const KoreanEojeol& operator[](int i) const {
    return *static_cast<const KoreanEojeol*>(GetValueMyVector(&v, i));
  }
};

// Works on a copy because KOREAN_FillSent takes a writable buffer, so the caller's text stays
// usable for comparison.
int Fill(WordList& s, const std::string& text) {
  std::string buf = text;
  return KOREAN_FillSent(&s.v, buf.data());
}

TEST(KoreanSentTest, FillSplitsWordsAndBreakMarks) {
  struct Case {
    std::string text;
    std::vector<std::string> words;  // UTF-8
    std::vector<int> breaks;
  };
  // A mark sets the break of the word before it, and -1 means that no mark followed. A mark ahead
  // of the first word is dropped, and "[sp3]" is not a mark and stays as a word.
  const Case cases[] = {
      {"나는 [sp1] 학교에 [sp2] 간다", {"나는", "학교에", "간다"}, {1, 2, -1}},
      {"(주의) 사항", {"주의", "사항"}, {-1, -1}},
      {"[sp2] 안녕", {"안녕"}, {-1}},
      {"  가\t\t나 [sp0]\r\n", {"가", "나"}, {-1, 0}},
      {"가\n 나", {"가\n나"}, {-1}},  // a run holding a line feed becomes one line feed
      {"[sp3] 가", {"[sp3]", "가"}, {-1, -1}},
  };
  for (const Case& c : cases) {
    WordList s;
    ASSERT_EQ(Fill(s, Euc(c.text)), 0) << c.text;
    ASSERT_EQ(s.Size(), int(c.words.size())) << c.text;
    for (int i = 0; i < s.Size(); ++i) {
      EXPECT_EQ(std::string(s[i].szText), Euc(c.words[i])) << c.text << " word " << i;
      EXPECT_EQ(s[i].nBreak, c.breaks[i]) << c.text << " word " << i;
      EXPECT_EQ(s[i].szMorphs[0], '\0');
      EXPECT_EQ(s[i].nGraphBytes, 0);
    }
  }
}

TEST(KoreanSentTest, TextWithoutWordsIsRefused) {
  for (const char* text : {"", "   \t ", "[sp1] [sp2]", "( )", "\r\n"}) {
    WordList s;
    EXPECT_EQ(Fill(s, text), -1) << text;
    EXPECT_EQ(s.Size(), 0);
  }
}

TEST(KoreanSentTest, SizeAndExpand) {
  WordList s;
  EXPECT_EQ(KOREAN_SetEojeolSize(&s.v, 3), 0);
  EXPECT_EQ(s.Size(), 3);
  // Size 0 is reported as an error, yet it still empties the list.
  EXPECT_EQ(KOREAN_SetEojeolSize(&s.v, 0), -1);
  EXPECT_EQ(s.Size(), 0);

  ASSERT_EQ(Fill(s, Euc("가 나 다")), 0);
  // The argument is the number of records to add, not the new size: 3 and 2 make 5. The new ones
  // come last and are blank.
  EXPECT_EQ(KOREAN_ExpandEojeol(&s.v, 2), 0);
  ASSERT_EQ(s.Size(), 5);
  EXPECT_EQ(std::string(s[2].szText), Euc("다"));
  for (int i : {3, 4}) {
    EXPECT_EQ(s[i].szText[0], '\0');
    EXPECT_EQ(s[i].nBreak, -1);
  }
}

// Words longer than their record are cut at a character boundary; longer sentences are refused.
TEST(KoreanSentTest, LongTextIsBounded) {
  std::string syllables;
  for (int i = 0; i < 700; ++i) syllables += Euc("가");
  WordList s;
  ASSERT_EQ(Fill(s, syllables + " a" + syllables), 0);
  ASSERT_EQ(s.Size(), 2);
  // A record holds up to 1279 bytes of text. With two-byte syllables the cut falls at 1278, or 639
  // syllables; the leading "a" of the second word shifts the boundary, so all 1279 are used.
  EXPECT_EQ(std::string(s[0].szText), syllables.substr(0, 1278));
  EXPECT_EQ(std::string(s[1].szText), "a" + syllables.substr(0, 1278));

  const std::string longest(KOREAN_SENT_BYTES - 1, 'a');
  EXPECT_EQ(Fill(s, longest), 0);
  EXPECT_EQ(s.Size(), 1);
  // KOREAN_SENT_BYTES counts the terminator, so one byte more than the longest text is already
  // refused.
  EXPECT_EQ(Fill(s, longest + "a"), -1);
  EXPECT_EQ(s.Size(), 1);  // unchanged
}

}  // namespace
