// End to end through the engine interface with the synthetic voice: frame counts, the monotone
// effect's 100 Hz, the formants of whispered vowels and the headroom, measured on the produced
// samples.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numeric>
#include <string>
#include <vector>

#include "arbiter.h"
#include "engine_fakes.h"
#include "engine_stages.h"
#include "model_set.h"
#include "speech_check.h"
#include "synthesis_back_end.h"
#include "synthetic_voice.h"
#include "znt_engine.h"

namespace {

namespace syn = znt::synthetic;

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

// Period in samples by normalised autocorrelation over lags 40..320. A steady voice correlates
// as well at two periods as at one, so the shortest lag that comes within 5 % of the best peak
// is the period.
double PeriodOf(const std::vector<short>& x, size_t from, size_t n) {
  constexpr int kMin = 40, kMax = 320;
  std::vector<double> r(kMax + 2, -1.0);
  for (int lag = kMin - 1; lag <= kMax + 1; ++lag) {
    double num = 0, e1 = 0, e2 = 0;
    for (size_t i = from; i < from + n; ++i) {
      num += double(x[i]) * x[i + lag];
      e1 += double(x[i]) * x[i];
      e2 += double(x[i + lag]) * x[i + lag];
    }
    r[lag] = num / std::sqrt(e1 * e2 + 1e-9);
  }
  const double best = *std::max_element(r.begin() + kMin, r.begin() + kMax + 1);
  for (int lag = kMin; lag <= kMax; ++lag)
    if (r[lag] >= 0.95 * best && r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1]) return lag;
  return 0;
}

TEST(SyntheticSpeech, FramesAreTheSumOfTheDurations) {
  SyntheticEngine engine;
  ASSERT_TRUE(engine.ok());
  std::vector<int> groups;
  const std::vector<short> pcm = engine.Speak("pau m aa n iy pau", &groups);
  EXPECT_EQ(groups.size(), 3u);  // the back end cuts the sentence at its pauses
  const auto inner = [](const char* p) { return syn::InnerPhoneFrames(*syn::FindPhone(p)); };
  // Opening pause 2, 2, 10, 2, 2 and closing pause 3, 3, 200, 3, 3, each a third, twice.
  const std::vector<int> expected = {
      3, 3 + inner("m") + inner("aa") + inner("n") + inner("iy") + 70, 70};
  EXPECT_EQ(groups, expected);
  EXPECT_EQ(pcm.size(),
            size_t(std::accumulate(expected.begin(), expected.end(), 0)) * ZNT_FRAME_PERIOD);
  double energy = 0;
  for (short s : pcm) energy += double(s) * s;
  EXPECT_GT(energy / pcm.size(), 1e4) << "the vowels are audible";
}

TEST(SyntheticSpeech, MonotoneEffectSpeaksAtOneHundredHertz) {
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

// The voices our writer makes carry pitch steps for their own median F0: pitch 50 lowers the
// median F0 by at least a fifth and 200 raises it by at least a fifth.
TEST(SyntheticSpeech, PitchSettingMovesTheVoice) {
  SyntheticEngine engine;
  ASSERT_TRUE(engine.ok());
  double f0[3];
  const int pitches[3] = {50, 100, 200};
  for (int i = 0; i < 3; ++i) {
    ZNTVoiceControl(pitches[i], 0, 100);
    f0[i] = znt::speech::MedianF0Hz(engine.Speak("pau m aa n iy l ow s eh n uw pau"));
  }
  ZNTVoiceControl(100, 0, 100);
  EXPECT_NEAR(f0[1], 120.0, 12.0);
  EXPECT_LE(f0[0], 0.8 * f0[1]) << f0[0] << " Hz at pitch 50, " << f0[1] << " Hz at 100";
  EXPECT_GE(f0[2], 1.2 * f0[1]) << f0[2] << " Hz at pitch 200, " << f0[1] << " Hz at 100";
}

// Averaged periodogram (Hann window, half-overlapping segments of kFft) of pcm[from, to) at
// bins first..last.
constexpr int kFft = 512;
std::vector<double> Periodogram(const std::vector<short>& pcm, size_t from, size_t to, int first,
                                int last) {
  std::vector<double> power(size_t(last - first + 1), 0.0);
  std::vector<double> window(kFft);
  for (int n = 0; n < kFft; ++n) window[n] = 0.5 - 0.5 * std::cos(2 * M_PI * n / kFft);
  std::vector<std::complex<double>> twiddle(kFft);
  for (int n = 0; n < kFft; ++n) twiddle[n] = std::polar(1.0, -2 * M_PI * n / kFft);
  std::vector<double> segment(kFft);
  for (size_t at = from; at + kFft <= to; at += kFft / 2) {
    for (int n = 0; n < kFft; ++n) segment[n] = window[n] * pcm[at + n];
    for (int k = first; k <= last; ++k) {
      std::complex<double> sum = 0;
      for (int n = 0; n < kFft; ++n) sum += segment[n] * twiddle[(k * n) % kFft];
      power[size_t(k - first)] += std::norm(sum);
    }
  }
  return power;
}

// Whispered vowels are noise through the voice's filter. The noise source is not perfectly flat
// (the pulse dispersion filter ripples), so each vowel's spectrum is divided by that of the
// flat-envelope phone "f" spoken the same way; the peaks of the quotient are the filter's.
TEST(SyntheticSpeech, WhisperedVowelFormantsWhereTheVoicePutThem) {
  syn::Options whisper;
  whisper.whisper = true;
  SyntheticEngine engine(whisper);
  ASSERT_TRUE(engine.ok());
  const double bin = 16000.0 / kFft;
  constexpr int kRepeats = 120;  // long enough for the noise estimate to settle
  const int first = 1, last = int(3000 / bin);
  const auto spectrum = [&](const char* phone) {
    std::string line = "pau";
    for (int i = 0; i < kRepeats; ++i) line += std::string(" ") + phone;
    line += " pau";
    const std::vector<short> pcm = engine.Speak(line);
    const int frames = syn::InnerPhoneFrames(*syn::FindPhone(phone));
    const size_t from = size_t(3 + frames) * ZNT_FRAME_PERIOD,
                 to = from + size_t((kRepeats - 2) * frames) * ZNT_FRAME_PERIOD;
    EXPECT_GT(pcm.size(), to) << phone;
    return pcm.size() > to ? Periodogram(pcm, from, to, first, last) : std::vector<double>();
  };
  const std::vector<double> source = spectrum("f");
  ASSERT_FALSE(source.empty());
  for (const char* vowel : {"aa", "iy", "eh"}) {
    const std::vector<double> power = spectrum(vowel);
    ASSERT_FALSE(power.empty());
    const syn::PhoneSpec& p = *syn::FindPhone(vowel);
    for (int f = 0; f < 2; ++f) {
      const double target = p.formants[f].hz;
      // Filter gain per bin, smoothed over five bins: far narrower than the cepstral envelope's
      // peaks, and it steadies the noise estimate.
      std::vector<double> gain(power.size());
      for (size_t k = 0; k < power.size(); ++k) gain[k] = power[k] / source[k];
      const auto smoothed = [&](int k) {
        static const double w[5] = {1, 2, 3, 2, 1};
        double sum = 0;
        for (int j = -2; j <= 2; ++j)
          sum += w[j + 2] * gain[size_t(std::clamp(k + j, first, last) - first)];
        return sum;
      };
      int best = 0;
      for (int k = std::max(first, int((target - 150) / bin)); k <= int((target + 150) / bin); ++k)
        if (best == 0 || smoothed(k) > smoothed(best)) best = k;
      // The peak between bins: a parabola through the log gains of the best bin and its neighbours.
      const double l = std::log(smoothed(best - 1)), c = std::log(smoothed(best)),
                   r = std::log(smoothed(best + 1));
      const double offset =
          l - 2 * c + r < 0 ? std::clamp(0.5 * (l - r) / (l - 2 * c + r), -0.5, 0.5) : 0.0;
      EXPECT_NEAR((best + offset) * bin, target, bin) << vowel << " F" << f + 1;
    }
  }
}

// The voice's level leaves headroom: no phone comes near full scale (a voice that overdrives the
// filter clips into square waves), and the vowels are well above the noise floor.
TEST(SyntheticSpeech, EveryPhoneStaysWellInsideSixteenBits) {
  // The noise source is the process-wide lrand48 stream: restart it from its start-up state, so
  // that what other tests spoke before does not change the peaks measured here.
  srand48(0x1234ABCD);
  for (bool whispered : {false, true}) {
    syn::Options options;
    options.whisper = whispered;
    SyntheticEngine engine(options);
    ASSERT_TRUE(engine.ok());
    for (const syn::PhoneSpec& p : syn::Phones()) {
      if (std::string(p.name) == "pau") continue;
      std::string line = "pau";
      for (int i = 0; i < 10; ++i) line += std::string(" ") + p.name;
      const std::vector<short> pcm = engine.Speak(line + " pau");
      const size_t from = size_t(3 + syn::InnerPhoneFrames(p)) * ZNT_FRAME_PERIOD;
      const size_t to = from + size_t(8 * syn::InnerPhoneFrames(p)) * ZNT_FRAME_PERIOD;
      ASSERT_GT(pcm.size(), to) << p.name;
      int peak = 0;
      double energy = 0;
      for (size_t i = from; i < to; ++i) {
        peak = std::max(peak, std::abs(int(pcm[i])));
        energy += double(pcm[i]) * pcm[i];
      }
      const double rms = std::sqrt(energy / double(to - from));
      EXPECT_LT(peak, 16384) << p.name << (whispered ? " whispered" : "");
      if (p.formants.size() >= 4) {
        EXPECT_GT(rms, 300.0) << p.name << (whispered ? " whispered" : "");
      }
    }
  }
}

}  // namespace
