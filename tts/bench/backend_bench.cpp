// Real-time factor and peak memory of the back end (durations, parameter generation, frame
// generation) speaking one minute of labels with the synthetic voice, next to Flite speaking
// text of the same audio length with its installed voice. One run each, in its own process.
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "engine_stages.h"
#include "synthetic_voice.h"
#include "znt_engine.h"

extern "C" {
#include "flite.h"
cst_voice* register_cmu_us_kal(const char* voxdir);
}

namespace {

struct Result {
  double seconds;  // audio
  double cpu;      // processing time
  long peakKb;     // peak resident set of the process
};

double Now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

long PeakKb() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// A minute of phones: 12 lines of about 5 s each.
Result RunBackEnd() {
  char tmpl[] = "/tmp/ttsznt_bench.XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return {0, 0, 0};
  setenv("TTSZNT_ROOT", tmpl, 1);
  znt::synthetic::WriteVoice(znt::synthetic::CardFolder(tmpl));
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
  const double t0 = Now();
  for (int sentence = 0; sentence < 100 && frames * ZNT_FRAME_PERIOD < 60L * 16000; ++sentence) {
    if (ZNTInputText(line.c_str()) != 0) break;
    for (;;) {
      const int r = ZNTSynthesize(frame);
      if (r == 0) ++frames;
      else if (r != ZNT_SENTENCE_DONE && r != ZNT_BREATH_GROUP_DONE) break;
    }
  }
  const double cpu = Now() - t0;
  ZNTFinalize();
  return {frames * ZNT_FRAME_PERIOD / 16000.0, cpu, PeakKb()};
}

Result RunFlite(double seconds) {
  flite_init();
  cst_voice* voice = register_cmu_us_kal(nullptr);
  const char* sentence = "The quick brown fox jumps over the lazy dog near the river bank today. ";
  double audio = 0, cpu = 0;
  for (int i = 0; i < 200 && audio < seconds; ++i) {
    const double t0 = Now();
    cst_wave* w = flite_text_to_wave(sentence, voice);
    cpu += Now() - t0;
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

void Print(const char* name, const Result& r) {
  printf("%-28s audio %7.2f s  time %7.3f s  real-time factor %.4f  peak RSS %ld KiB\n", name, r.seconds, r.cpu,
         r.seconds > 0 ? r.cpu / r.seconds : 0.0, r.peakKb);
}

}  // namespace

int main() {
  const Result ours = InChild(RunBackEnd);
  Print("back end, synthetic voice", ours);
  const Result flite = InChild([&] { return RunFlite(ours.seconds > 0 ? ours.seconds : 60.0); });
  Print("Flite, cmu_us_kal", flite);
  if (ours.seconds > 0 && flite.seconds > 0 && flite.cpu > 0) {
    printf("ratio (back end / Flite): real-time factor %.2f, peak RSS %.2f\n",
           (ours.cpu / ours.seconds) / (flite.cpu / flite.seconds), double(ours.peakKb) / flite.peakKb);
  }
  if (ours.seconds == 0) printf("the back end produced no audio (frame generator not built yet)\n");
  return 0;
}
