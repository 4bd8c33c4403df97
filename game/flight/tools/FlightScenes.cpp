// The flight game's scene and pack fixtures.
#include "FlightScenes.h"

#include <string.h>

#include "FernixGame.h"
#include "SoundWriter.h"

namespace flightscenes {

namespace sw = m3g::scenewriter;

namespace {

uint32_t Key(const char* name) { return static_cast<uint32_t>(FernixGame::getHashKey(name)); }

}  // namespace

Bytes PlaceholderPng(uint32_t width, uint32_t height, uint32_t rgba) {
  sw::Png png;
  png.width = width;
  png.height = height;
  png.colorType = 6;
  for (uint32_t i = 0; i < width * height; ++i)
    for (int shift = 24; shift >= 0; shift -= 8) png.rows.push_back(static_cast<uint8_t>(rgba >> shift));
  return sw::BuildPng(png);
}

Bytes TitleWorld() {
  const float eye[3] = {0, 0, 20};
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00100000, 0xFF203040, kTitleCamera)
      .PerspectiveCamera(kTitleCamera, 0, eye, 60.0f, 1.5f, 1.0f, 100.0f)
      .Group(kIconGroup, 0, origin)
      .Group(kIntroPart1Node, 0, origin)
      .Group(kIntroPart2Node, 0, origin);
  for (int level = 0; level < 7; ++level) {
    const float at[3] = {static_cast<float>(level * 3 - 9), static_cast<float>(level % 2 * 2 - 1), 0};
    scene.Sprite(kUnlockedIcons[level], kIconGroup, at, 0);
    scene.Sprite(kLockedIcons[level], kIconGroup, at, 0);
  }
  scene.Track(kIntroPart1Node, Key("Anim_Part1"), 1.0f, 0, 0, kIntroPart1Ms, false,
              {{0, 0, 10, 0}, {kIntroPart1Ms, 0, 0, 0}});
  scene.Track(kIntroPart2Node, Key("Anim_Part2"), 1.0f, 0, 0, kIntroPart2Ms, false,
              {{0, 0, 0, 0}, {kIntroPart2Ms, 0, 0, -10}});
  return scene.Build();
}

Bytes AnimationScene() {
  const float origin[3] = {0, 0, 0};
  const uint32_t two = Key("Anim_Two"), loop = Key("Anim_Loop");
  sw::Scene scene;
  scene.World(0x00200000, 0xFF000000, 0)
      .Group(kTwoTrackNodeA, 0, origin)
      .Group(kTwoTrackNodeB, kTwoTrackNodeA, origin)
      .Group(kLoopNode, 0, origin)
      .Track(kTwoTrackNodeA, two, 1.0f, 0, 0, 2000, false, {{0, 0, 0, 0}, {2000, 20, 0, 0}})
      .Track(kTwoTrackNodeB, two, 1.0f, 0, 0, 3000, false, {{0, 0, 0, 0}, {3000, 0, 30, 0}})
      .Track(kLoopNode, loop, 1.0f, 0, 0, 1000, true, {{0, 0, 0, 0}, {1000, 100, 0, 0}});
  return scene.Build();
}

Bytes PartsScene() {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00300000, 0xFF000000, 0)
      .Group(0x00300001, 0, origin)
      .Track(0x00300001, Key("Anim_Two"), 1.0f, 0, 0, 1500, false, {{0, 0, 0, 0}, {1500, 5, 0, 0}})
      .Track(0x00300001, Key("Anim_Other"), 1.0f, 0, 0, 500, false, {{0, 0, 0, 0}, {500, 0, 5, 0}});
  return scene.Build();
}

packwriter::Pack GamePack() {
  packwriter::Pack pack = packwriter::SamplePack();
  auto add = [&](uint32_t handle, uint32_t mime, const Bytes& data) {
    pack.entries.push_back(packwriter::Entry{handle & 0x7FFF, mime, data, 4, false, {}});
  };
  constexpr uint32_t kRaw = 0x374F8659;
  add(kTitleWorld, kRaw, TitleWorld());
  add(kAnimationScene, kRaw, AnimationScene());
  add(kPartsScene, kRaw, PartsScene());
  for (const ImageSize& image : kImages)
    add(image.id, kRaw, PlaceholderPng(image.width, image.height, 0xFF8000FF));
  const std::string wav = sound_writer::Wav(sound_writer::Tone(441, 440.0));
  add(kSound, 0xFD8A7754, Bytes(wav.begin(), wav.end()));
  return pack;
}

}  // namespace flightscenes
