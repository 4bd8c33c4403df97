// Real-time factor of the fixed-point vocoder: one second of voiced and unvoiced frames with a
// moving 25-coefficient spectrum, timed over several passes. Prints the time per frame and the
// fraction of real time (5 ms of audio per frame) it takes; it checks no goal, only that the
// vocoder makes sound.
//
//   tts_vocoder_bench [--quick] [passes]   (--quick: two passes)
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <vector>

#include "arbiter.h"
#include "kq/bench_memory.h"
#include "output_compressor.h"
#include "vocoder.h"

int main(int argc, char** argv) {
  const bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
  const int passes = quick ? 2 : argc > 1 ? atoi(argv[1]) : 20;
  const char* skewVar = getenv("KQ_BENCH_SKEW");
  const bool skew = skewVar != nullptr && strcmp(skewVar, "1") == 0;
  printf(
      "timed: the fixed-point vocoder and the output compressor on one second of generated voiced "
      "and unvoiced frames with a moving 25-coefficient spectrum; wall time\n"
      "peer: none (real-time factor only)\n"
      "machine: dependent: no peer, the figures are real-time factors of our fixed-point code and "
      "follow the processor (vocoder 37.9 and 26.1 us a frame in two unswitched runs here); glibc "
      "cut to SSE2 (GLIBC_TUNABLES glibc.cpu.hwcaps) did not move them; wall time\n");
  int loudest = 0;
  const int order = 24, frames = 200;
  std::vector<float> mcep(size_t(frames) * (order + 1));
  std::vector<float> lf0(frames);
  for (int f = 0; f < frames; ++f) {
    const double t = f / 200.0;
    float* m = &mcep[size_t(f) * (order + 1)];
    m[0] = float(5.5 + 0.8 * sin(2 * M_PI * 1.3 * t));
    m[1] = float(1.2 + 0.4 * sin(2 * M_PI * 2.1 * t));
    for (int i = 2; i <= order; ++i)
      m[i] = float(0.6 / i * sin(2 * M_PI * (0.7 * i * t + 0.3 * i)));
    lf0[f] = (f % 50) < 40 ? logf(float(120 + 40 * sin(2 * M_PI * 1.7 * t))) : ZNT_LZERO;
  }
  const float bap[5] = {-25, -20, -12, -6, -2};
  short out[ZNT_VOCODER_FRAME];
  long sink = 0;
  VantrelCompState comp;
  double vocoderSeconds = 0, compressorSeconds = 0;
  // One pass: the second of frames through a fresh vocoder and compressor.
  const auto pass = [&] {
    ZNT_ME_Vocoder_initialize();
    Vocoder* v = ZNT_Vocoder_initialize(order);
    VantrelCompInit(&comp);
    for (int f = 0; f < frames; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      ZNT_Vocoder_synthesize(v, order, lf0[f], &mcep[size_t(f) * (order + 1)], bap, 0.42f, 0.0f,
                             out);
      const auto t1 = std::chrono::steady_clock::now();
      VantrelCompConfigALL(&comp, out, ZNT_VOCODER_FRAME, VANTREL_RATE_TYPE_16K, 8);
      VantrelCompExe(&comp);
      const auto t2 = std::chrono::steady_clock::now();
      vocoderSeconds += std::chrono::duration<double>(t1 - t0).count();
      compressorSeconds += std::chrono::duration<double>(t2 - t1).count();
      // The skew silences the vocoder's answer, which the sound check below must catch.
      if (skew) std::fill(std::begin(out), std::end(out), short{0});
      sink += out[f % ZNT_VOCODER_FRAME];
      for (short s : out) loudest = std::max(loudest, abs(int(s)));
    }
    ZNT_Vocoder_clear(v);
  };
  for (int p = 0; p < passes; ++p) pass();
  const double audio = double(passes) * frames * 0.005;
  printf("vocoder: %.2f us/frame, real-time factor %.4f\n",
         vocoderSeconds / (passes * frames) * 1e6, vocoderSeconds / audio);
  printf("compressor: %.2f us/frame, real-time factor %.5f\n",
         compressorSeconds / (passes * frames) * 1e6, compressorSeconds / audio);
  printf("(checksum %ld)\n", sink);
  printf(
      "memory: the second of frames through the vocoder and the output compressor once, resident "
      "peak over what was resident before (child process): ours %ld KiB (no peer)\n",
      kq::bench::ChildKiB([] {}, pass));
  if (loudest == 0) {
    fprintf(stderr, "vocoder_bench: the vocoder made no sound\n");
    return 1;
  }
  return 0;
}
