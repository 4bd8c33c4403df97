// Cost of one glider frame over the generated level, per probe cycle: the
// update, the 3D pass and the 2D overlay pass (the item counter at the glider,
// drawn with the game's fonts). Cycle 0 casts the ground probe, 1 the nose
// probe, 2 and 3 the wing-tip probes; flown high (ground probe every fourth
// frame) and near the ground (ground probe every frame). Five interleaved
// rounds; prints the median per cycle and pass with its spread. There is no
// outside peer; the glider must still be flying at the end.
//
//   game_flight_bench [--quick]   (--quick: two rounds of 40 frames)
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../foundation/bench/BenchRounds.h"
#include "CSwerve.h"
#include "Craft.h"
#include "FlightHarness.h"
#include "ICGraphics.h"
#include "ICGraphics2d.h"
#include "UI.h"
#include "m3g/kit.h"

namespace {

constexpr int kCounterImage = 1088;
// Update, 3D pass, 2D overlay pass.
constexpr int kPasses = 3;
const char* const kPassNames[kPasses] = {"update", "3D", "overlay"};

double NowUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

void Render3D(Craft& craft) {
  CSwerve* swerve = CSwerve::GetInstance();
  ICGraphics* graphics = ICGraphics::GetInstance();
  ICRenderSurface* target = graphics != nullptr ? graphics->GetTargetSurface() : nullptr;
  if (swerve == nullptr || swerve->m_graphics == nullptr || target == nullptr) return;
  m3g::ICamera* camera = craft.world()->getActiveCamera();
  const CRectangle viewport = swerve->InitBackBufferWithCamera(camera, 0);
  if (camera != nullptr) camera->Release();
  swerve->m_graphics->BindTarget(target, &viewport, 1, 0);
  craft.render(swerve->m_graphics->m_kitGraphics);
  swerve->m_graphics->ReleaseTarget();
}

void RenderOverlay(Craft& craft) {
  ICGraphics2d* g = ICGraphics2d::GetInstance();
  if (g == nullptr) return;
  g->RenderBegin();
  craft.render();
  g->RenderEnd();
}

// Microseconds per frame of each cycle and pass over one run of frames.
void Pass(flightharness::Flight& flight, float z, int frames,
          std::vector<double> sums[4][kPasses]) {
  Craft& craft = *flight.craft;
  const float at[3] = {-150, -150, z};
  craft.setInputOverride(true, 0, 0.2f);
  std::vector<double> cycle[4][kPasses];
  for (int i = 0; i < frames; ++i) {
    // Back to the start every 40 frames (a cycle boundary), before sinking too far;
    // an item counter keeps the overlay busy.
    if (i % 40 == 0) {
      craft.place(Craft::kStateFlying, at, -45, 90, 0.004f);
      craft.handleEvent(flight::kGliderShowCounter, kCounterImage, i / 40, 10, 0);
    }
    const int probe = craft.rayCycle();
    const double t0 = NowUs();
    craft.update(16);
    const double t1 = NowUs();
    Render3D(craft);
    const double t2 = NowUs();
    RenderOverlay(craft);
    const double t3 = NowUs();
    cycle[probe][0].push_back(t1 - t0);
    cycle[probe][1].push_back(t2 - t1);
    cycle[probe][2].push_back(t3 - t2);
  }
  for (int c = 0; c < 4; ++c)
    for (int p = 0; p < kPasses; ++p) {
      std::sort(cycle[c][p].begin(), cycle[c][p].end());
      sums[c][p].push_back(cycle[c][p][cycle[c][p].size() / 2]);
    }
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = bench::QuickMode(argc, argv);
  bench::Describe(
      "one glider frame over the generated level per probe cycle: the update, the 3D pass and the "
      "2D overlay pass, flown high and near the ground; wall time per frame",
      "none (no outside implementation of the game): the ratio is near the ground over high",
      "dependent for the times, not for the ratios: every pass is ours drawing on llvmpipe in this "
      "thread (LP_NUM_THREADS=0), whose generated code follows the processor's vector width and "
      "the LLVM version; with LP_NATIVE_VECTOR_WIDTH=128 the overlay took 4,400 us a frame against "
      "2,350 to 3,600 in two unswitched runs, while near ground over high stayed within 0.97..1.38 "
      "as there; wall time, which the VM's changing speed moved 1.5x between those runs; where a "
      "GPU render node exists Mesa's surfaceless platform may load its driver instead of llvmpipe");
  packwriter::Pack pack = flightscenes::GamePack();
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  const flightscenes::Bytes face((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  if (face.size() < 1000) {
    fprintf(stderr, "craft_frame_bench: no DejaVuSans.ttf (fonts-dejavu-core)\n");
    return 1;
  }
  flightscenes::AddFonts(pack, face);
  flightscenes::AddSizedOverlayImage(pack, kCounterImage, 24, 24);
  flightharness::Flight flight;
  if (!flight.Start(pack)) {
    fprintf(stderr, "craft_frame_bench: the game did not start\n");
    return 1;
  }
  if (flight.craft->world() == nullptr) {
    fprintf(stderr, "craft_frame_bench: no glider world\n");
    return 1;
  }
  UI ui(flightharness::Flight::kWidth, flightharness::Flight::kHeight);
  flight.host.ui = &ui;
  const int kRounds = quick ? 2 : 5, kFrames = quick ? 40 : 400;
  std::vector<double> high[4][kPasses], low[4][kPasses];
  for (int r = 0; r < kRounds; ++r) {
    Pass(flight, 60, kFrames, high);
    Pass(flight, 1.2f, kFrames, low);
  }
  // The skew moves the state read after the flight one on, as a glider that left flight.
  const int state = flight.craft->state() + (bench::Skewed() ? 1 : 0);
  if (state != Craft::kStateFlying) {
    fprintf(stderr, "craft_frame_bench: the glider left flight (state %d)\n", state);
    flight.host.ui = nullptr;
    return 1;
  }
  // Each side's memory: the resident peak of its frames in a child process.
  std::vector<double> scratch[4][kPasses];
  const long highKiB = kq::bench::ChildKiB([] {}, [&] { Pass(flight, 60, kFrames, scratch); });
  const long lowKiB = kq::bench::ChildKiB([] {}, [&] { Pass(flight, 1.2f, kFrames, scratch); });
  flight.host.ui = nullptr;
  printf("glider frame, us per frame, median of %d interleaved rounds [min..max]\n", kRounds);
  for (int c = 0; c < 4; ++c)
    for (int p = 0; p < kPasses; ++p) {
      std::vector<double>& h = high[c][p];
      std::vector<double>& l = low[c][p];
      std::sort(h.begin(), h.end());
      std::sort(l.begin(), l.end());
      printf("  cycle %d %-7s: high %.1f [%.1f..%.1f]  near ground %.1f [%.1f..%.1f]  ratio %.2f\n",
             c, kPassNames[p], h[kRounds / 2], h.front(), h.back(), l[kRounds / 2], l.front(),
             l.back(), h[kRounds / 2] > 0 ? l[kRounds / 2] / h[kRounds / 2] : 0.0);
    }
  printf(
      "memory: %d frames, resident peak over what was resident before (child process): high "
      "%ld KiB, near ground %ld KiB\n",
      kFrames, highKiB, lowKiB);
  return 0;
}
