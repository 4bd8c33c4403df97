// What the speech benchmarks share: failing loudly, thread processor time, medians and the ratio
// line scripts/bench.sh reads, the engine's back end speaking queued labels with one voice placed
// in a temporary card folder, and the memory a child process grows by.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "arbiter.h"
#include "engine_stages.h"
#include "kq/bench_memory.h"
#include "kq/testing.h"
#include "label_queue.h"
#include "pstream.h"
#include "synthesis_back_end.h"
#include "znt_engine.h"

namespace znt::bench {

[[noreturn]] inline void Fail(const std::string& what) {
  fprintf(stderr, "speech bench: %s\n", what.c_str());
  exit(1);
}

inline double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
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

// One side's answer for one sentence.
struct Answer {
  std::vector<int> labelFrames;  // frames of each label, in label order
  std::vector<short> samples;    // 16 kHz
};

// The labels a language module (set up by the engine) queues for one sentence, the queue emptied
// again; false when the module fails.
inline bool QueuedLabels(LinguisticAnalysisAPIs& apis, const std::string& sentence,
                         std::vector<std::string>* labels) {
  std::vector<char> text(sentence.begin(), sentence.end());
  text.push_back('\0');
  const bool ok = apis.Process(text.data(), int(sentence.size())) == 0;
  labels->clear();
  for (const LabelNode* n = ARBITER_GetLabel()->pHead; ok && n != nullptr; n = n->pNext)
    labels->emplace_back(n->pszLabel);
  apis.Clean();
  LABEL_Finalize();
  return ok;
}

// ---- Our side ----------------------------------------------------------------------------------

// The engine with one voice (every file of `voiceDir`) placed in a temporary card folder.
class OurEngine {
 public:
  OurEngine(uint32_t language, const std::string& voiceDir) {
    // One root for the process: the engine reads TTSZNT_ROOT once.
    static kq::testing::TempDir root;
    setenv("TTSZNT_ROOT", root.path().c_str(), 1);
    std::error_code ec;
    const std::string card = root.path() + "/mnt/sdcard/ZNT";
    std::filesystem::remove_all(card, ec);
    std::filesystem::create_directories(card, ec);
    std::filesystem::copy(voiceDir, card, std::filesystem::copy_options::recursive, ec);
    if (ec) Fail("cannot place the voice of " + voiceDir + ": " + ec.message());
    ZNTSet_Language(language, 0, ZNT_FOLDER_CARD);
    if (ZNTInitialize() != 0) Fail("the engine did not load the voice of " + voiceDir);
    for (const ModuleBinding& m : DefaultStages().modules)
      if (m.language == language) m.bind(&apis_);
    if (apis_.Process == nullptr) Fail("no language module");
  }
  ~OurEngine() { ZNTFinalize(); }
  OurEngine(const OurEngine&) = delete;
  OurEngine& operator=(const OurEngine&) = delete;

  // The labels the language module queues for one sentence.
  std::vector<std::string> Labels(const std::string& sentence) {
    std::vector<std::string> labels;
    if (!QueuedLabels(apis_, sentence, &labels)) Fail("the language module failed on: " + sentence);
    return labels;
  }

  // Speaks the labels: queued, then breath group by breath group through the back end.
  void Speak(const std::vector<std::string>& labels, Answer* out) {
    if (out != nullptr) *out = Answer{};
    for (const std::string& l : labels)
      if (LABEL_Add(l.c_str()) != 0) Fail("the label queue refused a label");
    if (SSTREAM_Initialize() != 0) Fail("no state durations");
    short frame[ZNT_FRAME_PERIOD];
    for (bool first = true;; first = false) {
      int r = SSTREAM_Step();
      if (r == SSTREAM_ERR_LABELS_DONE) break;
      if (r == 0) r = PSTREAM_Create();
      if (r == 0) r = GSTREAM_Initialize();
      if (r != 0) Fail("the back end failed: " + std::to_string(r));
      if (out != nullptr) {
        // A pause that closes a breath group opens the next one: its frames add up.
        const StateStream* s = ARBITER_GetSStreamSet();
        for (int32_t i = 0; i < s->nLabels; ++i) {
          int frames = 0;
          for (int st = 0; st < 5; ++st) frames += s->pDurations[i * 5 + st];
          if (i == 0 && !first && !out->labelFrames.empty())
            out->labelFrames.back() += frames;
          else
            out->labelFrames.push_back(frames);
        }
      }
      while ((r = GSTREAM_Step(frame)) == 0)
        if (out != nullptr)
          out->samples.insert(out->samples.end(), frame, frame + ZNT_FRAME_PERIOD);
      if (r != GSTREAM_ERR_GROUP_DONE) Fail("the vocoder failed: " + std::to_string(r));
      GSTREAM_Finalize();
      PSTREAM_Free();
    }
    SSTREAM_Finalize();
    LABEL_Finalize();
  }

 private:
  LinguisticAnalysisAPIs apis_{};
};

// ---- Memory ------------------------------------------------------------------------------------

// How far (MB) a child process running `speak` grows its peak resident set beyond what it starts
// with (this process's pages): the shared child-process measure, in MB.
inline double ChildPeakGrowthMb(const std::function<void()>& speak) {
  const long kib = kq::bench::ChildKiB([] {}, speak);
  if (kib < 0) Fail("a memory run failed");
  return double(kib) / 1024.0;
}

}  // namespace znt::bench
