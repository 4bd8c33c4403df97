// The three stages of the syllable tagger over their constant trees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korean_pos_trees.h"
#include "korean_postag.h"
#include "korean_test_util.h"

namespace {

using korean_test::Syl;

struct Ctx {
  int prevTag = 0, lastEndClass = 0, sylIndex = 0, sylsAfter = 0;
  const char *prev = nullptr, *cur = "가", *next1 = nullptr, *next2 = nullptr, *next3 = nullptr;
  KoreanPosContext Make() const {
    auto code = [](const char* s) { return s == nullptr ? uint16_t(0) : Syl(s); };
    KoreanPosContext c = {};
    c.prevTag = uint8_t(prevTag);
    c.lastEndClass = uint8_t(lastEndClass);
    c.sylIndex = uint8_t(sylIndex);
    c.sylsAfter = uint8_t(sylsAfter);
    c.prevSyl = code(prev);
    c.curSyl = code(cur);
    c.nextSyl1 = code(next1);
    c.nextSyl2 = code(next2);
    c.nextSyl3 = code(next3);
    return c;
  }
};

struct Case {
  const char* what;
  Ctx ctx;
  int tag;
};

void Check(int (*stage)(const KoreanPosContext*), const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const KoreanPosContext k = c.ctx.Make();
    EXPECT_EQ(stage(&k), c.tag) << c.what;
  }
}

TEST(KoreanPosStagesTest, Stage1) {
  Check(KOREAN__PredictPosTag1,
        {
            {"6, 3 after", {.prevTag = 6, .sylsAfter = 3}, 39},
            {"6, 4 after", {.prevTag = 6, .sylsAfter = 4}, 6},
            {"45 at index 2", {.prevTag = 45, .sylIndex = 2}, 14},
            {"45 at index 3", {.prevTag = 45, .sylIndex = 3}, 8},
            {"above 64", {.prevTag = 65, .sylsAfter = 2, .next1 = "기"}, 0},
            {"255", {.prevTag = 255}, 0},
            {"default row", {.prevTag = 49, .next1 = "기"}, 0},
            {"one-syllable run", {.prevTag = 0}, 0},
            {"word start, unlisted next", {.prevTag = 0, .next1 = "나"}, 0},
            {"leaf 3", {.prevTag = 3}, 36},
            {"leaf 63", {.prevTag = 63, .sylsAfter = 5}, 49},
            {"2 at the end", {.prevTag = 2}, 35},
            {"28 inside", {.prevTag = 28, .sylsAfter = 1}, 28},
            {"8 before 써", {.prevTag = 8, .sylsAfter = 3, .next1 = "써"}, 8},
            {"8 before 나", {.prevTag = 8, .sylsAfter = 0, .next1 = "나"}, 42},
            {"5 at the end", {.prevTag = 5}, 38},
            {"5 before 것", {.prevTag = 5, .sylsAfter = 2, .next1 = "것"}, 38},
            {"5 before 나", {.prevTag = 5, .sylsAfter = 2, .next1 = "나"}, 5},
            {"1: 다며 after VV",
             {.prevTag = 1, .lastEndClass = 73, .sylsAfter = 1, .cur = "다", .next1 = "며"},
             1},
            {"1: 다며 after EC",
             {.prevTag = 1, .lastEndClass = 30, .sylsAfter = 1, .cur = "다", .next1 = "며"},
             34},
            {"기 주 JKG", {.prevTag = 0, .lastEndClass = 67, .cur = "주", .next1 = "기"}, 14},
            {"기 주 JK", {.prevTag = 0, .lastEndClass = 66, .cur = "주", .next1 = "기"}, 56},
            {"기 주 start", {.prevTag = 0, .lastEndClass = 0, .cur = "주", .next1 = "기"}, 49},
            {"기 주 EF", {.prevTag = 0, .lastEndClass = 31, .cur = "주", .next1 = "기"}, 58},
        });
}

TEST(KoreanPosStagesTest, Stage2) {
  Check(KOREAN__PredictPosTag2,
        {
            {"써 alone", {.prevTag = 0, .cur = "써"}, 57},
            {"할 after EC", {.prevTag = 0, .lastEndClass = 30, .cur = "할"}, 61},
            {"할 at start", {.prevTag = 0, .cur = "할"}, 63},
            {"해 after MM", {.prevTag = 0, .lastEndClass = 71, .cur = "해"}, 49},
            {"제 before 새", {.prevTag = 0, .cur = "제", .next2 = "새", .next3 = "바"}, 52},
            {"제 before 의", {.prevTag = 0, .cur = "제", .next2 = "의", .next3 = "가"}, 48},
            {"unlisted next", {.prevTag = 0, .cur = "나", .next1 = "나"}, 14},
            {"before 봐", {.prevTag = 0, .next1 = "봐"}, 20},
            {"before 깐, 1 after", {.prevTag = 0, .sylsAfter = 1, .next1 = "깐"}, 12},
            {"before 깐, 2 after", {.prevTag = 0, .sylsAfter = 2, .next1 = "깐"}, 14},
            {"7 at the end", {.prevTag = 7, .sylsAfter = 0, .next2 = "나"}, 41},
            {"7 inside", {.prevTag = 7, .sylsAfter = 1}, 7},
            {"7 before 고", {.prevTag = 7, .sylsAfter = 1, .next2 = "고"}, 41},
            {"15", {.prevTag = 15, .sylsAfter = 4, .next1 = "다"}, 51},
            {"29 before 다", {.prevTag = 29, .next1 = "다"}, 29},
            {"29 at the end", {.prevTag = 29}, 64},
            {"20 unlisted", {.prevTag = 20, .next1 = "나"}, 57},
            {"20 before 다니", {.prevTag = 20, .sylsAfter = 2, .next1 = "다", .next2 = "니"}, 20},
            {"20 before 다니, 3 after",
             {.prevTag = 20, .sylsAfter = 3, .next1 = "다", .next2 = "니"},
             57},
            {"34 고 after 었", {.prevTag = 34, .prev = "었", .cur = "고"}, 34},
            {"34 고 after 나", {.prevTag = 34, .prev = "나", .cur = "고"}, 14},
            {"34 그, 4 before", {.prevTag = 34, .sylIndex = 4, .cur = "그"}, 14},
            {"57 다면서",
             {.prevTag = 57, .sylsAfter = 2, .cur = "다", .next1 = "면", .next2 = "서"},
             37},
            {"57 다면", {.prevTag = 57, .sylsAfter = 2, .cur = "다", .next1 = "면"}, 1},
            {"57 가 before 수", {.prevTag = 57, .cur = "가", .next2 = "수"}, 57},
            {"59 지요", {.prevTag = 59, .cur = "지", .next1 = "요"}, 4},
            {"59 는 after 다", {.prevTag = 59, .prev = "다", .cur = "는"}, 38},
            {"59 가, 0 after", {.prevTag = 59, .cur = "가"}, 42},
            {"59 가, 1 after", {.prevTag = 59, .sylsAfter = 1, .cur = "가"}, 58},
            {"59 unlisted", {.prevTag = 59, .cur = "나"}, 37},
            {"60", {.prevTag = 60}, 0},
            {"64", {.prevTag = 64}, 0},
            {"200", {.prevTag = 200}, 0},
        });
  // Codes compare as 16-bit patterns: 0xB0A1 is 가 whatever its sign as a 16-bit number.
  KoreanPosContext c = {};
  c.prevTag = 59;
  c.curSyl = 0xB0A1;
  EXPECT_EQ(KOREAN__PredictPosTag2(&c), 42);
  EXPECT_EQ(uint16_t(int16_t(-20319)), 0xB0A1);
}

// Every rule of the tree after 48.
TEST(KoreanPosStagesTest, Stage2After48) {
  const char* const to14 =
      "감거검계관구금기닥담대델독디따라래련렵례름리릿말맹면모목무문물민반발사산생서석선소수승시신약"
      "어업역염용원율음인일입자"
      "작장저적전족종주즌지집짝창체출춤측치통파판풀품한합험화회";
  const std::string all = korean_test::Euc(to14);
  ASSERT_EQ(all.size(), 86u * 2);
  for (size_t i = 0; i < all.size(); i += 2) {
    KoreanPosContext c = {};
    c.prevTag = 48;
    c.nextSyl1 = uint16_t(uint8_t(all[i]) << 8 | uint8_t(all[i + 1]));
    EXPECT_EQ(KOREAN__PredictPosTag2(&c), 14) << std::hex << c.nextSyl1;
  }
  Check(KOREAN__PredictPosTag2,
        {
            {"을, 2 after", {.prevTag = 48, .sylsAfter = 2, .next1 = "을"}, 49},
            {"을, 3 after", {.prevTag = 48, .sylsAfter = 3, .next1 = "을"}, 14},
            {"의장", {.prevTag = 48, .next1 = "의", .next2 = "장"}, 14},
            {"의", {.prevTag = 48, .next1 = "의", .next2 = "사"}, 49},
            {"윌", {.prevTag = 48, .next1 = "윌"}, 15},
            {"년간", {.prevTag = 48, .cur = "년", .next1 = "간"}, 49},
            {"시간", {.prevTag = 48, .cur = "시", .next1 = "간"}, 14},
            {"end of word", {.prevTag = 48}, 49},
            {"unlisted", {.prevTag = 48, .next1 = "나"}, 49},
        });
}

TEST(KoreanPosStagesTest, Stage3) {
  Check(KOREAN__PredictPosTag3,
        {
            {"13 at the end", {.prevTag = 13, .next1 = "각"}, 48},
            {"13 before 때", {.prevTag = 13, .sylsAfter = 1, .next1 = "때"}, 48},
            {"13 before 각", {.prevTag = 13, .sylsAfter = 1, .next1 = "각"}, 13},
            {"27 last", {.prevTag = 27}, 62},
            {"27 inside", {.prevTag = 27, .sylsAfter = 1}, 27},
            {"38", {.prevTag = 38, .sylsAfter = 3, .next1 = "나"}, 49},
            {"0", {.prevTag = 0}, 14},
            {"50", {.prevTag = 50}, 14},
            {"200", {.prevTag = 200}, 14},
            {"12 last", {.prevTag = 12, .next1 = "하"}, 47},
            {"12 하, start, 2 before",
             {.prevTag = 12, .sylIndex = 2, .sylsAfter = 1, .next1 = "하"},
             12},
            {"12 하, start, 3 before",
             {.prevTag = 12, .sylIndex = 3, .sylsAfter = 1, .next1 = "하"},
             47},
            {"12 하 after EF",
             {.prevTag = 12, .lastEndClass = 31, .sylIndex = 3, .sylsAfter = 1, .next1 = "하"},
             12},
            {"12 하 after NN",
             {.prevTag = 12, .lastEndClass = 72, .sylsAfter = 1, .next1 = "하"},
             47},
            {"12 before 했", {.prevTag = 12, .sylsAfter = 1, .next1 = "했"}, 47},
            {"12 이 after 깨", {.prevTag = 12, .sylsAfter = 2, .prev = "깨", .next1 = "이"}, 12},
            {"12 이 after 나", {.prevTag = 12, .sylsAfter = 2, .prev = "나", .next1 = "이"}, 47},
            {"12 도 in 어도", {.prevTag = 12, .sylsAfter = 2, .cur = "어", .next1 = "도"}, 12},
            {"12 unlisted", {.prevTag = 12, .sylsAfter = 2, .next1 = "나"}, 12},
            {"14 end of word", {.prevTag = 14}, 49},
            {"14 before 그", {.prevTag = 14, .next1 = "그"}, 14},
            {"14 below the span", {.prevTag = 14, .next1 = "ㄴ"}, 49},
            {"14 흐름", {.prevTag = 14, .next1 = "흐", .next2 = "름"}, 49},
            {"14 흐", {.prevTag = 14, .next1 = "흐", .next2 = "르"}, 14},
            {"14 협회 late, NN",
             {.prevTag = 14, .lastEndClass = 72, .sylIndex = 3, .next1 = "협", .next2 = "회"},
             49},
            {"14 협회 late",
             {.prevTag = 14, .lastEndClass = 66, .sylIndex = 3, .next1 = "협", .next2 = "회"},
             14},
            {"49 unlisted", {.prevTag = 49, .cur = "나"}, 42},
            {"49 각", {.prevTag = 49, .cur = "각"}, 14},
            {"49 이 last", {.prevTag = 49, .cur = "이", .next1 = "여"}, 42},
            {"49 이여", {.prevTag = 49, .sylsAfter = 1, .cur = "이", .next1 = "여"}, 10},
            {"49 된 last", {.prevTag = 49, .cur = "된"}, 63},
            {"49 된, 1 after", {.prevTag = 49, .sylsAfter = 1, .cur = "된"}, 27},
            {"49 된, 2 after, 는", {.prevTag = 49, .sylsAfter = 2, .cur = "된", .next2 = "는"}, 28},
            {"49 된, 2 after, 의", {.prevTag = 49, .sylsAfter = 2, .cur = "된", .next2 = "의"}, 63},
            {"49 된, 2 after", {.prevTag = 49, .sylsAfter = 2, .cur = "된", .next2 = "나"}, 20},
            {"49 질렀", {.prevTag = 49, .sylsAfter = 1, .cur = "질", .next1 = "렀"}, 20},
            {"49 다발", {.prevTag = 49, .sylsAfter = 1, .cur = "다", .next1 = "발"}, 14},
            {"49 다", {.prevTag = 49, .cur = "다"}, 60},
        });
}

// Whatever the context, the stages answer within their codes, and stage 3 always answers.
TEST(KoreanPosStagesTest, AnswersStayInTheirCodes) {
  auto valid = [](int t) { return (t >= 1 && t <= 29) || (t >= 34 && t <= 64); };
  const uint16_t codes[] = {0, 0x0041, 0xA4A4, 0xB0A1, 0xB0ED, 0xB4D9, 0xC7CF, 0xC8FE, 0xFFFF};
  for (int prevTag = 0; prevTag < 256; ++prevTag)
    for (uint16_t a : codes)
      for (int count : {0, 1, 3, 255}) {
        KoreanPosContext c = {};
        c.prevTag = uint8_t(prevTag);
        c.curSyl = c.nextSyl2 = a;
        c.nextSyl1 = c.prevSyl = c.nextSyl3 = a;
        c.sylsAfter = c.sylIndex = uint8_t(count);
        c.lastEndClass = uint8_t(count);
        const int t1 = KOREAN__PredictPosTag1(&c), t2 = KOREAN__PredictPosTag2(&c),
                  t3 = KOREAN__PredictPosTag3(&c);
        EXPECT_TRUE(t1 == 0 || valid(t1));
        EXPECT_TRUE(t2 == 0 || valid(t2));
        EXPECT_TRUE(valid(t3));
        if (prevTag == 0) {
          EXPECT_TRUE(valid(t2));
          EXPECT_EQ(t2, KOREAN__PredictPosTag2WordStart(&c));
        }
      }
}

}  // namespace
