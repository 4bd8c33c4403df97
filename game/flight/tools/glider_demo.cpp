// Glider demo: the game over the generated pack, a craft in level 0 on pad
// 0; a tap on the glider launches it, it turns towards pad 1 and lands
// there. Frames of the flight go to glider_frame_NN.png in the current
// folder, with a line per frame of state, position and heading.
#include <stdio.h>

#include <string>

#include "CSwerve.h"
#include "Craft.h"
#include "FlightHarness.h"
#include "ICGraphics.h"
#include "m3g/kit.h"

namespace {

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

}  // namespace

int main() {
  flightharness::Flight flight;
  if (!flight.Start()) {
    fprintf(stderr, "glider_demo: the game did not start\n");
    return 1;
  }
  Craft& craft = *flight.craft;
  if (craft.world() == nullptr) {
    fprintf(stderr, "glider_demo: no glider world\n");
    return 1;
  }
  int saved = 0;
  auto frame = [&](const char* what) {
    Render(craft);
    char name[64];
    snprintf(name, sizeof name, "glider_frame_%02d.png", saved++);
    const bool ok = flight.shell.gl.SavePng(name);
    const float* p = craft.position();
    printf("%-8s state %2d  at (%7.2f, %7.2f, %6.2f)  heading %7.2f  speed %.4f  %s%s\n", what,
           craft.state(), p[0], p[1], p[2], craft.heading(), craft.speed(), name,
           ok ? "" : " (not written)");
    return ok;
  };
  bool ok = frame("pad");
  craft.camera()->setCraftScreenCoordinates(flightharness::Flight::kWidth / 2,
                                            flightharness::Flight::kHeight / 2);
  flight.Tap(flightharness::Flight::kWidth / 2, flightharness::Flight::kHeight / 2);
  // Launch: a little nose down while leaving the pad, then level.
  craft.setInputOverride(true, 0, 0);
  for (int i = 0; i < 300 && craft.state() != 3; ++i) craft.update(20);
  ok = frame("launched") && ok;
  // A wide turn to the right and back towards pad 1 (x 20).
  craft.setInputOverride(true, 0, -0.35f);
  for (int i = 0; i < 400 && craft.state() == 3; ++i) {
    craft.update(20);
    if (i % 100 == 99) ok = frame("turning") && ok;
  }
  // Scripted final approach from 2 units short of pad 1, low and level.
  const float approach[3] = {18, 0, flightscenes::kPadZ + 1};
  craft.setInputOverride(true, 0, 0);
  craft.place(3, approach, -90, 90, 0.004f);
  craft.update(20);
  ok = frame("landing") && ok;
  flight.host.fadeStatus = 0;
  for (int i = 0; i < 101; ++i) craft.update(20);
  flight.host.fadeStatus = 3;
  craft.update(20);
  ok = frame("landed") && ok;
  const bool landed = craft.state() == 0 && craft.pad() == 1;
  printf("glider_demo: %s on pad %d after %d frames written\n", landed ? "landed" : "NOT landed",
         craft.pad(), saved);
  return landed && ok ? 0 : 1;
}
