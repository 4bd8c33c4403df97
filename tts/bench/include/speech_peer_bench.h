// Pieces the Spanish, Korean and Mandarin benchmarks share: espeak-ng run as the peer through its
// library in this process (voice chosen and text in memory before any timing; no process start),
// the engine speaking a text, the language module writing labels, and the report of interleaved
// rounds. Times are the thread's processor time, so other work on a shared machine counts less.
// Failures end the benchmark loudly.
#pragma once

#include <espeak-ng/speak_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "arbiter.h"
#include "bench_support.h"
#include "kq/bench_memory.h"
#include "kq/testing.h"
#include "label_queue.h"
#include "linguistic_analysis.h"
#include "znt_engine.h"

namespace znt::bench {

// Quick mode, `<bench> --quick` (what CTest runs): two rounds of fewer passes, answers checked as
// in a full run, no goal judged.
inline bool g_quick = false;
inline bool QuickMode(int argc, char** argv) {
  return g_quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
}

// KQ_BENCH_SKEW=1: one side's answer is altered before its check, which must then fail (how
// scripts/bench.sh --skew shows that every check can fail).
inline bool Skewed() {
  const char* v = getenv("KQ_BENCH_SKEW");
  return v != nullptr && strcmp(v, "1") == 0;
}

// The "timed:", "peer:" and "machine:" lines of the benchmarks' page (the last: whether another
// machine would give the same ratios, and why).
inline void Describe(const char* timed, const char* peer, const char* machine) {
  printf("timed: %s\npeer: %s\nmachine: %s\n", timed, peer, machine);
}

[[noreturn]] inline void Fail(const char* bench, const char* what) {
  fprintf(stderr, "%s: %s\n", bench, what);
  exit(2);
}

// Seconds `f` takes on this thread.
inline double Time(const std::function<void()>& f) {
  const double t0 = ThreadSeconds();
  f();
  return ThreadSeconds() - t0;
}

inline size_t g_espeakSamples = 0;

inline int CountEspeakSamples(short* wav, int count, espeak_EVENT*) {
  if (wav != nullptr && count > 0) g_espeakSamples += size_t(count);
  return 0;
}

// espeak-ng in this process with synchronous output; its samples are counted and dropped.
class Espeak {
 public:
  Espeak(const char* bench, const char* voice) : bench_(bench) {
    rate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate_ <= 0) Fail(bench, "espeak-ng cannot start (install the Debian package espeak-ng)");
    espeak_SetSynthCallback(CountEspeakSamples);
    if (espeak_SetVoiceByName(voice) != EE_OK) Fail(bench, "espeak-ng lacks the voice");
  }
  ~Espeak() { espeak_Terminate(); }
  Espeak(const Espeak&) = delete;
  Espeak& operator=(const Espeak&) = delete;

  int Rate() const { return rate_; }

  // Text to phonemes (espeak-ng's ASCII phoneme names), clause by clause, as "-x" prints them.
  std::string Phonemes(const std::string& text) const {
    std::string out;
    const void* p = text.c_str();
    while (p != nullptr) {
      const char* ph = espeak_TextToPhonemes(&p, espeakCHARS_UTF8, 0);
      if (ph != nullptr) out.append(ph).push_back(' ');
    }
    return out;
  }

  // Text to samples at espeak-ng's own rate; the number of samples.
  size_t Speak(const std::string& text) const {
    g_espeakSamples = 0;
    if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     nullptr) != EE_OK ||
        espeak_Synchronize() != EE_OK)
      Fail(bench_, "espeak-ng did not speak");
    return g_espeakSamples;
  }

 private:
  const char* bench_;
  int rate_ = 0;
};

// The labels the module writes for one sentence (the module already set up by the engine).
inline std::vector<std::string> ModuleLabels(const char* bench, LinguisticAnalysisAPIs& apis,
                                             const std::string& sentence) {
  std::vector<std::string> labels;
  if (!QueuedLabels(apis, sentence, &labels)) Fail(bench, "the module failed");
  return labels;
}

// The module's work on the sentences: Process and Clean, labels queued and dropped.
inline void RunModule(const char* bench, LinguisticAnalysisAPIs& apis,
                      const std::vector<std::string>& sentences) {
  std::vector<char> text;
  for (const std::string& s : sentences) {
    text.assign(s.begin(), s.end());
    text.push_back('\0');
    if (apis.Process(text.data(), int(s.size())) != 0) Fail(bench, "the module failed");
    apis.Clean();
    LABEL_Finalize();
  }
}

// Samples of 16 kHz audio the engine (voice loaded) makes of the text.
inline long EngineSamples(const char* bench, const std::string& text) {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('\0');
  short frame[ZNT_FRAME_PERIOD];
  long frames = 0;
  if (ZNTInputText(buf.data()) != 0) Fail(bench, "the engine refused the text");
  for (;;) {
    const int r = ZNTSynthesize(frame);
    if (r == 0)
      ++frames;
    else if (r == ZNT_TEXT_DONE)
      break;
    else if (r != ZNT_SENTENCE_DONE && r != ZNT_BREATH_GROUP_DONE)
      Fail(bench, "the engine stopped speaking");
  }
  return frames * ZNT_FRAME_PERIOD;
}

// Times of both sides, one pair per round.
class Rounds {
 public:
  void Add(double ours, double peer) {
    ours_.push_back(ours);
    peer_.push_back(peer);
  }
  double OursMedian() const { return Median(ours_); }
  size_t Size() const { return ours_.size(); }
  double Ours(size_t i) const { return ours_[i]; }
  double Peer(size_t i) const { return peer_[i]; }
  double PeerMedian() const { return Median(peer_); }
  // "<what>: ratio median R (min..max) over N interleaved rounds" (ours / peer).
  void Report(const char* what) const {
    std::vector<double> r;
    for (size_t i = 0; i < ours_.size(); ++i) r.push_back(ours_[i] / peer_[i]);
    std::sort(r.begin(), r.end());
    printf("%s: ratio median %.2f (%.2f..%.2f) over %zu interleaved rounds\n", what,
           r[r.size() / 2], r.front(), r.back(), r.size());
  }

 private:
  static double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  std::vector<double> ours_, peer_;
};

// Runs `rounds` rounds of both sides, alternating which goes first.
inline Rounds Interleave(int rounds, const std::function<void()>& ours,
                         const std::function<void()>& peer) {
  Rounds r;
  for (int i = 0; i < rounds; ++i) {
    double a, b;
    if (i % 2 == 0) {
      a = Time(ours);
      b = Time(peer);
    } else {
      b = Time(peer);
      a = Time(ours);
    }
    r.Add(a, b);
  }
  return r;
}

// One language beside espeak-ng: the module's labels (text to labels: normalisation, words,
// readings, phrasing, label writing) against espeak-ng's text to phonemes, a reference (espeak-ng's
// text to phonemes is not the same work); then the real-time factor of the engine's text to 16 kHz
// samples beside espeak-ng's text to samples at its own 22,050 Hz, a reference too: a formant
// synthesiser is another kind of engine, not a speed peer of a statistical voice (that peer is
// hts_engine on the same model and labels: tts/bench/voices_hts_bench.cpp).
struct LanguageBench {
  const char* bench;
  uint32_t language;  // engine language code
  LinguisticAnalysisAPIs* (*bind)(LinguisticAnalysisAPIs*);
  bool (*placeVoice)(const std::string& folder);  // the build's voice into a card folder
  const char* espeakVoice;
  std::vector<std::string> sentences;  // UTF-8, as the engine's splitter hands them over
  std::string joiner;                  // between sentences in one text
  const char* unit;                    // what both sides must read about as many of
  int (*ourUnits)(const std::vector<std::string>& labels);
  int (*peerUnits)(const std::string& phonemes);
  const char* machine;  // whether another machine would give the same ratios, and why
};

inline void RunLanguageBench(const LanguageBench& b) {
  const int kFrontEndRounds = g_quick ? 2 : 11, kPasses = g_quick ? 4 : 40,
            kSpeechRounds = g_quick ? 2 : 7;
  Describe(
      "the language module's text to labels (normalisation, words, readings, phrasing, labels) of "
      "the benchmark's sentences, and the engine's text to 16 kHz audio with the voice the build "
      "writes; thread CPU time",
      "espeak-ng in the same process as a reference only, not a peer: its text to phonemes (not "
      "the same work), and its formant synthesis at 22,050 Hz compared as real-time factors (the "
      "voice's like-for-like peer, hts_engine on the same model and labels, is "
      "tts_voices_hts_bench)",
      b.machine);
  kq::testing::TempDir root;
  setenv("TTSZNT_ROOT", root.path().c_str(), 1);
  if (!b.placeVoice(root.path() + "/mnt/sdcard/ZNT")) Fail(b.bench, "cannot place the voice");
  std::string text;
  for (const std::string& s : b.sentences) text += (text.empty() ? "" : b.joiner) + s;
  // Memory of speaking the text once, each side loading its voice in a child process of its own
  // before anything is loaded here.
  const auto none = [] {};
  const auto ourSpeech = [&] {
    ZNTSet_Language(b.language, 0, ZNT_FOLDER_CARD);
    if (ZNTInitialize() != 0) _exit(1);
    EngineSamples(b.bench, text);
  };
  const auto peerSpeech = [&] {
    const Espeak once(b.bench, b.espeakVoice);
    once.Speak(text);
  };
  const long speechKiB[2] = {kq::bench::ChildKiB(none, ourSpeech),
                             kq::bench::ChildKiB(none, peerSpeech)};
  ZNTSet_Language(b.language, 0, ZNT_FOLDER_CARD);
  if (ZNTInitialize() != 0) Fail(b.bench, "the engine did not load the voice");
  LinguisticAnalysisAPIs apis{};
  b.bind(&apis);
  const Espeak peer(b.bench, b.espeakVoice);

  // Same text first: every sentence gives labels and phonemes, and both read about as many units.
  size_t bytes = 0;
  int labels = 0, ours = 0, theirs = 0;
  for (const std::string& s : b.sentences) {
    const std::vector<std::string> l = ModuleLabels(b.bench, apis, s);
    const std::string ph = peer.Phonemes(s);
    if (l.empty() || ph.find_first_not_of(" ") == std::string::npos)
      Fail(b.bench, ("no labels or no phonemes for: " + s).c_str());
    labels += int(l.size());
    ours += b.ourUnits(l);
    theirs += b.peerUnits(ph) * (Skewed() ? 2 : 1);
    bytes += s.size();
  }
  printf("%zu sentences, %zu bytes: ours %d labels, %d %s; espeak-ng %d %s\n", b.sentences.size(),
         bytes, labels, ours, b.unit, theirs, b.unit);
  if (theirs == 0 || abs(ours - theirs) * 10 > theirs)
    Fail(b.bench, "the two readings differ by more than 10% in length");

  const Rounds front = Interleave(
      kFrontEndRounds,
      [&] {
        for (int i = 0; i < kPasses; ++i) RunModule(b.bench, apis, b.sentences);
      },
      [&] {
        for (int i = 0; i < kPasses; ++i)
          for (const std::string& s : b.sentences) peer.Phonemes(s);
      });
  printf(
      "front end: ours (text to labels) %.3f ms, espeak-ng (text to phonemes) %.3f ms per pass\n",
      front.OursMedian() / kPasses * 1e3, front.PeerMedian() / kPasses * 1e3);
  front.Report("front end vs espeak-ng text to phonemes (reference)");
  const auto peerPhonemes = [&] {
    for (const std::string& s : b.sentences) peer.Phonemes(s);
  };
  const long frontKiB[2] = {
      kq::bench::ChildKiB(none, [&] { RunModule(b.bench, apis, b.sentences); }),
      kq::bench::ChildKiB(none, peerPhonemes)};
  printf(
      "memory: a pass of the front end over the sentences, voices loaded before, resident peak "
      "over what was resident before (child process): ours (text to labels) %ld KiB, espeak-ng "
      "(text to phonemes, reference) %ld KiB\n",
      frontKiB[0], frontKiB[1]);

  long ourSamples = 0;
  size_t peerSamples = 0;
  const Rounds whole = Interleave(
      kSpeechRounds, [&] { ourSamples = EngineSamples(b.bench, text); },
      [&] { peerSamples = peer.Speak(text); });
  if (ourSamples <= 0 || peerSamples == 0) Fail(b.bench, "no audio");
  const double ourAudio = double(ourSamples) / 16000.0,
               peerAudio = double(peerSamples) / double(peer.Rate());
  const double frontEnd = front.OursMedian() / kPasses;
  printf(
      "text to speech: ours %.2f ms for %.2f s of 16 kHz audio (front end %.2f ms, back end "
      "%.2f ms), espeak-ng %.2f ms for %.2f s at %d Hz\n",
      whole.OursMedian() * 1e3, ourAudio, frontEnd * 1e3, (whole.OursMedian() - frontEnd) * 1e3,
      whole.PeerMedian() * 1e3, peerAudio, peer.Rate());
  std::vector<double> rtf;
  for (size_t i = 0; i < whole.Size(); ++i)
    rtf.push_back((whole.Ours(i) / ourAudio) / (whole.Peer(i) / peerAudio));
  std::sort(rtf.begin(), rtf.end());
  printf(
      "text to speech, real-time factor: ours %.4f, espeak-ng %.4f (reference, not a peer): ratio "
      "median %.2f (%.2f..%.2f) over %zu interleaved rounds\n",
      whole.OursMedian() / ourAudio, whole.PeerMedian() / peerAudio, rtf[rtf.size() / 2],
      rtf.front(), rtf.back(), rtf.size());
  printf(
      "memory: text to speech of the sentences once, the voice's load included, resident peak "
      "over what was resident before (child process): ours %ld KiB, espeak-ng (reference) %ld "
      "KiB\n",
      speechKiB[0], speechKiB[1]);
  ZNTFinalize();
}

}  // namespace znt::bench
