// The Korean module: ".pbi" weights, phrase breaks, per-phone records, labels and the entries.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "arbiter.h"
#include "crf_writer.h"
#include "korean_module.h"
#include "korean_test_util.h"
#include "label_queue.h"
#include "linguistic_analysis.h"

namespace {

using korean_test::Euc;

std::string TempPath(const char* name) {
  return std::string(testing::TempDir()) + "/" + name + std::to_string(getpid());
}

bool Write(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

std::vector<std::string> QueuedLabels() {
  std::vector<std::string> out;
  for (const LabelNode* n = ARBITER_GetLabel()->pHead; n != nullptr; n = n->pNext)
    out.push_back(n->pszLabel);
  return out;
}

// A Korean engine with a ".pbi" file and no ".pb" model, and its flags cleared.
class KoreanModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = *ARBITER_GetModelFiles();
    savedLanguage_ = ARBITER_Get()->eLanguage;
    ARBITER_Get()->eLanguage = 0;
    pbi_ = TempPath("ko_pbi");
    ASSERT_TRUE(Write(pbi_, "PBWeight\t1 1 1\n"));
    ModelFiles* mf = ARBITER_GetModelFiles();
    mf->pszPbiPath = pbi_.c_str();
    mf->pszPbPath = "/nonexistent/ko.pb";
    mf->pszSymbolPath = "/nonexistent/ko.symbol";
    mf->pszCartPath = nullptr;
    mf->bVoicedPhones = mf->bSentenceTypeField = mf->bTypeSuffixField = mf->bNoLengthMark =
        mf->bMergeYeVowel = 0;
  }
  void TearDown() override {
    KOREAN_Finalize();
    LABEL_Finalize();
    *ARBITER_GetModelFiles() = saved_;
    ARBITER_Get()->eLanguage = savedLanguage_;
    unlink(pbi_.c_str());
  }
  // Runs one UTF-8 sentence through the module; its labels, or empty on failure (rc in *rc).
  std::vector<std::string> Speak(const std::string& utf8, int* rc = nullptr) {
    LABEL_Finalize();
    std::string text = utf8;
    const int r = KOREAN_Process(text.data(), int(text.size()));
    if (rc != nullptr) *rc = r;
    std::vector<std::string> labels = QueuedLabels();
    KOREAN_Clean();
    return labels;
  }
  ModelFiles saved_;
  uint32_t savedLanguage_ = 0;
  std::string pbi_;
};

TEST_F(KoreanModuleTest, WeightsFileLines) {
  struct Case {
    const char* text;
    float w1;  // PBWeight[1]
    float at4, at5, at9, at10, at99;
  } cases[] = {
      {"PBWeight\t0.5 2 3\n", 2, 1, 1, 1, 1, 1},
      {"PBWeight\t0.5 2\n", 1, 1, 1, 1, 1, 1},  // fewer than three numbers: ignored
      {"PBSyllCnt\t100 3\nPBSyllCnt\t-1 3\n", 1, 1, 1, 1, 1, 1},
      {"PBSyllCnt\t5\n", 1, 1, 1, 1, 1, 1},  // no value: ignored
      {"PBSyllCnt\t5 2\nPBSyllCnt\t10 4\n", 1, 1, 2, 2, 4, 4},
      {"Other\t1 2 3\nPBWeight 1 2 3\n", 1, 1, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Write(pbi_, c.text));
    float w[3] = {1, 1, 1}, s[KOREAN_SYLLCNT_SIZE];
    for (float& v : s) v = 1;
    ASSERT_EQ(KOREAN_ReadPhraseBreakWeights(pbi_.c_str(), w, s), 0) << c.text;
    EXPECT_FLOAT_EQ(w[1], c.w1) << c.text;
    EXPECT_FLOAT_EQ(s[4], c.at4) << c.text;
    EXPECT_FLOAT_EQ(s[5], c.at5) << c.text;
    EXPECT_FLOAT_EQ(s[9], c.at9) << c.text;
    EXPECT_FLOAT_EQ(s[10], c.at10) << c.text;
    EXPECT_FLOAT_EQ(s[99], c.at99) << c.text;
  }
  float w[3], s[KOREAN_SYLLCNT_SIZE];
  EXPECT_EQ(KOREAN_ReadPhraseBreakWeights("/nonexistent/x.pbi", w, s), -1);
}

// Without a model: marks, punctuation and the last word decide, every other word gets 0.
TEST_F(KoreanModuleTest, BreaksWithoutAModel) {
  MyVector sent;
  KOREAN_InitSent(&sent);
  ASSERT_EQ(KOREAN_SetEojeolSize(&sent, 4), 0);
  const char* morphs[] = {"na/NN ", "ga/VV da/EC ", "./SF ", "o/NN "};
  const int marks[] = {1, -1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    auto* w = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, i));
    snprintf(w->szMorphs, sizeof w->szMorphs, "%s", morphs[i]);
    w->nBreak = marks[i];
    w->nGraphBytes = 2;
  }
  const float pw[3] = {1, 1, 1};
  float sc[KOREAN_SYLLCNT_SIZE];
  for (float& v : sc) v = 1;
  ASSERT_EQ(KOREAN_PredictPhraseBreak(nullptr, &sent, pw, sc), 0);
  const int expected[] = {1, 0, 2, 2};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(static_cast<KoreanEojeol*>(GetValueMyVector(&sent, i))->nBreak, expected[i]) << i;

  ASSERT_EQ(KOREAN_SetEojeolSize(&sent, 1), 0);
  static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 0))->nBreak = 0;
  ASSERT_EQ(KOREAN_PredictPhraseBreak(nullptr, &sent, pw, sc), 0);
  EXPECT_EQ(static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 0))->nBreak, 2);

  // Features: neighbours, the last syllable and the next word's head.
  ASSERT_EQ(KOREAN_SetEojeolSize(&sent, 2), 0);
  snprintf(static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 0))->szMorphs, KOREAN_WORD_BYTES,
           "ab/NN cd/JK ");
  snprintf(static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 1))->szMorphs, KOREAN_WORD_BYTES,
           "ef/VV gh/EF ");
  MyVector f;
  VECTOR_Initialize(&f, KOREAN_FEATURE_BYTES);
  ASSERT_EQ(KOREAN_PhraseBreakFeatures(&sent, 0, &f), 0);
  std::vector<std::string> names;
  for (int i = 0; i < GetSizeMyVector(&f); ++i)
    names.push_back(static_cast<const char*>(GetValueMyVector(&f, i)));
  const std::vector<std::string> want = {"a", "b", "NN-JK", "N-J",    "cVV-EF", "cV-E",
                                         "d", "e", "fcd",   "fcd/JK", "gef",    "gef/VV "};
  EXPECT_EQ(names, want);

  // Long tags: chains and the joined "f" and "g" features are cut after 30 characters.
  const std::string longTag(34, 'T');
  snprintf(static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 0))->szMorphs, KOREAN_WORD_BYTES,
           "ab/%s cd/J%s ", longTag.c_str(), longTag.c_str());
  snprintf(static_cast<KoreanEojeol*>(GetValueMyVector(&sent, 1))->szMorphs, KOREAN_WORD_BYTES,
           "ef/V%s gh/EF", longTag.c_str());
  f.count = 0;
  ASSERT_EQ(KOREAN_PhraseBreakFeatures(&sent, 0, &f), 0);
  names.clear();
  for (int i = 0; i < GetSizeMyVector(&f); ++i)
    names.push_back(static_cast<const char*>(GetValueMyVector(&f, i)));
  const std::string t29(29, 'T'), t26(26, 'T');
  const std::vector<std::string> cut = {"a", "b",   t29 + "T",     "T-J", "cV" + t29,   "cV-E", "d",
                                        "e", "fcd", "fcd/J" + t26, "gef", "gef/V" + t26};
  EXPECT_EQ(names, cut);
  VECTOR_Finalize(&f);
  KOREAN_ClearSent(&sent);
}

TEST_F(KoreanModuleTest, LabelVariants) {
  KoreanPhoneInfo r = {"x", "#", "a:", "#e", "x", 1, 1, 1, 2, 1, 1, 1};
  KoreanPhoneInfo pause = {"a", "b:", "#s", "c", "d", 0, 0, 0, 0, 0, 0, 0};
  char buf[256];
  struct Case {
    int st, ts;
    const KoreanPhoneInfo* rec;
    int16_t type, wordsLeft;
    const char* want;
  } cases[] = {
      {1, 0, &r, 2, 1, "x^#-a:+#e=x/S:1@1_1/U:1_1|1/T:2"},
      {0, 1, &r, 2, 1, "x^#-a:+#e=x/S:1@1_1/U:1_1|1-1"},
      {0, 1, &r, 2, 2, "x^#-a:+#e=x/S:1@1_1/U:1_1|0-1"},
      {0, 1, &r, 0, 1, "x^#-a:+#e=x/S:1@1_1/U:1_1|1--1"},
      {0, 0, &r, 0, 1, "x^#-a:+#e=x/S:1@1_1/U:1_1|1"},
      {1, 0, &pause, 0, 0, "a^b:-#s+c=d/S:x@x_x/U:x_x|x/T:x"},
      {0, 1, &pause, 0, 0, "a^b:-#s+c=d/S:x@x_x/U:x_x|x-x"},
      {0, 0, &pause, 0, 0, "a^b:-#s+c=d/S:x@x_x/U:x_x|x"},
  };
  for (const Case& c : cases) {
    KoreanPhoneInfo rec = *c.rec;
    rec.nSentType = c.type;
    if (rec.nWordsInSent != 0) rec.nWordsLeft = c.wordsLeft;
    KOREAN_WriteLabel(buf, sizeof buf, c.st, c.ts, &rec);
    EXPECT_STREQ(buf, c.want);
  }

  // Numbers at the ends of their range, and labels cut by a short buffer: the length returned is
  // the whole label's, except that a label cut before its last-word flag leaves the type out.
  KoreanPhoneInfo wide = {"ss", "kk@", "#l", "wi:", "x", 32767, -32768, 0, -1, 10000, 1, 2};
  struct Cut {
    int st, ts;
    size_t size;
    const char* want;
    int length;
  } cuts[] = {
      {1, 0, 256, "ss^kk@-#l+wi:=x/S:-32768@0_32767/U:1_10000|0/T:-1", 49},
      {0, 1, 256, "ss^kk@-#l+wi:=x/S:-32768@0_32767/U:1_10000|0--2", 47},
      {1, 0, 45, "ss^kk@-#l+wi:=x/S:-32768@0_32767/U:1_10000|0", 49},
      {1, 0, 44, "ss^kk@-#l+wi:=x/S:-32768@0_32767/U:1_10000|", 44},
      {0, 1, 12, "ss^kk@-#l+w", 44},
      {0, 0, 1, "", 44},
  };
  for (const Cut& c : cuts) {
    memset(buf, '*', sizeof buf);
    EXPECT_EQ(KOREAN_WriteLabel(buf, c.size, c.st, c.ts, &wide), c.length) << c.size;
    EXPECT_STREQ(buf, c.want) << c.size;
  }
  memset(buf, '*', sizeof buf);
  EXPECT_EQ(KOREAN_WriteLabel(buf, 0, 1, 0, &pause), 31);
  EXPECT_EQ(buf[0], '*');  // no room, nothing written
}

TEST_F(KoreanModuleTest, InitializeLifecycle) {
  LinguisticAnalysisAPIs apis = {};
  ASSERT_EQ(KOREAN_SetAPIs(&apis), &apis);
  EXPECT_EQ(apis.Initialize, &KOREAN_Initialize);
  EXPECT_EQ(apis.Finalize, &KOREAN_Finalize);
  EXPECT_EQ(KOREAN_Initialize(), 0);
  EXPECT_EQ(KOREAN_Initialize(), 11001);
  KOREAN_Finalize();
  EXPECT_EQ(KOREAN_Initialize(), 0);
  KOREAN_Finalize();
  ARBITER_Get()->eLanguage = 256;
  EXPECT_EQ(KOREAN_Initialize(), 11000);
  ARBITER_Get()->eLanguage = 0;
  std::string text = Euc("\xEC\x95\x84");
  EXPECT_EQ(KOREAN_Process(text.data(), 0), 11100);  // nothing set up
  // A missing weights file fails every time and leaves nothing attached.
  ARBITER_GetModelFiles()->pszPbiPath = "/nonexistent/ko.pbi";
  EXPECT_EQ(KOREAN_Initialize(), 11005);
  EXPECT_EQ(KOREAN_Initialize(), 11005);
  ARBITER_GetModelFiles()->pszPbiPath = pbi_.c_str();
  EXPECT_EQ(KOREAN_Initialize(), 0);
}

TEST_F(KoreanModuleTest, SentencesBecomeLabels) {
  ASSERT_EQ(KOREAN_Initialize(), 0);
  // One syllable, one vowel ("아."): opening, phone, closing.
  int rc = -1;
  std::vector<std::string> labels = Speak("\xEC\x95\x84.", &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0], "x^x-#+aa:=#e/S:x@x_x/U:x_x|x");
  EXPECT_EQ(labels[1], "x^#-aa:+#e=x/S:1@1_1/U:1_1|1");
  EXPECT_EQ(labels[2], "#^aa:-#e+x=x/S:x@x_x/U:x_x|x");
  EXPECT_EQ(gLanguageParam.nRecords, 2);
  EXPECT_EQ(gLanguageParam.nWords, 1);

  // No Korean syllable: 11100 and nothing queued.
  labels = Speak("abc", &rc);
  EXPECT_EQ(rc, 11100);
  EXPECT_TRUE(labels.empty());

  // "나무 [sp1] 가다\r\n바다?": a minor break, "\r\n" between words, every word's last phone
  // marked.
  const std::string sentence =
      "\xEB\x82\x98\xEB\xAC\xB4 [sp1] \xEA\xB0\x80\xEB\x8B\xA4\r\n\xEB\xB0\x94\xEB\x8B\xA4?";
  labels = Speak(sentence, &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_GE(labels.size(), 5u);
  int pauses = 0, marks = 0;
  for (const std::string& l : labels) {
    const std::string cur = l.substr(l.find('-') + 1, l.find('+') - l.find('-') - 1);
    if (cur == "#s") {
      ++pauses;
      EXPECT_NE(l.find("/S:x@x_x/U:x_x|x"), std::string::npos) << l;
    }
    if (!cur.empty() && cur.back() == ':') ++marks;
    for (const char* voiced : {"-g+", "-d+", "-b+", "-zh+", "-g:+", "-d:+", "-b:+"})
      EXPECT_EQ(l.find(voiced), std::string::npos) << l;
  }
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(marks, 3);
  EXPECT_EQ(gLanguageParam.nWords, 3);
  EXPECT_EQ(int(labels.size()), gLanguageParam.nRecords + 1);

  // Under the sentence-type field a question marks "@" and types every phone 2.
  ARBITER_GetModelFiles()->bSentenceTypeField = 1;
  labels = Speak("\xEB\xB0\x94\xEB\x8B\xA4?", &rc);
  ASSERT_EQ(rc, 0);
  ASSERT_GE(labels.size(), 3u);
  for (size_t i = 1; i + 1 < labels.size(); ++i)
    EXPECT_NE(labels[i].find("/T:2"), std::string::npos) << labels[i];
  EXPECT_NE(labels[labels.size() - 2].find("@+#e"), std::string::npos) << labels[labels.size() - 2];
  // Without length marks no phone carries one.
  ARBITER_GetModelFiles()->bSentenceTypeField = 0;
  ARBITER_GetModelFiles()->bNoLengthMark = 1;
  labels = Speak(sentence, &rc);
  ASSERT_EQ(rc, 0);
  for (const std::string& l : labels) {
    EXPECT_EQ(l.find(':'), l.find("/S:") + 2) << l;
  }
}

TEST_F(KoreanModuleTest, OversizeAndInvalidTextIsRefusedOrSpoken) {
  ASSERT_EQ(KOREAN_Initialize(), 0);
  std::string big;
  for (int i = 0; i < 1700; ++i) big += "\xEA\xB0\x80 ";  // 5,100 bytes of one-syllable words
  int rc = -1;
  Speak(big, &rc);
  EXPECT_TRUE(rc == 0 || rc == 11100) << rc;
  Speak(std::string("\xEA\xB0\xFF\xC3(\xEB\x82\x98"), &rc);
  EXPECT_TRUE(rc == 0 || rc == 11100) << rc;
  std::string huge(90000, 'a');
  Speak(huge, &rc);
  EXPECT_EQ(rc, 11100);
}

// A sentence too long to analyse at once (a list of some 8 KB) is analysed in pieces: every item
// is spoken, the pieces joined by long pauses, and the sentence keeps its type.
TEST_F(KoreanModuleTest, LongSentencesAreAnalysedInPieces) {
  ASSERT_EQ(KOREAN_Initialize(), 0);
  ARBITER_GetModelFiles()->bSentenceTypeField = 1;
  // "나무, 바다, " repeated, then "가다?"
  const auto list = [](int pairs) {
    std::string s;
    for (int i = 0; i < pairs; ++i) s += "\xEB\x82\x98\xEB\xAC\xB4, \xEB\xB0\x94\xEB\x8B\xA4, ";
    return s + "\xEA\xB0\x80\xEB\x8B\xA4?";
  };
  const auto phones = [](const std::vector<std::string>& labels) {
    int n = 0;
    for (const std::string& l : labels) n += l[l.find('-') + 1] != '#';
    return n;
  };
  int rc = -1;
  const int two = phones(Speak(list(2), &rc));
  ASSERT_EQ(rc, 0);
  const int perPair = phones(Speak(list(3), &rc)) - two;
  ASSERT_EQ(rc, 0);
  ASSERT_GT(perPair, 0);

  const std::string text = list(500);
  ASSERT_GT(text.size(), 8000u);
  const std::vector<std::string> labels = Speak(text, &rc);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(phones(labels), two + 498 * perPair);
  int longPauses = 0;
  for (const std::string& l : labels) {
    longPauses += l.find("-#l+") != std::string::npos;
    const size_t cur = l.find('-') + 1;
    if (l[cur] != '#') {
      EXPECT_NE(l.find("/T:2"), std::string::npos) << l;
    }
  }
  EXPECT_GE(longPauses, int(text.size() / 2 / 1024));  // at least one between each two pieces
  EXPECT_EQ(labels.front().substr(0, 6), "x^x-#+");
  EXPECT_NE(labels.back().find("-#e+x=x/"), std::string::npos) << labels.back();
}

// A piece with nothing to speak (a long run of full stops between two lists) leaves no trace:
// its long pause goes with it, so no two long pauses stand together.
TEST_F(KoreanModuleTest, SilentPieceLeavesNoPause) {
  ASSERT_EQ(KOREAN_Initialize(), 0);
  std::string list;  // "나무, 바다, " 100 times, then "가다"
  for (int i = 0; i < 100; ++i) list += "\xEB\x82\x98\xEB\xAC\xB4, \xEB\xB0\x94\xEB\x8B\xA4, ";
  list += "\xEA\xB0\x80\xEB\x8B\xA4";
  std::string dots;
  for (int i = 0; i < 1500; ++i) dots += ". ";
  const auto phones = [](const std::vector<std::string>& labels) {
    int n = 0;
    for (const std::string& l : labels) n += l[l.find('-') + 1] != '#';
    return n;
  };
  int rc = -1;
  const int one = phones(Speak(list, &rc));
  ASSERT_EQ(rc, 0);
  const struct {
    std::string text;
    int lists;
  } cases[] = {{dots + list, 1}, {list + " " + dots + list, 2}, {list + " " + dots, 1}};
  for (const auto& [text, lists] : cases) {
    const std::vector<std::string> labels = Speak(text, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(phones(labels), one * lists) << text.size();
    for (size_t i = 0; i < labels.size(); ++i) {
      const std::string& l = labels[i];
      EXPECT_EQ(l.find("-#l+#l="), std::string::npos) << l;
      if (i <= 1 || i + 2 >= labels.size()) {
        EXPECT_EQ(l.find("-#l+"), std::string::npos) << l;
      }
    }
  }
}

// Damaged weights and model files: the module loads and speaks with the fallback breaks.
TEST_F(KoreanModuleTest, DamagedWeightsAndModelFiles) {
  const std::string good = "PBWeight\t0.5 1.5 2\nPBSyllCnt\t5 2\nPBSyllCnt\t10 4\n";
  const std::string pb = TempPath("ko_pb");
  ASSERT_TRUE(Write(pb, std::string("#binary,crf\x05\x00\x00\x00\x03"
                                    "abc",
                                    20)));
  ARBITER_GetModelFiles()->pszPbPath = pb.c_str();
  for (size_t bit = 0; bit < good.size() * 8; bit += 7) {
    std::string damaged = good;
    damaged[bit / 8] = char(damaged[bit / 8] ^ (1 << (bit % 8)));
    ASSERT_TRUE(Write(pbi_, damaged));
    ASSERT_EQ(KOREAN_Initialize(), 0) << bit;
    int rc = -1;
    const std::vector<std::string> labels =
        Speak("\xEB\x82\x98\xEB\xAC\xB4 \xEA\xB0\x80\xEB\x8B\xA4.", &rc);
    EXPECT_EQ(rc, 0) << bit;
    for (const std::string& l : labels)
      EXPECT_EQ(l.find("-#l+"), std::string::npos) << l;  // no model: no break
    KOREAN_Finalize();
  }
  unlink(pb.c_str());
}

// With a model: its label decides unmarked words, scaled by the syllables since the last major
// break (PBSyllCnt, entry 99 from 99 syllables on).
TEST_F(KoreanModuleTest, ModelBreaksFollowTheSyllableWeights) {
  namespace cw = znt::crfwriter;
  cw::Model m;
  m.labels = {"sp0", "sp1", "sp2"};
  m.features = {"NN"};
  m.lists = {{{0, 1.0f}, {1, 0.8f}}};
  const std::string pb = TempPath("ko_model_pb");
  const std::vector<uint8_t> bytes = cw::Build(m);
  ASSERT_TRUE(Write(pb, std::string(bytes.begin(), bytes.end())));
  CrfModel model;
  ASSERT_EQ(KOREAN_InitPhraseBreak(&model, pb.c_str()), 0);
  const float pw[3] = {1, 1, 1};
  struct Case {
    int syllablesPerWord;
    int from;  // PBSyllCnt[from..99] = 20, below it 1
    std::vector<int> breaks;
  } cases[] = {
      {5, 10, {0, 0, 1, 1, 1, 2}},    // from the third word A >= 10 (a minor break keeps A)
      {50, 99, {0, 0, 1, 1, 1, 2}},   // A = 100 and beyond use entry 99
      {50, 100, {0, 0, 0, 0, 0, 2}},  // nothing raised
  };
  for (const Case& c : cases) {
    float sc[KOREAN_SYLLCNT_SIZE];
    for (int i = 0; i < KOREAN_SYLLCNT_SIZE; ++i) sc[i] = i >= c.from ? 20.0f : 1.0f;
    MyVector sent;
    KOREAN_InitSent(&sent);
    ASSERT_EQ(KOREAN_SetEojeolSize(&sent, int(c.breaks.size())), 0);
    for (size_t i = 0; i < c.breaks.size(); ++i) {
      auto* w = static_cast<KoreanEojeol*>(GetValueMyVector(&sent, int(i)));
      snprintf(w->szMorphs, sizeof w->szMorphs, "xx/NN ");
      w->nBreak = -1;
      w->nGraphBytes = 2 * c.syllablesPerWord;
    }
    ASSERT_EQ(KOREAN_PredictPhraseBreak(&model, &sent, pw, sc), 0);
    std::vector<int> got;
    for (size_t i = 0; i < c.breaks.size(); ++i)
      got.push_back(static_cast<KoreanEojeol*>(GetValueMyVector(&sent, int(i)))->nBreak);
    EXPECT_EQ(got, c.breaks) << c.syllablesPerWord << " " << c.from;
    KOREAN_ClearSent(&sent);
  }
  KOREAN_ClearPhraseBreak(&model);
  unlink(pb.c_str());
}

}  // namespace
