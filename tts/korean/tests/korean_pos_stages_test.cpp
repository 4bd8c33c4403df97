// The three stages of the syllable tagger over their constant trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korean_pos_trees.h"
#include "korean_postag.h"
#include "korean_test_util.h"

namespace {

using korean_test::Syl;

// Lets a table row name just the fields that matter to it. The rest keep their defaults: zero
// counts and tags, no neighbours, and 가 as the current syllable.
struct Ctx {
  int prevTag = 0, lastEndClass = 0, sylIndex = 0, sylsAfter = 0;
  const char *prev = nullptr, *cur = "가", *next1 = nullptr, *next2 = nullptr, *next3 = nullptr;
  KoreanPosContext Make() const {
    // The null test has to come before Syl. An absent neighbour becomes code 0, the value the
    // tagging driver also leaves for a neighbour that does not exist.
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

// A mismatch is reported with the row's label and the loop goes on, so one run shows every failing
// row.
void Check(int (*stage)(const KoreanPosContext*), const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const KoreanPosContext k = c.ctx.Make();
    EXPECT_EQ(stage(&k), c.tag) << c.what;
  }
}

// The branches whose answers are fixed whatever the trees were grown from.
TEST(KoreanPosStagesTest, Stage1FixedBranches) {
  // An expected 0 means that stage 1 gives no answer. Several rows come in pairs on either side of
  // a split: after tag 28, one more syllable keeps 28, while none left gives 63, the E-VV+ETM end
  // tag.
  Check(KOREAN__PredictPosTag1,
        {
            {"6, 3 after", {.prevTag = 6, .sylsAfter = 3}, 39},
            {"6, 4 after", {.prevTag = 6, .sylsAfter = 4}, 6},
            {"45 at index 2", {.prevTag = 45, .sylIndex = 2}, 14},
            {"45 at index 3", {.prevTag = 45, .sylIndex = 3}, 8},
            {"above 64", {.prevTag = 65, .sylsAfter = 2, .next1 = "기"}, 0},
            {"255", {.prevTag = 255}, 0},
            {"default row", {.prevTag = 49, .next1 = "기"}, 0},
            {"default row 14", {.prevTag = 14, .sylsAfter = 2, .next1 = "나"}, 0},
            {"one-syllable run", {.prevTag = 0}, 0},
            {"one-syllable run 써", {.prevTag = 0, .cur = "써"}, 0},
            {"leaf 3", {.prevTag = 3}, 36},
            {"leaf 63", {.prevTag = 63, .sylsAfter = 5}, 49},
            {"2 at the end", {.prevTag = 2}, 35},
            {"28 inside", {.prevTag = 28, .sylsAfter = 1}, 28},
            {"28 at the end", {.prevTag = 28}, 63},
            {"8 before 써", {.prevTag = 8, .sylsAfter = 3, .next1 = "써"}, 8},
            {"8 before 나", {.prevTag = 8, .sylsAfter = 0, .next1 = "나"}, 42},
            {"5 at the end", {.prevTag = 5}, 38},
            {"5 before 것", {.prevTag = 5, .sylsAfter = 2, .next1 = "것"}, 38},
            {"5 before 나", {.prevTag = 5, .sylsAfter = 2, .next1 = "나"}, 5},
        });
}

// Stage 2 may still decline with 0, but stage 3 may not: for previous tag 200, stage 2 gives 0 and
// stage 3 falls back to 14.
TEST(KoreanPosStagesTest, Stage2And3FixedBranches) {
  Check(KOREAN__PredictPosTag2,
        {
            {"15", {.prevTag = 15, .sylsAfter = 4, .next1 = "다"}, 51},
            {"unlisted next", {.prevTag = 0, .cur = "나", .next1 = "퓌"}, 14},
            {"60", {.prevTag = 60}, 0},
            {"64", {.prevTag = 64}, 0},
            {"14", {.prevTag = 14}, 0},
            {"200", {.prevTag = 200}, 0},
        });
  Check(KOREAN__PredictPosTag3, {
                                    {"38", {.prevTag = 38, .sylsAfter = 3, .next1 = "나"}, 49},
                                    {"0", {.prevTag = 0}, 14},
                                    {"50", {.prevTag = 50}, 14},
                                    {"62", {.prevTag = 62, .next1 = "다"}, 14},
                                    {"200", {.prevTag = 200}, 14},
                                });
}

// Some branches choose only between the tags that can follow their previous tag, whatever the
// syllables around.
TEST(KoreanPosStagesTest, BranchesKeepToTheirAnswers) {
  // Each row passes if the stage returns any one of its listed answers; which one is left open,
  // since that depends on the trees.
  const struct {
    int (*stage)(const KoreanPosContext*);
    int prevTag;
    std::vector<int> answers;
  } rows[] = {
      {KOREAN__PredictPosTag2, 7, {7, 41}},   {KOREAN__PredictPosTag2, 20, {20, 57}},
      {KOREAN__PredictPosTag2, 29, {29, 64}}, {KOREAN__PredictPosTag2, 48, {14, 15, 49}},
      {KOREAN__PredictPosTag3, 13, {13, 48}}, {KOREAN__PredictPosTag3, 27, {27, 62}},
      {KOREAN__PredictPosTag3, 12, {12, 47}}, {KOREAN__PredictPosTag3, 14, {14, 49}},
  };
  // Euc gives two bytes per syllable, hence the steps of 2 below. The 18 syllables make 18 * 18
  // pairs, and with three values of `after` that is 972 contexts per row.
  const std::string syllables = korean_test::Euc("가다는를의이하고서에수것기습니로한지");
  for (const auto& r : rows)
    for (size_t i = 0; i < syllables.size(); i += 2)
      for (size_t j = 0; j < syllables.size(); j += 2)
        for (int after : {0, 1, 3}) {
          KoreanPosContext c = {};
          c.prevTag = uint8_t(r.prevTag);
          // The lead byte goes in the high half, so 가 (B0 A1) becomes 0xB0A1. Without the uint8_t
          // casts, a signed char trail byte would sign-extend and its one bits would overwrite the
          // lead byte.
          c.curSyl = uint16_t(uint8_t(syllables[i]) << 8 | uint8_t(syllables[i + 1]));
          c.nextSyl1 = uint16_t(uint8_t(syllables[j]) << 8 | uint8_t(syllables[j + 1]));
          c.prevSyl = c.nextSyl2 = c.curSyl;
          // The remaining fields follow `after` instead of varying on their own: 0 gives index 1
          // and class 72, 3 gives index 4 and class 30.
          c.sylsAfter = uint8_t(after);
          c.sylIndex = uint8_t(after + 1);
          c.lastEndClass = uint8_t(after == 0 ? 72 : 30);
          const int t = r.stage(&c);
          EXPECT_NE(std::find(r.answers.begin(), r.answers.end(), t), r.answers.end())
              << r.prevTag << " gave " << t;
        }
}

// Whatever the context, the stages answer within their codes, and stage 3 always answers.
TEST(KoreanPosStagesTest, AnswersStayInTheirCodes) {
  // Codes 30 to 33 and those above 64 are not valid answers, although KOREAN_POSTagName has names
  // up to 74.
  auto valid = [](int t) { return (t >= 1 && t <= 29) || (t >= 34 && t <= 64); };
  // Mixes no syllable, a single-byte letter, the first and last Hangul codes of EUC-KR (0xB0A1 and
  // 0xC8FE) and 0xFFFF, so comparisons are tried inside and outside the Hangul range.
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
        // All three stages get the same context directly, so a later one is checked even where an
        // earlier one has answered.
        const int t1 = KOREAN__PredictPosTag1(&c), t2 = KOREAN__PredictPosTag2(&c),
                  t3 = KOREAN__PredictPosTag3(&c);
        EXPECT_TRUE(t1 == 0 || valid(t1));
        EXPECT_TRUE(t2 == 0 || valid(t2));
        EXPECT_TRUE(valid(t3));
        // Previous tag 0 marks the start of a run. There stage 2 must answer, and must agree with
        // the separate word-start function for the same context.
        if (prevTag == 0) {
          EXPECT_TRUE(valid(t2));
          EXPECT_EQ(t2, KOREAN__PredictPosTag2WordStart(&c));
        }
      }
}

}  // namespace
