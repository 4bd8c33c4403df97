// End to end through the engine interface with the synthetic voice: frame counts, the monotone
// effect's 100 Hz and the formants of whispered vowels, measured on the produced samples.
// These need the frame generator; without it (stand-in stages) they are skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>
#include <string>
#include <vector>

#include "arbiter.h"
#include "engine_fakes.h"
#include "engine_stages.h"
#include "model_set.h"
#include "synthesis_back_end.h"
#include "synthetic_voice.h"
#include "znt_engine.h"

namespace {

namespace syn = znt::synthetic;

bool HaveFrameGenerator() { return ARBITER_GetGStreamSet() != nullptr; }

// Installs the phone-line module for US English, writes the voice into the card folder and
// initialises the engine; restores the stage table afterwards.
class SyntheticEngine {
 public:
  explicit SyntheticEngine(const syn::Options& options = {}) {
    znt::EngineStages& s = znt::Stages();
    saved_ = s;
    for (znt::ModuleBinding& m : s.modules)
      if (m.language == ZNT_LANG_US_ENGLISH) m.bind = syn::PhoneModule_SetAPIs;
    ok_ = syn::WriteVoice(syn::CardFolder(znt::testing::TestRoot()), options);
    ZNTSet_Language(ZNT_LANG_US_ENGLISH, 0, ZNT_FOLDER_CARD);
    ok_ = ok_ && ZNTInitialize() == 0;
  }
  ~SyntheticEngine() {
    ZNTVoiceSelect(0);
    ZNTFinalize();
    znt::Stages() = saved_;
  }
  bool ok() const { return ok_; }

  // Speaks one line of phones; the samples, and the frame count of each breath group.
  std::vector<short> Speak(const std::string& phones, std::vector<int>* groupFrames = nullptr) {
    std::vector<short> out;
    if (ZNTInputText(phones.c_str()) != 0) return out;
    short frame[ZNT_FRAME_PERIOD];
    int inGroup = 0;
    for (int guard = 0; guard < 1000000; ++guard) {
      const int r = ZNTSynthesize(frame);
      if (r == 0) {
        out.insert(out.end(), frame, frame + ZNT_FRAME_PERIOD);
        ++inGroup;
      } else if (r == ZNT_BREATH_GROUP_DONE) {
        if (groupFrames) groupFrames->push_back(inGroup);
        inGroup = 0;
      } else if (r != ZNT_SENTENCE_DONE) {
        break;
      }
    }
    return out;
  }

 private:
  znt::EngineStages saved_;
  bool ok_ = false;
};

// Period in samples by autocorrelation over lags 40..320.
double PeriodOf(const std::vector<short>& x, size_t from, size_t n) {
  double best = -1;
  int bestLag = 0;
  for (int lag = 40; lag <= 320; ++lag) {
    double num = 0, e1 = 0, e2 = 0;
    for (size_t i = from; i < from + n; ++i) {
      num += double(x[i]) * x[i + lag];
      e1 += double(x[i]) * x[i];
      e2 += double(x[i + lag]) * x[i + lag];
    }
    const double r = num / std::sqrt(e1 * e2 + 1e-9);
    if (r > best) best = r, bestLag = lag;
  }
  return bestLag;
}

TEST(SyntheticSpeech, FramesAreTheSumOfTheDurations) {
  SyntheticEngine engine;
  ASSERT_TRUE(engine.ok());
  std::vector<int> groups;
  const std::vector<short> pcm = engine.Speak("pau m aa n iy pau", &groups);
  EXPECT_EQ(groups.size(), 3u);  // the back end cuts the sentence at its pauses
  if (!HaveFrameGenerator()) GTEST_SKIP() << "frame generator not built";
  const auto inner = [](const char* p) { return syn::InnerPhoneFrames(*syn::FindPhone(p)); };
  // Opening pause 2, 2, 10, 2, 2 and closing pause 3, 3, 200, 3, 3, each a third, twice.
  const std::vector<int> expected = {3, 3 + inner("m") + inner("aa") + inner("n") + inner("iy") + 70, 70};
  EXPECT_EQ(groups, expected);
  EXPECT_EQ(pcm.size(), size_t(std::accumulate(expected.begin(), expected.end(), 0)) * ZNT_FRAME_PERIOD);
  double energy = 0;
  for (short s : pcm) energy += double(s) * s;
  EXPECT_GT(energy / pcm.size(), 1e4) << "the vowels are audible";
}

TEST(SyntheticSpeech, MonotoneEffectSpeaksAtOneHundredHertz) {
  if (!HaveFrameGenerator()) GTEST_SKIP() << "frame generator not built";
  SyntheticEngine engine;
  ASSERT_TRUE(engine.ok());
  ZNTVoiceSelect(200);
  const std::vector<short> pcm = engine.Speak("pau aa aa aa aa pau");
  // The second and third "aa" lie well inside the vowels.
  const size_t from = (3 + 3 + 20 + 5) * ZNT_FRAME_PERIOD;
  ASSERT_GT(pcm.size(), from + 2000);
  EXPECT_NEAR(16000.0 / PeriodOf(pcm, from, 1600), 100.0, 1.0);
  ZNTVoiceSelect(0);
  const std::vector<short> natural = engine.Speak("pau aa aa aa aa pau");
  const double hz = 16000.0 / PeriodOf(natural, from, 1600);
  EXPECT_GT(hz, 100.0);
  EXPECT_LT(hz, 145.0);
}

TEST(SyntheticSpeech, WhisperedVowelFormantsWhereTheVoicePutThem) {
  if (!HaveFrameGenerator()) GTEST_SKIP() << "frame generator not built";
  syn::Options whisper;
  whisper.whisper = true;
  SyntheticEngine engine(whisper);
  ASSERT_TRUE(engine.ok());
  constexpr int kFft = 512;
  const double bin = 16000.0 / kFft;
  for (const char* vowel : {"aa", "iy", "eh"}) {
    std::string line = "pau";
    for (int i = 0; i < 40; ++i) line += std::string(" ") + vowel;
    line += " pau";
    const std::vector<short> pcm = engine.Speak(line);
    const size_t from = 40 * ZNT_FRAME_PERIOD, to = from + 30 * 20 * ZNT_FRAME_PERIOD;
    ASSERT_GT(pcm.size(), to);
    // Averaged periodogram with a Hann window, half-overlapping segments.
    std::vector<double> power(kFft / 2 + 1, 0.0);
    for (size_t at = from; at + kFft <= to; at += kFft / 2) {
      for (int k = 0; k <= kFft / 2; ++k) {
        std::complex<double> sum = 0;
        for (int n = 0; n < kFft; ++n) {
          const double w = 0.5 - 0.5 * std::cos(2 * M_PI * n / kFft);
          sum += w * pcm[at + n] * std::polar(1.0, -2 * M_PI * k * n / kFft);
        }
        power[k] += std::norm(sum);
      }
    }
    const syn::PhoneSpec& p = *syn::FindPhone(vowel);
    for (int f = 0; f < 2; ++f) {
      const double target = p.formants[f].hz;
      int best = 0;
      for (int k = int((target - 150) / bin); k <= int((target + 150) / bin); ++k)
        if (k > 0 && (best == 0 || power[k] > power[best])) best = k;
      EXPECT_NEAR(best * bin, target, bin) << vowel << " F" << f + 1;
    }
  }
}

}  // namespace
