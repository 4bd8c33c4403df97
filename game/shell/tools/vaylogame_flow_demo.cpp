// Plays a scripted game of the shell over its generated pack on a headless
// GLES context, from the language menu to the highscores, and writes a PNG of
// every screen it reaches into the current folder.
#include <stdio.h>

#include <filesystem>
#include <string>

#include "FlowScript.h"
#include "kq/testing.h"

int main() {
  kq::testing::GlesContext gl(flowscript::kWidth, flowscript::kHeight);
  if (!gl.ok()) {
    fprintf(stderr, "no headless GLES context: %s\n", gl.error().c_str());
    return 1;
  }
  kq::testing::TempDir store;
  int saved = 0;
  bool ok = false;
  std::string log;
  const auto shots = flowscript::Run(
      store.path(),
      [&](const flowscript::Shot& shot) {
        const std::string name = "game_flow_" + shot.name + ".png";
        if (gl.SavePng(name)) ++saved;
        printf("%s (scene %d, state %d)\n", name.c_str(), shot.scene, shot.state);
      },
      &ok, &log);
  printf("%s%zu screens, %d pictures written\n", log.c_str(), shots.size(), saved);
  return ok && saved == static_cast<int>(shots.size()) ? 0 : 1;
}
