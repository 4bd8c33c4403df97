// The tagging driver: symbol tokens, the syllable contexts, the analysis text and its bounds.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "korean_postag.h"
#include "korean_postag_internal.h"
#include "korean_test_util.h"

namespace {

using korean_test::Euc;
using korean_test::Syl;

std::string Classify(const std::string& token) {
  char analysis[KOREAN_SENT_BYTES] = "";
  int pos = 0;
  const std::string text = token + " next";
  EXPECT_EQ(KOREAN_POSTagSymbolToken(text.c_str(), &pos, analysis), 0);
  EXPECT_EQ(pos, int(token.size()) + 1) << token;
  return analysis;
}

TEST(KoreanPosTagTest, SymbolTokens) {
  const std::pair<std::string, std::string> cases[] = {
      {"3.5", "3.5/SN "},       {"1,000", "1,000/SN "},   {"12%", "12/SN %/SW "},
      {"10km", "10/SN km/SL "}, {"3D", "3/SN D/SL "},     {"(abc)", "(/SS abc/SL )/SS "},
      {"abc.", "abc/SL ./SF "}, {"e-mail", "e-mail/SL "}, {"a.b", "a.b/SW "},
      {"...", "../SN ./SF "},   {"?", "?/SF "},           {"-", "-/SW "},
      {",", ",/SP "},           {"%", "%/SW "},           {"\"abc\"", "\"/SS abc/SL \"/SS "},
      {"'abc", "'/SS abc/SL "}, {"abc,", "abc/SL ,/SP "}, {"abc?", "abc?/SW "},
      {"1.", "1/SN ./SF "},     {"abc(", "abc(/SW "},     {"a1", "a1/SW "},
      {"(1)", "(1)/SW "},       {"7-up", "7/SN -up/SL "},
  };
  for (const auto& [token, pieces] : cases) EXPECT_EQ(Classify(token), pieces) << token;
}

// The rest after a leading number is classified from at most 255 characters.
TEST(KoreanPosTagTest, LongTokenRestIsCut) {
  const std::string letters(300, 'x');
  EXPECT_EQ(Classify("1" + letters), "1/SN " + letters.substr(0, KOREAN_SYMBOL_REST_MAX) + "/SL ");
  // A token that does not fit the analysis text appends nothing.
  std::vector<char> analysis(KOREAN_SENT_BYTES, 'a');
  analysis[KOREAN_SENT_BYTES - 8] = '\0';
  int pos = 0;
  EXPECT_EQ(KOREAN_POSTagSymbolToken("abcdef", &pos, analysis.data()), -1);
  EXPECT_EQ(strlen(analysis.data()), size_t(KOREAN_SENT_BYTES - 8));
}

TEST(KoreanPosTagTest, TagNames) {
  EXPECT_STREQ(KOREAN_POSTagName(1), "B-EC");
  EXPECT_STREQ(KOREAN_POSTagName(7), "B-IC");
  EXPECT_STREQ(KOREAN_POSTagName(17), "E-NN+VX");
  EXPECT_STREQ(KOREAN_POSTagName(51), "E-NN+JK");
  EXPECT_STREQ(KOREAN_POSTagName(74), "VX");
  EXPECT_EQ(KOREAN_POSTagName(0), nullptr);
  EXPECT_EQ(KOREAN_POSTagName(75), nullptr);
  EXPECT_EQ(KOREAN_POSTagName(-1), nullptr);
}

// A tagger that records the contexts and answers from a script.
struct Recorder {
  std::vector<KoreanPosContext> seen;
  std::vector<int> answers;
  static int Tag(const KoreanPosContext* c, void* user) {
    auto* r = static_cast<Recorder*>(user);
    r->seen.push_back(*c);
    return r->seen.size() <= r->answers.size() ? r->answers[r->seen.size() - 1] : 14;
  }
};

std::vector<KoreanPosContext> Contexts(const std::string& cells, std::vector<int> answers = {}) {
  Recorder r;
  r.answers = std::move(answers);
  auto tags = std::make_unique<char[]>(KOREAN_TAG_TEXT_BYTES);
  tags[0] = '\0';
  EXPECT_EQ(korean::TagCells(cells.data(), int(cells.size()), tags.get(), Recorder::Tag, &r), 0);
  return r.seen;
}

TEST(KoreanPosTagTest, ContextsOfTwoWords) {
  const auto one = Contexts(Euc("가"));
  ASSERT_EQ(one.size(), 1u);
  KoreanPosContext alone = {};
  alone.curSyl = Syl("가");
  EXPECT_EQ(memcmp(&one[0], &alone, sizeof alone), 0);

  const auto c = Contexts(Euc("가나") + "##" + Euc("다라"));
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[1].curSyl, Syl("나"));
  EXPECT_EQ(c[1].prevSyl, Syl("가"));
  EXPECT_EQ(c[1].nextSyl1, 0);
  EXPECT_EQ(c[1].nextSyl2, Syl("다"));
  EXPECT_EQ(c[1].nextSyl3, Syl("라"));
  EXPECT_EQ(c[1].sylIndex, 1);
  EXPECT_EQ(c[1].sylsAfter, 0);
  EXPECT_EQ(c[1].prevTag, 14);
  EXPECT_EQ(c[2].curSyl, Syl("다"));
  EXPECT_EQ(c[2].prevSyl, 0);
  EXPECT_EQ(c[2].prevTag, 0);
  EXPECT_EQ(c[2].sylIndex, 0);
  EXPECT_EQ(c[2].sylsAfter, 1);
  EXPECT_EQ(c[0].sylsAfter, 1);
  EXPECT_EQ(c[0].nextSyl1, Syl("나"));
}

TEST(KoreanPosTagTest, LastEndClassFollowsEndTags) {
  // E-NN+JK, then B-NN, then 17 (E-NN+VX) and E-VV+ETM.
  const auto c = Contexts(Euc("가나") + "##" + Euc("다라마바"), {51, 14, 17, 63, 14});
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].lastEndClass, 0);
  EXPECT_EQ(c[1].lastEndClass, 66);
  EXPECT_EQ(c[2].lastEndClass, 66);  // carried over the word boundary
  EXPECT_EQ(c[3].lastEndClass, 66);  // 14 leaves it, and so does 17
  EXPECT_EQ(c[4].lastEndClass, 32);
  EXPECT_EQ(c[5].lastEndClass, 32);
}

TEST(KoreanPosTagTest, RunsStopAtSymbolsAndCountsWrap) {
  std::string cells;
  for (int i = 0; i < 300; ++i) cells += Euc("가");
  const auto c = Contexts("%%" + cells);
  ASSERT_EQ(c.size(), 300u);
  EXPECT_EQ(c[0].prevTag, 0);
  EXPECT_EQ(c[0].prevSyl, 0);
  EXPECT_EQ(c[0].sylsAfter, uint8_t(299));
  EXPECT_EQ(c[299].sylIndex, uint8_t(299));
}

TEST(KoreanPosTagTest, TagTextIsBounded) {
  auto tags = std::make_unique<char[]>(KOREAN_TAG_TEXT_BYTES);
  memset(tags.get(), 'x', KOREAN_TAG_TEXT_BYTES - 3);
  tags[KOREAN_TAG_TEXT_BYTES - 3] = '\0';
  const std::string cells = Euc("가나");
  EXPECT_EQ(KOREAN_POSTagSyllables(cells.data(), int(cells.size()), tags.get()), -1);
  EXPECT_EQ(strlen(tags.get()), size_t(KOREAN_TAG_TEXT_BYTES - 3));
}

struct Sentence {
  MyVector v;
  explicit Sentence(const std::string& text) {
    KOREAN_InitSent(&v);
    std::string buf = text;
    EXPECT_EQ(KOREAN_FillSent(&v, buf.data()), 0);
  }
  explicit Sentence(const std::vector<std::string>& words) {
    KOREAN_InitSent(&v);
    EXPECT_EQ(KOREAN_SetEojeolSize(&v, int(words.size())), 0);
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_LT(words[i].size(), sizeof(KoreanEojeol::szText));
      strcpy((*this)[int(i)].szText, words[i].c_str());
    }
  }
  ~Sentence() { KOREAN_ClearSent(&v); }
  KoreanEojeol& operator[](int i) { return *static_cast<KoreanEojeol*>(GetValueMyVector(&v, i)); }
};

std::string Sentence1(const std::string& joined) {
  char analysis[KOREAN_SENT_BYTES];
  KOREAN_POSTagSentence(joined.c_str(), analysis);
  return analysis;
}

TEST(KoreanPosTagTest, AnalysisText) {
  // 책 alone: a one-syllable run, decided by stage 2 as a noun.
  EXPECT_EQ(Sentence1(Euc("책")), Euc("책") + "/NN ");
  // A lead byte at the end is no syllable; the terminator is never taken as its trail byte.
  EXPECT_EQ(Sentence1(Euc("책") + "\xB0"), Euc("책") + "/NN ");
  // KBS가: the symbol piece, then 가 as the first syllable of a run, a particle.
  EXPECT_EQ(Sentence1("KBS" + Euc("가")), "KBS/SL " + Euc("가") + "/JK ");
  // The same word across a word boundary and a symbol token.
  EXPECT_EQ(Sentence1(Euc("학교 학교12학교")),
            Euc("학교") + "/NN #/S " + Euc("학교") + "/NN 12/SN " + Euc("학교") + "/NN ");
  // A noun, its particle, and the closing symbol.
  EXPECT_EQ(Sentence1(Euc("학교에") + "!"), Euc("학교") + "/NN " + Euc("에") + "/JK !/SF ");
  char analysis[KOREAN_SENT_BYTES];
  // The rest after a leading number is classified on its own, in any token.
  EXPECT_EQ(KOREAN_POSTagSentence("1a 3D", analysis), -1);
  EXPECT_STREQ(analysis, "1/SN a/SL #/S 3/SN D/SL ");
  EXPECT_EQ(KOREAN_POSTagSentence("12, ab", analysis), -1);
  EXPECT_STREQ(analysis, "12/SN ,/SP #/S ab/SL ");
}

// Units left open at a boundary, a symbol or the end take the last syllable's tag.
TEST(KoreanPosTagTest, OpenUnitsTakeTheLastTag) {
  const struct {
    std::string sentence;
    std::vector<int> tags;
    std::string analysis;
  } cases[] = {
      {Euc("가나"), {14, 14}, Euc("가나") + "/NN "},
      {Euc("가나") + "!", {14, 12}, Euc("가나") + "/MA !/SF "},
      {Euc("가나 다"), {14, 20, 49}, Euc("가나") + "/VV+EC #/S " + Euc("다") + "/NN "},
      {Euc("가") + "(" + Euc("나"), {51, 7}, Euc("가") + "/NN+JK (/SS " + Euc("나") + "/IC "},
  };
  for (const auto& c : cases) {
    Recorder r;
    r.answers = c.tags;
    char analysis[KOREAN_SENT_BYTES];
    EXPECT_EQ(korean::TagSentence(c.sentence.c_str(), analysis, Recorder::Tag, &r), 0);
    EXPECT_EQ(std::string(analysis), c.analysis);
  }
}

// The trees grown from the tagged corpus on everyday words: nouns with their particles, verbs
// with their endings, a noun with 하다, an auxiliary after a connective ending.
TEST(KoreanPosTagTest, CommonWordsFromTheTrees) {
  const char* const cases[][2] = {
      {"학교에 갑니다.", "학교/NN 에/JK #/S 갑니다/VV+EF ./SF "},
      {"책을 읽고 있습니다.", "책/NN 을/JK #/S 읽/VV 고/EC #/S 있/VX 습니다/EF ./SF "},
      {"파일을 저장할 수 없습니다.",
       "파일/NN 을/JK #/S 저장/NN 할/VX+ETM #/S 수/NN #/S 없/VV 습니다/EF ./SF "},
      {"학교가 좋다", "학교/NN 가/JK #/S 좋/VV 다/EF "},
      {"맑게 갠 하늘", "맑/VV 게/EC #/S 갠/VV+ETM #/S 하늘/NN "},
  };
  for (const auto& c : cases) EXPECT_EQ(Sentence1(Euc(c[0])), Euc(c[1])) << c[0];
}

TEST(KoreanPosTagTest, WordsGetTheirPieces) {
  Sentence s(Euc("학교 KBS가 3.5 학교가? 학교"));
  ASSERT_EQ(KOREAN_POSTag(&s.v), 0);
  const std::string expected[] = {Euc("학교") + "/NN ", "KBS/SL " + Euc("가") + "/JK ", "3.5/SN ",
                                  Euc("학교") + "/NN " + Euc("가") + "/JK ?/SF ",
                                  Euc("학교") + "/NN "};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::string(s[i].szMorphs), expected[i]) << i;
  Sentence symbols("12, ab");
  ASSERT_EQ(KOREAN_POSTag(&symbols.v), 0);
  EXPECT_STREQ(symbols[0].szMorphs, "12/SN ,/SP ");
  EXPECT_STREQ(symbols[1].szMorphs, "ab/SL ");
}

// Sentences whose texts would overflow a buffer are refused whole, nothing written.
TEST(KoreanPosTagTest, OversizedSentencesAreRefused) {
  std::string word, mixed;  // 1,278 bytes each
  for (int i = 0; i < 639; ++i) word += Euc(i % 2 ? "나" : "라");
  for (int i = 0; i < 426; ++i) mixed += "a" + Euc("가");
  struct Case {
    const char* what;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"joined text", std::vector<std::string>(9, word)},
      {"cell stream", std::vector<std::string>(7, mixed)},
      {"analysis text", std::vector<std::string>(8, word)},
      {"szMorphs", {"a", word}},
  };
  for (const Case& c : cases) {
    Sentence s(c.words);
    s[0].szMorphs[0] = 'Q';
    EXPECT_EQ(KOREAN_POSTag(&s.v), -1) << c.what;
    EXPECT_EQ(s[0].szMorphs[0], 'Q') << c.what;
  }
  char analysis[KOREAN_SENT_BYTES];
  EXPECT_EQ(KOREAN_POSTagSentence((mixed + " " + mixed).c_str(), analysis), 0);
  Sentence two(std::vector<std::string>{"a", word.substr(0, 300)});
  EXPECT_EQ(KOREAN_POSTag(&two.v), 0);
  EXPECT_EQ(std::string(two[0].szMorphs), "a/SL ");
}

}  // namespace
