// One 3D frame of the engine's main view drawn by the renderer: sky, ground, the world areas and
// the world lines as ribbons.
#pragma once

namespace kqnav::demo {

struct Frame3DCounts {
  int areas = 0;
  int lines = 0;
  double milliseconds = 0;
};

// Turns the main view (started engine) into a 3D view at `scaleLevel` and draws it into the
// current GL context of w x h pixels. False when the renderer cannot start or a frame fails.
bool DrawFrame3D(int w, int h, int scaleLevel, Frame3DCounts* counts);

}  // namespace kqnav::demo
