// One 3D frame of the engine's main view drawn by the renderer: sky, ground, the flat areas and
// road surfaces of the 3D blocks, their buildings and belts, a planned route's path and its turn
// arrows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "block3d_fixture.h"

struct ROADINFO;

namespace kqnav::demo {

struct Frame3DCounts {
  int areas = 0;      // flat areas of the blocks
  int lines = 0;      // road surfaces of the blocks
  int buildings = 0;  // block objects of kinds 25..36 with a height
  int paths = 0;      // route path objects drawn
  int arrows = 0;     // turn arrows handed to the renderer
  double milliseconds = 0;
  // Screen points (x right, y down) of the ground centres of the drawn buildings, by the frame's
  // own projection.
  std::vector<std::pair<int, int>> buildingSpots;
  // Screen point of the car mark's centre (-1, -1 when it is off the screen).
  std::pair<int, int> carSpot{-1, -1};
};

// The frame's sky and ground colours (red, green, blue).
inline constexpr uint8_t kSky3D[3] = {150, 200, 235};
inline constexpr uint8_t kGround3D[3] = {240, 235, 225};
inline constexpr uint8_t kRoad3D[3] = {120, 120, 126};
inline constexpr uint8_t kBuiltUp3D[3] = {222, 216, 206};
// The car mark's body colour.
inline constexpr uint8_t kCar3D[3] = {214, 40, 40};

// Writes the sample roots under `base` (an existing folder) with the generated town map, its route
// network and guide data, and the 3D blocks of the sample centre's town mesh drawn from its map;
// starts the engine with 3D buildings on, sets the main view (w x h pixels, its centre at five
// sixths of the height as the application's view) and plans a route across that town, as the
// application does, with the view on its start.
bool StartCityEngine(const std::string& base, int w, int h, std::string* why);
// On the engine StartCityEngine started: binds the town's two route ends and plans between them
// as the application does; its start into *start.
bool PlanCityRoute(ROADINFO* start);
// The 3D blocks StartCityEngine writes.
fixture::Block3dData CityBlocks();

// Turns the main view (started engine) into a 3D view at `scaleLevel` and draws it into the
// current GL context of w x h pixels, as the application does: parameter 65 first, then the
// blocks' objects, the route's path and arrows, then the car mark at the view's centre (where the
// car stands) as the renderer bridge draws it; the blocks' buildings only with `buildings`.
// False when the renderer cannot start or a frame fails.
bool DrawFrame3D(int w, int h, int scaleLevel, Frame3DCounts* counts, bool buildings = true);

}  // namespace kqnav::demo
