// The Korean module on the language files the build writes (model, weights, dictionary, letter
// model): its breaks, sentence types, dropped words and damaged models.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "arbiter.h"
#include "crf_writer.h"
#include "korean_module.h"
#include "korean_voice.h"
#include "korean_writer.h"
#include "label_queue.h"

namespace {

namespace cw = znt::crfwriter;

std::string Built(const char* ext) { return korean::voice::BuiltVoiceDir() + "/znt_ko_KR" + ext; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The current phone of a label: between the first "-" and the "+" after it.
std::string Current(const std::string& label) {
  const size_t minus = label.find('-');
  return label.substr(minus + 1, label.find('+', minus) - minus - 1);
}

class KoreanVoiceFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = *ARBITER_GetModelFiles();
    savedLanguage_ = ARBITER_Get()->eLanguage;
    ARBITER_Get()->eLanguage = 0;
    pbi_ = Built(".pbi");
    pb_ = Built(".pb");
    symbol_ = Built(".symbol");
    cart_ = Built(".cart");
    ModelFiles* mf = ARBITER_GetModelFiles();
    mf->pszPbiPath = pbi_.c_str();
    mf->pszPbPath = pb_.c_str();
    mf->pszSymbolPath = symbol_.c_str();
    mf->pszCartPath = cart_.c_str();
    mf->bVoicedPhones = mf->bSentenceTypeField = mf->bTypeSuffixField = mf->bNoLengthMark =
        mf->bMergeYeVowel = 0;
  }
  void TearDown() override {
    KOREAN_Finalize();
    LABEL_Finalize();
    *ARBITER_GetModelFiles() = saved_;
    ARBITER_Get()->eLanguage = savedLanguage_;
  }
  std::vector<std::string> Speak(const std::string& utf8, int* rc) {
    LABEL_Finalize();
    std::string text = utf8;
    *rc = KOREAN_Process(text.data(), int(text.size()));
    std::vector<std::string> out;
    for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext)
      out.push_back(n->pszLabel);
    KOREAN_Clean();
    LABEL_Finalize();
    return out;
  }
  std::vector<std::string> Currents(const std::string& utf8) {
    int rc = -1;
    std::vector<std::string> out;
    for (const std::string& l : Speak(utf8, &rc)) out.push_back(Current(l));
    EXPECT_EQ(rc, 0) << utf8;
    return out;
  }
  ModelFiles saved_;
  uint32_t savedLanguage_ = 0;
  std::string pbi_, pb_, symbol_, cart_;
};

// Words of a sentence for the prediction: morphemes, marker break (-1 none) and syllables.
struct TestWord {
  const char* morphs;
  int mark;
  int syllables;
};

std::vector<int> Predict(CrfModel* model, const std::vector<TestWord>& words,
                         const float* syllCnt) {
  MyVector sent;
  KOREAN_InitSent(&sent);
  EXPECT_EQ(KOREAN_SetEojeolSize(&sent, int(words.size())), 0);
  for (size_t i = 0; i < words.size(); ++i) {
    auto* w = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, int(i)));
    snprintf(w->szMorphs, sizeof w->szMorphs, "%s", words[i].morphs);
    w->nBreak = words[i].mark;
    w->nGraphBytes = 2 * words[i].syllables;
  }
  const float pw[3] = {1, 1, 1};
  EXPECT_EQ(KOREAN_PredictPhraseBreak(model, &sent, pw, syllCnt), 0);
  std::vector<int> breaks;
  for (size_t i = 0; i < words.size(); ++i)
    breaks.push_back(static_cast<KoreanEojeol*>(GetValueMyVector(&sent, int(i)))->nBreak);
  KOREAN_ClearSent(&sent);
  return breaks;
}

// A model whose every known feature pushes one label.
CrfModel* LoadLeaningModel(CrfModel* model, const std::string& path, int label,
                           float sp1OnNouns = 0) {
  cw::Model m;
  m.labels = {"sp0", "sp1", "sp2"};
  for (const char* f : {"NN", "N", "SF", "S", "SP", "NN-JK", "N-J"}) {
    m.features.emplace_back(f);
    m.lists.push_back({{label, 3.0f}, {1, sp1OnNouns}});
  }
  const std::vector<uint8_t> bytes = cw::Build(m);
  EXPECT_TRUE(korean::writer::WriteFile(path, std::string(bytes.begin(), bytes.end())));
  EXPECT_EQ(KOREAN_InitPhraseBreak(model, path.c_str()), 0);
  return model;
}

TEST_F(KoreanVoiceFilesTest, ModelDecidesOnlyUnmarkedInnerWords) {
  const std::string path =
      std::string(testing::TempDir()) + "/ko_leaning" + std::to_string(getpid()) + ".pb";
  float ones[KOREAN_SYLLCNT_SIZE];
  for (float& v : ones) v = 1;
  struct Case {
    int label;  // what the model says of every word
    std::vector<TestWord> words;
    std::vector<int> breaks;
  } cases[] = {
      {0, {{"na/NN ", -1, 2}}, {2}},  // one word: 2 whatever the model says
      {1, {{"na/NN ", -1, 2}}, {2}},
      {0, {{"na/NN ", -1, 2}, {"./SF ", -1, 0}, {",/SP ", -1, 0}, {"na/NN ", -1, 1}}, {0, 2, 2, 2}},
      {1,
       {{"na/NN ", -1, 2}, {"./SF ", -1, 0}, {"na/NN ", 0, 2}, {"na/NN ", 2, 2}, {"na/NN ", -1, 1}},
       {1, 2, 0, 2, 2}},
      {2, {{"na/NN ", -1, 2}, {"na/NN ", 1, 2}, {"na/NN ", -1, 1}}, {2, 1, 2}},
  };
  for (const Case& c : cases) {
    CrfModel model;
    LoadLeaningModel(&model, path, c.label);
    EXPECT_EQ(Predict(&model, c.words, ones), c.breaks) << c.label << " " << c.words.size();
    KOREAN_ClearPhraseBreak(&model);
  }
  unlink(path.c_str());
}

// A word marked "[sp1]" keeps 1 and its syllables count towards the weight of the next word.
TEST_F(KoreanVoiceFilesTest, MarkedMinorBreakCountsItsSyllables) {
  const std::string path =
      std::string(testing::TempDir()) + "/ko_marked" + std::to_string(getpid()) + ".pb";
  CrfModel model;
  LoadLeaningModel(&model, path, 0, 2.2f);  // sp0 e^3 against sp1 e^2.2 times the syllable weight
  float sc[KOREAN_SYLLCNT_SIZE];
  for (int i = 0; i < KOREAN_SYLLCNT_SIZE; ++i) sc[i] = i >= 10 ? 20.0f : 1.0f;
  struct Case {
    std::vector<TestWord> words;
    std::vector<int> breaks;
  } cases[] = {
      {{{"na/NN ", 1, 10}, {"na/NN ", -1, 1}, {"na/NN ", -1, 1}}, {1, 1, 2}},
      {{{"na/NN ", 1, 9}, {"na/NN ", -1, 1}, {"na/NN ", -1, 1}}, {1, 0, 2}},
      {{{"na/NN ", 0, 10}, {"na/NN ", -1, 1}, {"na/NN ", -1, 1}}, {0, 1, 2}},
      {{{"na/NN ", 2, 10}, {"na/NN ", -1, 1}, {"na/NN ", -1, 1}}, {2, 0, 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Predict(&model, c.words, sc), c.breaks)
        << c.words[0].mark << " " << c.words[0].syllables;
  KOREAN_ClearPhraseBreak(&model);
  unlink(path.c_str());
}

// The voice's own model: a word ending in a particle or a connective ending is followed by a minor
// break, nouns run on.
TEST_F(KoreanVoiceFilesTest, ParticlesAndEndingsLeanToMinorBreaks) {
  CrfModel model;
  ASSERT_EQ(KOREAN_InitPhraseBreak(&model, pb_.c_str()), 0);
  float w[3] = {1, 1, 1}, sc[KOREAN_SYLLCNT_SIZE];
  ASSERT_EQ(KOREAN_ReadPhraseBreakWeights(pbi_.c_str(), w, sc), 0);
  EXPECT_EQ(Predict(&model,
                    {{"hak/NN e/JK ", -1, 3},
                     {"na/NN ", -1, 2},
                     {"ga/VV go/EC ", -1, 2},
                     {"na/NN ", -1, 2},
                     {"na/NN ", -1, 2},
                     {"da/VV ", -1, 1}},
                    sc),
            (std::vector<int>{1, 0, 1, 0, 0, 2}));
  KOREAN_ClearPhraseBreak(&model);

  ASSERT_EQ(KOREAN_Initialize(), 0);
  // "학교에 갑니다" and "학교가 좋다": a minor pause after the particle; "나무 바다": none.
  EXPECT_EQ(
      Currents("\xED\x95\x99\xEA\xB5\x90\xEC\x97\x90 \xEA\xB0\x91\xEB\x8B\x88\xEB\x8B\xA4")[7],
      "#s");
  const std::vector<std::string> sea =
      Currents("\xED\x95\x99\xEA\xB5\x90\xEA\xB0\x80 \xEC\xA2\x8B\xEB\x8B\xA4");
  EXPECT_EQ(std::count(sea.begin(), sea.end(), "#s"), 1);
  const std::vector<std::string> nouns =
      Currents("\xEB\x82\x98\xEB\xAC\xB4 \xEB\xB0\x94\xEB\x8B\xA4");
  EXPECT_EQ(
      std::count(nouns.begin(), nouns.end(), "#s") + std::count(nouns.begin(), nouns.end(), "#l"),
      0);
}

TEST_F(KoreanVoiceFilesTest, SentenceTypes) {
  ASSERT_EQ(KOREAN_Initialize(), 0);
  const std::string tree = "\xEB\x82\x98\xEB\xAC\xB4", sea = "\xEB\xB0\x94\xEB\x8B\xA4";
  const std::string go =
      "\xEC\xA2\x8B\xEC\x8A\xB5\xEB\x8B\x88\xEB\x8B\xA4";  // "좋습니다": a final ending
  struct Case {
    std::string text;
    int sentenceTypeField, typeSuffixField;
    std::vector<std::string> ends;  // the end of every phone label, word by word
  } cases[] = {
      {go, 0, 1, {"|1-0"}},
      {tree, 0, 1, {"|1--1"}},
      {tree + ".", 0, 1, {"|1-0"}},
      {tree + ".", 1, 0, {"|1/T:1"}},
      {tree + "!", 0, 1, {"|1-0"}},
      {tree + "!", 1, 0, {"|1/T:3"}},
      {tree + "~", 1, 0, {"|1/T:4"}},
      {tree + " " + sea + "?", 0, 1, {"|0-1", "|1-1"}},
      {tree + " " + sea + "?", 1, 0, {"|0/T:2", "|1/T:2"}},
      {tree + " " + sea + "?", 0, 0, {"|0", "|1"}},
  };
  for (const Case& c : cases) {
    ARBITER_GetModelFiles()->bSentenceTypeField = c.sentenceTypeField;
    ARBITER_GetModelFiles()->bTypeSuffixField = c.typeSuffixField;
    int rc = -1;
    const std::vector<std::string> labels = Speak(c.text, &rc);
    ASSERT_EQ(rc, 0) << c.text;
    std::vector<std::string> ends;
    for (const std::string& l : labels) {
      if (l.find("/S:x") != std::string::npos) continue;
      const std::string end = l.substr(l.find('|'));
      if (ends.empty() || ends.back() != end) ends.push_back(end);
    }
    EXPECT_EQ(ends, c.ends) << c.text << " " << c.sentenceTypeField << c.typeSuffixField;
  }
}

// Words without a Korean syllable leave before the breaks; a marked minor break stands between
// the phones of its words.
TEST_F(KoreanVoiceFilesTest, DroppedWordsAndPauses) {
  ASSERT_EQ(KOREAN_Initialize(), 0);
  const std::vector<std::string> both = {"#", "n", "aa", "m", "uw:", "p", "aa", "t", "aa:", "#e"};
  EXPECT_EQ(Currents("\xEB\x82\x98\xEB\xAC\xB4 ** \xEB\xB0\x94\xEB\x8B\xA4"), both);
  EXPECT_EQ(gLanguageParam.nWords, 2);
  EXPECT_EQ(Currents("\xEB\x82\x98\xEB\xAC\xB4 -- ... \xEB\xB0\x94\xEB\x8B\xA4"), both);
  std::vector<std::string> paused = both;
  paused.insert(paused.begin() + 5, "#s");
  EXPECT_EQ(Currents("\xEB\x82\x98\xEB\xAC\xB4 [sp1] \xEB\xB0\x94\xEB\x8B\xA4"), paused);
  paused[5] = "#l";
  EXPECT_EQ(Currents("\xEB\x82\x98\xEB\xAC\xB4 [sp2] ** \xEB\xB0\x94\xEB\x8B\xA4"), paused);
  int rc = -1;
  EXPECT_TRUE(Speak("** -- ...", &rc).empty());
  EXPECT_EQ(rc, 11100);
}

// With another language loaded nothing is set up: no analysis, and the next Korean start is a
// first one.
TEST_F(KoreanVoiceFilesTest, OtherLanguageSetsNothingUp) {
  ARBITER_Get()->eLanguage = 1024;
  EXPECT_EQ(KOREAN_Initialize(), 11000);
  ARBITER_Get()->eLanguage = 0;
  int rc = -1;
  EXPECT_TRUE(Speak("\xEB\x82\x98\xEB\xAC\xB4", &rc).empty());
  EXPECT_EQ(rc, 11100);
  EXPECT_EQ(KOREAN_Initialize(), 0);
}

// A sentence beyond what the tagger holds at once is spoken in pieces; records of more than
// 10,240 phones, a count the pieces keep the text itself from reaching, are refused.
TEST_F(KoreanVoiceFilesTest, OversizeSentencesAreSpokenAndOversizeRecordsRefused) {
  ASSERT_EQ(KOREAN_Initialize(), 0);
  std::string word;
  for (int k = 0; k < 50; ++k) word += "\xEA\xB0\x91";  // 갑: three phones
  std::string text;
  for (int i = 0; i < 20; ++i) text += word + " ";
  int rc = -1;
  const size_t twenty = Speak(text, &rc).size();
  EXPECT_GT(twenty, 3000u);
  EXPECT_EQ(rc, 0);
  for (int i = 0; i < 60; ++i) text += word + " ";
  EXPECT_GT(Speak(text, &rc).size(), 4 * twenty - 100);
  EXPECT_EQ(rc, 0);

  // Words of 600 syllables, 1,800 phones each: five fit, six do not.
  KoreanLingAnal* la = static_cast<KoreanLingAnal*>(calloc(1, sizeof(KoreanLingAnal)));
  ASSERT_NE(la, nullptr);
  std::string reading, phones;
  for (int k = 0; k < 600; ++k) {
    reading += "\xB0\xA9";  // 갑 in EUC-KR
    phones += "k aa pq ";
  }
  for (int words : {5, 6}) {
    KOREAN_InitSent(&la->sentence);
    ASSERT_EQ(KOREAN_SetEojeolSize(&la->sentence, words), 0);
    for (int i = 0; i < words; ++i) {
      auto* w = static_cast<KoreanEojeol*>(GetValueMyVector(&la->sentence, i));
      snprintf(w->szText, sizeof w->szText, "x.");
      snprintf(w->szReading, sizeof w->szReading, "%s", reading.c_str());
      snprintf(w->szGraph, sizeof w->szGraph, "%s", reading.c_str());
      snprintf(w->szPhones, sizeof w->szPhones, "%s", phones.c_str());
      w->nReadingBytes = w->nGraphBytes = int(reading.size());
      w->nBreak = i + 1 == words ? 2 : 0;
    }
    KoreanInfoLab info = {0, nullptr};
    EXPECT_EQ(KOREAN_MakeInfoLab(la, &info), words == 5 ? 0 : -1);
    EXPECT_EQ(info.nRecords, words == 5 ? 9000 : 0);
    KOREAN_ClearInfoLab(&info);
    KOREAN_ClearSent(&la->sentence);
  }
  free(la);
}

// Bit flips through the voice's model and weights: the module starts (the model then unused) or
// reports 11005, and speaks.
TEST_F(KoreanVoiceFilesTest, BitFlippedModelAndWeights) {
  const std::string dir = std::string(testing::TempDir()) + "/ko_flip" + std::to_string(getpid());
  const std::string pb = dir + ".pb", pbi = dir + ".pbi";
  const std::string goodPb = ReadAll(pb_), goodPbi = ReadAll(pbi_);
  ASSERT_GT(goodPb.size(), 1000u);
  ARBITER_GetModelFiles()->pszPbPath = pb.c_str();
  ARBITER_GetModelFiles()->pszPbiPath = pbi.c_str();
  std::vector<size_t> bits;
  for (size_t b = 0; b < 64 * 8; ++b) bits.push_back(b);  // header and first names
  for (size_t b = 64 * 8; b < goodPb.size() * 8; b += goodPb.size() * 8 / 97)
    bits.push_back(b);  // the rest
  for (size_t bit : bits) {
    std::string damaged = goodPb;
    damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
    ASSERT_TRUE(korean::writer::WriteFile(pb, damaged));
    std::string damagedPbi = goodPbi;
    const size_t pbiBit = bit % (goodPbi.size() * 8);
    damagedPbi[pbiBit / 8] = char(damagedPbi[pbiBit / 8] ^ (1 << (pbiBit % 8)));
    ASSERT_TRUE(korean::writer::WriteFile(pbi, damagedPbi));
    const int init = KOREAN_Initialize();
    ASSERT_TRUE(init == 0 || init == 11005) << bit << " " << init;
    if (init == 0) {
      int rc = -1;
      Speak("\xED\x95\x99\xEA\xB5\x90\xEC\x97\x90 \xEA\xB0\x91\xEB\x8B\x88\xEB\x8B\xA4.", &rc);
      EXPECT_EQ(rc, 0) << bit;
    }
    KOREAN_Finalize();
  }
  unlink(pb.c_str());
  unlink(pbi.c_str());
}

}  // namespace
