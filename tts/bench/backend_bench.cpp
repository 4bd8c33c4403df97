// Processor time and peak memory of the engine (English module and back end: durations,
// parameter generation, vocoder) speaking a paragraph with the English voice converted from the
// packaged statistical voice, next to Flite speaking the same paragraph with its own 16 kHz
// statistical voice (cmu_us_slt, the like-for-like peer) and, as a second line, its 8 kHz diphone
// voice (cmu_us_kal). The voices speak the same text for different lengths, so the figures are
// given per text and per second of audio (real-time factor). Every run is its own process, so
// each peak memory figure is its own; at least five interleaved runs, then the median ratios with
// their spread. Usage: ttsznt_backend_bench [--quick] [runs]   (--quick: one pass a run, two runs)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arbiter.h"
#include "converted_voice.h"
#include "kq/testing.h"
#include "znt_engine.h"

extern "C" {
#include "flite.h"
cst_voice* register_cmu_us_slt(const char* voxdir);
cst_voice* register_cmu_us_kal(const char* voxdir);
}

namespace {

const char kParagraph[] =
    "The old lighthouse stood at the edge of the harbour for nearly two hundred years, and every "
    "night its keeper climbed the narrow stairs to light the lamp. Ships from distant ports relied "
    "on its steady beam to find the channel between the rocks, especially when fog rolled in from "
    "the sea. In nineteen twelve the town replaced the oil lamp with an electric light, but the "
    "keeper still walked up the stairs each evening, out of habit and affection for the old tower.";
int kPasses = 3;  // the paragraph is spoken this many times per run (about a minute)

struct Result {
  double seconds = 0;     // audio per text
  double cpuSeconds = 0;  // processor time of the synthesis per text
  long peakKb = 0;        // peak resident set of the process
};

double CpuNow() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

long PeakKb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The engine on the converted voice, placed in a temporary voice root (removed on return).
Result RunEngine() {
  kq::testing::TempDir root;
  setenv("TTSZNT_ROOT", root.path().c_str(), 1);
  if (!znt::english::CopyConvertedVoice(root.path() + "/mnt/sdcard/ZNT")) return {};
  ZNTSet_Language(ZNT_LANG_US_ENGLISH, 0, ZNT_FOLDER_CARD);
  if (ZNTInitialize() != 0) return {};
  short frame[ZNT_FRAME_PERIOD];
  long frames = 0;
  bool complete = true;
  const double t0 = CpuNow();
  for (int pass = 0; pass < kPasses && complete; ++pass) {
    std::string text = kParagraph;
    if (ZNTInputText(text.data()) != 0) complete = false;
    for (int r = 0; complete && r != ZNT_TEXT_DONE;) {
      r = ZNTSynthesize(frame);
      if (r == 0)
        ++frames;
      else if (r != ZNT_TEXT_DONE && r != ZNT_SENTENCE_DONE && r != ZNT_BREATH_GROUP_DONE)
        complete = false;
    }
  }
  const double cpu = CpuNow() - t0;
  ZNTFinalize();
  if (!complete) return {};
  return {frames * ZNT_FRAME_PERIOD / 16000.0 / kPasses, cpu / kPasses, PeakKb()};
}

Result RunFlite(cst_voice* (*registerVoice)(const char*)) {
  flite_init();
  cst_voice* voice = registerVoice(nullptr);
  if (voice == nullptr) return {};
  double audio = 0, cpu = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    const double t0 = CpuNow();
    cst_wave* w = flite_text_to_wave(kParagraph, voice);
    cpu += CpuNow() - t0;
    if (w == nullptr) return {};
    audio += double(cst_wave_num_samples(w)) / cst_wave_sample_rate(w);
    delete_wave(w);
  }
  return {audio / kPasses, cpu / kPasses, PeakKb()};
}

// Runs `fn` in a child process so that each peak memory figure is its own.
template <typename Fn>
Result InChild(Fn fn) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  fflush(stdout);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const Result r = fn();
    if (write(fds[1], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  Result r;
  if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = {};
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return r;
}

double Rtf(const Result& r) { return r.seconds > 0 ? r.cpuSeconds / r.seconds : 0.0; }

bool Spoke(const char* name, const Result& r) {
  printf("%-40s audio %6.2f s  cpu %7.1f ms per text  real-time factor %.4f  peak RSS %ld KiB\n",
         name, r.seconds, r.cpuSeconds * 1e3, Rtf(r), r.peakKb);
  const char* skew = getenv("KQ_BENCH_SKEW");
  if (r.seconds > 0 && r.cpuSeconds > 0 && r.peakKb > 0 &&
      (skew == nullptr || strcmp(skew, "1") != 0))
    return true;
  fprintf(stderr, "%s did not speak the text\n", name);
  return false;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Ratios {
  std::vector<double> perText, perAudio, rss;
  void Add(const Result& ours, const Result& peer) {
    perText.push_back(ours.cpuSeconds / peer.cpuSeconds);
    perAudio.push_back(Rtf(ours) / Rtf(peer));
    rss.push_back(double(ours.peakKb) / double(peer.peakKb));
  }
};

void PrintRatio(const char* what, const std::vector<double>& v) {
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  printf("  %-28s median %.2f (%.2f to %.2f)\n", what, Median(v), *lo, *hi);
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  const int runs = quick ? 2 : std::max(5, argc > 1 ? atoi(argv[1]) : 5);
  if (quick) kPasses = 1;
  printf(
      "timed: the engine (English module and back end) speaking a paragraph with the English voice "
      "converted from the packaged statistical voice, each run a process of its own; processor "
      "time per text and per second of audio, and peak resident memory\n"
      "peer: Flite speaking the same paragraph with its 16 kHz statistical voice cmu_us_slt (and, "
      "as a second line, its 8 kHz diphone voice cmu_us_kal)\n");
  printf("text: %zu bytes, spoken %d times per run\n", sizeof kParagraph - 1, kPasses);
  Ratios slt, kal;
  for (int run = 0; run < runs; ++run) {
    const Result ours = InChild(RunEngine);
    const Result peer = InChild([] { return RunFlite(register_cmu_us_slt); });
    const Result second = InChild([] { return RunFlite(register_cmu_us_kal); });
    if (!Spoke("engine, converted English voice (16 kHz)", ours) ||
        !Spoke("Flite, cmu_us_slt (16 kHz)", peer) ||
        !Spoke("Flite, cmu_us_kal (8 kHz diphone)", second)) {
      return 1;
    }
    slt.Add(ours, peer);
    kal.Add(ours, second);
  }
  printf("ratio engine / Flite cmu_us_slt over %d interleaved runs:\n", runs);
  PrintRatio("processor time per text", slt.perText);
  PrintRatio("real-time factor", slt.perAudio);
  PrintRatio("peak RSS", slt.rss);
  printf("ratio engine / Flite cmu_us_kal over %d interleaved runs:\n", runs);
  PrintRatio("processor time per text", kal.perText);
  PrintRatio("real-time factor", kal.perAudio);
  PrintRatio("peak RSS", kal.rss);
  return 0;
}
