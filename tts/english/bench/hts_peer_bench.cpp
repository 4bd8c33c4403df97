// Real-time factor and peak memory of the engine with the converted English voice against the
// hts_engine program on the same voice and the very labels our English module wrote.
// Each sentence is spoken by a fresh process on each side (ours: the sentence speaker through
// the plug-in, text analysis included; theirs: hts_engine on the sentence's labels), so both pay
// their start-up and voice loading. Both make 16 kHz audio: hts_engine is told the rate and the
// frame period of 80 samples (5 ms), so neither side makes more samples than the other. Real-time
// factor = processor time (user + system, from wait4) / audio time; peak memory = the largest
// resident set of a sentence's process. First checks that both sides speak every sentence at about
// the same length; then five interleaved runs, printing the medians and the median ratio with its
// spread.
// Usage: tts_english_hts_bench [--quick] [SENTENCES.txt] [runs, at least 5]
//   --quick: the first four sentences, two runs.
#include <fcntl.h>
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
#include <string>
#include <vector>

#include "kq/testing.h"

namespace {

const char kVoice[] =
    "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice";

struct Usage {
  bool ok = false;
  double cpu = 0;  // seconds
  long maxRssKb = 0;
};

Usage Run(const std::vector<std::string>& args) {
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

// Seconds of a 16-bit mono WAVE file at `rate` (header of 44 bytes); 0 when missing.
double WaveSeconds(const std::string& path, double rate) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || st.st_size <= 44) return 0;
  return double(st.st_size - 44) / 2 / rate;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

// "<what>: ratio median R (min..max) over N interleaved rounds" (ours / theirs).
void Report(const char* what, const std::vector<double>& ratios) {
  printf("%s: ratio median %.2f (%.2f..%.2f) over %zu interleaved rounds\n", what, Median(ratios),
         *std::min_element(ratios.begin(), ratios.end()),
         *std::max_element(ratios.begin(), ratios.end()), ratios.size());
}

struct Side {
  std::vector<double> rtf, rssMb;
};

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  if (quick) {
    --argc;
    ++argv;
  }
  const char* skew = getenv("KQ_BENCH_SKEW");
  printf(
      "timed: each of the sentences spoken by a fresh process: the engine's sentence speaker (text "
      "analysis included) with the converted English voice (25 coefficients, no global variance), "
      "16 kHz; processor time over audio time, and the largest resident set of a sentence's "
      "process\n"
      "peer: the hts_engine program on the packaged voice and our labels, told 16 kHz and a 5 ms "
      "frame period (lengths within 15 %% first). NOT the same model size: the packaged voice has "
      "45 coefficients and global variance on, ours 25 and none, so the ratio counts less work on "
      "our side, not a faster engine\n");
  const std::string sentencesPath = argc > 1 ? argv[1] : ZNT_BENCH_SENTENCES;
  const int runs = quick ? 2 : argc > 2 ? std::max(5, atoi(argv[2])) : 5;
  std::vector<std::string> sentences;
  std::ifstream in(sentencesPath);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && (!quick || sentences.size() < 4)) sentences.push_back(line);
  if (sentences.empty()) {
    fprintf(stderr, "no sentences in %s\n", sentencesPath.c_str());
    return 1;
  }
  kq::testing::TempDir dir;
  const size_t n = sentences.size();
  std::vector<std::string> folders;
  for (size_t i = 0; i < n; ++i) {
    const std::string f = dir.path() + "/s" + std::to_string(i + 1);
    mkdir(f.c_str(), 0755);
    std::ofstream(f + "/text.txt") << sentences[i] << '\n';
    folders.push_back(f);
  }
  auto ours = [&](size_t i) {
    return Run({ZNT_BENCH_SPEAKER, folders[i] + "/text.txt", folders[i]});
  };
  auto theirs = [&](size_t i) {
    return Run({"hts_engine", "-m", kVoice, "-s", "16000", "-p", "80", "-jm", "0", "-jf", "0",
                "-ow", folders[i] + "/hts.wav", folders[i] + "/ours_01.lab"});
  };

  // Same results first: both speak every sentence, at lengths within 15 % of each other.
  double oursAudio = 0, theirAudio = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!ours(i).ok || !theirs(i).ok) {
      fprintf(stderr, "sentence %zu: %s could not speak it\n", i + 1,
              ours(i).ok ? "hts_engine" : "the engine");
      return 1;
    }
    const double a = WaveSeconds(folders[i] + "/ours_01.wav", 16000),
                 b = WaveSeconds(folders[i] + "/hts.wav", 16000) *
                     (skew != nullptr && strcmp(skew, "1") == 0 ? 2 : 1);
    if (a <= 0 || b <= 0 || std::fabs(a - b) > 0.15 * b) {
      fprintf(stderr, "sentence %zu: lengths differ: ours %.2f s, hts_engine %.2f s\n", i + 1, a,
              b);
      return 1;
    }
    oursAudio += a;
    theirAudio += b;
  }
  printf("%zu sentences: ours %.1f s of audio, hts_engine %.1f s\n", n, oursAudio, theirAudio);

  Side o, t;
  std::vector<double> rtfRatio, rssRatio;
  for (int r = 0; r < runs; ++r) {
    double cpu[2] = {0, 0};
    long rss[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
      const int side = (r + k) % 2;  // alternate which side goes first
      for (size_t i = 0; i < n; ++i) {
        const Usage u = side == 0 ? ours(i) : theirs(i);
        if (!u.ok) {
          fprintf(stderr, "run %d: %s failed on sentence %zu\n", r + 1,
                  side == 0 ? "the engine" : "hts_engine", i + 1);
          return 1;
        }
        cpu[side] += u.cpu;
        rss[side] = std::max(rss[side], u.maxRssKb);
      }
    }
    o.rtf.push_back(cpu[0] / oursAudio);
    t.rtf.push_back(cpu[1] / theirAudio);
    o.rssMb.push_back(rss[0] / 1024.0);
    t.rssMb.push_back(rss[1] / 1024.0);
    rtfRatio.push_back(o.rtf.back() / t.rtf.back());
    rssRatio.push_back(o.rssMb.back() / t.rssMb.back());
  }
  printf(
      "real-time factor (processor time / audio time, both at 16 kHz), median of %d runs: ours "
      "%.4f, hts_engine %.4f\n",
      runs, Median(o.rtf), Median(t.rtf));
  Report("real-time factor vs hts_engine", rtfRatio);
  printf(
      "peak memory (largest resident set of a sentence's process), median: ours %.1f MB, "
      "hts_engine %.1f MB\n",
      Median(o.rssMb), Median(t.rssMb));
  Report("peak memory vs hts_engine", rssRatio);
  return 0;
}
