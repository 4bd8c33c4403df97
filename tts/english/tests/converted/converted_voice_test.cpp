// The English voice converted from the packaged statistical voice: it loads through the plug-in,
// every leaf of its trees names a pdf of its own tree, and it speaks a sentence as speech-like
// audio (length, level, voicing) rather than silence, clipping or a buzz.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "converted_voice.h"
#include "kq/testing.h"
#include "model_set.h"
#include "tts/tts_engine.h"

namespace {

std::vector<short> g_pcm;

android::tts_callback_status Collect(void*&, uint32_t, android::tts_audio_format, int,
                                     int8_t*& buffer, size_t& bytes, android::tts_synth_status) {
  if (buffer != nullptr && bytes >= 2) {
    const short* s = reinterpret_cast<const short*>(buffer);
    g_pcm.insert(g_pcm.end(), s, s + bytes / 2);
  }
  return android::TTS_CALLBACK_CONTINUE;
}

class ConvertedVoice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static kq::testing::TempDir root;
    setenv("TTSZNT_ROOT", root.path().c_str(), 1);
    ASSERT_TRUE(znt::english::CopyConvertedVoice(root.path() + "/mnt/sdcard/ZNT"))
        << "converted voice missing under " << znt::english::ConvertedVoiceDir();
    engine_.reset(getTtsEngine());
    ASSERT_NE(engine_, nullptr);
    ASSERT_EQ(engine_->init(Collect, nullptr), android::TTS_SUCCESS);
    ASSERT_EQ(engine_->setLanguage("eng", "USA", "f01"), android::TTS_SUCCESS);
  }
  static void TearDownTestSuite() {
    if (engine_) engine_->shutdown();
    engine_.reset();
  }
  static std::vector<short> Speak(const char* text) {
    g_pcm.clear();
    static int8_t buffer[160];
    EXPECT_EQ(engine_->synthesizeText(text, buffer, sizeof buffer, nullptr), android::TTS_SUCCESS);
    return g_pcm;
  }
  static std::unique_ptr<android::TtsEngine> engine_;
};
std::unique_ptr<android::TtsEngine> ConvertedVoice::engine_;

TEST_F(ConvertedVoice, LoadsWithTheEngineShapes) {
  ASSERT_EQ(MODEL_bLoaded(), 1);
  EXPECT_EQ(MODEL_nStates(), 5);
  EXPECT_EQ(MODEL_VectorLength(0), 75);
  EXPECT_EQ(MODEL_VectorLength(1), 3);
  EXPECT_EQ(MODEL_VectorLength(2), 15);
  EXPECT_EQ(MODEL_bMsd(1), 1);
  EXPECT_EQ(MODEL_GetpDurationModel()->nTrees, 1);
  for (int s = 0; s < 3; ++s)
    EXPECT_EQ(MODEL_GetpParameterModel(s)->nTrees, 5) << "stream " << s + 1;
}

TEST_F(ConvertedVoice, EveryLeafNamesAPdfOfItsTree) {
  ASSERT_EQ(MODEL_bLoaded(), 1);
  StreamModel* streams[4] = {MODEL_GetpDurationModel(), MODEL_GetpParameterModel(0),
                             MODEL_GetpParameterModel(1), MODEL_GetpParameterModel(2)};
  for (int s = 0; s < 4; ++s) {
    int k = 0;
    for (const DecisionTree* t = streams[s]->pTrees; t != nullptr; t = t->pNext, ++k) {
      ASSERT_LT(k, streams[s]->nTrees);
      const int pdfs = streams[s]->pPdfOffsets[k + 1] - streams[s]->pPdfOffsets[k];
      int leaves = 0;
      for (const TreeNode* n = t->pRoot; n != nullptr; n = n->pChain) {
        if (n->nPdf == 0) {
          EXPECT_NE(n->pYes, nullptr);
          EXPECT_NE(n->pNo, nullptr);
          EXPECT_NE(n->pQuestion, nullptr);
          continue;
        }
        ++leaves;
        EXPECT_GE(n->nPdf, 1) << "stream " << s << " tree " << k;
        EXPECT_LE(n->nPdf, pdfs) << "stream " << s << " tree " << k;
      }
      EXPECT_GE(leaves, s == 3 ? 2 : pdfs)
          << "stream " << s << " tree " << k;  // every pdf is reachable
    }
    EXPECT_EQ(k, streams[s]->nTrees);
  }
}

TEST_F(ConvertedVoice, SpeaksASentence) {
  const std::vector<short> pcm =
      Speak("Please turn left onto Maple Avenue and continue for two miles.");
  const double seconds = pcm.size() / 16000.0;
  EXPECT_GT(seconds, 2.0);
  EXPECT_LT(seconds, 8.0);
  // Level, clipping and voicing over 20 ms blocks: speech has loud and quiet blocks, and its loud
  // blocks are mostly voiced (few zero crossings), not noise.
  double energy = 0;
  size_t clipped = 0, loud = 0, voicedLoud = 0;
  const size_t block = 320;
  std::vector<double> rms;
  for (size_t b = 0; b + block <= pcm.size(); b += block) {
    double e = 0;
    int crossings = 0;
    for (size_t i = b; i < b + block; ++i) {
      e += double(pcm[i]) * pcm[i];
      clipped += pcm[i] == 32767 || pcm[i] == -32768;
      crossings += i > b && (pcm[i] < 0) != (pcm[i - 1] < 0);
    }
    energy += e;
    rms.push_back(std::sqrt(e / block));
    if (rms.back() > 1000) {
      ++loud;
      voicedLoud += crossings < 60;  // below 3 kHz of zero-crossing rate
    }
  }
  const double level = 20 * std::log10(std::sqrt(energy / pcm.size()) / 32768.0);
  EXPECT_GT(level, -35.0);
  EXPECT_LT(level, -6.0);
  EXPECT_LT(clipped, pcm.size() / 1000);
  EXPECT_GT(loud, rms.size() / 3);
  EXPECT_GT(voicedLoud, loud / 2);
  size_t quiet = 0;
  for (double r : rms) quiet += r < 300;
  EXPECT_GT(quiet, 3u);  // the pauses at the ends
}

}  // namespace
