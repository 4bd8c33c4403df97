// The lexicon: key packing, the short and longer tables through their own entry points and the
// dispatch by length with its long-word list.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "chinese.h"
#include "chinese_lexicon.h"
#include "gbk.h"
#include "zh_lexicon_data.h"

namespace {

using zhtest::Gbk;

// Checks how a word becomes a packed key, how a key finds its tag in the sorted tables, and how
// the length of a word selects the table. KeyOf packs raw bytes, Short skips the packing and asks
// the short table for a bare key, and Lookup takes readable text through GBK and the whole
// dispatch. Single words are pinned next to near misses that must give 0, and two tests walk the
// tables themselves, since their order and freedom from duplicates are part of what is promised.
LexiconKey KeyOf(const std::string& bytes) {
  LexiconKey k;
  CHINESE__MakeLexiconKey(&k, bytes.data(), int(bytes.size()));
  return k;
}

// The other five key words stay 0, as packing leaves them for a word of up to four bytes.
LexiconKey Word0(uint32_t w0) {
  LexiconKey k = {};
  k.w[0] = w0;
  return k;
}

// Takes the key as a number, so values that packing a real word would not give, such as
// 0xFFFFFFFF, can be tried too.
int Short(uint32_t w0) {
  LexiconKey k = Word0(w0);
  return CHINESE__LookupLexiconPos1(&k);
}

// Gives the tag letter or 0. Text that GBK cannot express throws in Gbk and fails the test.
int Lookup(const std::string& utf8) { return CHINESE__LookupLexiconPos(Gbk(utf8).c_str()); }

TEST(LexiconKey, PacksBytesRightAlignedInTheLastWord) {
  EXPECT_EQ(0x0000D6D0u, KeyOf("\xD6\xD0").w[0]);
  // Ten bytes fill two key words, and the last two bytes, C4 EA, sit at the low end of the third
  // as 0x0000C4EA.
  const LexiconKey k = KeyOf(Gbk("一九九八年"));
  EXPECT_EQ(0xD2BBBEC5u, k.w[0]);
  EXPECT_EQ(0xBEC5B0CBu, k.w[1]);
  EXPECT_EQ(0x0000C4EAu, k.w[2]);
  // KeyOf hands over an uninitialised key, so these zeros must be written by the packing itself.
  for (int i = 3; i < LEXICON_KEY_WORDS; ++i) EXPECT_EQ(0u, k.w[i]);
  EXPECT_EQ(0xCED2C3C7u, KeyOf(Gbk("我们")).w[0]);
  EXPECT_EQ(0xB8A8B569u,
            KeyOf(Gbk("辅礽")).w[0]);  // an ASCII-range trail byte packs like any other
}

// Keys one below and one above a hit must miss, also at both ends of the table, where a search
// could step outside it. 啊 is found as 0x0000B0A1 but not left-aligned. The adjacent keys CBFA to
// CBFE carry the tags v, r, r, r and j, so a result taken from the wrong row shows at both edges
// of that run.
TEST(ShortLexicon, PinnedKeysAndTheirNeighbours) {
  struct Row {
    const char* what;
    uint32_t key;
    int tag;
  } rows[] = {
      {"啊", 0x0000B0A1, '_'},
      {"啊 left-aligned", 0xB0A10000, 0},
      {"晞, the lowest key", 0x00009584, 'n'},
      {"below 晞", 0x00009583, 0},
      {"above 晞", 0x00009585, 0},
      {"黯然, the highest key", 0xF7F6C8BB, 'z'},
      {"one above 黯然", 0xF7F6C8BC, 0},
      {"far above 黯然", 0xFF000000, 0},
      {"largest key", 0xFFFFFFFF, 0},
      {"key 0", 0, 0},
      {"ASCII A", 'A', 0},
      {"ASCII OK", ('O' << 8) | 'K', 0},
      {"我 then ASCII A", 0x00CED241, 0},
      {"?基", 0x003FBBF9, 'n'},
      {"朱?", 0x00D6EC3F, 'n'},
      {"我们", 0xCED2C3C7, 'r'},
      {"below 我们", 0xCED2C3C6, 0},
      {"above 我们", 0xCED2C3C8, 0},
      {"他", 0xCBFB, 'r'},
      {"它", 0xCBFC, 'r'},
      {"她", 0xCBFD, 'r'},
      {"塌", 0xCBFA, 'v'},
      {"塔", 0xCBFE, 'j'},
  };
  for (const Row& r : rows) EXPECT_EQ(r.tag, Short(r.key)) << r.what;
}

// 看书 gives 0 although 看 and 书 are both words: a tag belongs to a listed word and is not put
// together from its parts.
TEST(ShortLexicon, WordsNamedWithTheirLetters) {
  struct Row {
    const char* word;
    int tag;
  } rows[] = {
      {"我", 'r'},   {"我们", 'r'}, {"吃饭", 'v'}, {"看书", 0},   {"看", 'v'},   {"书", 'n'},
      {"珺", 'n'},   {"珮云", 'n'}, {"辅礽", 'n'}, {"第１", 'm'}, {"第７", 'm'}, {"甲Ａ", '_'},
      {"甲Ｂ", '_'}, {"老Ｋ", 'n'}, {"你好", 'l'}, {"哈哈", 'o'}, {"似的", 'u'}, {"噢", 'e'},
      {"兮", '_'},   {"茶", 'n'},   {"帮助", 'v'}, {"因为", 'c'}, {"公斤", 'q'}, {"旁边", 'f'},
      {"雪白", 'z'}, {"门口", 's'}, {"今天", 't'}, {"大型", 'b'}, {"环保", 'j'}, {"非常", 'd'},
  };
  for (const Row& r : rows) EXPECT_EQ(r.tag, Lookup(r.word)) << r.word;
}

TEST(ShortLexicon, TableIsSortedWithTheSmallClassesInFull) {
  // Also guarantees that the first and last rows read at the end of the test exist.
  ASSERT_GT(zh::kShortCount, 20000);
  int counts[128] = {};
  for (int i = 0; i < zh::kShortCount; ++i) {
    if (i > 0) {
      // Strictly less, so a repeated key fails as well as a wrong order.
      ASSERT_LT(zh::kShortKeys[i - 1], zh::kShortKeys[i]) << i;
    }
    const unsigned char t = (unsigned char)zh::kShortTags[i];
    // Limits t to values below 128 before it is used as an index into counts, and excludes 0,
    // which strchr would find as the terminator.
    ASSERT_TRUE(t == '_' || (t >= 'a' && t <= 'z')) << i;
    ASSERT_EQ(nullptr, strchr("ghikwxy", t)) << i;
    ++counts[t];
  }
  // Exact numbers: adding or removing a word with one of these four tags means changing its count
  // here.
  for (const auto& [tag, n] : {std::pair{'e', 5}, {'l', 6}, {'o', 8}, {'u', 20}})
    EXPECT_EQ(n, counts[static_cast<unsigned char>(tag)]) << tag;
  EXPECT_EQ(0x9584u, zh::kShortKeys[0]);
  EXPECT_EQ(0xF7F6C8BBu, zh::kShortKeys[zh::kShortCount - 1]);
}

// A beginning or an end of a listed word is no match: 农副产品 is found and 农副产 is not, nor is 人民共和国.
// Full-width and ASCII forms differ too, so 红桃Ｋ has a tag and 红桃K has none.
TEST(LongerLexicon, PinnedWordsPrefixesAndForms) {
  struct Row {
    const char* word;
    int tag;
  } rows[] = {
      {"农副业", 'n'},
      {"农副产品", 'j'},
      {"农副产", 0},
      {"一九九八", 'm'},
      {"一九九八年", 't'},
      {"中华人民共和国", 'n'},
      {"中华人民共和", 0},
      {"中华人民", 0},
      {"人民共和国", 0},
      {"红桃Ｋ", '_'},
      {"红桃K", 0},
      {"元／平方米", 'q'},
      {"元/平方米", 0},
      {"洑家村", 'n'},
      {"哈萨克斯坦共和国", 'n'},
      {"阿尔巴尼亚族", '_'},
      {"功夫不负有心人", 'i'},
      {"发展中国家", 'l'},
      {"文化大革命", '_'},
      {"长征三号甲", '_'},
      {"总而言之", 'c'},
      {"干干净净", 'z'},
      {"千瓦时", 'q'},
      {"海内外", 's'},
  };
  for (const Row& r : rows) EXPECT_EQ(r.tag, Lookup(r.word)) << r.word;
}

TEST(LongerLexicon, OddLengthsAndExtraKeyWords) {
  // An odd length cuts the last two-byte character in half, and such a text must not match.
  for (int length = 5; length <= 15; length += 2) {
    const std::string odd = Gbk("中华人民共和国哈萨克").substr(0, size_t(length));
    EXPECT_EQ(0, CHINESE__LookupLexiconPos(odd.c_str())) << length;
  }
  // Each class reads only its own key words.
  LexiconKey k = KeyOf(Gbk("农副业"));
  // The word's six bytes use key words 0 and 1, so values placed in words 2 and 5 must not affect
  // the result.
  k.w[2] = 0x12345678;
  k.w[5] = 0xFFFFFFFF;
  EXPECT_EQ('n', CHINESE__LookupLexiconPos2(&k));
  LexiconKey c = KeyOf(Gbk("中华人民共和国"));
  // Fourteen bytes end in key word 3; word 4 is the first that this lookup must ignore.
  c.w[4] = 1;
  EXPECT_EQ('n', CHINESE__LookupLexiconPos4(&c));
}

TEST(LongerLexicon, TablesSortedAndWithoutAsciiBytes) {
  // Generic because the rows of the three tables have different widths; the words argument must
  // equal the width of the table passed. A failed ASSERT leaves the lambda alone, so the other
  // tables are still checked.
  auto check = [](const auto* rows, int count, int words) {
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; ++i) {
      for (int w = 0; w < words; ++w)
        for (int b = 0; b < 4; ++b) {
          const unsigned byte = (rows[i][w] >> (8 * b)) & 0xFF;
          // Zero bytes are the padding of a partly filled key word. The limit of 0x81 also
          // excludes trail bytes in the ASCII range, which the short table does hold, as in 辅礽.
          if (byte) {
            ASSERT_GE(byte, 0x81u) << i;
          }
        }
      if (i > 0) {
        int w = 0;
        while (w < words && rows[i - 1][w] == rows[i][w]) ++w;
        // Equal rows run w up to the row width. Stopping here reports the duplicate and keeps the
        // next comparison inside the row.
        ASSERT_LT(w, words) << "duplicate row " << i;
        ASSERT_LT(rows[i - 1][w], rows[i][w]) << i;
      }
    }
  };
  check(zh::kPos2Keys, zh::kPos2Count, 2);
  check(zh::kPos3Keys, zh::kPos3Count, 3);
  check(zh::kPos4Keys, zh::kPos4Count, 4);
  EXPECT_GT(zh::kPos2Count + zh::kPos3Count + zh::kPos4Count, 7000);
}

// These words exceed the 16 bytes of the largest table: 亚历山大·彼得罗夫 has 18 and 玛丽亚·何塞·罗德里格斯 has 24,
// exactly what a key can hold. One more character makes 26 and must give 0 rather than match the
// first 24 bytes.
TEST(LexiconDispatch, LongWordListAndLimits) {
  EXPECT_EQ('n', Lookup("朝鲜民主主义人民共和国"));
  EXPECT_EQ('n', Lookup("亚历山大·彼得罗夫"));
  EXPECT_EQ('n', Lookup("弗朗西斯科·德·桑托斯"));
  EXPECT_EQ('n', Lookup("约翰·塞巴斯蒂安·米勒"));
  EXPECT_EQ('n', Lookup("玛丽亚·何塞·罗德里格斯"));
  // A 9-character word matching the first 18 bytes of a longer row is no word.
  EXPECT_EQ(0, Lookup("朝鲜民主主义人民共"));
  EXPECT_EQ(0, Lookup("玛丽亚·何塞·罗德里"));
  EXPECT_EQ(0, Lookup("玛丽亚·何塞·罗德里格斯人"));  // 26 bytes
  EXPECT_EQ(0, CHINESE__LookupLexiconPos(""));
  EXPECT_EQ(0, CHINESE__LookupLexiconPos(nullptr));
  // Words of 4 and 14 bytes show that the same entry point still reaches the tables for shorter
  // words.
  EXPECT_EQ('r', Lookup("我们"));
  EXPECT_EQ('n', Lookup("中华人民共和国"));
}

}  // namespace
