// Reading inventory, character tables and the conversion of words into readings and phones.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "chinese.h"
#include "chinese_g2p.h"
#include "gbk.h"

namespace {

using zhtest::Gbk;

// Checks the way from a character to its phones stage by stage: the names of the reading ids, the
// default reading of a character, the reading chosen by POS, and the conversion of whole words.
// The first three tests call the lookups directly, while Convert builds a sentence of one word and
// returns copies of the two fields the conversion fills. The expected ids depend on the sorted
// order of the names, so a name inserted into the inventory shifts the ids after it in these
// tables.
TEST(ChineseInventory, IdsNameTheSortedNames) {
  // 0 and 1619 lie just outside the range at either end; unsigned(-1) is the largest value and
  // would look like a small number to a signed comparison.
  const struct {
    unsigned id;
    const char* name;
  } cases[] = {{0, nullptr},  {1, "aa1"},     {2, "aa2"},      {524, "ib2"},
               {697, "kun1"}, {1618, "zuu3"}, {1619, nullptr}, {unsigned(-1), nullptr}};
  for (const auto& c : cases) {
    const char* got = CHINESE_GetPszPhoneme(c.id);
    if (!c.name) {
      EXPECT_EQ(got, nullptr) << c.id;
    } else {
      EXPECT_STREQ(got, c.name) << c.id;
    }
  }
  std::vector<std::string> names;
  // Building a std::string from null is undefined, so the loop stays within the ids that have
  // names.
  for (unsigned id = 1; id <= 1618; ++id) names.push_back(CHINESE_GetPszPhoneme(id));
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, names);
  // Sorting puts equal names side by side, so std::unique returns the end just when there are no
  // duplicates.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
}

// A result of 0 means no default reading here, not an unreadable character: 我 gives 0, yet the
// conversion below reads it as uo3. The pair 86 6F has a trail byte in the ASCII range and must
// still count as one character.
TEST(ChineseReadingTables, DefaultReadings) {
  const struct {
    std::string text;
    int id;
  } cases[] = {
      {Gbk("国"), 431},  {Gbk("持"), 49},   {Gbk("词"), 199},  {Gbk("局"), 637},
      {Gbk("么"), 826},  {Gbk("塌"), 1258}, {Gbk("他"), 1258}, {Gbk("它"), 1258},
      {Gbk("她"), 1258}, {Gbk("所"), 0},    {Gbk("塔"), 0},    {"\x86\x6F", 756},
      {"\xF7\xFD", 452}, {"\xF7\xFE", 0},   {Gbk("啊"), 0},    {Gbk("我"), 0},
      {Gbk("中"), 0},    {Gbk("蔼"), 0},    {Gbk("国国"), 0},  {Gbk("国") + "A", 0},
      {"", 0},           {"a", 0},          {"ab", 0},         {"\xA3\xAC", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CHINESE__DefaultReadingId(c.text.c_str()), c.id) << c.text;
}

// The key for 为 with "p" is 0xCEAA0070 and with "etc" 0xCEAA0100. As 0x100 is above any byte
// value, "etc" cannot be mistaken for the letter e, for which 为 gives 0 instead of 1404.
TEST(ChineseReadingTables, PolyphoneReadings) {
  const struct {
    const char* character;
    const char* pos;
    int id;
  } cases[] = {
      {"为", "p", 1404}, {"为", "v", 1402}, {"为", "etc", 1404}, {"长", "a", 12},
      {"长", "n", 1352}, {"长", "v", 1352}, {"行", "v", 1506},   {"行", "n", 444},
      {"了", "u", 732},  {"了", "v", 732},  {"了", "a", 739},    {"重", "a", 1428},
      {"重", "d", 65},   {"儿", "n", 320},  {"儿", "l", 322},    {"儿", "m", 322},
      {"儿", "q", 1164}, {"儿", "r", 1164}, {"儿", "d", 1165},   {"儿", "t", 1165},
      {"一", "a", 554},  {"一", "b", 553},  {"一", "f", 556},    {"啰", "a", 779},
      {"啰", "n", 0},    {"啊", "etc", 5},  {"啊", "n", 0},      {"的", "etc", 0},
      {"看", "d", 0},    {"为", "e", 0},
  };
  for (const auto& c : cases) {
    const std::string g = Gbk(c.character);
    // The casts to uint8_t matter where char is signed: a lead byte such as CE would otherwise be
    // sign-extended and spoil the upper bits of the key.
    const uint32_t code = uint32_t(uint8_t(g[0])) << 8 | uint8_t(g[1]);
    const uint32_t pos = std::string(c.pos) == "etc" ? 0x100u : uint32_t(uint8_t(c.pos[0]));
    EXPECT_EQ(CHINESE__PolyphoneReadingId(code << 16 | pos), c.id) << c.character << " " << c.pos;
  }
}

struct Converted {
  std::string readings, phones;
};

// Converts a single word with a null model, so the expected values hold without a voice's model.
Converted Convert(const std::string& spoken, const char* pos) {
  MyVector words;
  CHINESE_InitSent(&words);
  CHINESE_SetEojeolSize(&words, 1);
  auto* w = static_cast<ChineseWord*>(GetValueMyVector(&words, 0));
  snprintf(w->spoken, sizeof w->spoken, "%s", spoken.c_str());
  snprintf(w->pos, sizeof w->pos, "%s", pos);
  CHINESE_ConversionG2P(nullptr, &words);
  // The strings are copied out before CHINESE_ClearSent releases the word they come from.
  Converted out{w->readings, w->phones};
  CHINESE_ClearSent(&words);
  return out;
}

// A reading is a name and a blank, and the phones split that name: "men5 " becomes "m en5 ". A
// character without a reading adds its blank but no phone, so Ｒ＆Ｄ gives three blanks and empty
// phones. Full-width capitals and small letters read alike.
TEST(ChineseG2p, WordsGetReadingsAndPhones) {
  const struct {
    std::string spoken;
    const char* pos;
    const char* readings;  // null: not checked
    const char* phones;
  } cases[] = {
      {Gbk("我们"), "r", "uo3 men5 ", "uo3 m en5 "},
      {Gbk("的"), "u", "dee5 ", "d ee5 "},
      {Gbk("长"), "n", "uab3 ", "u ab3 "},
      {Gbk("长"), "p", "aab2 ", "a ab2 "},
      {Gbk("是"), "v", "oih4 ", "o ih4 "},
      {Gbk("是"), "p", "oii4 ", "o ii4 "},
      {"\x88\x90", "n", "ib2 ", "ib2 "},
      {"\x88\xD2", "n", nullptr, "k un1 "},
      {"\x8D\x8A", "n", nullptr, "k un1 "},
      {Gbk("ＡＢＯＵＴ"), "nx", "ee1 b ao1 t ", "ee1 b ao1 t "},
      {Gbk("ａｂｏｕｔ"), "nx", "ee1 b ao1 t ", "ee1 b ao1 t "},
      {Gbk("ＣＴＶＣ"), "nx", nullptr, "x ii1 t ii1 b ii1 x ii1 "},
      {Gbk("ＸＹＺ"), "nx", nullptr, "ee1 k x ub1 j ii1 "},
      {Gbk("ＡＣＱＵＩＲＥ"), "nx", "ee1 k  ub1 er1 ", "ee1 k ub1 er1 "},
      {Gbk("Ｒ＆Ｄ"), "nx", "   ", ""},
      {"\x81\x40", "n", " ", ""},
      {"", "n", "", ""},
      // A lone last byte reads as nothing.
      {Gbk("国") + "\xB9", "n", "guo2 ", "g uo2 "},
  };
  for (const auto& c : cases) {
    const Converted got = Convert(c.spoken, c.pos);
    // Comparing a std::string with a null pointer is undefined, hence the guard.
    if (c.readings) {
      EXPECT_EQ(got.readings, c.readings) << c.spoken;
    }
    EXPECT_EQ(got.phones, c.phones) << c.spoken;
  }
}

TEST(ChineseG2p, LongWordsKeepReadingsInTheirField) {
  // 400 characters of four-letter names: the readings stop at the last whole name that fits.
  std::string word;
  for (int i = 0; i < 400; ++i) word += Gbk("国");
  // Two bytes of text become the five bytes of "guo2 ", so the readings run out of room long
  // before the text does.
  const Converted got = Convert(word.substr(0, CHINESE_TEXT_SIZE - 2), "n");
  EXPECT_LT(got.readings.size(), size_t(CHINESE_TEXT_SIZE));
  // A name cut in the middle would leave a length that is no multiple of 5.
  EXPECT_EQ(got.readings.size() % 5, 0u);
  EXPECT_EQ(got.readings.substr(0, 10), "guo2 guo2 ");
}

}  // namespace
