// Text normalisation: the written and spoken texts of sample sentences, the texts staying in step
// on random input, and sentences too long for the buffers.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "chinese.h"
#include "gbk.h"

namespace {

using zhtest::Gbk;
using zhtest::Segmented;

struct Texts {
  std::string written, spoken;
};

Texts Normalise(const std::string& sentence) {
  std::vector<char> written(CHINESE_NORMAL_TEXT_SIZE + 64, 'x'),
      spoken(CHINESE_NORMAL_TEXT_SIZE + 64, 'x');
  EXPECT_EQ(ChinesePreprocess_Do(spoken.data(), written.data(), sentence.c_str()), 0);
  for (size_t i = CHINESE_NORMAL_TEXT_SIZE; i < written.size(); ++i) {
    EXPECT_EQ(written[i], 'x');
    EXPECT_EQ(spoken[i], 'x');
  }
  return {written.data(), spoken.data()};
}

std::vector<std::string> Pieces(const std::string& text) {
  std::vector<std::string> pieces(1);
  for (char c : text) {
    if (c == '\xFF')
      pieces.emplace_back();
    else
      pieces.back() += c;
  }
  return pieces;
}

// The invariants every pair of texts keeps: the same delimiters, both ending with one, whole
// characters only, and each spoken piece equal to its written piece unless that is a token.
void ExpectInStep(const Texts& t) {
  ASSERT_FALSE(t.written.empty());
  ASSERT_FALSE(t.spoken.empty());
  EXPECT_EQ(t.written.back(), '\xFF');
  EXPECT_EQ(t.spoken.back(), '\xFF');
  const auto w = Pieces(t.written), s = Pieces(t.spoken);
  ASSERT_EQ(w.size(), s.size());
  for (size_t i = 0; i < w.size(); ++i) {
    ASSERT_EQ(w[i].size() % 2, 0u);
    ASSERT_EQ(s[i].size() % 2, 0u);
    bool symbols = !w[i].empty();
    for (size_t k = 0; k < w[i].size(); k += 2) {
      const unsigned lead = (unsigned char)w[i][k];
      ASSERT_GE(lead, 0x81u);
      symbols = symbols && lead >= 0xA1 && lead <= 0xA9;
    }
    if (!symbols) {
      EXPECT_EQ(w[i], s[i]);
    }
  }
}

TEST(ChineseNormalisation, Sentences) {
  // sentence (UTF-8, converted to GBK unless it is ASCII), written text, spoken text
  struct Case {
    const char* sentence;
    const char* written;
    const char* spoken;
  };
  const Case cases[] = {
      {"", "|", "|"},
      {"价格12.5元", "价格|１２．５|元|", "价格|十二点五|元|"},
      {"2012年", "|２０１２|年|", "|二零一二|年|"},
      {"２０１２年", "|２０１２|年|", "|二零一二|年|"},
      {"你好，世界", "你好|，|世界|", "你好|，|世界|"},
      {"a b", "|ａ||　||ｂ|", "|ａ||　||ｂ|"},
      {"a   b", "|ａ||　||ｂ|", "|ａ||　||ｂ|"},
      {"a\tb", "|ａｂ|", "|ａｂ|"},
      {"1+2", "|１||＋||２|", "|一||加||二|"},
      {"1.苹果", "|１||、|苹果|", "|一||、|苹果|"},
      {"3.14", "|３．１４|", "|三点一四|"},
      {"A1", "|Ａ||１|", "|Ａ||一|"},
      {"1A", "|１||Ａ|", "|一||Ａ|"},
      {"1C", "|１||Ｃ|", "|一||Ｃ|"},
      {"Mr.张", "|Ｍｒ|||张|", "|Ｍｒ|||张|"},
      {"Mr.，张", "|Ｍｒ|||，|张|", "|Ｍｒ|||，|张|"},
      {"1.", "|１．|", "|１．|"},
      {"abc.", "|ａｂｃ||．|", "|ａｂｃ||．|"},
      {"ab.c", "|ａｂ||ｃ|", "|ａｂ||ｃ|"},
      {"约５０％的人", "约|５０％|的人|", "约|百分之五十|的人|"},
      {"３／４，好", "|３／４||，|好|", "|四分之三||，|好|"},
      {"10:30", "|１０：３０|", "|十点三十分|"},
      {"说！１２", "说|！||１２||", "说|！||十二||"},
      {"下午2:05PM见", "下午|２：０５ＰＭ|见|", "下午|下午二点零五分|见|"},
      // The forms numbers are written in are read whole, their signs inside them.
      {"前方1,250米", "前方|１，２５０|米|", "前方|一千二百五十|米|"},
      {"5~10公里", "|５￣１０|公里|", "|五到十|公里|"},
      {"气温-5度", "气温|－５|度|", "气温|负五|度|"},
      {"2026-12-25到", "|２０２６－１２－２５|到|", "|二零二六年十二月二十五日|到|"},
      {"限速120km/h", "限速|１２０ｋｍ／ｈ|", "限速|一百二十公里每小时|"},
      // Digits before a measure word read as everywhere else: 2 is 二, never 两 (a text that
      // means 两 writes the character).
      {"大约2公里后右转", "大约|２|公里后右转|", "大约|二|公里后右转|"},
      {"200米", "|２００|米|", "|二百|米|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    const Texts t = Normalise(Gbk(c.sentence));
    EXPECT_EQ(t.written, Segmented(c.written));
    EXPECT_EQ(t.spoken, Segmented(c.spoken));
    ExpectInStep(t);
  }
}

TEST(ChineseNormalisation, BrokenAndControlBytesAreDropped) {
  // A lead byte before an invalid trail byte loses only itself; lone 80 and FF bytes vanish.
  EXPECT_EQ(Normalise("\xC4\x20" + Gbk("好")).written, Segmented("|　|好|"));
  EXPECT_EQ(Normalise("\x80" + Gbk("好") + "\xFF").written, Segmented("好|"));
  EXPECT_EQ(Normalise(Gbk("你") + "\x01\x7F" + Gbk("好")).written, Segmented("你||好|"));
}

TEST(ChineseNormalisation, RandomInputKeepsTheTextsInStep) {
  std::mt19937 rng(42);
  // GBK characters from the parts of the code space the normaliser treats differently, ASCII and
  // broken bytes.
  const std::vector<std::string> pool = {
      Gbk("０"), Gbk("１"), Gbk("５"),  Gbk("．"), Gbk("·"),  Gbk("："), Gbk("／"), Gbk("％"),
      Gbk("‰"),  Gbk("Ａ"), Gbk("Ｂ"),  Gbk("Ｃ"), Gbk("Ｍ"), Gbk("ｐ"), Gbk("＋"), Gbk("，"),
      Gbk("、"), Gbk("！"), Gbk("《"),  Gbk("年"), Gbk("的"), Gbk("你"), Gbk("－"), Gbk("ａ"),
      "1",       "2",       ".",        ":",       "A",       "b",       " ",       "\t",
      "\xFF",    "\x80",    "\x81\x40", "+",       "%",       "/"};
  for (int round = 0; round < 3000; ++round) {
    std::string sentence;
    const int length = int(rng() % 40);
    for (int i = 0; i < length; ++i) sentence += pool[rng() % pool.size()];
    SCOPED_TRACE(sentence);
    ExpectInStep(Normalise(sentence));
  }
  for (int round = 0; round < 300; ++round) {  // random bytes
    std::string sentence;
    const int length = int(rng() % 200);
    for (int i = 0; i < length; ++i) sentence += char(1 + rng() % 255);
    ExpectInStep(Normalise(sentence));
  }
}

TEST(ChineseNormalisation, LongSentencesStopAtAWholePieceInBothTexts) {
  // Each case overflows a different step: ASCII doubling, inserted delimiters, readings longer
  // than their tokens, one huge token.
  std::string asciiDigits(9000, '7');
  std::string lettersAndDigits;
  for (int i = 0; i < 2000; ++i) lettersAndDigits += "a1";
  std::string percents;
  for (int i = 0; i < 1500; ++i) percents += Gbk("你５％");
  std::string plusses;
  for (int i = 0; i < 2600; ++i) plusses += "+2";
  std::string words;
  for (int i = 0; i < 6000; ++i) words += Gbk("好");
  for (const std::string& sentence : {asciiDigits, lettersAndDigits, percents, plusses, words}) {
    const Texts t = Normalise(sentence);
    EXPECT_LT(t.written.size(), size_t(CHINESE_NORMAL_TEXT_SIZE));
    EXPECT_LT(t.spoken.size(), size_t(CHINESE_NORMAL_TEXT_SIZE));
    EXPECT_GT(t.spoken.size(), 1000u);
    ExpectInStep(t);
  }
}

}  // namespace
