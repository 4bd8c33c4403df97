// The flight game from its title to the level map on the headless context, as
// a person plays it: the title, a tap on the start plate, the intro and the
// level map, saved as flight_title.png and flight_level_map.png in the current
// folder. Then, on an 800 x 480 screen, the achievements opened from the level
// map and the customisation opened on pad 0, saved as
// flight_achievements_800x480.png and flight_customisation_800x480.png; and on
// a second 800 x 480 screen the intro's opening before the game, then in
// flight cutscene 1 and the final, saved as flight_opening_800x480.png,
// flight_cutscene_800x480.png and flight_final_800x480.png; and on a third
// 800 x 480 screen a crash into the tower under pad 1 and the respawn on pad 0,
// saved as flight_crash_800x480.png and flight_respawn_800x480.png. Exits 0 when
// every step reached what it waited for and every picture was written.
#include <stdio.h>

#include "FlightDemo.h"
#include "ShellApp.h"

int main() {
  int saved = 0, shots = 0;
  std::string log;
  auto save = [&](flightdemo::Session& session, const char* suffix) {
    return [&, suffix](const flightdemo::Shot& shot) {
      ++shots;
      const std::string name = shot.name + suffix + ".png";
      if (session.shell().gl.SavePng(name)) ++saved;
      printf("%s: %s\n", name.c_str(), shot.what.c_str());
    };
  };
  bool ok = false;
  {
    flightdemo::Session session;
    const int started = session.Start();
    if (started != 0) {
      fprintf(stderr, "flight demo: the application did not start (%d)\n", started);
      return 1;
    }
    ok = flightdemo::TitleToLevelMap(session, save(session, ""), &log);
  }
  // A fresh 800 x 480 game taken to its level map, then the script.
  auto onLevelMap = [&](bool (*script)(flightdemo::Session&,
                                       const std::function<void(const flightdemo::Shot&)>&,
                                       std::string*)) {
    flightdemo::Session session(800, 480);
    return session.Start() == 0 &&
           flightdemo::TitleToLevelMap(
               session, [](const flightdemo::Shot&) {}, &log) &&
           script(session, save(session, "_800x480"), &log);
  };
  ok = ok && onLevelMap(flightdemo::AchievementsAndCustomisation);
  if (ok) {
    flightdemo::Session session(800, 480);
    ok = session.Start() == 0 && flightdemo::Opening(session, save(session, "_800x480"), &log) &&
         flightdemo::TitleToLevelMap(
             session, [](const flightdemo::Shot&) {}, &log) &&
         flightdemo::CutsceneAndFinal(session, save(session, "_800x480"), &log);
  }
  ok = ok && onLevelMap(flightdemo::CrashAndRespawn);
  printf("%s%d pictures written\n", log.c_str(), saved);
  return ok && saved == shots && shots == 9 ? 0 : 1;
}
