// The front end's stages in a row on random byte sentences: normalisation, segmentation, fallback
// tagging and phrase breaks leave every word tagged and with a break level.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chinese.h"
#include "crf_writer.h"
#include "kq/testing.h"
#include "zh_pb_model.h"

namespace {

TEST(ChinesePipeline, RandomSentencesGetTagsAndBreakLevels) {
  kq::testing::TempDir dir;
  const std::string path = dir.file("znt_zh_CN.pb");
  ASSERT_TRUE(kq::testing::WriteFile(path, znt::crfwriter::Build(zh::pbmodel::Default())));
  CrfModel model;
  ASSERT_EQ(CHINESE_InitPhraseBreak(&model, path.c_str()), 0);
  MyVector words;
  CHINESE_InitSent(&words);
  std::vector<char> written(CHINESE_NORMAL_TEXT_SIZE), spoken(CHINESE_NORMAL_TEXT_SIZE);
  std::mt19937 rng(11);
  for (int round = 0; round < 400; ++round) {
    std::string sentence;
    const int length = int(rng() % (round % 10 == 0 ? 6000 : 120));
    for (int i = 0; i < length; ++i) {
      // Mostly GBK characters of the symbol rows and hanzi, some ASCII and stray bytes.
      const unsigned kind = rng() % 4;
      if (kind == 0)
        sentence += char(1 + rng() % 255);
      else if (kind == 1)
        sentence += {char(0xA1 + rng() % 9), char(0xA1 + rng() % 94)};
      else if (kind == 2)
        sentence += {char(0xB0 + rng() % 0x48), char(0xA1 + rng() % 94)};
      else
        sentence += char(0x20 + rng() % 0x5F);
    }
    ChinesePreprocess_Do(spoken.data(), written.data(), sentence.c_str());
    CHINESE_FillSent(&words, spoken.data(), written.data());
    CHINESE_TaggingPosTag(&words);
    CHINESE_PredictPhraseBreak(&model, &words);
    for (int i = 0; i < words.count; ++i) {
      const ChineseWord* w = static_cast<const ChineseWord*>(GetValueMyVector(&words, i));
      ASSERT_NE(w->pos[0], '\0');
      ASSERT_TRUE(w->breakLevel == 1 || w->breakLevel == 3);
    }
  }
  CHINESE_ClearSent(&words);
  CHINESE_ClearPhraseBreak(&model);
}

}  // namespace
