// The flight game from its title to the level map on the headless context, as
// a person plays it: the title, a tap on the start plate, the intro and the
// level map. The title and the level map are saved as flight_title.png and
// flight_level_map.png in the current folder. Exits 0 when every step reached
// what it waited for and both pictures were written.
#include <stdio.h>

#include "FlightDemo.h"
#include "ShellApp.h"

int main() {
  flightdemo::Session session;
  const int started = session.Start();
  if (started != 0) {
    fprintf(stderr, "flight demo: the application did not start (%d)\n", started);
    return 1;
  }
  int saved = 0, shots = 0;
  std::string log;
  const bool ok = flightdemo::TitleToLevelMap(
      session,
      [&](const flightdemo::Shot& shot) {
        ++shots;
        const std::string name = shot.name + ".png";
        if (session.shell().gl.SavePng(name)) ++saved;
        printf("%s: %s\n", name.c_str(), shot.what.c_str());
      },
      &log);
  printf("%s%d pictures written\n", log.c_str(), saved);
  return ok && saved == shots && shots == 2 ? 0 : 1;
}
