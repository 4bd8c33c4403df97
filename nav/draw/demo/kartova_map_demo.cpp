// Generates the town map in a temporary folder (removed at the end), starts the
// navigation engine on it, fetches the areas and lines of one frame of the main
// view in screen pixels, paints them with a headless GLES 1.x context and saves
// the frame as map_frame.png in the current folder; then a 3D frame of the generated city (sky,
// ground, areas, lines, and the buildings and belts of its 3D blocks) as map_frame_3d.png.
#include <cstdio>
#include <string>

#include "frame3d.h"
#include "kq/testing.h"
#include "map_frame.h"
#include "map_objects.h"

namespace {
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int16_t kScaleLevel = 8;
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
  AREAOBJECT* areas = nullptr;
  LINEOBJECT* lines = nullptr;
  const int nAreas = MAP_GetAreaObject(&areas);
  const int nLines = MAP_GetLineObject(&lines);
  std::printf("scale level %d: %d areas, %d lines\n", kScaleLevel, nAreas, nLines);

  int rc = 0;
  {
    kq::testing::GlesContext gl(kWidth, kHeight);
    if (!gl.ok()) {
      std::fprintf(stderr, "no GLES context: %s\n", gl.error().c_str());
      rc = 1;
    } else {
      kqnav::demo::PaintFrame(areas, nAreas, lines, nLines, kWidth, kHeight);
      const std::string png = "map_frame.png";
      if (gl.SavePng(png)) {
        std::printf("%s\n", png.c_str());
      } else {
        std::fprintf(stderr, "could not write %s\n", png.c_str());
        rc = 1;
      }
    }
  }
  kqnav::demo::StopEngine();
  if (rc != 0) return rc;

  // The sample map with the generated 3D city around its centre, in 3D.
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
      std::printf("3D frame: %d areas, %d lines, %d buildings, %.1f ms\n%s\n", counts.areas,
                  counts.lines, counts.buildings, counts.milliseconds, png.c_str());
    }
  }
  kqnav::demo::StopEngine();
  return rc;
}
