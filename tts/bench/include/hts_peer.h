// The engine's back end against hts_engine's library in this process, on the same model and the
// same labels. Ours: the labels our language module queued for each sentence (made before any
// timing), queued again and spoken through state durations, parameter generation and the vocoder.
// Theirs: hts_engine on those labels with our voice written in its own voice layout
// (tts/english/tools/engine_voice_to_htsvoice.py: the same mel-cepstrum, log F0, durations and
// trees, no global variance on either side), told 16 kHz and 80-sample frames. Each label carries
// the time our engine gave it (hts_engine's phoneme alignment), which hts_engine shares among the
// label's states by its own rule: the engine's rules for pauses and breath groups are its own, and
// frames must line up to be compared.
//
// Answers first, sentence by sentence and frame by frame: the frames of every label equal on both
// sides, and the spectral distance of the aligned frames (log energies of mel bands, one level
// offset taken out) under kMaxDistanceDb, which a different sentence exceeds (`--wrong-pairs`
// checks every pairing of different sentences is refused). Then interleaved rounds of this
// thread's processor time over the synthesis of all sentences, the median ratio with its spread;
// memory: the growth of the peak resident set of a child process that loads one side's voice and
// speaks the sentences. Failures end the benchmark.
#pragma once

#include <HTS_engine.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "bench_support.h"

namespace znt::bench::hts {

// Mean spectral distance of aligned frames a pair of answers may have. The same sentence on both
// sides stays under 4.5 dB (the excitations differ: five mixed bands here, pulse or noise there),
// a different sentence above 12 dB, even one that begins like it.
constexpr double kMaxDistanceDb = 7.0;

// What the benchmarks read from their command line and environment (Start): `--quick` or
// `--wrong-pairs` as the first argument, taken off so the others keep their places, and
// KQ_BENCH_SKEW=1.
struct Options {
  bool quick = false;
  bool wrongPairs = false;
  bool digest = false;  // `--digest`: only a digest of our samples per language
  bool skew = false;
  // Rounds: two in quick mode, else `arg` (at least 5), or 7 without one.
  int Runs(const char* arg) const {
    return quick ? 2 : arg != nullptr ? std::max(5, atoi(arg)) : 7;
  }
};

// What a benchmark times, for the lines it starts with.
struct Heading {
  const char* sentences;  // which sentences each round speaks
  const char* voice;      // the voice ours speaks with
  const char* peerVoice;  // that voice in hts_engine's layout
  const char* machine;    // whether another machine would give the same ratios, and why
};

inline Options Start(int& argc, char**& argv, const Heading& h) {
  Options o;
  o.quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  o.wrongPairs = argc > 1 && strcmp(argv[1], "--wrong-pairs") == 0;
  o.digest = argc > 1 && strcmp(argv[1], "--digest") == 0;
  if (o.quick || o.wrongPairs || o.digest) {
    --argc;
    ++argv;
  }
  const char* skew = getenv("KQ_BENCH_SKEW");
  o.skew = skew != nullptr && strcmp(skew, "1") == 0;
  printf(
      "timed: %s: the back end (label queue, state durations, parameter generation, vocoder) on "
      "the labels our language module wrote, with %s (25 coefficients, no global variance), "
      "16 kHz, in this process, voice loaded and labels made before timing; thread processor "
      "time\n"
      "peer: hts_engine's library in the same process on the same labels with the same model in "
      "its own voice layout (%s; no band aperiodicity, which its pulse-or-noise excitation has no "
      "place for), 16 kHz, 80-sample frames, each label's frames as ours; answers compared frame "
      "by frame first (frames per label equal, aligned spectral distance under %.1f dB)\n"
      "machine: %s\n",
      h.sentences, h.voice, h.peerVoice, kMaxDistanceDb, h.machine);
  return o;
}

// ---- Frame-aligned spectra ---------------------------------------------------------------------

constexpr int kFrame = 80, kWindow = 512, kBands = 24;

inline void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * M_PI / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1;
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Per 80-sample frame: the log energies (dB) of kBands bands equally wide on the mel scale up to
// 8 kHz, of a 512-sample Hann window centred on the frame (wide enough to smooth the harmonics).
inline std::vector<float> BandSpectra(const std::vector<short>& x) {
  const size_t frames = x.size() / kFrame;
  std::vector<float> out(frames * kBands);
  std::vector<double> hann(kWindow);
  for (int i = 0; i < kWindow; ++i) hann[i] = 0.5 - 0.5 * std::cos(2 * M_PI * i / kWindow);
  auto mel = [](double hz) { return 2595 * std::log10(1 + hz / 700); };
  std::vector<int> band(kWindow / 2 + 1);
  for (int k = 0; k <= kWindow / 2; ++k)
    band[k] = std::min(kBands - 1, int(mel(k * 16000.0 / kWindow) / mel(8000) * kBands));
  std::vector<std::complex<double>> a(kWindow);
  for (size_t f = 0; f < frames; ++f) {
    const long start = long(f) * kFrame + kFrame / 2 - kWindow / 2;
    for (int i = 0; i < kWindow; ++i) {
      const long at = start + i;
      a[i] = at >= 0 && size_t(at) < x.size() ? hann[i] * x[size_t(at)] : 0.0;
    }
    Fft(a);
    double e[kBands] = {};
    for (int k = 0; k <= kWindow / 2; ++k) e[band[k]] += std::norm(a[k]);
    for (int b = 0; b < kBands; ++b) out[f * kBands + b] = float(10 * std::log10(e[b] + 1.0));
  }
  return out;
}

// Mean over the aligned frames in which either side speaks (a band within 50 dB of its loudest
// frame's) of the RMS band difference in dB, the mean difference of those frames (a level offset:
// the two voices' gains differ) taken out. The shorter answer counts as silent past its end.
inline double SpectralDistance(const std::vector<float>& a, const std::vector<float>& b) {
  const size_t frames = std::max(a.size(), b.size()) / kBands;
  if (a.empty() || b.empty()) return 1e9;
  const float loudA = *std::max_element(a.begin(), a.end()),
              loudB = *std::max_element(b.begin(), b.end());
  std::vector<float> silence(kBands, 0.0f);
  auto row = [&](const std::vector<float>& x, size_t f) {
    return f * kBands < x.size() ? &x[f * kBands] : silence.data();
  };
  std::vector<size_t> speech;
  for (size_t f = 0; f < frames; ++f) {
    const float* pa = row(a, f);
    const float* pb = row(b, f);
    if (*std::max_element(pa, pa + kBands) > loudA - 50 ||
        *std::max_element(pb, pb + kBands) > loudB - 50)
      speech.push_back(f);
  }
  if (speech.empty()) return 1e9;
  double offset = 0;
  for (size_t f : speech)
    for (int k = 0; k < kBands; ++k) offset += row(a, f)[k] - row(b, f)[k];
  offset /= double(speech.size() * kBands);
  double sum = 0;
  for (size_t f : speech) {
    double d2 = 0;
    for (int k = 0; k < kBands; ++k) {
      const double d = row(a, f)[k] - row(b, f)[k] - offset;
      d2 += d * d;
    }
    sum += std::sqrt(d2 / kBands);
  }
  return sum / double(speech.size());
}

// Why two answers are not the same speech, or empty when they are.
inline std::string Differs(const Answer& ours, const std::vector<float>& ourBands,
                           const Answer& peer, const std::vector<float>& peerBands,
                           double* distance = nullptr) {
  const double d = SpectralDistance(ourBands, peerBands);
  if (distance != nullptr) *distance = d;
  if (ours.labelFrames.size() != peer.labelFrames.size())
    return "labels differ in number: ours " + std::to_string(ours.labelFrames.size()) +
           ", hts_engine " + std::to_string(peer.labelFrames.size());
  for (size_t i = 0; i < ours.labelFrames.size(); ++i)
    if (ours.labelFrames[i] != peer.labelFrames[i])
      return "label " + std::to_string(i + 1) + " lasts " + std::to_string(ours.labelFrames[i]) +
             " frames here, " + std::to_string(peer.labelFrames[i]) + " in hts_engine";
  if (!(d <= kMaxDistanceDb)) {
    char what[96];
    snprintf(what, sizeof what, "aligned spectral distance %.2f dB (at most %.1f)", d,
             kMaxDistanceDb);
    return what;
  }
  return "";
}

// ---- The peer ----------------------------------------------------------------------------------

class HtsEngine {
 public:
  explicit HtsEngine(const std::string& voice) {
    HTS_Engine_initialize(&engine_);
    char* voices[] = {const_cast<char*>(voice.c_str())};
    if (HTS_Engine_load(&engine_, voices, 1) != TRUE) Fail("hts_engine cannot load " + voice);
    HTS_Engine_set_sampling_frequency(&engine_, 16000);
    HTS_Engine_set_fperiod(&engine_, ZNT_FRAME_PERIOD);
    HTS_Engine_set_phoneme_alignment_flag(&engine_, TRUE);
  }
  ~HtsEngine() { HTS_Engine_clear(&engine_); }
  HtsEngine(const HtsEngine&) = delete;
  HtsEngine& operator=(const HtsEngine&) = delete;

  // Labels in hts_engine's form: start and end in 100 ns units (80 samples are 50,000), then
  // the label.
  static std::vector<std::string> Timed(const std::vector<std::string>& labels,
                                        const std::vector<int>& frames) {
    std::vector<std::string> out;
    long at = 0;
    for (size_t i = 0; i < labels.size() && i < frames.size(); ++i) {
      const long end = at + frames[i];
      out.push_back(std::to_string(at * 50000) + " " + std::to_string(end * 50000) + " " +
                    labels[i]);
      at = end;
    }
    return out;
  }

  void Speak(const std::vector<std::string>& lines, Answer* out) {
    std::vector<char*> p;
    for (const std::string& l : lines) p.push_back(const_cast<char*>(l.c_str()));
    if (HTS_Engine_synthesize_from_strings(&engine_, p.data(), p.size()) != TRUE)
      Fail("hts_engine could not speak the labels");
    if (out != nullptr) {
      *out = Answer{};
      const size_t states = HTS_Engine_get_nstate(&engine_);
      const size_t labels = HTS_Engine_get_total_state(&engine_) / states;
      for (size_t i = 0; i < labels; ++i) {
        int frames = 0;
        for (size_t s = 0; s < states; ++s)
          frames += int(HTS_Engine_get_state_duration(&engine_, i * states + s));
        out->labelFrames.push_back(frames);
      }
      const size_t n = HTS_Engine_get_nsamples(&engine_);
      out->samples.resize(n);
      for (size_t i = 0; i < n; ++i)
        out->samples[i] =
            short(std::clamp(HTS_Engine_get_generated_speech(&engine_, i), -32768.0, 32767.0));
    }
    HTS_Engine_refresh(&engine_);
  }

 private:
  HTS_Engine engine_;
};

// ---- One language ------------------------------------------------------------------------------

struct Language {
  std::string name;  // printed before the figures ("English", "Spanish", ...)
  uint32_t code;     // engine language code
  std::string voiceDir;
  std::string peerVoice;  // .htsvoice
  std::vector<std::string> sentences;
  // When set, hts_engine reads each of our labels rewritten by it (for a voice of other phones).
  std::function<std::string(const std::string&)> mapLabel;
};

struct Prepared {
  std::vector<std::vector<std::string>> labels, peerLines;
  std::vector<Answer> ours, theirs;
  std::vector<std::vector<float>> ourBands, theirBands;
};

// Labels and both answers of every sentence.
inline Prepared Prepare(const Language& l, OurEngine& ours, HtsEngine& peer, bool skew) {
  Prepared p;
  for (const std::string& s : l.sentences) {
    p.labels.push_back(ours.Labels(s));
    Answer a, b;
    ours.Speak(p.labels.back(), &a);
    if (a.labelFrames.size() != p.labels.back().size())
      Fail(l.name + ": the back end's groups do not add up to the sentence's labels");
    std::vector<std::string> mapped = p.labels.back();
    if (l.mapLabel)
      for (std::string& m : mapped) m = l.mapLabel(m);
    p.peerLines.push_back(HtsEngine::Timed(mapped, a.labelFrames));
    peer.Speak(p.peerLines.back(), &b);
    // The skewed check: the peer's speech played backwards, which the check must refuse.
    if (skew) std::reverse(b.samples.begin(), b.samples.end());
    p.ourBands.push_back(BandSpectra(a.samples));
    p.theirBands.push_back(BandSpectra(b.samples));
    p.ours.push_back(std::move(a));
    p.theirs.push_back(std::move(b));
  }
  return p;
}

// Every sentence against its own peer answer (all must pass) and against every other sentence's
// (all must fail, by durations and by spectra each on its own). 0 when so.
inline int CheckWrongPairs(const Language& l, const Prepared& p) {
  const size_t n = p.ours.size();
  size_t refusedByFrames = 0, refusedBySpectra = 0, wrong = 0;
  double worstSame = 0, leastOther = 1e9;
  int status = 0;
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      double d = 0;
      const std::string why = Differs(p.ours[i], p.ourBands[i], p.theirs[j], p.theirBands[j], &d);
      if (i == j) {
        worstSame = std::max(worstSame, d);
        if (!why.empty()) {
          fprintf(stderr, "%s, sentence %zu against its own answer: %s\n", l.name.c_str(), i + 1,
                  why.c_str());
          status = 1;
        }
        continue;
      }
      ++wrong;
      leastOther = std::min(leastOther, d);
      refusedBySpectra += d > kMaxDistanceDb;
      // The same spectra on both sides: only the frames per label can refuse.
      refusedByFrames += !Differs(p.ours[i], p.ourBands[i], p.theirs[j], p.ourBands[i]).empty();
    }
  printf(
      "%s: %zu sentences; own pairs' distance at most %.2f dB; of %zu wrong pairs %zu refused by "
      "the frames per label, %zu by the spectral distance (least %.2f dB)\n",
      l.name.c_str(), n, worstSame, wrong, refusedByFrames, refusedBySpectra, leastOther);
  if (refusedByFrames != wrong || refusedBySpectra != wrong) status = 1;
  return status;
}

// Checks, then times; or with `wrongPairs` only the pairing check. The exit status for main.
inline int Run(const Language& l, const Options& o, int runs) {
  if (l.sentences.empty()) Fail(l.name + ": no sentences");
  if (o.digest) {
    // FNV-1a over every sample of every sentence: the audio a change of the back end must keep.
    OurEngine ours(l.code, l.voiceDir);
    uint64_t h = 1469598103934665603ull;
    size_t samples = 0;
    for (const std::string& s : l.sentences) {
      Answer a;
      ours.Speak(ours.Labels(s), &a);
      for (short v : a.samples)
        for (int k = 0; k < 2; ++k) h = (h ^ ((uint16_t(v) >> (8 * k)) & 0xFF)) * 1099511628211ull;
      samples += a.samples.size();
    }
    printf("%s: audio digest %016llx over %zu samples\n", l.name.c_str(), (unsigned long long)h,
           samples);
    return 0;
  }
  double mem[2] = {0, 0};
  if (!o.wrongPairs) {
    // Memory first, each side alone in a child of this process.
    mem[0] = ChildPeakGrowthMb([&] {
      OurEngine e(l.code, l.voiceDir);
      for (const std::string& s : l.sentences) e.Speak(e.Labels(s), nullptr);
    });
    std::vector<std::vector<std::string>> lines;
    {
      OurEngine e(l.code, l.voiceDir);
      HtsEngine peer(l.peerVoice);
      lines = Prepare(l, e, peer, false).peerLines;
    }
    mem[1] = ChildPeakGrowthMb([&] {
      HtsEngine peer(l.peerVoice);
      for (const std::vector<std::string>& s : lines) peer.Speak(s, nullptr);
    });
  }
  OurEngine ours(l.code, l.voiceDir);
  HtsEngine peer(l.peerVoice);
  const Prepared p = Prepare(l, ours, peer, o.skew);
  if (o.wrongPairs) return CheckWrongPairs(l, p);

  double audio = 0, worst = 0;
  size_t labels = 0;
  for (size_t i = 0; i < p.ours.size(); ++i) {
    double d = 0;
    const std::string why = Differs(p.ours[i], p.ourBands[i], p.theirs[i], p.theirBands[i], &d);
    if (!why.empty()) Fail(l.name + ", sentence " + std::to_string(i + 1) + ": " + why);
    worst = std::max(worst, d);
    audio += double(p.ours[i].samples.size()) / 16000.0;
    labels += p.labels[i].size();
  }
  printf(
      "%s, %zu sentences, %zu labels, %.1f s of audio on each side: frames per label equal, "
      "aligned spectral distance at most %.2f dB\n",
      l.name.c_str(), p.ours.size(), labels, audio, worst);

  std::vector<double> rtf[2], ratios;
  for (int r = 0; r < runs; ++r) {
    double t[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const int side = (r + k) % 2;  // alternate which side goes first
      const double t0 = ThreadSeconds();
      for (size_t i = 0; i < p.labels.size(); ++i)
        side == 0 ? ours.Speak(p.labels[i], nullptr) : peer.Speak(p.peerLines[i], nullptr);
      t[side] = ThreadSeconds() - t0;
    }
    rtf[0].push_back(t[0] / audio);
    rtf[1].push_back(t[1] / audio);
    ratios.push_back(t[0] / t[1]);
  }
  printf(
      "%s real-time factor (processor time / audio time, both at 16 kHz), median of %d rounds: "
      "ours %.4f, hts_engine %.4f\n",
      l.name.c_str(), runs, Median(rtf[0]), Median(rtf[1]));
  Report(l.name + " real-time factor vs hts_engine", ratios);
  printf(
      "memory: %s, growth of the peak resident set of a process that loads the voice and speaks "
      "the sentences: ours %.1f MB, hts_engine %.1f MB\n",
      l.name.c_str(), mem[0], mem[1]);
  return 0;
}

}  // namespace znt::bench::hts
