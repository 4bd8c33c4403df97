// Context labels from phone information, the POS numbers and the phone-information record.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "chinese.h"

namespace {

// One word's part of the entries: its phones and the fields the label writer prints.
struct WordPhones {
  std::vector<std::string> phones;  // a syllable ends with a phone whose last character is a digit
  // Given by hand and must agree with the toned phones, since Entries uses it as the upper limit
  // of its syllable counter.
  int syllables;
  // Copied into the entries as it is. Entries adds no pause for it, so the caller lists the pauses
  // among the phones.
  int breakLevel;
  // The position counts from 1. The remaining words of the phrase are derived from both values.
  int phraseWords, wordInPhrase;
};

// Entries of a sentence laid out as the phone-information builder lays them out: the opening
// pause belongs to the first word, each word's closing pause to that word.
std::vector<ChinesePhoneInfo> Entries(const std::vector<WordPhones>& words) {
  std::vector<ChinesePhoneInfo> e;
  const int sentenceWords = int(words.size());
  for (int w = 0; w < sentenceWords; ++w) {
    int syllable = 1;
    for (const std::string& p : words[size_t(w)].phones) {
      // Zeroing leaves the fields that are not set below, such as the phone counts of the
      // neighbouring words, at 0.
      ChinesePhoneInfo info = {};
      strcpy(info.phone, p.c_str());
      // A prefix test, so "pau1" is treated as a pause here too: it gets tone x and ends no
      // syllable.
      const bool pause = p.rfind("pau", 0) == 0;
      const char last = p.back();
      // A closing 0 gives tone x, although it ends a syllable further down just as 1 to 9 do.
      info.tone = (!pause && last >= '1' && last <= '9') ? last : 'x';
      info.wordSyllables = int16_t(words[size_t(w)].syllables);
      info.syllableInWord = int16_t(syllable);
      // The current syllable is included: in a word of two, the first has 2 left and the second 1.
      info.syllableRest = int16_t(words[size_t(w)].syllables - syllable + 1);
      info.wordInSentence = int16_t(w + 1);
      info.sentenceWords = int16_t(sentenceWords);
      info.sentenceRest = int16_t(sentenceWords - w);
      info.majorPhraseWords = int16_t(words[size_t(w)].phraseWords);
      info.wordInMinorPhrase = int16_t(words[size_t(w)].wordInPhrase);
      info.majorPhraseRest = int16_t(info.majorPhraseWords - info.wordInMinorPhrase + 1);
      info.breakLevel = int16_t(words[size_t(w)].breakLevel);
      e.push_back(info);
      // Moving on after the push keeps a toned phone in the syllable it ends. The limit keeps what
      // follows the last toned phone in the last syllable: after ao3 in "n ii3 h ao3 pau2" the
      // counter stays at 2.
      if (!pause && last >= '0' && last <= '9' && syllable < words[size_t(w)].syllables) ++syllable;
    }
  }
  const int n = int(e.size());
  auto name = [&](int i) { return (i < 0 || i >= n) ? "nil" : e[size_t(i)].phone; };
  // A second pass, because the names of the following phones are known only once the whole
  // sentence is laid out.
  for (int i = 0; i < n; ++i) {
    strcpy(e[size_t(i)].prev2Phone, name(i - 2));
    strcpy(e[size_t(i)].prevPhone, name(i - 1));
    strcpy(e[size_t(i)].nextPhone, name(i + 1));
    strcpy(e[size_t(i)].next2Phone, name(i + 2));
  }
  return e;
}

std::vector<std::string> Labels(const std::vector<ChinesePhoneInfo>& entries) {
  std::vector<std::string> out;
  for (const ChinesePhoneInfo& e : entries) {
    // Room for the longest label and its terminator; LongestLabelFitsAndSmallBuffersAreNotOverrun
    // pins that length.
    char label[CHINESE_LABEL_MAX + 1];
    CHINESE__MakeLabel(label, int(sizeof label), &e);
    out.emplace_back(label);
  }
  return out;
}

TEST(ContextLabel, TwoWordSentenceWithPhraseBreaks) {
  // 你好 and 大家, both followed by a phrase break.
  const auto labels = Labels(Entries({{{"pau3", "n", "ii3", "h", "ao3", "pau2"}, 2, 3, 1, 1},
                                      {{"d", "aa4", "j", "ia1", "pau3"}, 2, 3, 1, 1}}));
  // Five phone names come first, without tone digits, with silence as sp and nil as x. After them
  // stand tone and break level, the break only at the word's last phone before the pause: ii3
  // gives 3_x, ao3 gives 3_3. S holds the syllable's place, rest and count, U the same for the
  // word in its phrase, and T is 1 in the last word. A silence prints x in these fields and has no
  // T.
  const std::vector<std::string> want = {
      "x^x-sp+n=ii/x_x/S:x@x_x/U:x=x_x",      "x^sp-n+ii=h/x_x/S:1@2_2/U:1=1_1/T:0",
      "sp^n-ii+h=ao/3_x/S:1@2_2/U:1=1_1/T:0", "n^ii-h+ao=sp/x_x/S:2@1_2/U:1=1_1/T:0",
      "ii^h-ao+sp=d/3_3/S:2@1_2/U:1=1_1/T:0", "h^ao-sp+d=aa/x_x/S:x@x_x/U:x=x_x",
      "ao^sp-d+aa=j/x_x/S:1@2_2/U:1=1_1/T:1", "sp^d-aa+j=ia/4_x/S:1@2_2/U:1=1_1/T:1",
      "d^aa-j+ia=sp/x_x/S:2@1_2/U:1=1_1/T:1", "aa^j-ia+sp=x/1_3/S:2@1_2/U:1=1_1/T:1",
      "j^ia-sp+x=x/x_x/S:x@x_x/U:x=x_x",
  };
  EXPECT_EQ(want, labels);
}

TEST(ContextLabel, OnePhrase) {
  // Had the first word break level 1, no pause follows it and both words form one phrase.
  const auto labels = Labels(Entries({{{"pau3", "n", "ii3", "h", "ao3"}, 2, 1, 2, 1},
                                      {{"d", "aa4", "j", "ia1", "pau3"}, 2, 3, 2, 2}}));
  EXPECT_EQ("n^ii-h+ao=d/x_x/S:2@1_2/U:1=2_2/T:0", labels[3]);
  // Break level 1 prints as 0 at the end of the word, which differs from the x of phones inside
  // it.
  EXPECT_EQ("ii^h-ao+d=aa/3_0/S:2@1_2/U:1=2_2/T:0", labels[4]);
  EXPECT_EQ("h^ao-d+aa=j/x_x/S:1@2_2/U:2=1_2/T:1", labels[5]);
}

TEST(ContextLabel, OneWordSentence) {
  // Just the label of ai2 depends on the level, 2_3 against 2_0, although a pause follows in both
  // cases.
  for (int level : {3, 1}) {
    const auto labels = Labels(Entries({{{"pau3", "b", "ai2", "pau3"}, 1, level, 1, 1}}));
    const std::vector<std::string> want = {
        "x^x-sp+b=ai/x_x/S:x@x_x/U:x=x_x",
        "x^sp-b+ai=sp/x_x/S:1@1_1/U:1=1_1/T:1",
        level == 3 ? "sp^b-ai+sp=x/2_3/S:1@1_1/U:1=1_1/T:1"
                   : "sp^b-ai+sp=x/2_0/S:1@1_1/U:1=1_1/T:1",
        "b^ai-sp+x=x/x_x/S:x@x_x/U:x=x_x",
    };
    EXPECT_EQ(want, labels) << "break level " << level;
  }
}

TEST(ContextLabel, PhoneNamesAsPrinted) {
  // "pau1" is no silence: it belongs to its word and prints as "pa"; "r3" keeps its digit.
  const auto labels = Labels(
      Entries({{{"pau3", "r3", "uo1", "pau1"}, 2, 2, 1, 1}, {{"b", "ai2", "pau3"}, 1, 3, 1, 1}}));
  EXPECT_EQ("x^sp-r3+uo=pa/3_x/S:1@2_2/U:1=1_1/T:0", labels[1]);
  EXPECT_EQ("sp^r3-uo+pa=b/1_x/S:2@1_2/U:1=1_1/T:0", labels[2]);
  // As pau1 is the word's last phone that is no silence, the break level 2 is printed here and uo1
  // before it shows x.
  EXPECT_EQ("r3^uo-pa+b=ai/x_2/S:2@1_2/U:1=1_1/T:0", labels[3]);
}

TEST(ContextLabel, LongestLabelFitsAndSmallBuffersAreNotOverrun) {
  ChinesePhoneInfo e[2] = {};
  for (char* name : {e[0].prev2Phone, e[0].prevPhone, e[0].phone, e[0].nextPhone, e[0].next2Phone})
    strcpy(name, "iang");
  e[0].tone = '4';
  // -32768 is the longest text an int16_t can print, six characters. Seven such numbers make 42 of
  // the label's 73 characters, while "iang" is cut to "ia".
  for (int16_t* f :
       {&e[0].syllableInWord, &e[0].syllableRest, &e[0].wordSyllables, &e[0].wordInMinorPhrase,
        &e[0].majorPhraseRest, &e[0].majorPhraseWords, &e[0].breakLevel})
    *f = -32768;
  e[0].wordInSentence = 1;
  e[1].wordInSentence = 2;
  char label[CHINESE_LABEL_MAX + 1];
  CHINESE__MakeLabel(label, int(sizeof label), &e[0]);
  EXPECT_EQ(size_t(CHINESE_LABEL_MAX), strlen(label));
  EXPECT_EQ("ia^ia-ia+ia=ia/4_-32768/S:-32768@-32768_-32768/U:-32768=-32768_-32768/T:0",
            std::string(label));

  char small[16];
  // The filler shows which bytes were written: with size 8 the label is cut to seven characters
  // and a terminator, and small[8] must keep its mark.
  memset(small, '#', sizeof small);
  CHINESE__MakeLabel(small, 8, &e[0]);
  EXPECT_STREQ("ia^ia-i", small);
  EXPECT_EQ('#', small[8]);
}

// The whole string decides, not its first letter: n is 14 and nx is 2, but nr is 0, the number of
// a POS without a row. Case matters as well, so N is 0.
TEST(PhoneInformation, PosNumbers) {
  const struct {
    const char* pos;
    int number;
  } rows[] = {{"p", 1},   {"nx", 2}, {"a", 3},  {"c", 4},  {"b", 5},  {"e", 6},  {"d", 7},
              {"f", 8},   {"i", 9},  {"j", 10}, {"m", 11}, {"l", 12}, {"o", 13}, {"n", 14},
              {"s", 16},  {"r", 17}, {"u", 18}, {"t", 19}, {"v", 20}, {"z", 21}, {"q", 0},
              {"etc", 0}, {"", 0},   {"nr", 0}, {"g", 0},  {"y", 0},  {"N", 0}};
  for (const auto& r : rows) EXPECT_EQ(r.number, CHINESE__PosNumber(r.pos)) << r.pos;
}

TEST(PhoneInformation, InitAndClear) {
  ChineseInfoLab lab;
  lab.count = 7;
  lab.entries = reinterpret_cast<ChinesePhoneInfo*>(&lab);  // stale: initialising frees nothing
  EXPECT_EQ(0, CHINESE_InitInfoLab(&lab));
  EXPECT_EQ(0, lab.count);
  EXPECT_EQ(nullptr, lab.entries);
  EXPECT_EQ(0, CHINESE_ClearInfoLab(&lab));
  // Clearing twice must work, as the first call leaves a null pointer and count 0.
  EXPECT_EQ(0, CHINESE_ClearInfoLab(&lab));
  lab.count = 3;
  // Allocated with calloc because clearing hands the entries back to the C allocator.
  lab.entries = static_cast<ChinesePhoneInfo*>(calloc(3, sizeof(ChinesePhoneInfo)));
  EXPECT_EQ(0, CHINESE_ClearInfoLab(&lab));  // frees them (the leak checker watches)
  EXPECT_EQ(0, lab.count);
  EXPECT_EQ(nullptr, lab.entries);
}

}  // namespace
