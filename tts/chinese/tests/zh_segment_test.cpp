// Segmentation and the word vector: coverage and tie-breaking over a small test lexicon,
// delimited segments, the real lexicon's long words, the size of the candidate table and random
// input.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "chinese.h"
#include "gbk.h"

namespace {

using zhtest::Gbk;
using zhtest::Segmented;

// The lexicon behind the test lookup: GBK word -> tag code.
std::map<std::string, int>* g_lexicon = nullptr;

// The segmenter takes a plain function pointer, which cannot capture a fixture, so the lexicon is
// reached through g_lexicon; calling this outside a running Segmentation test would dereference
// null. A result of 0 means the text is no word.
int TestLookup(const char* word) {
  auto it = g_lexicon->find(word);
  return it == g_lexicon->end() ? 0 : it->second;
}

// Owned copies of a word's texts, so a result stays valid after the next Run refills the word
// vector.
struct Out {
  std::string written, spoken, pos;
};

// Each test gets a fresh word vector and lexicon. SetUp points g_lexicon at the fixture's own map
// and TearDown clears it, so the pointer never outlives the map. Run feeds text through the
// segmenter and Collect reads the words back.
class Segmentation : public ::testing::Test {
 protected:
  void SetUp() override {
    CHINESE_InitSent(&words_);
    g_lexicon = &lexicon_;
  }
  void TearDown() override {
    CHINESE_ClearSent(&words_);
    g_lexicon = nullptr;
  }

  // Replaces the whole lexicon, so one test can try several in turn. Keys are converted to GBK
  // because the segmenter compares GBK bytes.
  void Lexicon(std::initializer_list<std::pair<const char*, int>> rows) {
    lexicon_.clear();
    for (const auto& r : rows) lexicon_[Gbk(r.first)] = r.second;
  }

  // Spoken and written forms are passed separately because a number can differ between them. When
  // cells is given, the segmenter reports the size of its candidate table there.
  std::vector<Out> Run(const std::string& spoken, const std::string& written,
                       int64_t* cells = nullptr) {
    EXPECT_EQ(0,
              CHINESE__FillSentWith(&words_, spoken.c_str(), written.c_str(), TestLookup, cells));
    return Collect();
  }
  std::vector<Out> Run(const std::string& text) { return Run(text, text); }

  // Also checks that segmentation leaves the fields of the later stages at their starting values:
  // break level -1, readings and phones empty.
  std::vector<Out> Collect() {
    std::vector<Out> out;
    for (int i = 0; i < words_.count; ++i) {
      const auto* w = static_cast<const ChineseWord*>(GetValueMyVector(&words_, i));
      EXPECT_EQ(-1, w->breakLevel);
      EXPECT_EQ('\0', w->readings[0]);
      EXPECT_EQ('\0', w->phones[0]);
      out.push_back({w->written, w->spoken, w->pos});
    }
    return out;
  }

  static std::vector<std::string> Spoken(const std::vector<Out>& out) {
    std::vector<std::string> s;
    for (const Out& o : out) s.push_back(o.spoken);
    return s;
  }

  MyVector words_;
  std::map<std::string, int> lexicon_;
};

// The first goal is to cover the most characters with lexicon words; ties go to the longest last
// word, then to the longest one before it. In the first case 甲乙+丙 and 甲+乙丙 both cover two
// characters, so the longer ending 乙丙 wins. In the third, 甲乙+丙 covers three against two and wins
// despite its short ending. In the fourth, 丙 ends every split, so the choice falls to 甲乙 over 甲+乙.
TEST_F(Segmentation, BestCoverageThenLongestWordFromTheEnd) {
  const std::string X = Gbk("甲"), Y = Gbk("乙"), Z = Gbk("丙");
  struct Case {
    const char* what;
    std::initializer_list<std::pair<const char*, int>> lexicon;
    std::vector<std::string> words;
  } cases[] = {
      {"XY and YZ: the last word as long as possible", {{"甲乙", 'n'}, {"乙丙", 'v'}}, {X, Y + Z}},
      {"X, YZ, XY, Z", {{"甲", 'n'}, {"乙丙", 'v'}, {"甲乙", 'n'}, {"丙", 'n'}}, {X, Y + Z}},
      {"three characters covered beat two",
       {{"甲乙", 'n'}, {"乙丙", 'v'}, {"丙", 'n'}},
       {X + Y, Z}},
      {"X, Y, Z and XY", {{"甲", 'n'}, {"乙", 'n'}, {"丙", 'n'}, {"甲乙", 'v'}}, {X + Y, Z}},
  };
  for (const Case& c : cases) {
    Lexicon(c.lexicon);
    EXPECT_EQ(c.words, Spoken(Run(X + Y + Z))) << c.what;
  }
  // 甲 alone is not in this lexicon, yet it still comes out as a word, with an empty tag.
  Lexicon({{"甲乙", 'n'}, {"乙丙", 'v'}});
  const auto out = Run(X + Y + Z);
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ("", out[0].pos);
  EXPECT_EQ("v", out[1].pos);
  EXPECT_EQ(X, out[0].written);
}

TEST_F(Segmentation, DelimitedSegments) {
  Lexicon({{"价格", 'n'}, {"元", 'q'}});
  // Delimiters work in pairs: the first opens the number and the second closes it, while the last
  // opens a segment that has no text. The number stays one word though the lexicon lacks it, and
  // its written form is matched to it by segment.
  auto out = Run(Segmented("价格|十二点五|元|"), Segmented("价格|１２．５|元|"));
  ASSERT_EQ(3u, out.size());
  EXPECT_EQ(Gbk("价格"), out[0].written);
  EXPECT_EQ("n", out[0].pos);
  EXPECT_EQ(Gbk("１２．５"), out[1].written);
  EXPECT_EQ(Gbk("十二点五"), out[1].spoken);
  EXPECT_EQ("", out[1].pos);
  EXPECT_EQ(Gbk("元"), out[2].spoken);

  // The third and fourth delimiters form an empty segment.
  out = Run(Segmented("|Ｍｒ|||张|"));
  // 张 follows a closed pair and so is a plain run; the fifth delimiter opens nothing and adds no
  // word.
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(Gbk("Ｍｒ"), out[0].spoken);
  EXPECT_EQ(Gbk("Ｍｒ"), out[0].written);
  EXPECT_EQ(Gbk("张"), out[1].spoken);

  // A segment the lexicon knows carries its tag.
  Lexicon({{"十二", 'm'}});
  out = Run(Segmented("|十二|"), Segmented("|１２|"));
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ("m", out[0].pos);

  // An opening delimiter without a closing one leaves a plain run.
  Lexicon({{"丙丁", 'n'}});
  EXPECT_EQ((std::vector<std::string>{Gbk("甲"), Gbk("乙"), Gbk("丙丁")}),
            Spoken(Run(Segmented("甲乙|丙丁"))));

  // Text without content gives zero words and still returns success.
  EXPECT_TRUE(Run("").empty());
  EXPECT_TRUE(Run(Segmented("||||")).empty());
  EXPECT_TRUE(Run(Segmented("|")).empty());
}

// Two codes stand for longer tag texts, '_' for "etc" and '+' for "nx", while 'a' becomes its own
// letter. The unlisted 己 gets an empty tag.
TEST_F(Segmentation, TagCodesBecomePosTexts) {
  Lexicon({{"甲乙", '_'}, {"丙丁", '+'}, {"戊", 'a'}});
  const auto out = Run(Gbk("甲乙丙丁戊己"));
  ASSERT_EQ(4u, out.size());
  EXPECT_EQ("etc", out[0].pos);
  EXPECT_EQ("nx", out[1].pos);
  EXPECT_EQ("a", out[2].pos);
  EXPECT_EQ("", out[3].pos);
}

// 600 spoken characters are 1200 bytes, cut as 510 + 510 + 180; 700 written ones are 1400 bytes,
// cut as 510 + 510 + 380. The cut length is even, so no two-byte character is split here. The
// pieces of both forms are paired by position.
TEST_F(Segmentation, LongSegmentsAreCutIntoWordsThatFitTheirFields) {
  std::string spoken, written;
  for (int i = 0; i < 600; ++i) spoken += Gbk("十");
  for (int i = 0; i < 700; ++i) written += Gbk("１");
  const auto out = Run("\xFF" + spoken + "\xFF", "\xFF" + written + "\xFF");
  ASSERT_EQ(3u, out.size());
  EXPECT_EQ(510u, out[0].spoken.size());
  EXPECT_EQ(510u, out[1].spoken.size());
  EXPECT_EQ(180u, out[2].spoken.size());
  EXPECT_EQ(510u, out[0].written.size());
  EXPECT_EQ(510u, out[1].written.size());
  EXPECT_EQ(380u, out[2].written.size());
}

// Doubling the text may at most double the candidate table, give or take 13 cells, and 5000
// characters may use at most 65000 cells. A table growing with the square of the length would fail
// both limits.
TEST_F(Segmentation, CandidateStorageGrowsLinearly) {
  Lexicon({{"甲乙", 'n'}});
  auto run = [&](int chars, int64_t* cells) {
    std::string text;
    for (int i = 0; i < chars / 2; ++i) text += Gbk("甲乙");
    return Run(text, text, cells).size();
  };
  int64_t small = 0, large = 0;
  EXPECT_EQ(1250u, run(2500, &small));
  EXPECT_EQ(2500u, run(5000, &large));
  EXPECT_LE(large, 13 * 5000);
  EXPECT_LE(large, 2 * small + 13);
}

TEST_F(Segmentation, RealLexiconLongWords) {
  // The 12-character row is found inside a longer run; the first 9 characters of the 11-character
  // row are no word.
  ASSERT_EQ(0, CHINESE_FillSent(&words_, Gbk("玛丽亚·何塞·罗德里格斯。").c_str(),
                                Gbk("玛丽亚·何塞·罗德里格斯。").c_str()));
  auto out = Collect();
  ASSERT_EQ(2u, out.size());
  EXPECT_EQ(Gbk("玛丽亚·何塞·罗德里格斯"), out[0].spoken);
  EXPECT_EQ("n", out[0].pos);

  // Nine characters are 18 bytes. Only the fact that the prefix is split is checked, not where, so
  // other lexicon rows may change without breaking this.
  const std::string prefix = Gbk("朝鲜民主主义人民共");
  ASSERT_EQ(0, CHINESE_FillSent(&words_, prefix.c_str(), prefix.c_str()));
  out = Collect();
  ASSERT_FALSE(out.empty());
  for (const Out& o : out) EXPECT_LT(o.spoken.size(), prefix.size());
}

TEST_F(Segmentation, RandomTextsWithDelimiters) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(33);
  const unsigned char alphabet[] = {0xFF, 0xFF, 0xB0, 0xA1, 0xCE, 0xD2, 0xC3,
                                    0xC7, 0x95, 0x84, 0x41, 0x7C, 0xA3, 0xFE};
  for (int round = 0; round < 300; ++round) {
    std::string spoken, written;
    const int n = int(rng() % 300), m = int(rng() % 300);
    // Two bytes in three come from the alphabet, which lists the delimiter 0xFF twice; the rest
    // are 1 to 255. Zero is left out because it would end the C string early. The two texts are
    // drawn independently, so their delimiters need not correspond.
    for (int i = 0; i < n; ++i)
      spoken += char(rng() % 3 ? alphabet[rng() % sizeof alphabet] : 1 + rng() % 255);
    for (int i = 0; i < m; ++i)
      written += char(rng() % 3 ? alphabet[rng() % sizeof alphabet] : 1 + rng() % 255);
    ASSERT_EQ(0, CHINESE_FillSent(&words_, spoken.c_str(), written.c_str()));
    for (const Out& o : Collect()) {
      EXPECT_LT(o.spoken.size(), size_t(CHINESE_TEXT_SIZE));
      EXPECT_FALSE(o.spoken.empty());
    }
  }
}

TEST(WordVector, SetAndExpand) {
  MyVector words;
  CHINESE_InitSent(&words);
  EXPECT_EQ(int32_t(sizeof(ChineseWord)), words.elementSize);
  EXPECT_EQ(-1, CHINESE_SetEojeolSize(&words, 0));
  EXPECT_EQ(0, words.count);
  ASSERT_EQ(0, CHINESE_SetEojeolSize(&words, 3));
  ASSERT_EQ(3, words.count);
  auto at = [&](int i) { return static_cast<ChineseWord*>(GetValueMyVector(&words, i)); };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(-1, at(i)->breakLevel);
    EXPECT_EQ('\0', at(i)->written[0]);
    EXPECT_EQ('\0', at(i)->spare[0]);
  }
  // This mark shows that expanding keeps the existing elements while the added ones get their
  // starting values.
  strcpy(at(0)->written, "x");
  ASSERT_EQ(0, CHINESE_ExpandEojeol(&words, 5));
  ASSERT_EQ(5, words.count);
  EXPECT_STREQ("x", at(0)->written);
  EXPECT_EQ(-1, at(4)->breakLevel);
  // Shrinking keeps the count within the storage.
  ASSERT_EQ(0, CHINESE_ExpandEojeol(&words, 2));
  EXPECT_EQ(2, words.count);
  EXPECT_LE(words.count, words.capacity);
  EXPECT_STREQ("x", at(0)->written);
  // A refused size also empties the vector: the count was 2 before this call.
  EXPECT_EQ(-1, CHINESE_SetEojeolSize(&words, -4));
  EXPECT_EQ(0, words.count);
  CHINESE_ClearSent(&words);
  EXPECT_EQ(0, words.capacity);
}

// bsearch hands the comparison the key first and a table row second, so the key is a bare string
// and the row must begin with its word pointer.
TEST(WordTables, BinarySearchComparisons) {
  struct Row {
    const char* word;
    int value;
  };
  // The order is by byte value: 'A' (0x41) before 'a' (0x61), and 0xB0 after all ASCII.
  const Row table[] = {{"Apple", 1}, {"apple", 2}, {"banana", 3}, {"\xB0\xA1", 4}};
  auto find = [&](const char* key, int (*cmp)(const void*, const void*)) {
    const void* hit = bsearch(key, table, sizeof table / sizeof table[0], sizeof table[0], cmp);
    return hit ? static_cast<const Row*>(hit)->value : 0;
  };
  EXPECT_EQ(2, find("apple", CHINESE_word_cmp));
  EXPECT_EQ(1, find("Apple", CHINESE_word_cmp));
  EXPECT_EQ(0, find("APPLE", CHINESE_word_cmp));
  EXPECT_EQ(4, find("\xB0\xA1", CHINESE_word_cmp));
  const Row folded[] = {{"apple", 1}, {"banana", 2}, {"\xB0\xA1", 3}};
  const void* hit = bsearch("BANANA", folded, 3, sizeof folded[0], CHINESE_word_casecmp);
  ASSERT_NE(nullptr, hit);
  EXPECT_EQ(2, static_cast<const Row*>(hit)->value);
  // As a signed char 0xB0 would be -80 and sort before "Z"; as unsigned it is 176 and sorts after
  // it.
  const Row* high = &folded[2];
  EXPECT_GT(CHINESE_word_casecmp("\xB0\xA2", high), 0);  // bytes compare unsigned
  EXPECT_LT(CHINESE_word_casecmp("Z", high), 0);
}

}  // namespace
