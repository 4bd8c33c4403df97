// Generates the town map in a temporary folder (removed at the end), starts the navigation engine
// on it, fetches one frame of the main view at street level in screen pixels (areas, lines, the
// point labels the line pass placed and the one-way arrows), paints them with a headless GLES 1.x
// context and saves the frame as map_frame.png in the current folder; then a 3D frame of the town
// with its 3D blocks (ground, road surfaces, buildings) and a route planned across it, as
// map_frame_3d.png.
#include <cstdio>
#include <string>

#include "frame3d.h"
#include "kq/testing.h"
#include "map_frame.h"
#include "map_objects.h"
#include "map_view_move.h"
#include "sys_param.h"

namespace {
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Street level: one-way arrows are made from scale level 11 on.
constexpr int16_t kScaleLevel = 11;
}  // namespace

int main() {
  kq::testing::TempDir work;
  const std::string& base = work.path();
  std::string why;
  if (!kqnav::demo::StartSampleEngine(base, kWidth, kHeight, kScaleLevel, &why,
                                      kqnav::demo::MapKind::kTown)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  // Names in English, which the labels' font draws, at a crossing of one-way streets.
  const kqnav::demo::StreetObjects street = kqnav::demo::FetchTownStreet();
  std::printf("scale level %d: %d areas, %d lines, %d labels, %d one-way arrows\n", kScaleLevel,
              street.nAreas, street.nLines, street.nLabels, street.nArrows);

  int rc = 0;
  {
    kq::testing::GlesContext gl(kWidth, kHeight);
    if (!gl.ok()) {
      std::fprintf(stderr, "no GLES context: %s\n", gl.error().c_str());
      rc = 1;
    } else {
      const bool labelled = kqnav::demo::PaintStreetFrame(street, kWidth, kHeight);
      const std::string png = "map_frame.png";
      if (!labelled) {
        std::fprintf(stderr, "could not load the labels' font\n");
        rc = 1;
      } else if (gl.SavePng(png)) {
        std::printf("%s\n", png.c_str());
      } else {
        std::fprintf(stderr, "could not write %s\n", png.c_str());
        rc = 1;
      }
    }
  }
  kqnav::demo::StopEngine();
  if (rc != 0) return rc;

  // The town in 3D, with its blocks and a route across it.
  kq::testing::TempDir cityWork;
  if (!kqnav::demo::StartCityEngine(cityWork.path(), kWidth, kHeight, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  {
    kq::testing::GlesContext gl(kWidth, kHeight);
    kqnav::demo::Frame3DCounts counts;
    const std::string png = "map_frame_3d.png";
    if (!gl.ok() || !kqnav::demo::DrawFrame3D(kWidth, kHeight, 10, &counts) || !gl.SavePng(png)) {
      std::fprintf(stderr, "could not draw %s\n", png.c_str());
      rc = 1;
    } else {
      std::printf(
          "3D frame: %d areas, %d road surfaces, %d buildings, %d path, %d arrows, %.1f ms\n%s\n",
          counts.areas, counts.lines, counts.buildings, counts.paths, counts.arrows,
          counts.milliseconds, png.c_str());
    }
  }
  kqnav::demo::StopEngine();
  return rc;
}
