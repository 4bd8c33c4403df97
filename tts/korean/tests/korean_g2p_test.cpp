// Letter code, canonical forms, the rule engine and whole-word pronunciations.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "korean_g2p.h"
#include "korean_g2p_internal.h"
#include "korean_sent.h"
#include "korean_test_util.h"

namespace {

using korean_test::Euc;

std::string Letters(const std::string& utf8) { return korean::ToLetters(Euc(utf8)); }

TEST(KoreanLetterCode, EverySyllableRoundTrips) {
  for (int lead = 0xB0; lead <= 0xC8; ++lead) {
    for (int trail = 0xA1; trail <= 0xFE; ++trail) {
      const std::string syl{char(lead), char(trail)};
      const std::string letters = korean::ToLetters(syl);
      ASSERT_GE(letters.size(), 2u);
      ASSERT_EQ(korean::FromLetters(letters), syl) << lead << " " << trail;
    }
  }
  EXPECT_EQ(Letters("닭"), "7aA");
  EXPECT_EQ(Letters("ㄱㅏ"), "1a");
  EXPECT_EQ(korean::FromLetters("1a1Nu"), Euc("각이"));
  EXPECT_EQ(korean::FromLetters("1"), Euc("ㄱ"));
  EXPECT_EQ(korean::FromLetters("A"), Euc("ㄺ"));
  EXPECT_EQ(korean::FromLetters("1a8"), Euc("가ㄸ"));  // ㄸ cannot close a syllable
  EXPECT_EQ(korean::FromLetters("Ps"), Euc("쯔"));
}

TEST(KoreanLetterCode, EscapesOthersAndCapacity) {
  EXPECT_EQ(korean::ToLetters(Euc("가") + "\x0C" + Euc("나") + "\x0C" + "b"),
            "1a\x0C" + Euc("나") + "\x0C" + "b");
  EXPECT_EQ(korean::ToLetters("\xA1\xA1"), "\xFF\xFF\xFF");
  char small[4];
  // "각" needs three letters and the terminator; "각각" stops after the first syllable.
  EXPECT_EQ(KOREAN_KS2MYCODE(Euc("각각").c_str(), small, sizeof small), 3);
  EXPECT_STREQ(small, "1a1");
  char two[3];
  EXPECT_EQ(KOREAN_MYCODE2KS("1a4a", two, sizeof two), 2);
  EXPECT_EQ(std::string(two), Euc("가"));
  EXPECT_EQ(KOREAN_KS2MYCODE("abc", small, 0), 0);
}

TEST(KoreanLetterCode, CanonicalForms) {
  struct Case {
    const char* letters;
    const char* graph;
    const char* phone;
  } cases[] = {
      {"Na", "Na_", "_a_"},           // silent initial
      {"1", "1__", "1s_"},            // lone consonant gets ㅡ
      {"1aN1e", "1aN1e_", "1aN1e_"},  // ㅇ final stays
      {"1aS", "1aS", "1a_Ss_"},       // ㅌ is no final sound
      {"1a 4a", "1a_ 4a_", "1a_ 4a_"},
      {"ae", "_a__e_", "_a__e_"},
  };
  for (const auto& c : cases) {
    char form[64];
    KOREAN_MakeCanonicalGraphForm(c.letters, form, sizeof form);
    EXPECT_STREQ(form, c.graph) << c.letters;
    KOREAN_MakeCanonicalPhoneForm(c.letters, form, sizeof form);
    EXPECT_STREQ(form, c.phone) << c.letters;
  }
  char tiny[3];
  EXPECT_LE(KOREAN_MakeCanonicalPhoneForm("1a1a1a", tiny, sizeof tiny), 2);
}

TEST(KoreanRules, OutputStringsAndTagCodes) {
  EXPECT_STREQ(_GetPhoneme(0), "");
  EXPECT_STREQ(_GetPhoneme(1), " S");
  EXPECT_STREQ(_GetPhoneme(3), "1 ");
  EXPECT_STREQ(_GetPhoneme(4), "1 1");
  EXPECT_STREQ(_GetPhoneme(22), "11");
  EXPECT_STREQ(_GetPhoneme(23), "11a");
  EXPECT_STREQ(_GetPhoneme(61), "1a");
  EXPECT_EQ(_GetPhoneme(unsigned(korean::kRuleOutputCount)), nullptr);
  EXPECT_EQ(_GetPhoneme(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(KOREAN_RuleTagCode("*"), 1);
  EXPECT_EQ(KOREAN_RuleTagCode("NN"), 9);
  EXPECT_EQ(KOREAN_RuleTagCode("VV+EF"), 27);
  EXPECT_EQ(KOREAN_RuleTagCode("XX"), 0);
}

// First entry of a built-in list whose key letters equal `keys` and whose tag codes equal `codes`
// (byte 0 of 1: any tags); its output and action, or {nullptr, -1}.
std::pair<const char*, int> FirstRow(korean::RuleTable table, char list, const std::string& keys,
                                     const std::vector<int>& codes = {}) {
  const uint8_t* e = korean::kRuleLists[table][korean::LetterIndex(list)];
  const int n = int(keys.size());
  for (; e != nullptr && e[0] != 0; e += 2 * n + 6) {
    bool match = true;
    for (int k = 0; k < n && match; ++k) match = e[1 + 2 * k] == uint8_t(keys[size_t(k)]);
    if (match && !codes.empty()) {
      match = e[0] == codes[0];
      for (int k = 0; k < n && match; ++k) match = e[2 + 2 * k] == codes[size_t(k) + 1];
    } else if (match) {
      match = e[0] == 1;
    }
    if (match) return {_GetPhoneme(unsigned(e[2 * n + 2] | e[2 * n + 3] << 8)), e[2 * n + 4]};
  }
  return {nullptr, -1};
}

TEST(KoreanRules, TellingRowsInTheTables) {
  struct Row {
    korean::RuleTable table;
    char list;
    const char* keys;
    const char* out;
    int action;
  } rows[] = {
      {korean::kO1, 'N', "a", "a", 100},   {korean::kO1, '7', "a", "7a", 99},
      {korean::kK1, '1', "1", "12", 95},   {korean::kK1, '1', "4", "N4", 98},
      {korean::kK1, '1', "9", "N4", 100},  {korean::kK1, 'U', "7", "S", 100},
      {korean::kK1, 'U', "4", "44", 100},  {korean::kR2, 'a', "1a", "1a", 100},
      {korean::kW, '1', " 4", "1 4", 100},
  };
  for (const auto& r : rows) {
    const auto [out, action] = FirstRow(r.table, r.list, r.keys);
    ASSERT_NE(out, nullptr) << r.table << " " << r.list << r.keys;
    EXPECT_STREQ(out, r.out) << r.table << " " << r.list << r.keys;
    EXPECT_EQ(action, r.action) << r.table << " " << r.list << r.keys;
  }
  const int nn = KOREAN_RuleTagCode("NN");
  const auto k2 = FirstRow(korean::kK2, '1', "1e", {nn, nn, nn});
  EXPECT_STREQ(k2.first, "12e");
  EXPECT_EQ(k2.second, 100);
  // Every final followed by every initial finds a K1 row for any tags, and every W output
  // keeps exactly one blank.
  const std::string finals = "12345679ABCDEFGHIKLMNOQRSTU", initials = "124789HIJLMNOPQRSTU";
  for (char f : finals) {
    for (char i : initials) {
      EXPECT_NE(FirstRow(korean::kK1, f, std::string(1, i)).first, nullptr) << f << i;
      const char* w = FirstRow(korean::kW, f, std::string(" ") + i).first;
      ASSERT_NE(w, nullptr) << f << i;
      EXPECT_EQ(std::string(w).find(' '), std::string(w).rfind(' ')) << f << i;
      EXPECT_NE(std::string(w).find(' '), std::string::npos) << f << i;
    }
  }
}

std::string Apply(const std::string& letters, const std::string& tag = "NN") {
  std::string tags;
  for (char c : letters) tags += (c == ' ' ? "S" : tag) + " ";
  char out[256];
  EXPECT_GE(KOREAN_ApplyRules(tags.c_str(), letters.c_str(), out, sizeof out), 0);
  return out;
}

TEST(KoreanRules, TellingRows) {
  EXPECT_EQ(Apply("1a14a"), "1aN4a");    // ㄱ+ㄴ
  EXPECT_EQ(Apply("1a19a"), "1aN4a");    // ㄱ+ㄹ
  EXPECT_EQ(Apply("OiU7a"), "OiSa");     // ㅎ+ㄷ
  EXPECT_EQ(Apply("4iU4s4"), "4i44s4");  // ㅎ+ㄴ
  EXPECT_EQ(Apply("1a11e"), "1a12e");
  EXPECT_EQ(Apply("1a1 4a"), "1a1 4a");
  EXPECT_EQ(Apply("7aA"), "7a9");  // sentence end in ㄺ
  char out[4];
  EXPECT_EQ(KOREAN_ApplyRules("NN NN NN NN NN", "1a14a", out, sizeof out), -1);
}

TEST(KoreanRules, FirstSyllableNeedsFullAction) {
  // O1 ㄷ+ㅏ rewritten with action 99, ㅂ+ㅏ with 100.
  static const uint8_t d[] = {1, 'a', 0, 0, 1, 0, 99, 0, 0};
  static const uint8_t b[] = {1, 'a', 0, 0, 2, 0, 100, 0, 0};
  static const uint8_t* lists[korean::kRuleTableCount][korean::kLetterCount] = {};
  lists[korean::kO1][korean::LetterIndex('7')] = d;
  lists[korean::kO1][korean::LetterIndex('I')] = b;
  static const char* const outputs[] = {"", "8a", "Ja"};
  const korean::RuleSet rules{lists, outputs, 3};
  char out[64];
  korean::ApplyRules(rules, "NN NN S NN NN S NN NN", "7a 7a Ia", out, sizeof out);
  EXPECT_STREQ(out, "7a 8a Ja");
}

std::string PhoneForm(const std::string& letters) {
  char form[256];
  KOREAN_MakeCanonicalPhoneForm(letters.c_str(), form, sizeof form);
  return form;
}

// Pronunciation of single words through the rules, as canonical phone forms. `morphs` is the
// tagger's analysis ("form/TAG ..."); by default the whole word is one noun.
std::string Pronounce(const std::string& utf8, const std::string& morphs = "") {
  MyVector sent;
  KOREAN_InitSent(&sent);
  KOREAN_SetEojeolSize(&sent, 1);
  auto* w = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 0));
  const std::string e = Euc(utf8);
  strcpy(w->szReading, e.c_str());
  strcpy(w->szMorphs, (morphs.empty() ? e + "/NN " : Euc(morphs)).c_str());
  EXPECT_EQ(KOREAN_TagLetters(&sent), 0);
  const std::string got = PhoneForm(w->szReading);
  KOREAN_ClearSent(&sent);
  return got;
}

TEST(KoreanPronunciation, CommonWords) {
  struct Case {
    const char* word;
    const char* pron;
    const char* morphs = nullptr;  // the word as one noun when none
  } cases[] = {
      // (A silent ㅇ after an open syllable is written as the bare vowel: the rules drop it.)
      // nasalisation, lateralisation
      {"국물", "궁물"},
      {"먹는", "멍는"},
      {"밥만", "밤만"},
      {"종로", "종노"},
      {"신라", "실라"},
      {"설날", "설랄"},
      {"닫는", "단는"},
      {"앞마당", "암마당"},
      {"백로", "뱅노"},
      {"협력", "혐녁"},
      {"칼날", "칼랄"},
      {"난로", "날로"},
      // liaison, neutralisation
      {"국어", "구거"},
      {"앉아", "안자"},
      {"있어", "이써"},
      {"값이", "갑씨"},
      {"닭", "달"},
      {"넋이", "넉씨"},
      {"밭", "받"},
      {"밖", "박"},
      {"좋아", "조ㅏ"},
      {"싫어", "시러"},
      // tensing
      {"읽다", "익따"},
      {"학교", "학꾜"},
      {"없다", "업따"},
      {"밟다", "밥따"},
      {"국밥", "국빱"},
      {"낮다", "낟따"},
      {"넓게", "널께"},
      {"맑게", "말께", "맑/VV 게/EC"},
      {"닭고기", "닥꼬기"},
      {"신고", "신꼬", "신/VV 고/EC"},
      {"신고", "신고"},
      {"삼고", "삼꼬", "삼/VV 고/EC"},
      {"발동", "발똥"},
      {"할걸", "할껄", "하/VV ㄹ걸/EC"},
      // aspiration, ㅎ deletion
      {"좋다", "조타"},
      {"축하", "추카"},
      {"놓는", "논는"},
      {"좋소", "조쏘"},
      {"않던", "안턴"},
      {"먹히다", "머키다"},
      {"많네", "만네"},
      // palatalisation
      {"같이", "가치"},
      {"굳이", "구지"},
      {"닫히다", "다치다"},
      {"밭이", "바치"},
      // vowels: ㅢ after a consonant, the particle 의, ㅈ ㅊ before a y-vowel
      {"희망", "히망"},
      {"강희", "강히"},
      {"주의", "주ㅣ"},
      {"문의", "무니"},
      {"가져", "가저"},
      {"다쳐", "다처"},
      {"나의", "나ㅔ", "나/NN 의/JKG"},
      {"책의", "채게", "책/NN 의/JKG"},
      // words of the rule book's exceptions
      {"솜이불", "솜니불"},
      {"색연필", "생년필"},
      {"담요", "담뇨"},
      {"물약", "물략"},
      {"휘발유", "휘발류"},
      {"꽃잎", "꼰닙"},
      {"의견란", "의견난"},
      {"생산량", "생산냥"},
      {"결단력", "결딴녁"},
      {"문고리", "문꼬리"},
      {"길가", "길까"},
      {"등불", "등뿔"},
      {"사건", "사껀"},
      {"치과", "치꽈"},
      {"인기", "인끼"},
      {"효과", "효꽈"},
      {"물고기", "물꼬기"},
      {"결정", "결쩡"},
      {"나뭇잎", "나문닙"},
      {"판단력", "판단녁"},
      {"손바닥", "손빠닥"},
      {"요점", "요쩜"},
      {"외과", "외꽈"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Pronounce(c.word, c.morphs != nullptr ? c.morphs : ""), PhoneForm(Letters(c.pron)))
        << c.word;
  // The exceptions hold only for their own context.
  EXPECT_EQ(Pronounce("사거리"), PhoneForm(Letters("사거리")));
  EXPECT_EQ(Pronounce("인간"), PhoneForm(Letters("인간")));
  EXPECT_EQ(Pronounce("물건"), PhoneForm(Letters("물건")));
  EXPECT_EQ(Pronounce("손님"), PhoneForm(Letters("손님")));
  EXPECT_EQ(Pronounce("기부"), PhoneForm(Letters("기부")));
  EXPECT_EQ(Pronounce("의사"), PhoneForm(Letters("의사")));  // ㅢ of a first syllable stays
}

TEST(KoreanPronunciation, PhonesAndReadings) {
  MyVector sent;
  KOREAN_InitSent(&sent);
  KOREAN_SetEojeolSize(&sent, 3);
  const char* words[] = {"아기", "ㄱ", "국물"};
  for (int k = 0; k < 3; ++k) {
    auto* w = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, k));
    strcpy(w->szReading, Euc(words[k]).c_str());
    strcpy(w->szMorphs, (Euc(words[k]) + "/NN ").c_str());
  }
  ASSERT_EQ(KOREAN_G2PConvert(&sent), 0);
  auto* w0 = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 0));
  auto* w1 = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 1));
  auto* w2 = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 2));
  EXPECT_STREQ(w0->szPhones, "aa g iy");
  EXPECT_EQ(std::string(w0->szReading), Euc("ㅏㄱㅣ"));
  EXPECT_STREQ(w1->szPhones, "k ww");
  EXPECT_STREQ(w2->szPhones, "k uw nx m uw lx");
  EXPECT_STREQ(w2->szJamoTags, "NN NN NN NN NN NN");
  // Word alignment survives letters that make no syllable.
  EXPECT_EQ(Apply("1 1 4a"), "1 1 4a");
  EXPECT_EQ(Apply("1a14 4a"), "1a14 4a");
  KOREAN_ClearSent(&sent);
}

TEST(KoreanPronunciation, MorphemeTagsSelectRules) {
  MyVector sent;
  KOREAN_InitSent(&sent);
  KOREAN_SetEojeolSize(&sent, 2);
  const char* words[][2] = {{"할", "하/VV ㄹ/ETM "}, {"것", "것/NN "}};
  for (int k = 0; k < 2; ++k) {
    auto* w = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, k));
    strcpy(w->szReading, Euc(words[k][0]).c_str());
    strcpy(w->szMorphs, Euc(words[k][1]).c_str());
  }
  ASSERT_EQ(KOREAN_TagLetters(&sent), 0);
  auto* w0 = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 0));
  auto* w1 = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 1));
  EXPECT_STREQ(w0->szJamoTags, "NN NN ETM");
  // ㄹ of the adnominal ending tenses the next word's initial; the final ㅅ is neutralised.
  EXPECT_STREQ(w0->szReading, "Ua9");
  EXPECT_STREQ(w1->szReading, "2e7");
  // Letters inside a reader's span are tagged SW.
  strcpy(w0->szReading, ("\x0C" + Euc("삼") + "\x0C" + Euc("개")).c_str());
  strcpy(w0->szMorphs, (Euc("삼개") + "/NN ").c_str());
  strcpy(w1->szReading, Euc("가").c_str());
  ASSERT_EQ(KOREAN_TagLetters(&sent), 0);
  EXPECT_STREQ(w0->szJamoTags, "SW SW SW NN NN");
  KOREAN_ClearSent(&sent);
}

// Unusual analyses: empty and odd tags, forms that match nothing or only tagged letters, spans
// across words, characters that are not syllables. Each row is two words; then the tags of both
// and their readings (letter code) after the rules. An empty tag leaves no token in the rules'
// tag list, so the codes of the letters after it move up by one.
TEST(KoreanPronunciation, UnusualAnalysesTagAndRead) {
  struct Case {
    const char *reading0, *morphs0, *reading1, *morphs1;
    const char *tags0, *tags1, *letters0, *letters1;
  } cases[] = {
      {"할", "하/VV ㄹ/ ", "것", "것/NN ", "NN NN ", "NN NN NN", "Ua9", "1e7"},
      {"할", "하/VV ㄹ/? ", "것", "것/NN ", "NN NN NN", "NN NN NN", "Ua9", "1e7"},
      {"할", "하/VV 하/ETM ", "것", "것/NN ", "ETM ETM NN", "NN NN NN", "Ua9", "1e7"},
      {"가가", "가/NN 가/JX ", "것", "것/NN ", "JX JX NN NN", "NN NN NN", "1a1a", "1e7"},
      {"할", "하/VV/EC ㄹ/ETM ", "것", "것/NN ", "NN NN ETM", "NN NN NN", "Ua9", "2e7"},
      {"할", "", "것", "", "NN NN NN", "NN NN NN", "Ua9", "1e7"},
      {"\x0C삼", "삼/SN ", "개\x0C", "개/NN ", "SW SW SW", "SW SW", "LaH", "1b"},
      {"·가", "·/SW 가/NN ", "것", "/ 것/NN ", "NN NN NN NN NN", "NN NN NN", "1a", "1e7"},
      {"국", "국/NN", "민", "/NN 민/NN ", "NN NN NN", "NN NN NN", "1n1", "Hu4"},
      {"이", "이/NN 이/ ", "각거", "각거/NN ", "", "NN NN NN NN NN", "u", "1a12e"},
      {"이할", "이할/NN 이/ ㄹ/ETM ", "것", "것/NN ", "NN NN ETM", "NN NN NN", "uUa9", "1e7"},
  };
  for (const Case& c : cases) {
    MyVector sent;
    KOREAN_InitSent(&sent);
    KOREAN_SetEojeolSize(&sent, 2);
    auto* w0 = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 0));
    auto* w1 = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 1));
    strcpy(w0->szReading, Euc(c.reading0).c_str());
    strcpy(w0->szMorphs, Euc(c.morphs0).c_str());
    strcpy(w1->szReading, Euc(c.reading1).c_str());
    strcpy(w1->szMorphs, Euc(c.morphs1).c_str());
    ASSERT_EQ(KOREAN_TagLetters(&sent), 0) << c.reading0;
    EXPECT_STREQ(w0->szJamoTags, c.tags0) << c.reading0 << " " << c.morphs0;
    EXPECT_STREQ(w1->szJamoTags, c.tags1) << c.reading0 << " " << c.morphs0;
    EXPECT_STREQ(w0->szReading, c.letters0) << c.reading0 << " " << c.morphs0;
    EXPECT_STREQ(w1->szReading, c.letters1) << c.reading0 << " " << c.morphs0;
    KOREAN_ClearSent(&sent);
  }
}

}  // namespace
