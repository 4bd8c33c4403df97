// Seeds of the scene fuzz target: scene files of our writer (prefixed 0) and
// PNG files of every colour type (prefixed 1), one file each in the folder
// given last on the command line.
#include <string>
#include <vector>

#include "SceneWriter.h"

namespace sw = m3g::scenewriter;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string folder = argv[argc - 1];
  std::vector<sw::Bytes> scenes;
  scenes.push_back(sw::SampleScene());
  const float origin[3] = {0, 0, 0};
  const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  scenes.push_back(sw::Scene()
                       .World(1, 0xFF000000, 2)
                       .GenericCamera(2, 0, origin, matrix)
                       .Group(3, 0, origin)
                       .Group(4, 3, origin)
                       .Rect(5, 4, -1, -1, 1, 1, 0, 0xFFFFFFFF, true)
                       .Build());
  std::vector<sw::Bytes> pngs;
  for (uint8_t type : {0, 2, 3, 4, 6}) {
    sw::Png png;
    png.width = 3;
    png.height = 2;
    png.colorType = type;
    const int channels = type == 0 || type == 3 ? 1 : type == 4 ? 2 : type == 2 ? 3 : 4;
    png.rows.assign(static_cast<size_t>(3 * 2 * channels), 1);
    if (type == 3) png.palette = {0x112233, 0x445566};
    if (type == 0 || type == 3) {
      png.hasTrns = true;
      png.trns = type == 0 ? sw::Bytes{0, 1} : sw::Bytes{0x80};
    }
    pngs.push_back(sw::BuildPng(png));
  }
  int n = 0;
  for (const sw::Bytes& scene : scenes) {
    sw::Bytes seed{0};
    seed.insert(seed.end(), scene.begin(), scene.end());
    if (!sw::WriteFile(folder + "/scene" + std::to_string(n++), seed)) return 1;
  }
  for (const sw::Bytes& png : pngs) {
    sw::Bytes seed{1};
    seed.insert(seed.end(), png.begin(), png.end());
    if (!sw::WriteFile(folder + "/png" + std::to_string(n++), seed)) return 1;
  }
  return 0;
}
