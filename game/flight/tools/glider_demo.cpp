// The glider flown as a person flies it: the game on the headless context goes
// from its title through the intro to the level map, level 0's icon puts the
// glider on pad 0, a tap on the glider launches it, and tilting the phone
// steers it round to a landing on pad 1. Frames of the flight go to
// glider_frame_NN.png in the current folder, each with a line of the glider's
// state, position and heading.
#include <stdio.h>

#include "Craft.h"
#include "FlightDemo.h"
#include "ShellApp.h"

int main() {
  flightdemo::Session session;
  const int started = session.Start();
  if (started != 0) {
    fprintf(stderr, "glider_demo: the application did not start (%d)\n", started);
    return 1;
  }
  std::string log;
  int saved = 0, shots = 0;
  bool ok = flightdemo::TitleToLevelMap(
      session, [](const flightdemo::Shot&) {}, &log);
  ok = ok && flightdemo::GliderFlight(
                 session,
                 [&](const flightdemo::Shot& shot) {
                   ++shots;
                   const std::string name = shot.name + ".png";
                   const bool written = session.shell().gl.SavePng(name);
                   saved += written ? 1 : 0;
                   const Craft& craft = *session.craft();
                   const float* p = craft.position();
                   printf("%s  state %2d  at (%7.2f, %7.2f, %6.2f)  heading %7.2f  %s%s\n",
                          name.c_str(), craft.state(), p[0], p[1], p[2], craft.heading(),
                          shot.what.c_str(), written ? "" : " (not written)");
                 },
                 &log);
  printf("%sglider_demo: %s after %d pictures written\n", log.c_str(),
         ok ? "landed on pad 1" : "NOT landed", saved);
  return ok && saved == shots ? 0 : 1;
}
