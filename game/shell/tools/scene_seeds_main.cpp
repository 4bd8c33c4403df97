// Seeds of the scene fuzz target: scene files of our writer, each as it is
// (prefixed 0) and for the target to write its checksum (prefixed 2), PNG
// files of every colour type (prefixed 1), and sets of scene files naming
// each other in external sections (prefixed 4 and 6, each file a u32 length
// and its bytes), one file each in the folder given last on the command line.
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
  // Every drawing record: textures, textured and compressed meshes, looks,
  // node settings, a cropped sprite, the background image and a track of
  // each animated property.
  {
    sw::Png square;
    square.width = square.height = 2;
    square.colorType = 6;
    square.rows.assign(16, 200);
    const int32_t crop[4] = {1, 0, -1, 2};
    const std::vector<sw::Vertex> corners = {
        {0, 0, 0, 0xFFFFFFFF, 0, 0}, {4, 0, 0, 0xFF00FF00, 2, 0}, {0, 4, 0, 0x80FF0000, 0, 2}};
    sw::Look look;
    look.layer = 2;
    look.blending = 64;
    look.alphaThreshold = 0.25f;
    look.textureId = 7;
    sw::NodeSettings settings;
    settings.angle = 30;
    settings.alpha = 0.5f;
    settings.scope = 6;
    using V = std::vector<float>;
    sw::Scene scene;
    scene.World(1, 0xFF000000, 2)
        .PerspectiveCamera(2, 0, origin, 60.0f, 1.0f, 1.0f, 50.0f)
        .Image(3, sw::BuildPng(square))
        .BackgroundImage(3)
        .Texture(7, 3, 225, 209, 240, 241, 0x102030)
        .Group(4, 0, origin)
        .Mesh(5, 4, origin, corners, {0, 1, 2}, true, true)
        .Appearance(5, look)
        .NodeSettings(4, settings)
        .Sprite(6, 4, origin, 3, true, crop)
        .PropertyTrack(4, 9, 282, 1, 0, 0, 100, true, {{0, V{0, 0, 0}}, {100, V{1, 2, 3}}})
        .PropertyTrack(
            4, 9, 273, 1, 0, 0, 100, false,
            {{0, sw::Scene::Rotation(0, 0, 0, 1)}, {100, sw::Scene::Rotation(170, 1, 1, 0)}})
        .PropertyTrack(4, 9, 275, 1, 0, 0, 100, false, {{0, V{1, 1, 1}}, {100, V{2, 2, 2}}})
        .PropertyTrack(6, 9, 256, 1, 0, 0, 100, false, {{0, V{1}}, {100, V{0}}})
        .PropertyTrack(5, 10, 261, 2, 5, 0, 100, false, {{0, V{1, 1, 1}}, {50, V{0, 0, 1}}})
        .PropertyTrack(1, 10, 261, 2, 5, 0, 100, false, {{0, V{0, 0, 0}}, {50, V{0, 1, 0}}});
    scenes.push_back(scene.Build());
  }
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
  // Files naming files: a chain three deep, one file named many times (over
  // the budget of files opened), a name climbing out, a missing file, and a
  // chain whose images share the pixel budget.
  sw::Png pixels;
  pixels.width = pixels.height = 4;
  pixels.colorType = 6;
  pixels.rows.assign(64, 90);
  const sw::Bytes image = sw::BuildPng(pixels);
  auto rect = [](uint32_t world, uint32_t id, const char* external) {
    sw::Scene scene;
    scene.World(world, 0, 0).Rect(id, 0, 0, 0, 1, 1, 0, 0xFFFFFFFF);
    if (external != nullptr) scene.External(external);
    return scene.Build();
  };
  sw::Scene many;
  many.World(30, 0, 0);
  for (int i = 0; i < 80; ++i) many.External("p1.kqsc");
  sw::Scene imaged;
  imaged.World(40, 0, 0).Image(41, image).External("p1.kqsc");
  const std::vector<std::vector<sw::Bytes>> sets = {
      {rect(10, 11, "p1.kqsc"), rect(12, 13, "p2.kqsc"), rect(14, 15, "p3.kqsc"),
       rect(16, 17, nullptr)},
      {many.Build(), sw::Scene().World(31, 0, 0).Build()},
      {rect(20, 21, "../p1.kqsc"), rect(22, 23, nullptr)},
      {rect(24, 25, "missing.kqsc")},
      {imaged.Build(), sw::Scene().World(42, 0, 0).Image(43, image).Build()},
  };
  int n = 0;
  for (const std::vector<sw::Bytes>& set : sets) {
    for (uint8_t prefix : {4, 6}) {
      sw::Bytes seed{prefix};
      for (const sw::Bytes& file : set) {
        for (int i = 0; i < 4; ++i) seed.push_back(static_cast<uint8_t>(file.size() >> (8 * i)));
        seed.insert(seed.end(), file.begin(), file.end());
      }
      if (!sw::WriteFile(folder + "/files" + std::to_string(n++), seed)) return 1;
    }
  }
  for (const sw::Bytes& scene : scenes) {
    for (uint8_t prefix : {0, 2}) {
      sw::Bytes seed{prefix};
      seed.insert(seed.end(), scene.begin(), scene.end());
      if (!sw::WriteFile(folder + "/scene" + std::to_string(n++), seed)) return 1;
    }
  }
  for (const sw::Bytes& png : pngs) {
    sw::Bytes seed{1};
    seed.insert(seed.end(), png.begin(), png.end());
    if (!sw::WriteFile(folder + "/png" + std::to_string(n++), seed)) return 1;
  }
  return 0;
}
