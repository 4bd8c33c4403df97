// Plays a scripted game of the shell over its generated pack on a headless
// GLES context, from the language menu to the highscores, and writes a PNG of
// every screen it reaches into the current folder (game_flow_NN_<screen>.png);
// then plays the intro again on an 800 x 480 screen and writes its screens as
// game_flow_800x480_NN_<screen>.png.
#include <stdio.h>

#include <filesystem>
#include <string>

#include "FlowScript.h"
#include "kq/testing.h"

namespace {

// Runs the script on a context of the size; false when a step or a picture failed.
bool Play(int width, int height, bool introOnly, const std::string& prefix) {
  kq::testing::GlesContext gl(width, height);
  if (!gl.ok()) {
    fprintf(stderr, "no headless GLES context: %s\n", gl.error().c_str());
    return false;
  }
  kq::testing::TempDir store;
  int saved = 0;
  bool ok = false;
  std::string log;
  const auto shots = flowscript::Run(
      store.path(),
      [&](const flowscript::Shot& shot) {
        const std::string name = prefix + shot.name + ".png";
        if (gl.SavePng(name)) ++saved;
        printf("%s (scene %d, state %d)\n", name.c_str(), shot.scene, shot.state);
      },
      &ok, &log, width, height, introOnly);
  printf("%s%zu screens, %d pictures written\n", log.c_str(), shots.size(), saved);
  return ok && saved == static_cast<int>(shots.size());
}

}  // namespace

int main() {
  const bool whole = Play(flowscript::kWidth, flowscript::kHeight, false, "game_flow_");
  const bool intro = Play(800, 480, true, "game_flow_800x480_");
  return whole && intro ? 0 : 1;
}
