// Real-time factor and peak memory of the back end (durations, parameter generation, frame
// generation) speaking one minute of labels with the synthetic voice, next to Flite speaking
// text of the same audio length with its installed voice. Five interleaved runs each, every run
// in its own process; the median ratio is printed with its spread.
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine_stages.h"
#include "synthetic_voice.h"
#include "znt_engine.h"

extern "C" {
#include "flite.h"
cst_voice* register_cmu_us_kal(const char* voxdir);
}

namespace {

constexpr int kRuns = 5;

struct Result {
  double seconds;     // audio
  double cpuSeconds;  // processor time of the synthesis
  long peakKb;        // peak resident set of the process
};

double CpuNow() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// A temporary voice root, removed with everything written under it.
struct TempRoot {
  char path[32] = "/tmp/ttsznt_bench.XXXXXX";
  bool made = mkdtemp(path) != nullptr;
  ~TempRoot() {
    std::error_code ignored;
    if (made) std::filesystem::remove_all(path, ignored);
  }
};

long PeakKb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A minute of phones: 12 lines of about 5 s each.
Result RunBackEnd() {
  TempRoot root;
  if (!root.made) return {0, 0, 0};
  setenv("TTSZNT_ROOT", root.path, 1);
  if (!znt::synthetic::WriteVoice(znt::synthetic::CardFolder(root.path))) return {0, 0, 0};
  for (znt::ModuleBinding& m : znt::Stages().modules)
    if (m.language == 256) m.bind = znt::synthetic::PhoneModule_SetAPIs;
  ZNTSet_Language(256, 0, ZNT_FOLDER_CARD);
  if (ZNTInitialize() != 0) return {0, 0, 0};
  std::string line = "pau";
  for (int i = 0; i < 6; ++i) line += " m aa n iy s eh l ow f uw";
  line += " pau\n";
  std::string text;
  long frames = 0;
  short frame[ZNT_FRAME_PERIOD];
  const double t0 = CpuNow();
  for (int sentence = 0; sentence < 100 && frames * ZNT_FRAME_PERIOD < 60L * 16000; ++sentence) {
    if (ZNTInputText(line.c_str()) != 0) break;
    for (;;) {
      const int r = ZNTSynthesize(frame);
      if (r == 0) ++frames;
      else if (r != ZNT_SENTENCE_DONE && r != ZNT_BREATH_GROUP_DONE) break;
    }
  }
  const double cpu = CpuNow() - t0;
  ZNTFinalize();
  return {frames * ZNT_FRAME_PERIOD / 16000.0, cpu, PeakKb()};
}

Result RunFlite(double seconds) {
  flite_init();
  cst_voice* voice = register_cmu_us_kal(nullptr);
  const char* sentence = "The quick brown fox jumps over the lazy dog near the river bank today. ";
  double audio = 0, cpu = 0;
  for (int i = 0; i < 200 && audio < seconds; ++i) {
    const double t0 = CpuNow();
    cst_wave* w = flite_text_to_wave(sentence, voice);
    cpu += CpuNow() - t0;
    if (w == nullptr) break;
    audio += double(cst_wave_num_samples(w)) / cst_wave_sample_rate(w);
    delete_wave(w);
  }
  return {audio, cpu, PeakKb()};
}

// Runs `fn` in a child process so that each peak memory figure is its own.
template <typename Fn>
Result InChild(Fn fn) {
  int fds[2];
  if (pipe(fds) != 0) return {0, 0, 0};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const Result r = fn();
    if (write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Result r{0, 0, 0};
  if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = {0, 0, 0};
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return r;
}

double Rtf(const Result& r) { return r.seconds > 0 ? r.cpuSeconds / r.seconds : 0.0; }

void Print(const char* name, const Result& r) {
  printf("%-28s audio %7.2f s  cpu %7.3f s  real-time factor %.4f  peak RSS %ld KiB\n", name, r.seconds,
         r.cpuSeconds, Rtf(r), r.peakKb);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::vector<double> rtfRatios, rssRatios;
  for (int run = 0; run < kRuns; ++run) {
    const Result ours = InChild(RunBackEnd);
    Print("back end, synthetic voice", ours);
    if (ours.seconds <= 0 || ours.cpuSeconds <= 0) {
      fprintf(stderr, "the back end produced no audio\n");
      return 1;
    }
    const Result flite = InChild([&] { return RunFlite(ours.seconds); });
    Print("Flite, cmu_us_kal", flite);
    // Both speak about the same length of audio, so that the real-time factors compare.
    if (flite.seconds < 0.9 * ours.seconds || flite.cpuSeconds <= 0 || flite.peakKb <= 0) {
      fprintf(stderr, "Flite could not speak as much audio as the back end (%.2f s of %.2f s)\n", flite.seconds,
              ours.seconds);
      return 1;
    }
    rtfRatios.push_back(Rtf(ours) / Rtf(flite));
    rssRatios.push_back(double(ours.peakKb) / double(flite.peakKb));
  }
  const auto [rtfLo, rtfHi] = std::minmax_element(rtfRatios.begin(), rtfRatios.end());
  const auto [rssLo, rssHi] = std::minmax_element(rssRatios.begin(), rssRatios.end());
  printf("ratio (back end / Flite) over %d runs: real-time factor median %.2f (%.2f to %.2f), "
         "peak RSS median %.2f (%.2f to %.2f)\n",
         kRuns, Median(rtfRatios), *rtfLo, *rtfHi, Median(rssRatios), *rssLo, *rssHi);
  return 0;
}
