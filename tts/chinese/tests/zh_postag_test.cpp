// Fallback part-of-speech tagging: the table's groups, the character code of a text and the words
// the tagger leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "chinese.h"
#include "gbk.h"

namespace {

using zhtest::Gbk;

std::string Predict(const std::string& text) {
  // The buffer starts full of x, so a tag written without its terminating zero comes back with x's
  // behind it, "nxxxxxx" for "n", and fails the comparison.
  char pos[8] = "xxxxxxx";
  CHINESE__PredictPosTag(text.c_str(), pos);
  return pos;
}

TEST(ChinesePosTag, FallbackTable) {
  // Neighbouring characters can differ: ５ and ０ expect "m" but ９ expects "t", and Ａ expects "nx"
  // but Ｋ "n", so a plain range check cannot replace the table. The empty text and the texts of
  // two characters expect the default "n".
  const std::pair<const char*, const char*> cases[] = {
      {"，", "etc"}, {"、", "etc"}, {"─", "etc"}, {"Ａ", "nx"},  {"ｙ", "nx"},  {"à", "nx"},
      {"Ｋ", "n"},   {"ｚ", "q"},   {"℃", "q"},   {"５", "m"},   {"０", "m"},   {"‰", "m"},
      {"①", "m"},    {"９", "t"},   {"○", "t"},   {"　", "n"},   {"的", "u"},   {"在", "p"},
      {"和", "c"},   {"上", "f"},   {"哦", "e"},  {"吗", "etc"}, {"戌", "etc"}, {"伀", "d"},
      {"佉", "etc"}, {"槃", "v"},   {"猫", "n"},  {"", "n"},     {"苹果", "n"}, {"ＡＢ", "n"},
      {"１２", "n"},
  };
  for (const auto& [text, pos] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Predict(Gbk(text)), pos);
  }
  // One-byte texts by their value; codes between 111 and 0x81AA have no entry.
  EXPECT_EQ(Predict("\x16"), "v");
  EXPECT_EQ(Predict("\x6E"), "v");
  EXPECT_EQ(Predict("\x70"), "n");
  EXPECT_EQ(Predict("\x81\x40"), "n");
  EXPECT_EQ(Predict("\xFF\xFF"), "n");
  // A null text expects the default too, so the pointer has to be tested before the text is read.
  char pos[4];
  CHINESE__PredictPosTag(nullptr, pos);
  EXPECT_STREQ(pos, "n");
}

TEST(ChinesePosTag, TaggingFillsOnlyEmptyTags) {
  MyVector words;
  CHINESE_InitSent(&words);
  ASSERT_EQ(CHINESE_SetEojeolSize(&words, 4), 0);
  // 的 stands here twice: with "v" already set it keeps that tag, with an empty one it takes "u"
  // from the table.
  const char* written[] = {"的", "的", "未知词", "，"};
  const char* lexicon[] = {"v", "", "", ""};
  for (int i = 0; i < 4; ++i) {
    ChineseWord* w = static_cast<ChineseWord*>(GetValueMyVector(&words, i));
    strcpy(w->written, Gbk(written[i]).c_str());
    strcpy(w->pos, lexicon[i]);
  }
  EXPECT_EQ(CHINESE_InitPosTag(), 0);
  EXPECT_EQ(CHINESE_TaggingPosTag(&words), 0);
  const char* expected[] = {"v", "u", "n", "etc"};
  for (int i = 0; i < 4; ++i)
    EXPECT_STREQ(static_cast<ChineseWord*>(GetValueMyVector(&words, i))->pos, expected[i]) << i;
  EXPECT_EQ(CHINESE_ClearPosTag(), 0);
  CHINESE_ClearSent(&words);
}

}  // namespace
