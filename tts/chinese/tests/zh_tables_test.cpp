// The generated English lists and polyphone rows keep the shape the lookups rely on: sorted keys
// (bisection finds every row), only phones the voice knows, and no character in both character
// tables.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <sstream>
#include <string>

#include "chinese.h"
#include "chinese_g2p.h"
#include "zh_english_data.h"
#include "zh_readings_data.h"

namespace {

// The phones an English row may use; CheckRows reports a token outside this set.
const std::set<std::string>& EnglishPhones() {
  static const std::set<std::string> phones = {
      "a",   "b",   "d",   "f",   "g",   "h",   "j",   "k",   "l",   "m",   "n",   "p",
      "q",   "r",   "s",   "t",   "x",   "z",   "aa1", "ai1", "ao1", "ee1", "ei1", "er1",
      "ii1", "oo1", "ou1", "ua1", "ub1", "uf1", "ui1", "uo1", "uu1", "vv1"};
  return phones;
}

// Checks one list row by row. A failed ASSERT leaves only this function, so the calling test goes
// on to its next list.
void CheckRows(const ChineseEnglishWord* rows, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string word = rows[i].word, phones = rows[i].phones;
    SCOPED_TRACE(word);
    ASSERT_TRUE(word.size() >= 1 && word.size() <= 20);
    EXPECT_EQ(word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ'"), std::string::npos);
    if (i > 0) {
      // The previous row plays the table element, as in bsearch. The result must be strictly
      // positive, so duplicates that differ only in case fail as well.
      EXPECT_GT(CHINESE_word_casecmp(rows[i].word, &rows[i - 1]), 0);
    }
    EXPECT_LE(phones.size(), 49u);
    int tokens = 0, sounding = 0;
    std::string token;
    std::istringstream in(phones);
    // Splitting at every single space turns a double space into an empty token. It counts towards
    // the limit of 17 but is no phone: "ee1 k  ub1 er1" has five tokens, four of them sounding.
    while (std::getline(in, token, ' ')) {
      ++tokens;
      if (token.empty()) continue;
      ++sounding;
      EXPECT_EQ(EnglishPhones().count(token), 1u) << token;
    }
    EXPECT_LE(tokens, 17);
    EXPECT_GE(sounding, 1);
  }
}

// Brings phones to one spacing so that two rows can be compared by sound alone: "ee1 k  ub1 er1"
// becomes "ee1 k ub1 er1 ".
std::string Sounding(const char* phones) {
  std::string out, token;
  std::istringstream in(phones);
  while (std::getline(in, token, ' '))
    if (!token.empty()) out += token + " ";
  return out;
}

TEST(ChineseEnglishTables, SortedRowsOfKnownPhones) {
  CheckRows(kChineseEnglishWords, kChineseEnglishWordCount);
  CheckRows(CHINESE_english_words_CART, kChineseEnglishCartCount);
  // Every supplementary word stands in the main list with the same phones.
  for (const ChineseEnglishWord& row : CHINESE_english_words_CART) {
    // The search relies on the sort order that CheckRows has just tested; in an unsorted list it
    // could miss a row that is there.
    const void* found = bsearch(row.word, kChineseEnglishWords, kChineseEnglishWordCount,
                                sizeof row, CHINESE_word_casecmp);
    ASSERT_NE(found, nullptr) << row.word;
    EXPECT_EQ(Sounding(static_cast<const ChineseEnglishWord*>(found)->phones), Sounding(row.phones))
        << row.word;
  }
  // Fixed rows; single letters are spelled by the letter table, never read from the list.
  const struct {
    const char* word;
    const char* phones;
  } pinned[] = {{"ABOUT", "ee1 b ao1 t"},     {"HELLO", "h ee1 l ou1"}, {"OK", "ou1 k ei1"},
                {"TV", "t ii1 b ii1"},        {"PLEASE", "p l ii1 z"},  {"ZOO", "z uu1"},
                {"ACQUIRE", "ee1 k  ub1 er1"}};
  for (const auto& p : pinned) {
    const void* found = bsearch(p.word, kChineseEnglishWords, kChineseEnglishWordCount,
                                sizeof(ChineseEnglishWord), CHINESE_word_casecmp);
    ASSERT_NE(found, nullptr) << p.word;
    // Unlike the comparison above this one is exact, so the double space in ACQUIRE must be kept.
    EXPECT_STREQ(static_cast<const ChineseEnglishWord*>(found)->phones, p.phones);
  }
  // CheckRows accepts words of one letter, so their absence is tested here, with "x" covering a
  // lower-case key.
  for (const char* letter : {"A", "Z", "x"})
    EXPECT_EQ(bsearch(letter, kChineseEnglishWords, kChineseEnglishWordCount,
                      sizeof(ChineseEnglishWord), CHINESE_word_casecmp),
              nullptr);
}

TEST(ChineseReadingTables, PolyphoneRowsAreReachable) {
  std::set<unsigned> characters;
  for (int i = 0; i < kChinesePolyphoneRowCount; ++i) {
    const ChinesePolyphoneRow& row = kChinesePolyphoneRows[i];
    SCOPED_TRACE(row.key);
    if (i > 0) {
      // Keys must rise strictly, so a character and tag pair has a single row.
      EXPECT_GT(row.key, kChinesePolyphoneRows[i - 1].key);
    }
    // The key holds the character's two GBK bytes in its upper half and the tag in its lower half:
    // B0A1 with 'n' (0x6E) gives 0xB0A1006E. The letter range is tested before strchr, which would
    // otherwise find the terminator for a tag of 0.
    const unsigned code = row.key >> 16, pos = row.key & 0xFFFF;
    EXPECT_TRUE(pos == 0x100 || (pos >= 'a' && pos <= 'z' && !strchr("eghkwxy", int(pos))));
    EXPECT_TRUE(row.id >= 1 && row.id <= 1618);
    EXPECT_EQ(CHINESE__PolyphoneReadingId(row.key), row.id);
    characters.insert(code);
  }
  // A character with a default reading would never reach its rows.
  for (unsigned code : characters) {
    // Splits the code back into its two bytes, lead byte first; a result of 0 means the character
    // has no default reading.
    const char text[3] = {char(code >> 8), char(code & 0xFF), '\0'};
    EXPECT_EQ(CHINESE__DefaultReadingId(text), 0) << std::hex << code;
  }
  // The loops above pass on an empty table, so this demands a table of real size.
  EXPECT_GT(characters.size(), 1000u);
}

}  // namespace
