// The English voice converted from the packaged statistical voice: it loads through the plug-in,
// every leaf of its trees names a pdf of its own tree, it speaks a sentence as speech-like audio
// (length, level, voicing) rather than silence, clipping or a buzz, its pitch setting is heard, and
// ordinary text does not clip.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "converted_voice.h"
#include "kq/testing.h"
#include "model_set.h"
#include "pcm_collector.h"
#include "speech_check.h"
#include "tts/tts_engine.h"

namespace {

class ConvertedVoice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static kq::testing::TempDir root;
    setenv("TTSZNT_ROOT", root.path().c_str(), 1);
    ASSERT_TRUE(znt::english::CopyConvertedVoice(root.path() + "/mnt/sdcard/ZNT"))
        << "converted voice missing under " << znt::english::ConvertedVoiceDir();
    engine_.reset(getTtsEngine());
    ASSERT_NE(engine_, nullptr);
    ASSERT_EQ(engine_->init(znt::pcm::Collect, nullptr), android::TTS_SUCCESS);
    ASSERT_EQ(engine_->setLanguage("eng", "USA", "f01"), android::TTS_SUCCESS);
  }
  static void TearDownTestSuite() {
    if (engine_) engine_->shutdown();
    engine_.reset();
  }
  static std::vector<short> Speak(const char* text) {
    znt::pcm::Collected audio;
    static int8_t buffer[160];
    EXPECT_EQ(engine_->synthesizeText(text, buffer, sizeof buffer, &audio), android::TTS_SUCCESS);
    return audio.samples;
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
  // Level, clipping, stuck stretches and the speech band, as a listener would judge them.
  EXPECT_EQ(znt::speech::SpeechFaults(znt::speech::Measure(pcm)), "");
  // Over 20 ms blocks: speech has loud and quiet blocks, and its loud blocks are mostly voiced
  // (few zero crossings), not noise.
  size_t loud = 0, voicedLoud = 0;
  const size_t block = 320;
  std::vector<double> rms;
  for (size_t b = 0; b + block <= pcm.size(); b += block) {
    double e = 0;
    int crossings = 0;
    for (size_t i = b; i < b + block; ++i) {
      e += double(pcm[i]) * pcm[i];
      crossings += i > b && (pcm[i] < 0) != (pcm[i - 1] < 0);
    }
    rms.push_back(std::sqrt(e / block));
    if (rms.back() > 1000) {
      ++loud;
      voicedLoud += crossings < 60;  // below 3 kHz of zero-crossing rate
    }
  }
  EXPECT_GT(loud, rms.size() / 3);
  EXPECT_GT(voicedLoud, loud / 2);
  size_t quiet = 0;
  for (double r : rms) quiet += r < 300;
  EXPECT_GT(quiet, 3u);  // the pauses at the ends
}

// A prompt ends soon after its last word, as the other languages' do: its closing pause (spoken
// once to end a breath group and once more on its own) leaves at most 0.4 s of silence.
TEST_F(ConvertedVoice, EndsWithoutALongSilence) {
  const std::vector<short> pcm = Speak("Turn left onto Main Street.");
  double top = 0;
  std::vector<double> blocks;
  for (size_t at = 0; at + 160 <= pcm.size(); at += 160) {
    double e = 0;
    for (size_t i = at; i < at + 160; ++i) e += double(pcm[i]) * pcm[i];
    blocks.push_back(10 * std::log10(e / 160 + 1));
    top = std::max(top, blocks.back());
  }
  size_t trailing = 0;
  while (trailing < blocks.size() && blocks[blocks.size() - 1 - trailing] < top - 45) ++trailing;
  EXPECT_GT(trailing, 0u);
  EXPECT_LE(trailing * 10, 400u) << "trailing silence in ms";
}

// The pitch setting is heard: 50 lowers the median F0 by at least a fifth and 200 raises it by at
// least a fifth, and the speech stays speech-like at both ends.
TEST_F(ConvertedVoice, PitchSettingMovesTheVoice) {
  const char* text = "Please turn left onto Maple Avenue and continue for two miles.";
  double f0[3];
  const char* const pitches[3] = {"50", "100", "200"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(engine_->setProperty("pitch", pitches[i], 3), android::TTS_SUCCESS);
    const std::vector<short> pcm = Speak(text);
    f0[i] = znt::speech::MedianF0Hz(pcm);
    EXPECT_EQ(znt::speech::SpeechFaults(znt::speech::Measure(pcm)), "") << "pitch " << pitches[i];
  }
  ASSERT_EQ(engine_->setProperty("pitch", "100", 3), android::TTS_SUCCESS);
  RecordProperty("median_f0_hz",
                 std::to_string(f0[0]) + " " + std::to_string(f0[1]) + " " + std::to_string(f0[2]));
  EXPECT_LE(f0[0], 0.8 * f0[1]) << "pitch 50: " << f0[0] << " Hz, pitch 100: " << f0[1] << " Hz";
  EXPECT_GE(f0[2], 1.2 * f0[1]) << "pitch 200: " << f0[2] << " Hz, pitch 100: " << f0[1] << " Hz";
}

// Ordinary text does not clip after the output compressor: the forty sentences of the
// intelligibility check and a paragraph, at most 0.01 % of their samples at full scale.
TEST_F(ConvertedVoice, OrdinaryTextDoesNotClip) {
  std::vector<std::string> texts;
  std::ifstream in(ZNT_INTELLIGIBILITY_SENTENCES);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) texts.push_back(line);
  ASSERT_EQ(texts.size(), 40u);
  texts.push_back(
      "Welcome aboard. In about two hundred metres, keep right and take the motorway towards "
      "the airport. Traffic is heavy near the bridge, so the journey will take forty minutes "
      "longer than usual. Would you like me to look for a faster route? You can also stop for "
      "fuel at the next service area, which is open day and night.");
  size_t samples = 0, clipped = 0;
  for (const std::string& text : texts) {
    const znt::speech::Measures m = znt::speech::Measure(Speak(text.c_str()));
    samples += m.samples;
    clipped += m.clippedSamples;
  }
  ASSERT_GT(samples, 40u * 16000);
  RecordProperty("full_scale_samples", std::to_string(clipped));
  EXPECT_LE(double(clipped), 1e-4 * double(samples))
      << clipped << " of " << samples << " samples at full scale";
}

}  // namespace
