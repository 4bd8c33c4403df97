// Preprocessing: entities, the dictionary, the scanner with its readers, and the words it leaves.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "korean_hangul_data.h"
#include "korean_preprocess.h"
#include "korean_readings.h"
#include "korean_test_util.h"
#include "korean_writer.h"

namespace {

using korean_test::Euc;

// Removes the form feeds that the readers put around a reading, so that the expected values can be
// plain text. The escape byte between digit groups stays, and no byte of an EUC-KR syllable equals
// 0x0C.
std::string Strip(const std::string& s) {
  std::string o;
  for (char c : s)
    if (c != 0x0C) o += c;
  return o;
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X characters, so the template has to be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/kq_korean_XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf " + path_).c_str()); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Ties one preprocessor to a scope. Initialisation also picks up pszCartPath from the shared model
// files, so a test that cares about the letter model sets that path before it declares a Pre.
struct Pre {
  KoreanPreProcess pre{};
  explicit Pre(const char* symbolPath = nullptr) {
    // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used in a
    // constructor. The damaged and missing dictionaries below pass through here too, so they must
    // still give 0.
    EXPECT_EQ(KOREAN_InitPreProcess(&pre, symbolPath), 0);
  }
  ~Pre() { KOREAN_ClearPreProcess(&pre); }
};

TEST(KoreanEntities, DecodeInOrderAndAgain) {
  // Decoded text is decoded again: "&amp;lt;" first becomes "&lt;" and then "<", and
  // "&amp;amp;amp;" shrinks step by step to a single "&". An unknown name stays as it was.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"&amp;lt;", "<"},          {"a&nbsp;b", "a b"},    {"50&#37;", "50%"},
               {"&quot;x&quot;", "\"x\""}, {"&bogus;", "&bogus;"}, {"&amp;amp;amp;", "&"}};
  for (const auto& c : cases) {
    // The text is copied with its terminator because the decoder rewrites the buffer in place.
    std::vector<char> buf(c.in, c.in + strlen(c.in) + 1);
    KOREAN_preprocess_RemoveXML(buf.data());
    EXPECT_STREQ(buf.data(), c.out) << c.in;
  }
}

TEST(KoreanNumbers, ReadingsByFollowingWord) {
  Pre p;
  // Each row is the digits, the word that follows and the reading. The longer following word has
  // to win over its own beginning: 3 is native before 개 but Sino-Korean before 개월. Months 6 and 10
  // have irregular forms, 10000 drops its leading "one" while 100000000 keeps it, 007 loses its
  // zeros, and 119 is read digit by digit.
  const char* cases[][3] = {
      {"3", "개", "세"},         {"3", "개월", "삼"},
      {"20", "명", "스물"},      {"100", "개", "백"},
      {"6", "월", "유"},         {"10", "월", "시"},
      {"16", "월", "십육"},      {"10000", "", "만"},
      {"100000000", "", "일억"}, {"110000", "", "십일만"},
      {"120000", "", "십이만"},  {"1001", "", "천일"},
      {"0", "", "영"},           {"007", "", "칠"},
      {"3.14", "", "삼쩜일사"},  {"1,234", "", "천이백삼십사"},
      {"119", "", "일일구"},     {"25", "살", "스물다섯"},
      {"200000", "", "이십만"},  {"1000000000000", "", "일조"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Strip(korean::ReadNumber(&p.pre, c[0], Euc(c[1]))), Euc(c[2])) << c[0] << " " << c[1];
  EXPECT_EQ(Strip(korean::ReadSino("-5")), Euc("마이너스오"));
  // The escape byte parts the groups of a number read digit by digit. In a whole sentence each
  // group becomes a word of its own, as the phone number in the Sentences test shows.
  const std::string s = "\x1B";
  // Compared without Strip to pin the marks: one form feed at each end of the whole reading, none
  // around the single groups. The eleven digits split 3-4-4.
  EXPECT_EQ(korean::ReadNumber(&p.pre, "01012345678", ""),
            "\x0C" + Euc("공일공") + s + Euc("일이삼사") + s + Euc("오육칠팔") + "\x0C");
  EXPECT_EQ(Strip(korean::ReadNumber(&p.pre, "15441234", "")),
            Euc("일오사사") + s + Euc("일이삼사"));
  // Seventeen digits are read one by one and without groups, while the thirteen digits of
  // 1000000000000 above are still read as a value.
  EXPECT_EQ(Strip(korean::ReadNumber(&p.pre, "12345678901234567", "")),
            Euc("일이삼사오육칠팔구공일이삼사오육칠"));
}

TEST(KoreanNumbers, MixedTokens) {
  Pre p;
  const std::string s = "\x1B";
  // The hyphen is read by its surroundings: minus before a lone number, silent between letters and
  // digits, a group break in a date or a full phone number. "010-1234" has only two parts and is
  // read as a range, so its first part becomes ten and loses the zero.
  const struct {
    const char* token;
    std::string reading;
  } cases[] = {
      {"3:2", Euc("삼대이")},
      {"1/3", Euc("삼분의일")},
      {"3~5", Euc("삼에서오")},
      {"-5", Euc("마이너스오")},
      {"$", Euc("달러")},
      {"IMT-2000", Euc("아이엠티이천")},
      {"imt-2000", Euc("아이엠티이천")},
      {"10km", Euc("십킬로미터")},
      {"A1-B", Euc("에이일비")},
      {"2010-01-01", Euc("이공일공") + s + Euc("공일") + s + Euc("공일")},
      {"02-123-4567", Euc("공이") + s + Euc("일이삼") + s + Euc("사오육칠")},
      {"010-1234", Euc("십에서천이백삼십사")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Strip(korean::ReadMixed(&p.pre, c.token)), c.reading) << c.token;
}

TEST(KoreanForeign, EnglishWordsAndPhones) {
  // The tables alone: no letter-to-sound model, whatever voice an earlier test set.
  ModelFiles* files = ARBITER_GetModelFiles();
  const char* savedCart = files->pszCartPath;
  files->pszCartPath = nullptr;
  Pre p;
  // Restored at once and not at the end of the test: the structure is shared by the whole process,
  // and a failed check must not leave it changed for later tests.
  files->pszCartPath = savedCart;
  const char* cases[][2] = {{"km", "킬로미터"},
                            {"KM", "킬로미터"},
                            {"XYZ", "엑쓰와이지"},
                            {"NASA", "나사"},
                            {"jpeg", "제이펙"}};
  for (const auto& c : cases)
    EXPECT_EQ(Strip(korean::ReadEnglish(&p.pre, c[0])), Euc(c[1])) << c[0];
  // Consonants close the syllable before them where they can, otherwise they get a filler vowel:
  // "b ax n d" gives 번 and then 드, and a lone "s" gives 스. A leading tab is skipped, and "ll" adds
  // nothing to the reading.
  const char* phones[][2] = {{"ph iy l m", "피름"},
                             {"b ax n d", "번드"},
                             {"ph iy ll", "피"},
                             {"s", "스"},
                             {"\tth ww r eh kq th ww", "트랙트"},
                             {"uw m ax nn", "우먼"}};
  for (const auto& c : phones) EXPECT_EQ(korean::PhonesToHangul(c[0]), Euc(c[1])) << c[0];
  // Without a model, a word outside every table reads as nothing.
  EXPECT_EQ(korean::ReadEnglish(&p.pre, "xylophone"), "\x0C\x0C");
  // The exception list: its fixed rows, and rows generated from a pronunciation lexicon.
  const char* listed[][2] = {{"Abstract", "앱쓰트랙트"},
                             {"problem", "프라블럼"},
                             {"Woman", "우먼"},
                             {"camera", "캐머러"},
                             {"seoul", "솔"},
                             {"sweater", "스웨터"},
                             {"queen", "퀸"},
                             {"music", "뮤직"}};
  for (const auto& c : listed)
    EXPECT_EQ(Strip(korean::ReadEnglish(&p.pre, c[0])), Euc(c[1])) << c[0];
  // A reading never grows past a token's length, and is cut between syllables.
  const std::string longWord(200, 'X');
  // Each X is spelled with two syllables, or four bytes, so 200 of them would take 800 bytes if
  // nothing cut the reading.
  const std::string r = Strip(korean::ReadEnglish(&p.pre, longWord));
  EXPECT_LE(r.size(), size_t(KOREAN_TOKEN_MAX - 1));
  // A syllable takes two bytes in EUC-KR, so an odd size would mean that the cut fell inside one.
  EXPECT_EQ(r.size() % 2, 0u);
}

TEST(KoreanForeign, HanjaTableRows) {
  const std::pair<const char*, int> rows[] = {
      {"가", 0},   {"각", 29},  {"간", 40},  {"갈", 64},   {"감", 74},   {"갑", 94},  {"강", 100},
      {"개", 124}, {"객", 144}, {"갱", 146}, {"흥", 4866}, {"희", 4867}, {"힐", 4887}};
  for (const auto& [reading, first] : rows) {
    const std::string e = Euc(reading);
    bool found = false;
    // A row stores the two bytes of its reading unsigned. The casts matter because char may be
    // signed, and a byte such as 0xB0 would then compare as a negative number.
    for (const auto& r : korean::kHanjaReadings)
      found = found || (r.lead == uint8_t(e[0]) && r.trail == uint8_t(e[1]) && r.first == first);
    EXPECT_TRUE(found) << reading;
  }
  // The rows above are only samples. This checks the order of the whole table: each start is
  // strictly greater than the one before.
  for (int k = 1; k < korean::kHanjaReadingCount; ++k)
    EXPECT_LT(korean::kHanjaReadings[k - 1].first, korean::kHanjaReadings[k].first);
}

TEST(KoreanForeign, KanaAndHanja) {
  // A small ya merges into the syllable before it, a small tsu becomes a final consonant and
  // vanishes at the end of the text, and ん closes the syllable before it or stands alone as a bare
  // ㅇ.
  const char* kana[][2] = {
      {"きゃ", "캬"}, {"キャ", "캬"}, {"さっさ", "삿사"},       {"ほん", "홍"},
      {"ん", "ㅇ"},   {"かっ", "카"}, {"カタカナ", "카타카나"}, {"ひらがな", "히라가나"}};
  for (const auto& c : kana) EXPECT_EQ(korean::ReadKana(Euc(c[0])), Euc(c[1])) << c[0];
  const char* hanja[][2] = {{"漢字", "한자"}, {"大學", "대학"}, {"家", "가"}, {"國", "국"}};
  for (const auto& c : hanja) EXPECT_EQ(korean::ReadHanja(Euc(c[0])), Euc(c[1])) << c[0];
}

// Readings of a sentence's words after preprocessing.
std::vector<std::string> Words(const std::string& utf8, KoreanPreProcess* pre,
                               std::vector<int>* breaks = nullptr) {
  MyVector sent;
  KOREAN_InitSent(&sent);
  std::string text = Euc(utf8);
  EXPECT_EQ(KOREAN_FillSent(&sent, text.data()), 0);
  std::vector<std::string> out;
  // If preprocessing fails the list stays empty, so the comparison in the calling test fails too.
  if (KOREAN_DoPreProcess(pre, &sent) == 0) {
    for (int k = 0; k < GetSizeMyVector(&sent); ++k) {
      const auto* w = static_cast<const KoreanEojeol*>(GetValueMyVector(&sent, k));
      out.push_back(w->szReading);
      if (breaks) breaks->push_back(w->nBreak);
    }
  }
  KOREAN_ClearSent(&sent);
  return out;
}

// Converts the expected words to EUC-KR. Form feeds in them are ASCII and pass through unchanged.
std::vector<std::string> E(std::initializer_list<const char*> words) {
  std::vector<std::string> v;
  for (const char* w : words) v.push_back(Euc(w));
  return v;
}

TEST(KoreanPreprocess, Sentences) {
  Pre p;
  EXPECT_EQ(Words("사과 3 개", &p.pre), E({"사과", "\x0C세\x0C", "개"}));
  EXPECT_EQ(Words("사과 3개", &p.pre), E({"사과", "\x0C세\x0C개"}));
  EXPECT_EQ(Words("3, 4", &p.pre), E({"\x0C삼\x0C", "\x0C사\x0C"}));
  EXPECT_EQ(Words("50%", &p.pre), E({"\x0C오십\x0C\x0C퍼센트"}));
  EXPECT_EQ(Words("그 . 말", &p.pre), E({"그", "말"}));
  EXPECT_EQ(Words("漢字 km", &p.pre), E({"한자", "\x0C킬로미터\x0C"}));
  std::vector<int> breaks;
  // The number turns into three words, which makes five with its neighbours. The opening form feed
  // stays on the first group and the closing one on the last, and the first two groups carry a
  // minor break.
  const auto phone = Words("전화 02-123-4567 번", &p.pre, &breaks);
  ASSERT_EQ(phone.size(), 5u);
  EXPECT_EQ(phone[1], Euc("\x0C공이"));
  EXPECT_EQ(phone[2], Euc("일이삼"));
  EXPECT_EQ(phone[3], Euc("사오육칠\x0C"));
  EXPECT_EQ(breaks[1], 1);
  EXPECT_EQ(breaks[2], 1);
  // Line feeds vanish without leaving a space, so "1" and "2" join and are read as twelve.
  EXPECT_EQ(Strip(korean::PreprocessText(&p.pre, Euc("사\n과 1\n2 "))), Euc("사과 십이 "));
}

TEST(KoreanPreprocess, LongInput) {
  Pre p;
  // A 300-letter word is spelled.
  const std::string word(300, 'b');
  const std::string r = korean::PreprocessText(&p.pre, word + " ");
  // Four bytes are the first two syllables. Only the start is compared, since a long reading may
  // be cut.
  EXPECT_EQ(Strip(r).substr(0, 4), Euc("비비"));
  // A joined sentence over the limit is refused and left alone.
  MyVector sent;
  KOREAN_InitSent(&sent);
  // The records are filled by hand because KOREAN_FillSent has a length limit of its own and cuts
  // long words.
  KOREAN_SetEojeolSize(&sent, 12);
  for (int k = 0; k < 12; ++k) {
    auto* w = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, k));
    memset(w->szText, 'a', KOREAN_WORD_BYTES - 1);
    w->szText[KOREAN_WORD_BYTES - 1] = '\0';
    strcpy(w->szReading, "keep");
  }
  EXPECT_EQ(KOREAN_DoPreProcess(&p.pre, &sent), -1);
  EXPECT_EQ(GetSizeMyVector(&sent), 12);
  EXPECT_STREQ(static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 0))->szReading, "keep");
  KOREAN_ClearSent(&sent);
}

TEST(KoreanDictionary, SectionsTakeEffect) {
  TempDir dir;
  const std::string path = dir.File("voice.symbol");
  ASSERT_TRUE(korean::writer::WriteFile(path, korean::writer::SampleSymbolText()));
  Pre p(path.c_str());
  EXPECT_EQ(Strip(korean::ReadNumber(&p.pre, "3", Euc("켤레"))), Euc("세"));
  EXPECT_EQ(Strip(korean::ReadNumber(&p.pre, "3", Euc("개년"))), Euc("삼"));
  // The prefix 0303 is taken as one group, so the ten digits split 4-2-4.
  EXPECT_EQ(Strip(korean::ReadNumber(&p.pre, "0303123456", "")),
            Euc("공삼공삼") + "\x1B" + Euc("일이") + "\x1B" + Euc("삼사오육"));
  EXPECT_EQ(Strip(korean::ReadMixed(&p.pre, "@")), Euc("골뱅이"));
  EXPECT_EQ(Strip(korean::ReadEnglish(&p.pre, "ETC")), Euc("기타등등"));
  EXPECT_EQ(Strip(korean::ReadEnglish(&p.pre, "kbs")), Euc("케이비에스"));
  EXPECT_EQ(Strip(korean::ReadEnglish(&p.pre, "Zq")), Euc("지큐"));
}

TEST(KoreanDictionary, DamagedFiles) {
  TempDir dir;
  const auto damaged = korean::writer::DamagedSymbolTexts(korean::writer::SampleSymbolText());
  for (size_t k = 0; k < damaged.size(); ++k) {
    const std::string path = dir.File("d" + std::to_string(k) + ".symbol");
    ASSERT_TRUE(korean::writer::WriteFile(path, damaged[k]));
    Pre p(path.c_str());
    // Every variant keeps the good entries, the acronym of the last line included.
    EXPECT_EQ(Strip(korean::ReadNumber(&p.pre, "3", Euc("켤레"))), Euc("세")) << k;
    EXPECT_EQ(Strip(korean::ReadEnglish(&p.pre, "Zq")), Euc("지큐")) << k;
    int symbols = 0;
    // The table has no count; an entry with an empty key ends it.
    for (const KoreanPair* s = p.pre.pSymbols; s->pszKey[0] != 0; ++s) ++symbols;
    EXPECT_EQ(symbols, 1) << k;  // over-long and blank-holding entries are refused
  }
  // A missing file is no error: initialisation still returns 0 and the table holds just its end
  // entry.
  Pre missing(dir.File("none.symbol").c_str());
  EXPECT_EQ(missing.pre.pSymbols[0].pszKey[0], '\0');
}

TEST(KoreanDictionary, EnglishModel) {
  TempDir dir;
  const std::string cart = dir.File("voice.cart");
  const auto bytes = znt::cartwriter::Build(korean::writer::EnglishLetterModel());
  ASSERT_TRUE(korean::writer::WriteFile(cart, std::string(bytes.begin(), bytes.end())));
  ModelFiles* files = ARBITER_GetModelFiles();
  const char* saved = files->pszCartPath;
  files->pszCartPath = cart.c_str();
  Pre p;
  // The shared structure holds only a pointer into the local string, which would dangle once this
  // test ends.
  files->pszCartPath = saved;
  EXPECT_EQ(Strip(korean::ReadEnglish(&p.pre, "rob")), Euc("롭"));
  EXPECT_EQ(Strip(korean::ReadEnglish(&p.pre, "Pen")), Euc("팬"));
  EXPECT_EQ(Strip(korean::ReadEnglish(&p.pre, "NASA")), Euc("나사"));  // the exception comes first
}

TEST(KoreanDictionary, FlippedBitsAndBytes) {
  TempDir dir;
  const std::string sample = korean::writer::SampleSymbolText();
  const std::string path = dir.File("flip.symbol");
  MyVector sent;
  KOREAN_InitSent(&sent);
  // A step of five bits touches every byte at least once and, over each 40 bits, every bit
  // position: bits 0 and 5 of the first byte, 2 and 7 of the second, 4 of the third, and so on.
  for (size_t bit = 0; bit < sample.size() * 8; bit += 5) {
    std::string damaged = sample;
    damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
    ASSERT_TRUE(korean::writer::WriteFile(path, damaged));
    Pre p(path.c_str());
    std::string text = Euc("3켤레 0303123456 @ etc kbs Zq 3개년");
    ASSERT_EQ(KOREAN_FillSent(&sent, text.data()), 0);
    // The result is not checked, since a changed dictionary may rightly change the readings. The
    // call only has to come back.
    KOREAN_DoPreProcess(&p.pre, &sent);
  }
  // A damaged English model: every byte of the file in turn.
  const auto cart = znt::cartwriter::Build(korean::writer::EnglishLetterModel());
  const std::string cartPath = dir.File("flip.cart");
  ModelFiles* files = ARBITER_GetModelFiles();
  const char* saved = files->pszCartPath;
  for (size_t i = 0; i < cart.size(); ++i) {
    std::string damaged(cart.begin(), cart.end());
    damaged[i] = char(damaged[i] ^ 0xA5);
    ASSERT_TRUE(korean::writer::WriteFile(cartPath, damaged));
    files->pszCartPath = cartPath.c_str();
    Pre p;
    files->pszCartPath = saved;
    const std::string r = korean::ReadEnglish(&p.pre, "quiz");
    // This reading is not stripped, so the limit is the KOREAN_TOKEN_MAX - 1 of a bare reading
    // plus its two form feeds.
    EXPECT_LE(r.size(), size_t(KOREAN_TOKEN_MAX + 1));
  }
  KOREAN_ClearSent(&sent);
}

}  // namespace
