// Cost of one glider frame (update and render of the world) over the
// generated level, per probe cycle: cycle 0 casts the ground probe, 1 the
// nose probe, 2 and 3 the wing-tip probes; flown high (ground probe every
// fourth frame) and near the ground (ground probe every frame). Five
// interleaved rounds; prints the median per cycle with its spread.
#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "CSwerve.h"
#include "Craft.h"
#include "FlightHarness.h"
#include "ICGraphics.h"
#include "m3g/kit.h"

namespace {

double NowUs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

void Render(Craft& craft) {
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

// Microseconds per frame of each cycle over one pass of frames.
void Pass(flightharness::Flight& flight, float z, int frames, std::vector<double> sums[4]) {
  Craft& craft = *flight.craft;
  const float at[3] = {-150, -150, z};
  craft.setInputOverride(true, 0, 0.2f);
  std::vector<double> cycle[4];
  for (int i = 0; i < frames; ++i) {
    // Back to the start every 40 frames (a cycle boundary), before sinking too far.
    if (i % 40 == 0) craft.place(3, at, -45, 90, 0.004f);
    const int probe = craft.rayCycle();
    const double t0 = NowUs();
    craft.update(16);
    Render(craft);
    const double t1 = NowUs();
    cycle[probe].push_back(t1 - t0);
  }
  for (int c = 0; c < 4; ++c) {
    std::sort(cycle[c].begin(), cycle[c].end());
    sums[c].push_back(cycle[c][cycle[c].size() / 2]);
  }
}

}  // namespace

int main() {
  flightharness::Flight flight;
  if (!flight.Start()) {
    fprintf(stderr, "craft_frame_bench: the game did not start\n");
    return 1;
  }
  if (flight.craft->world() == nullptr) {
    fprintf(stderr, "craft_frame_bench: no glider world\n");
    return 1;
  }
  constexpr int kRounds = 5, kFrames = 400;
  std::vector<double> high[4], low[4];
  for (int r = 0; r < kRounds; ++r) {
    Pass(flight, 60, kFrames, high);
    Pass(flight, 1.2f, kFrames, low);
  }
  if (flight.craft->state() != 3) {
    fprintf(stderr, "craft_frame_bench: the glider left flight (state %d)\n",
            flight.craft->state());
    return 1;
  }
  printf(
      "glider frame (update + render), us per frame, median of %d interleaved rounds [min..max]\n",
      kRounds);
  for (int c = 0; c < 4; ++c) {
    std::sort(high[c].begin(), high[c].end());
    std::sort(low[c].begin(), low[c].end());
    printf("  cycle %d: high %.1f [%.1f..%.1f]  near ground %.1f [%.1f..%.1f]  ratio %.2f\n", c,
           high[c][kRounds / 2], high[c].front(), high[c].back(), low[c][kRounds / 2],
           low[c].front(), low[c].back(), low[c][kRounds / 2] / high[c][kRounds / 2]);
  }
  return 0;
}
