// The flight game's scene and pack fixtures.
#include "FlightScenes.h"

#include <stdio.h>
#include <string.h>

#include <initializer_list>

#include "BigResourcePack.h"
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
    for (int shift = 24; shift >= 0; shift -= 8)
      png.rows.push_back(static_cast<uint8_t>(rgba >> shift));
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
    const float at[3] = {static_cast<float>(level * 3 - 9), static_cast<float>(level % 2 * 2 - 1),
                         0};
    scene.Sprite(kUnlockedIcons[level], kIconGroup, at, 0);
    scene.Sprite(kLockedIcons[level], kIconGroup, at, 0);
  }
  scene.Track(kIntroPart1Node, Key("Anim_Part1"), 1.0f, 0, 0, kIntroPart1Ms, false,
              {{0, 0, 10, 0}, {kIntroPart1Ms, 0, 0, 0}});
  scene.Track(kIntroPart2Node, Key("Anim_Part2"), 1.0f, 0, 0, kIntroPart2Ms, false,
              {{0, 0, 0, 0}, {kIntroPart2Ms, 0, 0, -10}});
  return scene.Build();
}

Bytes GliderWorld(bool withLevel2) {
  const float origin[3] = {0, 0, 0};
  const float far[3] = {0, 0, -3000};
  sw::Scene scene;
  scene.World(0x00600000, 0xFF6080C0, kGliderCamera).Group(kHudTop, 0, far);
  // The sprite tree under the first child, out of the camera's reach.
  uint32_t id = 0x00600110;
  for (int i = 0; i < 5; ++i) scene.Group(id++, kHudTop, origin);
  uint32_t parent = kHudTop;
  for (int depth = 0; depth < 4; ++depth) {
    scene.Group(id, parent, origin);
    parent = id++;
  }
  const uint32_t base = parent;  // child path 5.0.0.0
  uint32_t baseChildren[14];
  for (int i = 0; i < 14; ++i) {
    baseChildren[i] = id++;
    scene.Group(baseChildren[i], base, origin);
  }
  scene.Sprite(kHudSprites[0], baseChildren[0], origin, 0)
      .Sprite(kHudSprites[1], baseChildren[3], origin, 0)
      .Sprite(kHudSprites[2], baseChildren[5], origin, 0)
      .Sprite(kHudSprites[3], baseChildren[7], origin, 0)
      .Group(id, baseChildren[13], origin)
      .Sprite(kHudSprites[4], id, origin, 0);
  scene.Group(kRigA, 0, origin)
      .Group(kRigB, kRigA, origin)
      .Group(kRigC, kRigB, origin)
      .PerspectiveCamera(kGliderCamera, kRigC, origin, 60.0f, 1.5f, 0.1f, 1000.0f)
      .Group(0x00600010, kRigA, origin)
      .Track(0x00600010, 0x25e4268e, 1.0f, 0, 0, 1000, true, {{0, 0, 0, 0}, {1000, 0, 0, 0}})
      .Group(kSky, 0, origin)
      .Rect(kSkyMesh, kSky, -500, -500, 500, 500, 400, 0xFF80A0FF)
      .Group(kLevel0Anchor, 0, origin)
      .Group(kLevel6Anchor, 0, origin)
      .UserParameter(kLevel0Anchor, 0x008f50e5, "1000");
  if (withLevel2) scene.Group(kLevel2Anchor, 0, origin);
  // The speed trip's label anchors, ahead of a glider at (0, -100, 100) heading 0.
  const float speedLabel[3] = {10, -80, 100}, checkpointLabel[3] = {-10, -80, 100};
  scene.Group(kSpeedLabel, 0, speedLabel).Group(kCheckpointLabel, 0, checkpointLabel);
  return scene.Build();
}

Bytes Level0Scene(bool withPad0, const char* crystalPool, const char* crowd, bool moved) {
  const float origin[3] = {0, 0, 0};
  const float pad0[3] = {0, 0, kPadZ}, pad1[3] = {kPad1X, 0, kPadZ},
              finish[3] = {kFinishX, 0, kPadZ};
  const float cp1[3] = {0, 30, -10}, cp2[3] = {10, 60, -10};
  const sw::Corner wall[4] = {{static_cast<int16_t>(kWallX), -50, 0, 0xFF806040},
                              {static_cast<int16_t>(kWallX), 50, 0, 0xFF806040},
                              {static_cast<int16_t>(kWallX), 50, 50, 0xFF806040},
                              {static_cast<int16_t>(kWallX), -50, 50, 0xFF806040}};
  sw::Scene scene;
  scene.World(0x00400000, 0xFF000000, 0)
      .Group(kOverview, 0, origin)
      .Rect(0x00400001, kOverview, -5, -5, 5, 5, 1, 0xFF40FF40)
      .Group(kDetail, 0, origin)
      .Group(withPad0 ? kPad0 : 0x00400002, kDetail, pad0)
      .Group(kPad1, kDetail, pad1)
      .Group(Key("TripCheckpoint01Transform"), kPad1, cp1)
      .Group(Key("TripCheckpoint02Transform"), kPad1, cp2)
      .Group(kTrip1FinishPad, kDetail, finish)
      .Group(kCollision, kDetail, moved ? kMovedCollisionAt : origin)
      .Rect(kGround, kCollision, -200, -200, 200, 200, 0, 0xFF308030)
      .Quad(kWall, kCollision, origin, wall)
      .Rect(kSurfaceSoft, kCollision, -180, -180, -160, -160, 1, 0xFF604020)
      .Rect(kSurfaceHard, kCollision, 160, 160, 180, 180, 1, 0xFF808080)
      .Group(kLevelAnimRoot, kDetail, origin)
      .Group(0x00400070, kLevelAnimRoot, origin)
      .Track(0x00400070, 0x3d2401bb, 1.0f, 0, 0, 2000, true, {{0, 0, 0, 0}, {2000, 0, 0, 0}})
      .Track(0x00400070, kGateAnimation, 1.0f, 0, 0, kGateMs, false,
             {{0, 0, 0, 0}, {kGateMs, 0, 0, 1}})
      .Track(0x00400070, kTrip1Highlight, 1.0f, 0, 0, 400, false, {{0, 0, 0, 0}, {400, 0, 0, 1}})
      .Track(0x00400070, kSpeedTimerAnimation, 1.0f, 0, 0, kSpeedTimerMs, false,
             {{0, 0, 0, 0}, {kSpeedTimerMs, 0, 0, 1}})
      .Track(0x00400070, Key("Zone_Bell"), 1.0f, 0, 0, 400, false, {{0, 0, 0, 0}, {400, 0, 0, 1}})
      .Track(0x00400070, kEarnedAnimation, 1.0f, 0, 0, 400, false, {{0, 0, 0, 0}, {400, 0, 0, 1}})
      .Group(kCollectionNode, kLevelAnimRoot, origin)
      .Track(kCollectionNode, kCollectionAnimation, 1.0f, 0, 0, kCollectionMs, false,
             {{0, 0, 0, 0}, {kCollectionMs, 0, 0, 1}})
      .Group(kThermals, kDetail, origin)
      .Group(kThermal, kThermals, kThermalAt)
      .Group(kSteam, kThermals, kSteamAt);
  for (uint32_t id : {kThermal, kSteam}) {
    scene.UserParameter(id, 0x39c125da, "1000").UserParameter(id, 0x39c125db, "1000");
    scene.UserParameter(id, 0x2f5c6a9b, "1");
  }
  scene.UserParameter(kThermal, 0x39c125dc, "10000").UserParameter(kSteam, 0x39c125dc, "5000");
  scene.UserParameter(kSteam, 0x094ea14e, "true");
  scene.Group(kPad9, kDetail, kPad9At).Group(kPad10, kDetail, kPad10At);
  scene.Group(kCarryNode, 0, origin).Group(kFlockDecoration, kDetail, kFlockAt);
  {
    const float area1[3] = {10, 0, 0}, edge1[3] = {13, 0, 1}, area2[3] = {-10, 0, 0};
    const float drop[3] = {0, 20, 0}, dropEdge[3] = {1, 20, 0};
    scene.Group(kFlockNode, kDetail, kFlockAt)
        .Group(0x0d5151a1, kFlockNode, area1)
        .Group(0x0098d848, kFlockNode, edge1)
        .Group(0x10b32d36, kFlockNode, area2)
        .Group(0x0930ce40, kFlockNode, drop)
        .Group(0x20113981, kFlockNode, dropEdge);
    scene.UserParameter(0x0d5151a1, 0x0eae06ae, "2")
        .UserParameter(0x10b32d36, 0x0eae06ae, crowd)
        .UserParameter(kFlockNode, 0x0eae06ae, "7")
        .UserParameter(kFlockNode, 0x07744686, "VILLAGER")
        .UserParameter(kFlockNode, 0x304fe1a4, "10000")
        .UserParameter(kFlockNode, 0x2aa5f273, "200")
        .UserParameter(kFlockNode, 0x3346b95e, "ACH_FLOCK");
  }
  {
    const float items[5][3] = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {0, 5, 0}, {0, 10, 0}};
    scene.Group(kChallengeNode, kDetail, kChallengeAt);
    for (uint32_t i = 0; i < 5; ++i) scene.Group(0x00400080 + i, kChallengeNode, items[i]);
    scene.UserParameter(kChallengeNode, 0x07744686, "STARDUST")
        .UserParameter(kChallengeNode, 0x304fe1a4, "2000")
        .UserParameter(kChallengeNode, 0x2aa5f273, "100")
        .UserParameter(kChallengeNode, 0x0eae06ae, "4")
        .UserParameter(kChallengeNode, 0x19f138fd, "2")
        .UserParameter(kChallengeNode, 0x10b44f3b, "slow_motion");
  }
  if (moved) {
    scene.Group(kSky, kDetail, origin);
    for (int i = 0; i < 3; ++i)
      scene.Rect(kLevelSkyMeshes[i], kSky, -400, -400, 400, 400, static_cast<int16_t>(300 + i),
                 0xFF6080C0);
  }
  scene.Group(kZones, kDetail, origin);
  const char* audio[3] = {"AUDIO3", "AUDIO30", "AUDIO-30"};
  for (int i = 0; i < 3; ++i) {
    const float at[3] = {20.0f * i, kZoneY, kZoneZ};
    scene.Group(kZoneIds[i], kZones, at)
        .UserParameter(kZoneIds[i], 0x008f50e5, "400")
        .UserParameter(kZoneIds[i], 0x22e42e4a, "bell")
        .UserParameter(kZoneIds[i], 0x103c4f2e, audio[i])
        .UserParameter(kZoneIds[i], 0x029f4d71, "Zone_Bell");
  }
  scene.Group(kGroups, kDetail, origin).Group(kCrystalGroup, kGroups, kCrystalGroupAt);
  const float items[5][3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}};
  for (int i = 0; i < 5; ++i) {
    char name[32];
    snprintf(name, sizeof name, "Item0%dTransform", i + 1);
    scene.Group(Key(name), kCrystalGroup, items[i]);
  }
  scene.UserParameter(kCrystalGroup, 0x07744686, "crystal_blue")
      .UserParameter(kCrystalGroup, 0x304fe1a4, "1000")
      .UserParameter(kCrystalGroup, 0x2aa5f273, "100")
      .UserParameter(kCrystalGroup, 0x0eae06ae, crystalPool);
  const float boost2[3] = {5, 0, 0};
  scene.Group(kBoostGroup, kGroups, kBoostGroupAt)
      .Group(0x00400041, kBoostGroup, origin)
      .Group(0x00400042, kBoostGroup, boost2)
      .UserParameter(kBoostGroup, 0x07744686, "BOOST")
      .UserParameter(kBoostGroup, 0x304fe1a4, "2000")
      .UserParameter(kBoostGroup, 0x2aa5f273, "100")
      .UserParameter(kBoostGroup, 0x0eae06ae, "2");
  return scene.Build();
}

Bytes DisplayModel(uint32_t colour) {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00700000, 0xFF000000, 0)
      .Group(0x00700001, 0, origin)
      .Rect(0x00700002, 0x00700001, -1, -1, 1, 1, 0, colour);
  return scene.Build();
}

Bytes AnimatedMarker() {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00700000, 0xFF000000, 0)
      .Group(0x00700001, 0, origin)
      .Group(0x00700003, 0x00700001, origin)
      .Rect(0x00700002, 0x00700003, -1, -1, 1, 1, 0, 0xFFFFFF00)
      .Track(0x00700003, kMarkerShowAnimation, 1.0f, 0, 0, kMarkerShowMs, false,
             {{0, 0, 0, 0}, {kMarkerShowMs, 0, 0, 1}})
      .Track(0x00700003, kMarkerTakenAnimation, 1.0f, 0, 0, kMarkerTakenMs, false,
             {{0, 0, 0, 1}, {kMarkerTakenMs, 0, 0, 0}});
  return scene.Build();
}

Bytes GliderBody() {
  const float origin[3] = {0, 0, 0};
  const sw::Corner wing[4] = {
      {-1, 0, 0, 0xFFE03020}, {1, 0, 0, 0xFFE03020}, {1, 0, 1, 0xFFE03020}, {-1, 0, 1, 0xFFE03020}};
  const float left[3] = {-0.5f, 0, 0}, right[3] = {0.5f, 0, 0};
  sw::Scene scene;
  scene.World(0x00500000, 0xFF000000, 0)
      .Group(kBodyNode, 0, origin)
      .Group(kBank, kBodyNode, origin)
      .Group(kPitch, kBank, origin)
      .Group(kLeftTip, kPitch, left)
      .Group(kRightTip, kPitch, right)
      .Quad(0x00500007, kPitch, origin, wing)
      .Group(kShadow, kBodyNode, origin)
      .Group(kBodyAnim, kBodyNode, origin);
  for (const SlotAnimation& a : kBodyAnimations)
    scene.Track(kBodyAnim, a.id, 1.0f, 0, 0, a.ms, a.loop, {{0, 0, 0, 0}, {a.ms, 0, 0, 0}});
  return scene.Build();
}

Bytes StyleModel(uint32_t top, bool withLaunch) {
  const float origin[3] = {0, 0, 0}, carry[3] = {0, 0, -0.5f};
  sw::Scene scene;
  scene.World(0x00800000, 0xFF000000, 0)
      .Group(top, 0, origin)
      .Group(kCarryPoint, top, carry)
      .Group(kLaunchPoint, top, origin);
  if (withLaunch)
    scene.Track(kLaunchPoint, kLaunchAnimation, 1.0f, 0, 0, kLaunchMs, false,
                {{0, 0, 0, 0}, {kLaunchMs, kLaunchMove[0], kLaunchMove[1], kLaunchMove[2]}});
  return scene.Build();
}

Bytes WingModel(uint32_t top) {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00810000, 0xFF000000, 0).Group(top, 0, origin);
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

void AddLocalisedImages(packwriter::Pack& pack, const ImageSize* images, int count) {
  namespace pw = packwriter;
  for (uint32_t i = 0; i < 3; ++i) {
    // The sample pack's locale aggregate, its text and raw members kept.
    pw::Aggregate aggregate;
    const std::string text = pw::sample::kTexts[i];
    aggregate.members.push_back({BigPack::HandleIndex(pw::sample::kLocaleText), 0xF686AADC,
                                 Bytes(text.begin(), text.end()), 4});
    aggregate.members.push_back({BigPack::HandleIndex(pw::sample::kLocaleRaw), 0x374F8659,
                                 Bytes(16, static_cast<uint8_t>(i)), 6});
    for (int k = 0; k < count; ++k) {
      bool again = false;
      for (int j = 0; j < k; ++j) again = again || images[j].id == images[k].id;
      if (!again)
        aggregate.members.push_back({BigPack::HandleIndex(images[k].id), 0x374F8659,
                                     PlaceholderPng(images[k].width, images[k].height, 0xFFFFFFFF),
                                     4});
    }
    for (pw::Entry& e : pack.entries)
      if (e.index == BigPack::HandleIndex(pw::sample::kLocaleAggregateFirst + i))
        e.data = pw::BuildAggregate(aggregate);
  }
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
  add(kGliderWorld, kRaw, GliderWorld());
  add(kLevel0Scene, kRaw, Level0Scene());
  add(kLevel6Scene, kRaw, Level0Scene());
  add(kGliderBody, kRaw, GliderBody());
  add(kCrystalModel, kRaw, DisplayModel(0xFF4080FF));
  add(kBoostModel, kRaw, DisplayModel(0xFFFFC040));
  add(kStardustModel, kRaw, DisplayModel(0xFFFFFFFF));
  add(kSlowMotionModel, kRaw, DisplayModel(0xFF20FF20));
  add(kVillagerModel, kRaw, VillagerModel());
  add(kStyle0Model, kRaw, StyleModel(0x00800001, true));
  add(kStyle1Model, kRaw, StyleModel(0x00800002, false));
  add(kWing0Model, kRaw, WingModel(0x00810001));
  add(kWing1Model, kRaw, WingModel(0x00810002));
  for (uint32_t marker : kMarkerModels) add(marker, kRaw, DisplayModel(0xFFFFFF00));
  AddLocalisedImages(pack, kHudImages, 5);
  for (const ImageSize& image : kImages)
    add(image.id, kRaw, PlaceholderPng(image.width, image.height, 0xFF8000FF));
  const std::string wav = sound_writer::Wav(sound_writer::Tone(441, 440.0));
  add(kSound, 0xFD8A7754, Bytes(wav.begin(), wav.end()));
  return pack;
}

void AddOverlayImages(packwriter::Pack& pack, uint32_t first, uint32_t count) {
  constexpr uint32_t kRaw = 0x374F8659, kPngMime = 0xB7178678, kSurfaceMime = 0xFC31810D;
  (void)kRaw;
  pack.entries.push_back(
      packwriter::Entry{kOverlayPng & 0x7FFF,
                        kPngMime,
                        PlaceholderPng(kOverlayWidth, kOverlayHeight, 0x40C0FFFF),
                        4,
                        false,
                        {}});
  // A stored surface description: colour format A8B8G8R8 from the PNG entry.
  Bytes description;
  for (uint32_t v : {6u, 0x0F4404u, 14u, kOverlayPng})
    for (int i = 0; i < 4; ++i) description.push_back(static_cast<uint8_t>(v >> (8 * i)));
  for (uint32_t i = 0; i < count; ++i)
    pack.entries.push_back(
        packwriter::Entry{(first + i) & 0x7FFF, kSurfaceMime, description, 4, false, {}});
}

Bytes CutsceneWorld1() {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00400000, 0xFF102030, 0)
      .Group(0x00400001, 0, origin)
      .Track(0x00400001, Key("Cut_One"), 1.0f, 0, 0, kCutscene1Ms, false,
             {{0, 0, 0, 0}, {kCutscene1Ms, 10, 0, 0}});
  return scene.Build();
}

Bytes FinalWorld() {
  const float origin[3] = {0, 0, 0};
  constexpr uint32_t kTop = 0x00500001, kC15 = 0x00500002, kC3 = 0x00500003;
  sw::Scene scene;
  scene.World(0x00500000, 0xFF000000, 0).Group(kTop, 0, origin);
  for (uint32_t i = 0; i < 15; ++i) scene.Group(0x00500100 + i, kTop, origin);
  scene.Group(kC15, kTop, origin)
      .Group(0x00500200, kC15, origin)
      .Group(0x00500201, kC15, origin)
      .Sprite(kFinalSpriteA, kC15, origin, 0)
      .Group(kC3, kC15, origin)
      .Group(0x00500300, kC3, origin)
      .Group(0x00500301, kC3, origin)
      .Sprite(kFinalSpriteB, kC3, origin, 0)
      .Track(kTop, Key("Final_One"), 1.0f, 0, 0, kFinalMs, false,
             {{0, 0, 0, 0}, {kFinalMs, 0, 5, 0}});
  return scene.Build();
}

void AddControllerFixtures(packwriter::Pack& pack) {
  constexpr uint32_t kRaw = 0x374F8659, kPngMime = 0xB7178678, kSurfaceMime = 0xFC31810D;
  auto add = [&](uint32_t handle, uint32_t mime, const Bytes& data) {
    pack.entries.push_back(packwriter::Entry{handle & 0x7FFF, mime, data, 4, false, {}});
  };
  add(kCutsceneWorld1, kRaw, CutsceneWorld1());
  add(kFinalWorld, kRaw, FinalWorld());
  for (const ImageSize& image : {kFinalImageA, kFinalImageB})
    add(image.id, kRaw, PlaceholderPng(image.width, image.height, 0x20A040FF));
  const std::string wav = sound_writer::Wav(sound_writer::Tone(441, 660.0));
  for (uint32_t sound : kControllerSounds) add(sound, 0xFD8A7754, Bytes(wav.begin(), wav.end()));
  // Each overlay: its own PNG and a stored surface description naming it.
  uint32_t png = 0x03007F10;
  for (const ImageSize& image : kControllerOverlays) {
    add(png, kPngMime, PlaceholderPng(image.width, image.height, 0xC04080FF));
    Bytes description;
    for (uint32_t v : {6u, 0x0F4404u, 14u, png})
      for (int i = 0; i < 4; ++i) description.push_back(static_cast<uint8_t>(v >> (8 * i)));
    add(image.id, kSurfaceMime, description);
    ++png;
  }
}

Bytes OpeningScene() {
  const float eye[3] = {0, 0, 20};
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00400000, 0xFF102030, 0x00400002)
      .Group(kOpeningNode, 0, origin)
      .PerspectiveCamera(0x00400002, 0, eye, 60.0f, 1.5f, 1.0f, 100.0f)
      .Track(kOpeningNode, Key("Anim_Opening"), 1.0f, 0, 0, kOpeningMs, false,
             {{0, 0, 0, 0}, {kOpeningMs, 0, 5, 0}});
  return scene.Build();
}

Bytes StillScene() {
  const float eye[3] = {0, 0, 20};
  sw::Scene scene;
  scene.World(0x00400200, 0xFF000000, 0x00400202)
      .PerspectiveCamera(0x00400202, 0, eye, 60.0f, 1.5f, 1.0f, 100.0f);
  return scene.Build();
}

Bytes LoadingScene() {
  const float eye[3] = {0, 0, 20};
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00400100, 0xFF000000, 0x00400102)
      .Group(kLoadingTop, 0, origin)
      .PerspectiveCamera(0x00400102, 0, eye, 60.0f, 1.5f, 1.0f, 100.0f)
      .Group(0x00400011, kLoadingTop, origin)
      .Group(0x00400012, kLoadingTop, origin)
      .Group(kBarNode, kLoadingTop, origin)
      .Group(kLoadingPanel, kLoadingTop, origin)
      .Sprite(kLoadingSprite1, kLoadingTop, origin, 0)
      .Sprite(kLoadingSprite0, kLoadingPanel, origin, 0)
      .Track(kLoadingTop, Key("Anim_Loading"), 1.0f, 0, 0, kLoadingMs, false,
             {{0, 0, 0, 0}, {kLoadingMs, 0, 0, 1}})
      .Track(kBarNode, Key("Anim_Bar"), 1.0f, 0, 0, kBarMs, false,
             {{0, 0, 0, 0}, {kBarMs, 100, 0, 0}});
  return scene.Build();
}

void AddLoadingScreen(packwriter::Pack& pack) {
  constexpr uint32_t kRaw = 0x374F8659, kKeysetMime = 0x69E5D35C;
  pack.entries.push_back(
      packwriter::Entry{kOpeningScene & 0x7FFF, kRaw, OpeningScene(), 4, false, {}});
  pack.entries.push_back(
      packwriter::Entry{kLoadingScene & 0x7FFF, kRaw, LoadingScene(), 4, false, {}});
  pack.entries.push_back(packwriter::Entry{kStillScene & 0x7FFF, kRaw, StillScene(), 4, false, {}});
  const std::string wav = sound_writer::Wav(sound_writer::Tone(441, 660.0));
  pack.entries.push_back(packwriter::Entry{
      kOpeningSound & 0x7FFF, 0xFD8A7754, Bytes(wav.begin(), wav.end()), 4, false, {}});
  Bytes keys = {3, 0};
  for (uint32_t k : {kOpeningScene, kLoadingScene, packwriter::sample::kRaw})
    for (int i = 0; i < 4; ++i) keys.push_back(static_cast<uint8_t>(k >> (8 * i)));
  pack.entries.push_back(packwriter::Entry{kIntroBank & 0x7FFF, kKeysetMime, keys, 4, false, {}});
}

Bytes VillagerModel() {
  const float origin[3] = {0, 0, 0};
  sw::Scene scene;
  scene.World(0x00510000, 0xFF000000, 0)
      .Group(0x00510001, 0, origin)
      .Group(kMemberMarker, 0x00510001, origin);
  return scene.Build();
}

void AddSizedOverlayImage(packwriter::Pack& pack, uint32_t id, uint32_t width, uint32_t height) {
  constexpr uint32_t kPngMime = 0xB7178678, kSurfaceMime = 0xFC31810D;
  const uint32_t png = 0x03007E00 + (id & 0xFF);
  pack.entries.push_back(packwriter::Entry{
      png & 0x7FFF, kPngMime, PlaceholderPng(width, height, 0x80FF40FF), 4, false, {}});
  Bytes description;
  for (uint32_t v : {6u, 0x0F4404u, 14u, png})
    for (int i = 0; i < 4; ++i) description.push_back(static_cast<uint8_t>(v >> (8 * i)));
  pack.entries.push_back(packwriter::Entry{id & 0x7FFF, kSurfaceMime, description, 4, false, {}});
}

void AddPopupImages(packwriter::Pack& pack) {
  for (const ImageSize& image : kPopupImages)
    AddSizedOverlayImage(pack, image.id, image.width, image.height);
}

void AddFonts(packwriter::Pack& pack, const Bytes& face) {
  constexpr uint32_t kRaw = 0x374F8659;
  for (uint32_t id : {0x0300049Fu, 0x0300036Au, 0x030001D2u, 0x0300046Bu, 0x0300025Fu, 0x03000422u})
    pack.entries.push_back(packwriter::Entry{
        id & 0x7FFF, kRaw, Bytes{0, 0, 0, 0, 0, 16, 0, 2, 0, 0, 0, 0}, 4, false, {}});
  pack.entries.push_back(packwriter::Entry{0x030004DE & 0x7FFF, kRaw, face, 4, false, {}});
}

}  // namespace flightscenes
