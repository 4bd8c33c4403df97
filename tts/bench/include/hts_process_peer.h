// The engine against the hts_engine program on the same model and the same labels, one fresh
// process a sentence on each side: ours, a program speaking the sentence through the plug-in (text
// analysis included) that writes its audio and the labels the language module queued; theirs,
// hts_engine on those labels with our voice written in its own voice layout
// (tts/english/tools/engine_voice_to_htsvoice.py: the same mel-cepstrum, log F0, durations and
// trees, no global variance on either side). hts_engine is told our sampling rate (16 kHz), frame
// period (80 samples) and the engine's duration rule for ordinary phones (0.9 of the mean, its
// speed 1/0.9), so both make about as many frames of the same parameters. Both pay their start-up
// and voice loading. Processor time = user + system from wait4; peak memory = the largest resident
// set of a sentence's process. First every sentence is checked: both lengths (the frames made)
// within 8 % and 0.1 s (the engine's rules for pauses differ a little), the long-term log spectra
// correlated at least 0.9; then interleaved rounds, the median ratio with its spread. Failures end
// the benchmark.
#pragma once

#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "kq/testing.h"

namespace znt::bench::hts {

// hts_engine's speed for the engine's durations of ordinary phones (0.9 of the mean).
constexpr char kPeerSpeed[] = "1.1111111";
constexpr double kLengthTolerance = 0.08;
// Seconds more for the sentence's edge pauses, which the engine sets by its own rules (short
// sentences are mostly pause).
constexpr double kEdgeSlack = 0.1;

// What both benchmarks read from their command line and environment (Start): `--quick` as the
// first argument, taken off so the others keep their places, and KQ_BENCH_SKEW=1.
struct Options {
  bool quick = false;
  bool skew = false;
  // Rounds: two in quick mode, else `arg` (at least 5), or 5 without one.
  int Runs(const char* arg) const {
    return quick ? 2 : arg != nullptr ? std::max(5, atoi(arg)) : 5;
  }
};

// What a benchmark times, for the lines it starts with.
struct Heading {
  const char* sentences;  // which sentences each run speaks
  const char* speaker;    // our program speaking them
  const char* voice;      // the voice it speaks with
  const char* peerVoice;  // that voice in hts_engine's layout
};

// Reads the options, then prints what is timed and what the peer is.
inline Options Start(int& argc, char**& argv, const Heading& h) {
  Options o;
  o.quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  if (o.quick) {
    --argc;
    ++argv;
  }
  const char* skew = getenv("KQ_BENCH_SKEW");
  o.skew = skew != nullptr && strcmp(skew, "1") == 0;
  printf(
      "timed: %s spoken by a fresh process: %s (text analysis included) with %s (25 coefficients, "
      "no global variance), 16 kHz; processor time over audio time, and the largest resident set "
      "of a sentence's process\n"
      "peer: the hts_engine program on our labels with the same model written in its own voice "
      "layout (%s; no band aperiodicity, which its pulse-or-noise excitation has no place for), "
      "told 16 kHz, 80-sample frames and the engine's duration rule; lengths within 8 %% and "
      "long-term spectra alike first\n",
      h.sentences, h.speaker, h.voice, h.peerVoice);
  return o;
}

struct Usage {
  bool ok = false;
  double cpu = 0;  // seconds
  long maxRssKb = 0;
};

// Runs a program, its output dropped; its processor time and peak resident set.
inline Usage Run(const std::vector<std::string>& args) {
  Usage u;
  fflush(stdout);
  const pid_t pid = fork();
  if (pid < 0) return u;
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  if (wait4(pid, &status, 0, &ru) != pid) return u;
  u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  u.cpu =
      ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + 1e-6 * (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
  u.maxRssKb = ru.ru_maxrss;
  return u;
}

// Samples of a 16-bit mono WAVE file (header of 44 bytes); empty when missing.
inline std::vector<double> WaveSamples(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  const std::vector<char> raw((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
  std::vector<double> out;
  for (size_t i = 44; i + 1 < raw.size(); i += 2)
    out.push_back(double(int16_t(uint16_t(uint8_t(raw[i]) | uint16_t(uint8_t(raw[i + 1])) << 8))));
  return out;
}

// Average log power spectrum (129 bins of 256-sample Hann frames, every 400 samples), its mean
// taken off.
inline std::vector<double> LongTermSpectrum(const std::vector<double>& x) {
  constexpr size_t kN = 256, kBins = kN / 2 + 1;
  std::vector<double> power(kBins, 0.0), w(kN), c(kN), s(kN);
  for (size_t i = 0; i < kN; ++i) {
    w[i] = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / kN);
    c[i] = std::cos(2 * M_PI * double(i) / kN);
    s[i] = std::sin(2 * M_PI * double(i) / kN);
  }
  for (size_t at = 0; at + kN <= x.size(); at += 400)
    for (size_t k = 0; k < kBins; ++k) {
      double re = 0, im = 0;
      for (size_t i = 0; i < kN; ++i) {
        const size_t j = (k * i) % kN;
        re += w[i] * x[at + i] * c[j];
        im -= w[i] * x[at + i] * s[j];
      }
      power[k] += re * re + im * im;
    }
  double mean = 0;
  for (double& p : power) mean += (p = std::log10(p + 1e-9)) / double(kBins);
  for (double& p : power) p -= mean;
  return power;
}

inline double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    ab += a[i] * b[i];
    aa += a[i] * a[i];
    bb += b[i] * b[i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// "<what>: ratio median R (min..max) over N interleaved rounds" (ours / theirs).
inline void Report(const std::string& what, const std::vector<double>& ratios) {
  printf("%s: ratio median %.2f (%.2f..%.2f) over %zu interleaved rounds\n", what.c_str(),
         Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
         *std::max_element(ratios.begin(), ratios.end()), ratios.size());
}

struct Pair {
  const char* bench;
  std::string language;  // printed before the figures ("English", "Spanish", ...)
  std::vector<std::string> sentences;
  // The command that speaks the sentence in text.txt of the folder, writing oursWav and oursLab
  // (names within the folder).
  std::function<std::vector<std::string>(const std::string& folder)> ours;
  std::string oursWav, oursLab;
  std::string peerVoice;  // .htsvoice
  // When set, hts_engine reads each of our labels rewritten by it (for a voice of other phones).
  std::function<std::string(const std::string&)> mapLabel;
  int runs = 5;
  bool skew = false;  // KQ_BENCH_SKEW=1: the peer's audio said twice, which the check must refuse
};

[[noreturn]] inline void Fail(const Pair& p, const std::string& what) {
  fprintf(stderr, "%s: %s: %s\n", p.bench, p.language.c_str(), what.c_str());
  exit(1);
}

inline void RunPair(const Pair& p) {
  kq::testing::TempDir dir;
  const size_t n = p.sentences.size();
  std::vector<std::string> folders;
  for (size_t i = 0; i < n; ++i) {
    const std::string f = dir.path() + "/s" + std::to_string(i + 1);
    mkdir(f.c_str(), 0755);
    std::ofstream(f + "/text.txt") << p.sentences[i] << '\n';
    folders.push_back(f);
  }
  auto ours = [&](size_t i) { return Run(p.ours(folders[i])); };
  const std::string peerLab = p.mapLabel ? "peer.lab" : p.oursLab;
  auto theirs = [&](size_t i) {
    return Run({"hts_engine", "-m", p.peerVoice, "-s", "16000", "-p", "80", "-r", kPeerSpeed, "-ow",
                folders[i] + "/hts.wav", folders[i] + "/" + peerLab});
  };

  // Same results first.
  double oursAudio = 0, theirAudio = 0, worstLength = 0, worstSpectrum = 1;
  for (size_t i = 0; i < n; ++i) {
    if (!ours(i).ok) Fail(p, "sentence " + std::to_string(i + 1) + ": the engine did not speak it");
    if (p.mapLabel) {
      std::ifstream in(folders[i] + "/" + p.oursLab);
      std::ofstream out(folders[i] + "/" + peerLab, std::ios::trunc);
      for (std::string line; std::getline(in, line);) out << p.mapLabel(line) << '\n';
      if (!out.flush()) Fail(p, "cannot write the peer's labels");
    }
    if (!theirs(i).ok)
      Fail(p, "sentence " + std::to_string(i + 1) +
                  ": hts_engine could not speak it (is the Debian package htsengine installed?)");
    const std::vector<double> a = WaveSamples(folders[i] + "/" + p.oursWav);
    std::vector<double> b = WaveSamples(folders[i] + "/hts.wav");
    if (p.skew) b.insert(b.end(), b.begin(), b.end());
    const double la = double(a.size()), lb = double(b.size());
    if (la <= 0 || lb <= 0 || std::fabs(la - lb) > kLengthTolerance * lb + kEdgeSlack * 16000) {
      char what[120];
      snprintf(what, sizeof what, "lengths differ: ours %.2f s, hts_engine %.2f s", la / 16000,
               lb / 16000);
      Fail(p, "sentence " + std::to_string(i + 1) + ": " + what);
    }
    const double c = Correlation(LongTermSpectrum(a), LongTermSpectrum(b));
    if (c < 0.9)
      Fail(p, "sentence " + std::to_string(i + 1) + ": long-term spectra differ (correlation " +
                  std::to_string(c) + ")");
    worstLength = std::max(worstLength, std::fabs(la - lb) / lb);
    worstSpectrum = std::min(worstSpectrum, c);
    oursAudio += la / 16000;
    theirAudio += lb / 16000;
  }
  printf(
      "%s, %zu sentences: ours %.1f s of audio, hts_engine %.1f s; each sentence's lengths within "
      "%.1f %%, long-term log spectra correlated at least %.3f\n",
      p.language.c_str(), n, oursAudio, theirAudio, 100 * worstLength, worstSpectrum);

  std::vector<double> rtf[2], rss[2], rtfRatio, rssRatio;
  for (int r = 0; r < p.runs; ++r) {
    double cpu[2] = {0, 0};
    long peak[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const int side = (r + k) % 2;  // alternate which side goes first
      for (size_t i = 0; i < n; ++i) {
        const Usage u = side == 0 ? ours(i) : theirs(i);
        if (!u.ok)
          Fail(p, "run " + std::to_string(r + 1) + ": " +
                      (side == 0 ? "the engine" : "hts_engine") + " failed on sentence " +
                      std::to_string(i + 1));
        cpu[side] += u.cpu;
        peak[side] = std::max(peak[side], u.maxRssKb);
      }
    }
    rtf[0].push_back(cpu[0] / oursAudio);
    rtf[1].push_back(cpu[1] / theirAudio);
    rss[0].push_back(double(peak[0]) / 1024.0);
    rss[1].push_back(double(peak[1]) / 1024.0);
    rtfRatio.push_back(rtf[0].back() / rtf[1].back());
    rssRatio.push_back(rss[0].back() / rss[1].back());
  }
  printf(
      "%s real-time factor (processor time / audio time, both at 16 kHz), median of %d runs: ours "
      "%.4f, hts_engine %.4f\n",
      p.language.c_str(), p.runs, Median(rtf[0]), Median(rtf[1]));
  Report(p.language + " real-time factor vs hts_engine", rtfRatio);
  printf(
      "memory: %s, largest resident set of a sentence's process, median: ours %.1f MB, hts_engine "
      "%.1f MB\n",
      p.language.c_str(), Median(rss[0]), Median(rss[1]));
  Report(p.language + " peak memory vs hts_engine", rssRatio);
}

}  // namespace znt::bench::hts
