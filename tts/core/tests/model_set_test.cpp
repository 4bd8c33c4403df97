// Voice loader over voices from our writer: valid sets in both encodings, the documented error
// codes of corrupted copies, on-disk pdfs, and bit-flipped files that must fail cleanly.
#include "model_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <android/log.h>

#include "arbiter.h"
#include "backend_fixture.h"
#include "pstream.h"
#include "kq/log_capture.h"
#include "kq/testing.h"
#include "voice_format.h"
#include "voice_writer.h"

namespace {

using namespace znt::voicewriter;
namespace v = znt::voice;

struct LogLines {
  std::vector<std::string> lines;
  static void Sink(int prio, const char* tag, const char* msg, void* ctx) {
    if (prio == ANDROID_LOG_ERROR && std::string(tag) == "ZNT Engine")
      static_cast<LogLines*>(ctx)->lines.push_back(msg);
  }
  LogLines() { kq_log_set_capture(&LogLines::Sink, this); }
  ~LogLines() { kq_log_set_capture(nullptr, nullptr); }
};

class ModelSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MODEL_Unload();
    ModelFiles* mf = ARBITER_GetModelFiles();
    saved_ = *mf;
    base_ = dir_.file("voice");
    dt_ = base_ + ".dt";
    qs_ = base_ + ".qs";
    am_ = base_ + ".am";
    znt::testing::UseVoiceFiles(dt_, qs_, am_);
    mf->bLoadToMemory = 1;
  }
  void TearDown() override {
    MODEL_Unload();
    ModelFiles* mf = ARBITER_GetModelFiles();
    mf->bLoadToMemory = 1;
    MODEL_Unload();
    *mf = saved_;
  }
  int Load(const VoiceBytes& voice) {
    EXPECT_TRUE(WriteVoiceFiles(voice, base_));
    return MODEL_Load();
  }

  kq::testing::TempDir dir_;
  std::string base_, dt_, qs_, am_;
  ModelFiles saved_{};
};

StreamModel* Stream(int i) {
  ModelSet* ms = ARBITER_GetModelSet();
  if (i == 0) return ms->pDuration;
  if (i < 4) return &ms->pParameter[i - 1];
  return &ms->pGv[i - 4];
}

float F(const unsigned char* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

// The stored pdfs of a stream, in the writer's order.
std::vector<std::vector<float>> SpecPdfs(const VoiceSpec& spec, int stream) {
  if (stream >= 4) return {spec.gv[stream - 4]};
  std::vector<std::vector<float>> all;
  for (const TreeSpec& t : spec.trees[stream]) all.insert(all.end(), t.pdfs.begin(), t.pdfs.end());
  return all;
}

TEST_F(ModelSetTest, HalfFloatVoiceLoadsWithTreesAndExactPdfs) {
  const VoiceSpec spec = SampleVoice(Encoding::kHalfFloat);
  ASSERT_EQ(Load(BuildVoice(spec)), 0);
  EXPECT_EQ(MODEL_bLoaded(), 1);
  EXPECT_EQ(MODEL_nStates(), 5);
  ModelFiles* mf = ARBITER_GetModelFiles();
  EXPECT_EQ(mf->bHalfFloatPdfs, 1);
  EXPECT_EQ(mf->bCodebookPdfs, 0);
  EXPECT_EQ(mf->fpDt, nullptr);  // closed after an in-memory load
  EXPECT_EQ(mf->fpAm, nullptr);

  const int forms[7] = {0, 1, 8, 3, 4, 5, 6};
  for (int s = 0; s < v::kStreams; ++s) {
    StreamModel* sm = Stream(s);
    EXPECT_EQ(sm->eForm, forms[s]) << s;
    EXPECT_EQ(sm->nVectorLength, v::kVectorLength[s]);
    EXPECT_EQ(sm->nTrees, s == 0 ? 1 : s < 4 ? 5 : 1) << s;
    const auto pdfs = SpecPdfs(spec, s);
    ASSERT_EQ(sm->pPdfOffsets[sm->nTrees], static_cast<int>(pdfs.size()));
    for (size_t p = 0; p < pdfs.size(); ++p)
      for (size_t j = 0; j < pdfs[p].size(); ++j)
        ASSERT_EQ(F(sm->pPdfData + sm->nBytesPerPdf * p + 4 * j), pdfs[p][j])
            << s << " " << p << " " << j;
  }
  EXPECT_EQ(MODEL_bMsd(1), 1);
  EXPECT_EQ(MODEL_bMsd(0), 0);

  // Trees of the spectrum stream, one per state, in file order.
  int state = 2;
  for (DecisionTree* t = Stream(1)->pTrees; t; t = t->pNext, ++state) {
    EXPECT_EQ(t->nState, state);
    EXPECT_STREQ(t->pPatterns->pszPattern, "*");
    TreeNode* root = t->pRoot;
    EXPECT_STREQ(root->pQuestion->pszName, "C-Vowel");
    EXPECT_STREQ(root->pQuestion->pPatterns->pNext->pszPattern, "*-i+*");
    EXPECT_EQ(root->pYes->nPdf, 1);
    EXPECT_STREQ(root->pNo->pQuestion->pszName, "C-Pause");
    EXPECT_EQ(root->pNo->pYes->nPdf, 2);
    EXPECT_EQ(root->pNo->pNo->nPdf, 3);
  }
  EXPECT_EQ(state, 7);
  EXPECT_EQ(Stream(1)->ppQuestionTable[3]->pPatterns, nullptr);  // "Never" has no pattern
  EXPECT_EQ(Stream(2)->pWindows, MODEL_Window(1));
  EXPECT_EQ(MODEL_Load(), MODEL_ERR_LOADED);
}

TEST_F(ModelSetTest, ControlFileSetsTheLanguageAfterALoad) {
  const uint32_t savedLanguage = ARBITER_Get()->eLanguage;
  ASSERT_TRUE(WriteControlFile(base_, ZNT_LANG_SPANISH));
  const std::string cfg = base_ + ".cfg";
  ARBITER_GetModelFiles()->pszCfgPath = cfg.c_str();
  ASSERT_EQ(Load(BuildVoice(SampleVoice(Encoding::kHalfFloat))), 0);
  EXPECT_EQ(ARBITER_Get()->eLanguage, static_cast<uint32_t>(ZNT_LANG_SPANISH));
  EXPECT_EQ(ARBITER_GetModelFiles()->fpCfg, nullptr);
  EXPECT_EQ(MODEL_WindowMaxWidth(0), 1);
  EXPECT_EQ(MODEL_Window(2)->ppCoef[1][1], 0.5f);
  ARBITER_GetModelFiles()->pszCfgPath = nullptr;
  ARBITER_Get()->eLanguage = savedLanguage;
}

TEST_F(ModelSetTest, CodebookVoiceLoadsAllForms) {
  const VoiceSpec spec = SampleVoice(Encoding::kCodebook);
  ASSERT_EQ(Load(BuildVoice(spec)), 0);
  EXPECT_EQ(ARBITER_GetModelFiles()->bCodebookPdfs, 1);
  EXPECT_EQ(ARBITER_GetModelFiles()->bVoicedPhones, 1);
  for (int s = 0; s < v::kStreams; ++s) {
    StreamModel* sm = Stream(s);
    EXPECT_EQ(sm->eForm, 11 + s);
    EXPECT_EQ(sm->nBytesPerPdf, v::kCodebookPdfBytes[s]);
    EXPECT_EQ(sm->pPdfData - sm->pTables, v::kCodebookTableBytes[s]);
  }
  // Codebook forms: element j of a pdf is row j at the pdf's index byte j.
  for (int s : {0, 1, 3}) {
    StreamModel* sm = Stream(s);
    const auto pdfs = SpecPdfs(spec, s);
    for (size_t p = 0; p < pdfs.size(); ++p) {
      const unsigned char* pdf = sm->pPdfData + sm->nBytesPerPdf * p;
      for (size_t j = 0; j < pdfs[p].size(); ++j)
        ASSERT_EQ(F(sm->pTables + 1024 * j + 4 * pdf[j]), pdfs[p][j]) << s << " " << p << " " << j;
    }
  }
  // Log F0: byte 0 the voiced weight step, then means (rows 0-2) and variances (rows 3-5).
  StreamModel* f0 = Stream(2);
  const auto pdfs = SpecPdfs(spec, 2);
  double minW, stepW;
  std::memcpy(&minW, f0->pTables + v::kMsdWeightMinOffset, 8);
  std::memcpy(&stepW, f0->pTables + v::kMsdWeightStepOffset, 8);
  for (size_t p = 0; p < pdfs.size(); ++p) {
    const unsigned char* pdf = f0->pPdfData + 7 * p;
    EXPECT_NEAR(minW + stepW * pdf[0], pdfs[p][6], 0.003);
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(F(f0->pTables + 1024 * j + 4 * pdf[1 + j]), pdfs[p][2 * j]);
      EXPECT_EQ(F(f0->pTables + 1024 * (3 + j) + 4 * pdf[4 + j]), pdfs[p][2 * j + 1]);
    }
  }
}

TEST_F(ModelSetTest, CorruptedCopiesGiveTheirCodesAndLog) {
  struct Case {
    const char* name;
    Encoding encoding;
    Corruption corruption;
    int code;
  } cases[] = {
      {"missing block marker", Encoding::kHalfFloat, Corruption::kDtMarker, 211},
      {"spectrum length 74, half-float", Encoding::kHalfFloat, Corruption::kSpectrumLength, 402},
      {"spectrum length 74, codebook", Encoding::kCodebook, Corruption::kSpectrumLength, 602},
      {"GV kind non-zero", Encoding::kCodebook, Corruption::kGvKind, 612},
      {"unknown format word", Encoding::kCodebook, Corruption::kFormatWord, 181},
  };
  for (const Case& c : cases) {
    VoiceBytes voice = BuildVoice(SampleVoice(c.encoding));
    Corrupt(voice, c.corruption);
    LogLines log;
    EXPECT_EQ(Load(voice), c.code) << c.name;
    EXPECT_EQ(MODEL_bLoaded(), 0) << c.name;
    EXPECT_EQ(ARBITER_GetModelSet()->pDuration, nullptr) << c.name;
    EXPECT_EQ(ARBITER_GetModelFiles()->fpAm, nullptr) << c.name;
    EXPECT_FALSE(log.lines.empty()) << c.name;
  }
}

TEST_F(ModelSetTest, MissingFilesAndInconsistentSections) {
  const VoiceBytes good = BuildVoice(SampleVoice(Encoding::kHalfFloat));
  ASSERT_TRUE(WriteVoiceFiles(good, base_));
  const struct {
    std::string* path;
    int code;
  } missing[] = {{&dt_, 100}, {&qs_, 101}, {&am_, 102}};
  for (const auto& m : missing) {
    std::string saved = *m.path;
    *m.path = dir_.file("absent");
    znt::testing::UseVoiceFiles(dt_, qs_, am_);
    EXPECT_EQ(MODEL_Load(), m.code);
    *m.path = saved;
    znt::testing::UseVoiceFiles(dt_, qs_, am_);
  }

  // A tree that names a pdf beyond its tree's count, and a tree over an unknown question.
  VoiceSpec spec = SampleVoice(Encoding::kHalfFloat);
  spec.trees[1][0].nodes[1].no = 4;
  EXPECT_EQ(Load(BuildVoice(spec)), 404);
  spec = SampleVoice(Encoding::kHalfFloat);
  spec.trees[0][0].nodes[0].question = 9;
  EXPECT_EQ(Load(BuildVoice(spec)), MODEL_ERR_TREE_END);
  // A node record that points back at the root would make the walk endless.
  spec = SampleVoice(Encoding::kHalfFloat);
  spec.trees[2][0].nodes[1].no = 0;
  spec.trees[2][0].nodes[1].noLeaf = false;
  EXPECT_EQ(Load(BuildVoice(spec)), MODEL_ERR_TREE_END);
  // An ".am" size word that does not match the pdfs that follow.
  VoiceBytes wrongSize = good;
  wrongSize.am[wrongSize.amSection[0] + 5] += 4;
  EXPECT_EQ(Load(wrongSize), 408);
  // Pdfs cut short by the end of the file.
  VoiceBytes cut = good;
  cut.am.resize(cut.am.size() - 3);
  EXPECT_EQ(Load(cut), 407);
}

TEST_F(ModelSetTest, OnDiskPdfsKeepTheFileOpen) {
  ModelFiles* mf = ARBITER_GetModelFiles();
  mf->bLoadToMemory = 0;
  for (Encoding e : {Encoding::kHalfFloat, Encoding::kCodebook}) {
    ASSERT_EQ(Load(BuildVoice(SampleVoice(e))), 0);
    EXPECT_NE(mf->fpAm, nullptr);
    for (int s = 0; s < v::kStreams; ++s) {
      StreamModel* sm = Stream(s);
      const int form = e == Encoding::kHalfFloat ? (s == 2 ? 19 : 18) : 20 + s;
      EXPECT_EQ(sm->eForm, form) << s;
      EXPECT_EQ(sm->fpPdf, mf->fpAm);
      EXPECT_GT(sm->nPdfOffset, 0);
    }
    EXPECT_EQ(MODEL_bMsd(1), 1);
    MODEL_Unload();
    EXPECT_EQ(mf->fpAm, nullptr);
  }
  VoiceBytes voice = BuildVoice(SampleVoice(Encoding::kCodebook));
  Corrupt(voice, Corruption::kGvKind);
  EXPECT_EQ(Load(voice), 712);
}

// A static spectrum mean outside what a voice's mel-cepstrum holds refuses the voice (303, with
// the pdf logged), whether the pdfs are read into memory or left on disk; means just inside the
// bounds load.
TEST_F(ModelSetTest, SpectrumMeansOutsideAVoicesRangeAreRefused) {
  const struct {
    const char* name;
    int coefficient;
    float mean;
    int result;
  } cases[] = {
      {"gain far beyond full scale", 0, 12.5f, MODEL_ERR_SPECTRUM_RANGE},
      {"gain far below any sample", 0, -31.0f, MODEL_ERR_SPECTRUM_RANGE},
      {"steep tilt", 1, 6.5f, MODEL_ERR_SPECTRUM_RANGE},
      {"deep ripple", 24, -6.5f, MODEL_ERR_SPECTRUM_RANGE},
      {"not a number", 7, NAN, MODEL_ERR_SPECTRUM_RANGE},
      {"loud gain", 0, 11.75f, 0},
      {"strong tilt", 1, -5.75f, 0},
  };
  for (const int toMemory : {1, 0}) {
    for (const auto& c : cases) {
      VoiceSpec spec = SampleVoice(Encoding::kHalfFloat);
      spec.trees[1][2].pdfs[1][size_t(c.coefficient)] = c.mean;  // a static mean of state 4
      ARBITER_GetModelFiles()->bLoadToMemory = toMemory;
      LogLines log;
      EXPECT_EQ(Load(BuildVoice(spec)), c.result) << c.name << (toMemory ? "" : " on disk");
      EXPECT_EQ(MODEL_bLoaded(), c.result == 0 ? 1 : 0) << c.name;
      if (c.result != 0) {
        bool named = false;
        for (const std::string& l : log.lines)
          named = named || l.find("spectrum pdf 7: coefficient " + std::to_string(c.coefficient)) !=
                               std::string::npos;
        EXPECT_TRUE(named) << c.name;
      }
      MODEL_Unload();
    }
  }
}

TEST_F(ModelSetTest, WindowBlocksRoundTripAndBadBoundsAreRefused) {
  WindowSet* w = MODEL_Window(1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->nWindows, 3);
  EXPECT_EQ(w->nMaxWidth, 1);
  EXPECT_EQ(w->ppCoef[1][-1], -0.5f);
  EXPECT_EQ(w->ppCoef[2][0], -2.0f);
  std::string path = dir_.file("win.bin");
  FILE* fp = std::fopen(path.c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  MODEL_SaveStaticWindow(fp, 2);
  std::fclose(fp);
  std::vector<uint8_t> block = kq::testing::ReadFile(path);
  ASSERT_EQ(block.size(), 88u);

  auto load = [&](const std::vector<uint8_t>& bytes, int stream) {
    ASSERT_TRUE(kq::testing::WriteFile(path, bytes));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    MODEL_LoadStaticWindow(f, stream);
    std::fclose(f);
  };
  std::vector<uint8_t> changed = block;
  float c = 0.75f;
  std::memcpy(&changed[28 + 4 * 3], &c, 4);  // window 2, offset +1
  load(changed, 3);
  EXPECT_EQ(MODEL_Window(2)->ppCoef[2][1], 0.75f);
  std::vector<uint8_t> wide = block;
  wide[16 + 4] = 3;  // right bound of window 1 beyond the coefficients
  load(wide, 3);
  EXPECT_EQ(MODEL_Window(2)->pRight[1], 1);
  EXPECT_EQ(MODEL_Window(2)->ppCoef[2][1], 0.75f);
  load(block, 3);  // back to the defaults
  EXPECT_EQ(MODEL_Window(2)->ppCoef[2][1], 1.0f);
}

// Walks every tree from the root; a loaded voice must end every walk at a leaf within its counts.
void CheckLoadedTrees() {
  for (int s = 0; s < v::kTreeStreams; ++s) {
    StreamModel* sm = Stream(s);
    int k = 0;
    for (DecisionTree* t = sm->pTrees; t; t = t->pNext, ++k) {
      std::vector<TreeNode*> todo = {t->pRoot};
      int visited = 0;
      while (!todo.empty()) {
        TreeNode* n = todo.back();
        todo.pop_back();
        ASSERT_LE(++visited, t->nNodes);
        if (n->nPdf > 0) {
          ASSERT_LE(n->nPdf, sm->pPdfOffsets[k + 1] - sm->pPdfOffsets[k]);
          continue;
        }
        ASSERT_NE(n->pQuestion, nullptr);
        for (Pattern* p = n->pQuestion->pPatterns; p; p = p->pNext)
          (void)std::strlen(p->pszPattern);
        (void)std::strlen(n->pQuestion->pszName);
        todo.push_back(n->pYes);
        todo.push_back(n->pNo);
      }
    }
  }
}

// Reads every pdf a few labels reach in every stream and state, and the GV pdfs: values that a
// voice that loaded hands out must come from inside its tables or its file.
void ReadEveryReachablePdf() {
  const char* labels[] = {"x^x-a+pau=x", "x^a-pau+i=x", "x^x-u+u=x", "", "-"};
  float means[2 * v::kVectorLength[1]], variances[2 * v::kVectorLength[1]],
      weight;  // the longest stream
  for (const char* label : labels) {
    MODEL_CopyDurations(label, means, variances);
    for (int stream = 0; stream < 3; ++stream)
      for (int state = v::kFirstState; state <= v::kLastState; ++state)
        MODEL_CopyParameters(label, means, variances, &weight, stream, state);
  }
  for (int stream = 0; stream < 3; ++stream) MODEL_CopyGvs(means, variances, stream);
}

TEST_F(ModelSetTest, BitFlippedVoicesFailCleanly) {
  std::mt19937 rng(20261217);
  LogLines quiet;
  for (Encoding e : {Encoding::kHalfFloat, Encoding::kCodebook}) {
    const VoiceBytes good = BuildVoice(SampleVoice(e));
    for (int round = 0; round < 150; ++round) {
      // Every other round leaves the pdfs in the file, to be read at lookup time.
      ARBITER_GetModelFiles()->bLoadToMemory = round % 2;
      VoiceBytes voice = good;
      std::vector<uint8_t>* files[] = {&voice.qs, &voice.dt, &voice.am};
      std::vector<uint8_t>& f = *files[rng() % 3];
      // Flip bits, mostly in the small structural parts near the section heads.
      const int flips = 1 + static_cast<int>(rng() % 4);
      for (int i = 0; i < flips; ++i) {
        size_t at = rng() % 2 ? rng() % std::min<size_t>(f.size(), 400) : rng() % f.size();
        f[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
      }
      if (rng() % 8 == 0) f.resize(rng() % f.size());
      int r = Load(voice);
      if (r == 0) {
        CheckLoadedTrees();
        ReadEveryReachablePdf();
      }
      MODEL_Unload();
      EXPECT_EQ(ARBITER_GetModelFiles()->fpQs, nullptr);
    }
  }
}

}  // namespace
