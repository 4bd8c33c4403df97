// Number and pattern reading: the token automaton's readings and splits, the quantity reading and
// the integer rule, and the bounds of the readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chinese.h"
#include "gbk.h"

namespace {

using zhtest::Gbk;

struct Read {
  std::string reading;
  // Byte offset in the token where the unread rest begins, or 0 when the whole token was read.
  int split;
};

Read ReadToken(const std::string& token, const std::string& context) {
  std::vector<char> reading(CHINESE_NORMAL_TEXT_SIZE, 'x');
  const int split = ChinesePreprocess_ReadToken(reading.data(), int(reading.size()), token.c_str(),
                                                context.c_str());
  return {reading.data(), split};
}

// Calls the quantity reading directly, without the leading-zero and 年 choices of ReadInteger:
// "０１０" gives 十 here.
std::string Number(const std::string& digits) {
  char reading[256];
  ChinesePreprocess_ReadNumber(reading, sizeof reading, Gbk(digits).c_str());
  return reading;
}

TEST(ChineseReading, TokensAndSplits) {
  // token, context, reading, split offset in characters (0: none)
  struct Case {
    const char* token;
    // Text that follows the token, with | for the delimiter between pieces. A 年 at its start, with
    // or without the delimiter before it, turns ２０１２ from 二千零一十二 into 二零一二; 月 does not.
    const char* context;
    const char* reading;
    int splitChars;
  };
  // A sign that completes no pattern is not treated alike everywhere. ２５：３０ is no time of day, so
  // the split is 2 and the colon stays in the rest. １０－５ is a falling range, and its split of 3
  // passes the dash without saying it; ２０２６－１３－２５ has no valid month and likewise splits at 5,
  // behind the first dash. In １２，５ only one digit follows the comma, so it groups no thousands and
  // the split is 2.
  const Case cases[] = {
      {"３．１４", "", "三点一四", 0},
      {"３·１４", "", "三点一四", 0},
      {"３．１４，", "", "三点一四", 4},
      {"５０％", "", "百分之五十", 0},
      {"１２．５％", "", "百分之十二点五", 0},
      {"５０％，", "", "百分之五十", 3},
      {"５‰", "", "千分之五", 0},
      {"３／４", "", "四分之三", 0},
      {"０５／１０", "", "十分之五", 0},
      {"０．５", "", "零点五", 0},
      {"１０：３０ａｍ", "", "上午十点三十分", 0},
      {"２：０５ＰＭ", "", "下午二点零五分", 0},
      {"１０：３０ｐ．ｍ．", "", "下午十点三十分", 0},
      {"１０：３０Ａ．Ｍ", "", "上午十点三十分", 0},
      {"５００ＢＣ", "", "公元前五百年", 0},
      {"２０１２ＡＣ", "", "公元二千零一十二年", 0},
      {"５００Ｂ．Ｃ．", "", "公元前五百年", 0},
      {"５００ｂｃ", "", "五百", 3},
      {"＋", "", "＋", 0},
      {"＋２", "", "加", 1},
      {"１＋２", "", "一", 1},
      {"，１２", "", "，", 1},
      {"２０１２", "年", "二零一二", 0},
      {"２０１２", "|年", "二零一二", 0},
      {"２０１２", "月", "二千零一十二", 0},
      {"２０１２", "|", "二千零一十二", 0},
      {"２０１２", "|月", "二千零一十二", 0},
      {"０８１５", "", "零八一五", 0},
      {"０８１５", "年", "零八一五", 0},
      {"１２３４５６", "", "一二三四五六", 0},
      {"０", "", "零", 0},
      {"ＡＢＣ", "", "ＡＢＣ", 0},
      {"Ａ－１", "", "Ａ－１", 0},
      {"ＡＢ，", "", "ＡＢ", 2},
      {"１．", "", "１．", 0},
      {"　", "", "　", 0},
      // Patterns followed by more characters are read and split there.
      {"３／４，", "", "四分之三", 3},
      {"５‰，", "", "千分之五", 2},
      {"１０：３０ａｍ，", "", "上午十点三十分", 7},
      {"５００ＢＣ，", "", "公元前五百年", 5},
      // Unfinished patterns begun by digits: the digits, then the rest.
      {"１０：３", "", "十", 2},
      {"１Ａ", "", "一", 1},
      {"３／", "", "三", 1},
      {"１．，", "", "一", 1},
      // Numbers as applications write them, each read whole.
      {"１，２５０", "", "一千二百五十", 0},
      {"１，２３４，５６７．５", "", "一百二十三万四千五百六十七点五", 0},
      {"１，０００，０５０", "", "一百万零五十", 0},
      {"１２，５", "", "十二", 2},
      {"３：４５", "", "三点四十五分", 0},
      {"１０：３０", "", "十点三十分", 0},
      {"１０：０５：０９", "", "十点零五分零九秒", 0},
      {"１２：００", "", "十二点", 0},
      {"８：３０ｐｍ，", "", "下午八点三十分", 6},
      {"８：３０－１０：００", "", "八点三十分到十点", 0},
      {"２５：３０", "", "二十五", 2},
      {"２０２６－１２－２５", "", "二零二六年十二月二十五日", 0},
      {"２０２６／１２／２５", "", "二零二六年十二月二十五日", 0},
      {"２０２６－１３－２５", "", "二千零二十六", 5},
      {"５－１０", "", "五到十", 0},
      {"５～１０", "", "五到十", 0},
      {"２３．５－２５", "", "二十三点五到二十五", 0},
      {"２０２０－２０２５", "年", "二零二零到二零二五", 0},
      {"１０－５", "", "十", 3},
      {"０１０－１２３４", "", "零一零", 4},
      {"－５", "", "负五", 0},
      {"－５．５％", "", "负百分之五点五", 0},
      {"－１，２５０ｍ", "", "负一千二百五十米", 0},
      {"１２０ｋｍ／ｈ", "", "一百二十公里每小时", 0},
      {"３．５ｋｍ", "", "三点五公里", 0},
      {"５００ｍ", "", "五百米", 0},
      {"５ｍｉｎ", "", "五", 1},
      {"℃", "", "摄氏度", 0},
      // A first character without a pair stands alone.
      {"！１２", "", "！", 1},
      {"《１２》", "", "《", 1},
      {"！", "", "！", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    const Read r = ReadToken(Gbk(c.token), zhtest::Segmented(c.context));
    EXPECT_EQ(r.reading, Gbk(c.reading));
    // Offsets come back in bytes, and a full-width character takes two in GBK: "３．１４，" splits
    // after 4 characters, at byte 8, where the comma begins.
    EXPECT_EQ(r.split, 2 * c.splitChars);
  }
}

TEST(ChineseReading, QuantityReadsStandardMandarin) {
  // A run of zeros inside a number gives one 零 and trailing zeros give none: １０００５ is 一万零五, １１０ is
  // 一百一十. A leading ten drops its 一, so １５ is 十五, yet １１１ keeps it. Leading zeros are silent,
  // which leaves "００" with an empty reading, while a lone ０ is 零. Five digits still read as a
  // quantity; six are spelled out.
  const std::pair<const char*, const char*> cases[] = {
      {"１０", "十"},
      {"１５", "十五"},
      {"２０", "二十"},
      {"１００", "一百"},
      {"１１１", "一百一十一"},
      {"１０１", "一百零一"},
      {"１１０", "一百一十"},
      {"２００", "二百"},
      {"２００５", "二千零五"},
      {"１０１０", "一千零一十"},
      {"２０１２", "二千零一十二"},
      {"１００００", "一万"},
      {"１００１０", "一万零一十"},
      {"１２３４５", "一万二千三百四十五"},
      {"１０００５", "一万零五"},
      {"０７", "七"},
      {"０１０", "十"},
      {"００", ""},
      {"０", "零"},
      {"２", "二"},
      {"１２３４５６", "一二三四五六"},
      {"", ""},
  };
  for (const auto& [digits, reading] : cases) {
    SCOPED_TRACE(digits);
    EXPECT_EQ(Number(digits), Gbk(reading));
  }
}

TEST(ChineseReading, IntegerRule) {
  char reading[64];
  // The last argument is the text after the number. 年 forces digit by digit reading even for two
  // digits, and a leading zero does so without it.
  ChinesePreprocess_ReadInteger(reading, sizeof reading, Gbk("１５").c_str(), Gbk("年").c_str());
  EXPECT_EQ(std::string(reading), Gbk("一五"));
  ChinesePreprocess_ReadInteger(reading, sizeof reading, Gbk("１５").c_str(), "");
  EXPECT_EQ(std::string(reading), Gbk("十五"));
  ChinesePreprocess_ReadInteger(reading, sizeof reading, Gbk("０１５").c_str(), "");
  EXPECT_EQ(std::string(reading), Gbk("零一五"));
}

TEST(ChineseReading, ReadingsStayInsideTheirBuffers) {
  // Long digit runs in every pattern, read into buffers too small for them: the reading stops at
  // a whole piece and the bytes after the buffer are untouched (ASan guards the rest).
  std::string digits;
  // The run is 4,000 bytes in GBK, so the longest tokens below, two runs with a point and a
  // closing sign, take 8,004 bytes.
  for (int i = 0; i < 2000; ++i) digits += Gbk("１");
  const std::string tokens[] = {
      digits,
      digits + Gbk("．") + digits,
      digits + Gbk("／") + digits,
      digits + Gbk("％"),
      digits + Gbk("．") + digits + Gbk("‰"),
      digits + Gbk("：３０ＰＭ"),
      digits + Gbk("ＢＣ"),
      digits + Gbk("．") + digits + Gbk("，"),
  };
  for (const std::string& token : tokens) {
    ASSERT_LT(token.size(), size_t(CHINESE_NORMAL_TEXT_SIZE));
    // Sizes 1 and 2 have room for the terminating zero but for no two-byte character, so the
    // reading must be empty; 7 holds at most three characters and the zero.
    for (int size : {1, 2, 7, 1280, int(CHINESE_NORMAL_TEXT_SIZE)}) {
      std::vector<char> buffer(size_t(size) + 16, 'x');
      ChinesePreprocess_ReadToken(buffer.data(), size, token.c_str(), "");
      const std::string reading(buffer.data());
      EXPECT_LT(reading.size(), size_t(size));
      EXPECT_EQ(reading.size() % 2, 0u);
      for (size_t i = size_t(size); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 'x');
    }
  }
  // The full buffer holds the whole reading of a 4,000-digit decimal.
  const std::string& half = digits;
  std::vector<char> reading(CHINESE_NORMAL_TEXT_SIZE);
  ChinesePreprocess_ReadToken(reading.data(), CHINESE_NORMAL_TEXT_SIZE,
                              (half + Gbk("．") + half).c_str(), "");
  // Runs this long are read digit by digit, one two-byte character each: 4,000 bytes, 2 for 点,
  // then 4,000 more.
  EXPECT_EQ(std::string(reading.data()).size(), 4000u + 2 + 4000);
}

}  // namespace
