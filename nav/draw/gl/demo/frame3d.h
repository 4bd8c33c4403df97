// One 3D frame of the engine's main view drawn by the renderer: sky, ground, the world areas, the
// world lines as ribbons, the buildings and belts of the 3D blocks, a planned route's path and its
// turn arrows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "block3d_fixture.h"

struct ROADINFO;

namespace kqnav::demo {

struct Frame3DCounts {
  int areas = 0;
  int lines = 0;
  int buildings = 0;  // block objects of kinds 25..36 with a height
  int paths = 0;      // route path objects drawn
  int arrows = 0;     // turn arrows handed to the renderer
  double milliseconds = 0;
  // Screen points (x right, y down) of the ground centres of the drawn buildings, by the frame's
  // own projection.
  std::vector<std::pair<int, int>> buildingSpots;
};

// The frame's sky and ground colours (red, green, blue).
inline constexpr uint8_t kSky3D[3] = {150, 200, 235};
inline constexpr uint8_t kGround3D[3] = {240, 235, 225};

// Writes the sample roots under `base` (an existing folder) with a generated route network and
// its guide data and the generated 3D city around the network's first road; starts the engine
// with 3D buildings on, plans a route from that road into the next mesh and sets the main view
// (w x h pixels) on the route's start.
bool StartCityEngine(const std::string& base, int w, int h, std::string* why);
// On the engine StartCityEngine started: plans from road 1 of the network's first mesh to a road
// of the second (the first that plans); its start into *start.
bool PlanCityRoute(ROADINFO* start);
// The 3D blocks StartCityEngine writes.
fixture::Block3dData CityBlocks();

// Turns the main view (started engine) into a 3D view at `scaleLevel` and draws it into the
// current GL context of w x h pixels; the 3D blocks' buildings only with `buildings`. False when
// the renderer cannot start or a frame fails.
bool DrawFrame3D(int w, int h, int scaleLevel, Frame3DCounts* counts, bool buildings = true);

}  // namespace kqnav::demo
