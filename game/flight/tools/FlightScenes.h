// Fixtures of the flight game in the stand-in kit's scene format and a game
// pack that carries them: the title world (an island map with its level icons
// and intro animations), the glider's world with its camera rig, heads-up
// display and sky, level 0's landscape, the glider and its models, small
// animation scenes, images drawn by FlightArt, texts and sounds. The tests and
// the demos run over the same fixtures.
#ifndef VAYLO_FLIGHT_FLIGHTSCENES_H
#define VAYLO_FLIGHT_FLIGHTSCENES_H

#include <stdint.h>

#include <vector>

#include "FlightArt.h"
#include "PackWriter.h"
#include "SceneWriter.h"

namespace flightscenes {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kTitleWorld = 0x030004BB;
constexpr uint32_t kTitleCamera = 0x00100001;
// The title world: the camera rides on kIntroPart1Node, which intro part 1
// moves from the title view down to the level map view; the title group
// (kIntroPart2Node, the world's child 0) holds the emblem (its child 9) and the
// start plate (child 0 of its child 19) in front of the title view, and intro
// part 2 lifts it away.
// Level icons of the title world's level map, levels 0 to 6.
constexpr uint32_t kUnlockedIcons[7] = {0x09A63690, 0x36EFCEB7, 0x3785D3FE, 0x07E426BB,
                                        0x074E2174, 0x3947E3D3, 0x39DDE91A};
constexpr uint32_t kLockedIcons[7] = {0x30F4CA5F, 0x305EC518, 0x1037402F, 0x10CD4576,
                                      0x2E9CB543, 0x2E06AFFC, 0x128F554B};
// The camera's two views, both looking ahead (+y) 45 degrees down (kTitleLook):
// the level map from kMapEye, and the title from 90 units further back.
constexpr float kTitleLook[3] = {0, 0.70710678f, -0.70710678f};
constexpr float kMapEye[3] = {0, -115, 120};
constexpr float kTitleEye[3] = {kMapEye[0] - 90 * kTitleLook[0], kMapEye[1] - 90 * kTitleLook[1],
                                kMapEye[2] - 90 * kTitleLook[2]};
// The group holding the icons (each above its level's site on the island),
// and the two intro parts' animated groups.
constexpr uint32_t kIconGroup = 0x00100002;
constexpr uint32_t kIntroPart1Node = 0x00100003;
constexpr uint32_t kIntroPart2Node = 0x00100004;
constexpr uint32_t kIntroPart1Ms = 3000;
constexpr uint32_t kIntroPart2Ms = 2000;

// One controller ("Anim_Two") driving two nodes by tracks of 2000 and 3000 ms;
// a looping controller ("Anim_Loop") of 1000 ms moving a node from x 0 to x 100.
constexpr uint32_t kAnimationScene = 0x03000600;
constexpr uint32_t kTwoTrackNodeA = 0x00200001;
constexpr uint32_t kTwoTrackNodeB = 0x00200002;
constexpr uint32_t kLoopNode = 0x00200003;
constexpr uint32_t kPartsScene = 0x03000601;  // only "Anim_Two" (shared id) and "Anim_Other"

// Placeholder images (RGBA PNGs) and their sizes.
struct ImageSize {
  uint32_t id;
  uint32_t width, height;
};
// (Their pack indices lie apart from the game's image ids, 794 and 1428 among them.)
constexpr ImageSize kImages[] = {
    {0x03000D94, 48, 40}, {0x03000611, 300, 200}, {0x03001234, 16, 16}, {0x03000D1A, 20, 10}};
constexpr uint32_t kSound = 0x09000419;

// The glider's world: camera rig A (the world's child 0) > B (A's child 5) >
// C > camera, the sky box following the camera and the level-0 anchor at the
// origin. The rig's nodes turn about their authored axes (A z, B the heading's
// forward y, C (0, 0, -1)) so that roll 90 and pitch 90 are level; the camera
// sits kEyeBack behind and kEyeUp above C's pivot, turned to look ahead and
// kEyeTilt degrees down. The heads-up display hangs before the camera: its
// gauges are the sprites construction gives images (child path 5.0.0.0 from the
// world's first child, then 0.0, 3.0, 5.0, 7.0 and 13.0.0) with needles the
// gauge slots turn.
constexpr uint32_t kGliderWorld = 0x030003AE;
constexpr uint32_t kRigA = 0x2537bd48, kRigB = 0x18e20f21, kRigC = 0x0c8c60fa;
constexpr uint32_t kGliderCamera = 0x26a46f77;
constexpr uint32_t kSky = 0x3791f478, kSkyMesh = 0x316511d9, kLevel0Anchor = 0x3518cbfd;
constexpr float kEyeBack = 1.8f, kEyeUp = 1.1f, kEyeTilt = 12.0f;
// Level 0: overview and detail container; pads 0 (origin), 1 (x 20) and the
// trip-1 finish pad (x 40) at height kPadZ above the ground quad (z 0, x and y within
// kGroundHalf, past the world's bounds) of the collision group, a wall at x 100 (y within 50,
// z 0..50), a thermal and a steam column. Pad 1 carries two trip checkpoints.
constexpr uint32_t kLevel0Scene = 0x03000512;
constexpr uint32_t kOverview = 0x0de967a6, kDetail = 0x0ecb1339;
constexpr uint32_t kPad0 = 0x1f311015, kPad1 = 0x3b5c6914, kTrip1FinishPad = 0x031e7daf;
constexpr uint32_t kCollision = 0x0ffbf57f, kGround = 0x00400010, kWall = 0x00400011;
constexpr uint32_t kThermals = 0x07fe7c93, kThermal = 0x00400020, kSteam = 0x00400021;
constexpr float kPad1X = 20, kFinishX = 40, kWallX = 100;
// Pads stand on platforms this high above the ground.
constexpr float kPadZ = 30;
constexpr float kGroundHalf = 900;
// The level's other solids, in the collision group under kSolids: a tower under each pad (and
// where pad 0 stands when a level leaves it out) of radius kTowerRadius up to just under the pad,
// with a platform of radius kPlatformRadius on it (ids from kTowerFirst, tower then platform);
// the lake kLake, a disc about kLakeAt of radius 44 to 55; and kHillCount hills (cones of foot
// radius 72 to 85, ids from kHillFirst) whose foot centres and heights HillAt gives.
constexpr uint32_t kSolids = 0x00400200, kTowerFirst = 0x00400201, kLake = 0x0040020B;
constexpr uint32_t kHillFirst = 0x0040020C;
constexpr int kHillCount = 14;
constexpr float kTowerRadius = 0.22f, kPlatformRadius = 0.55f, kHillRadius = 85;
constexpr float kLakeAt[3] = {115, 115, 0.15f};
// Where the towers stand: pads 0, 1, the trip-1 finish pad, pads 9 and 10.
constexpr float kTowerAt[5][3] = {
    {0, 0, kPadZ}, {kPad1X, 0, kPadZ}, {kFinishX, 0, kPadZ}, {-130, -60, kPadZ}, {-100, 40, kPadZ}};
void HillAt(int i, float at[3], float* height);
// Thermal at (-50, 0, 0): 10 x 10 wide, 100 high, strength 1; steam column at
// (-50, 50, 0): 10 x 10 wide, 50 high, strength 1.
constexpr float kThermalAt[3] = {-50, 0, 0}, kSteamAt[3] = {-50, 50, 0};
// Collectibles of level 0 under their container: a "CRYSTAL_BLUE" group at
// (0, 100, 10) with items Item01..Item05Transform at (1, 0, 0), (2, 0, 0),
// (3, 0, 0), (0, 3, 0), (0, 0, 3) from it, window 10, radius 1 and a pool of
// 4; a "BOOST" group at (60, -60, 10) with two items at (0, 0, 0) and
// (5, 0, 0), window 20, radius 1 and a pool of 2; their display models.
constexpr uint32_t kGroups = 0x2e7108eb, kCrystalGroup = 0x00400030, kBoostGroup = 0x00400040;
constexpr float kCrystalGroupAt[3] = {0, 100, 10}, kBoostGroupAt[3] = {60, -60, 10};
constexpr uint32_t kCrystalModel = 0x03000459, kBoostModel = 0x03000391;
Bytes DisplayModel(uint32_t colour);
// Level 6 (its only trip is a speed trip): the level-0 scene again, at its
// own anchor, also at the origin.
constexpr uint32_t kLevel6Anchor = 0x0e6b53ad, kLevel6Scene = 0x0300050b;
// Fixed trigger zones of level 0 (boxes of half-size 4 centred 2 below
// (20 i, -60, 20)) with the audio texts "AUDIO3", "AUDIO30", "AUDIO-30"; the
// level-0 anchor has size 10, so its gate zones are columns of 6 and 8 about
// the origin.
constexpr uint32_t kZones = 0x0bd10bb6;
constexpr uint32_t kZoneIds[3] = {0x00400050, 0x00400051, 0x00400052};
constexpr float kZoneY = -60, kZoneZ = 20;
// The glider body: body > bank > pitch > wing tips, and the shadow.
constexpr uint32_t kGliderBody = 0x03000211;
constexpr uint32_t kBodyNode = 0x00500001, kBank = 0x2a908536, kPitch = 0x00500003;
constexpr uint32_t kLeftTip = 0x3d8c70ee, kRightTip = 0x0910ddc4, kShadow = 0x09c9738a;

// Glider animations (controller ids are the slots' animation ids), all
// driving kBodyAnim inside the body: idle loop (slot 0), customisation
// transition and idle loop (1, 2), flight loop (3, 4), stall loop (7), wing-tip strikes (8, 9),
// dive (13), low-speed warning (16), ground skim (20), landing gear (21), crashes (22, 23, 24, each
// its own length) and landing (25).
constexpr uint32_t kBodyAnim = 0x00500008;
struct SlotAnimation {
  int slot;
  uint32_t id;
  uint32_t ms;
  bool loop;
};
constexpr SlotAnimation kBodyAnimations[] = {
    {0, 0x124cfbf0, 1000, true},   {1, 0x13d8f87a, 500, false},   {2, 0x2f678059, 1000, true},
    {3, 0x0667230d, 1000, true},   {7, 0x0bab8eaa, 500, true},    {8, 0x16c31430, 400, false},
    {9, 0x1e993426, 400, false},   {13, 0x327d6a77, 400, false},  {16, 0x1dddcd33, 300, false},
    {20, 0x281b5ff3, 500, false},  {21, 0x296a559f, 300, false},  {22, 0x03d1759b, 800, false},
    {23, 0x381355ac, 1200, false}, {24, 0x2456aa02, 1600, false}, {25, 0x2ecd4c4e, 600, false}};
// Style models 0 (with carry point, launch point and a launch animation of
// kLaunchMs moving the launch point by kLaunchMove) and 1 (no launch
// animation); wing models 0 and 1.
constexpr uint32_t kStyle0Model = 0x03000508, kStyle1Model = 0x030002f3;
constexpr uint32_t kWing0Model = 0x03000235, kWing1Model = 0x0300032D;
constexpr uint32_t kCarryPoint = 0x2a9990c1, kLaunchPoint = 0x05b13b8f;
constexpr uint32_t kLaunchAnimation = 0x22129dd1;
constexpr uint32_t kLaunchMs = 600;
// The speed trip's label anchors in the glider world.
constexpr uint32_t kSpeedLabel = 0x1ccc6de4, kCheckpointLabel = 0x13102d36;
// In the pitch node's frame: forward 3 and up 4 for a level glider.
constexpr float kLaunchMove[3] = {-3, -4, 0};
Bytes StyleModel(uint32_t top, bool withLaunch);
Bytes WingModel(uint32_t top);
// Checkpoint markers of ordinary and speed trips: hoops of a colour.
constexpr uint32_t kMarkerModels[2] = {0x0300036e, 0x030004e9};
Bytes MarkerModel(uint32_t colour);
// A marker whose showing and taken animations (slots 34 and 35) move a child group.
constexpr uint32_t kMarkerShowAnimation = 0x3db9c1dc, kMarkerTakenAnimation = 0x0dfdce78;
constexpr uint32_t kMarkerShowMs = 300, kMarkerTakenMs = 400;
Bytes AnimatedMarker();
// Level 0's animation root (entry 19) carries the ambient loop (slot 32) and
// the exit gate (slot 44, kGateMs); camera rig A a child driven by the wind
// loop (slot 30).
constexpr uint32_t kLevelAnimRoot = 0x1ea119aa, kGateAnimation = 0x24aafc41;
constexpr uint32_t kGateMs = 400;
// Trip 1's finish-pad highlight (slot 38, 400 ms) on the same root.
constexpr uint32_t kTrip1Highlight = 0x30cdd87f;
// And the speed trip's timer (slot 36), kSpeedTimerMs long.
constexpr uint32_t kSpeedTimerAnimation = 0x042122fb;
constexpr uint32_t kSpeedTimerMs = 4000;
// Also there: the animation of the zones' "bell" action ("Zone_Bell", 400 ms)
// and the animation of achievement kEarnedAchievement (400 ms).
constexpr uint32_t kEarnedAchievement = 0x09E35A82, kEarnedAnimation = 0x23E41D59;
// And the animation the completed collections leave at its last frame (its own node).
constexpr uint32_t kCollectionNode = 0x004000A0, kCollectionAnimation = 0x1fb6fcde;
constexpr uint32_t kCollectionMs = 400;
// Ground patches of the two special surfaces in level 0's collision group,
// 1 unit above the ground: soft at x, y in [-180, -160], hard at [160, 180].
constexpr uint32_t kSurfaceSoft = 0x1196d856, kSurfaceHard = 0x2cbf4918;
// The heads-up display (under camera rig C) and its gauge sprites:
// altimeter, speed, thermal lamp, ability gauge and the wind plate.
constexpr uint32_t kHudTop = 0x00600100;
constexpr uint32_t kHudSprites[5] = {0x00600201, 0x00600202, 0x00600203, 0x00600204, 0x00600205};
constexpr ImageSize kHudImages[5] = {{0x23ff02af, 64, 64},
                                     {0x23ff0494, 64, 64},
                                     {0x23ff044b, 40, 40},
                                     {0x23ff044b, 40, 40},
                                     {0x23ff031f, 112, 20}};
// Where the altimeter, the speed gauge, the thermal lamp, the ability gauge
// and the wind plate sit on a 480 x 320 screen (pixels): clear of one another
// and of the glider tab (120 x 26 in the bottom-left corner).
constexpr int kAltimeterAt[2] = {62, 258}, kSpeedGaugeAt[2] = {418, 266};
constexpr int kLampAt[2] = {150, 280}, kAbilityGaugeAt[2] = {348, 288},
              kWindPlateAt[2] = {240, 302};
// The title world's images: the 14 icons (unlocked levels 0..6, then locked),
// the emblem and the start plate.
constexpr uint32_t kIconImages[14] = {0x23FF0466, 0x23FF0465, 0x23FF0468, 0x23FF0467, 0x23FF046A,
                                      0x23FF0469, 0x23FF046D, 0x23FF028F, 0x23FF02AA, 0x23FF03D2,
                                      0x23FF04AF, 0x23FF0272, 0x23FF014C, 0x23FF0435};
constexpr uint32_t kIconSide = 48;
constexpr uint32_t kEmblemImage = 0x23FF0368, kStartImage = 0x23FF0167;
// Where the start plate sits on a 480 x 320 screen (the start area's middle),
// and the emblem's middle row (it is centred across).
constexpr int kStartPlateAt[2] = {400, 282};
constexpr int kEmblemAt = 32;

// The PNG of a localised image of the game (icons, gauges, emblem), drawn
// at its size; any other id gets a plain placeholder of the size.
Bytes LocalisedPng(const ImageSize& image);
// The members every locale aggregate of a pack carries for the game: the
// texts of kTexts and the localised images (0x23FF....: gauges, icons,
// emblem, start plate, the final's banner and continue plate).
std::vector<packwriter::Member> LocalisedMembers();
// The game's own texts the demos show (English, in every locale).
struct Text {
  uint32_t id;
  const char* text;
};
extern const Text kTexts[5];
// The menus', achievements' and customisation's texts (headings, captions,
// item names; generated names for the achievement titles), in every locale.
std::vector<Text> ScreenTexts();

// withLevel2 adds level 2's anchor at the origin (its scene: kLevel2Scene).
Bytes GliderWorld(bool withLevel2 = false);
constexpr uint32_t kLevel2Anchor = 0x0c133e91, kLevel2Scene = 0x0300050d;
// The anchors and scenes of levels 0..6.
constexpr uint32_t kLevelAnchors[7] = {0x3518cbfd, 0x0b7d394a, 0x0c133e91, 0x3356bc28,
                                       0x32c0b6e1, 0x0dd54e66, 0x0e6b53ad};
constexpr uint32_t kLevelScenes[7] = {0x03000512, 0x03000511, 0x0300050d, 0x0300050c,
                                      0x0300050f, 0x0300050e, 0x0300050b};
// The glider's world with the anchors of levels 1..5 whose bits (1 << level) are set.
Bytes GliderWorldWith(unsigned levels);
// Levels 1..5 as well in a pack: their anchors in the glider's world and the level-0 scene
// under each of their scene ids.
void AddEveryLevel(packwriter::Pack& pack);
// withPad0 false leaves pad 0 out; crystalPool is the crystal group's pool
// text; crowd the member count the flock's second area asks for.
// moved offsets the collision group by kMovedCollisionAt and gives the level
// its own sky (entry 23) with the three meshes kLevelSkyMeshes.
Bytes Level0Scene(bool withPad0 = true, const char* crystalPool = "4", const char* crowd = "1",
                  bool moved = false);
constexpr float kMovedCollisionAt[3] = {10, 0, 5};
constexpr uint32_t kLevelSkyMeshes[3] = {0x3f1a2295, 0x0c7c79e8, 0x2a511d02};
Bytes GliderBody();
Bytes TitleWorld();
Bytes AnimationScene();
Bytes PartsScene();
// An RGBA PNG of the size, one colour.
Bytes PlaceholderPng(uint32_t width, uint32_t height, uint32_t rgba);
// A PNG of the overlay image id drawn at the size (pause button, panels,
// arrows, ...); unknown ids get a panel.
Bytes OverlayPng(uint32_t id, uint32_t width, uint32_t height);
// The game's scenes, models and a sound (not the locale members, fonts or
// overlays) added to a pack.
void AddGameContent(packwriter::Pack& pack);
// The foundation's sample pack with the game's content, its locale members,
// the test scenes and placeholder images added.
packwriter::Pack GamePack();
// The key of a scene object's name (the game's rule for user IDs and settings keys).
uint32_t Key(const char* name);
// count overlay images (render surfaces of one shared 8 x 6 PNG) under the
// ids first, first + 1, ...
constexpr uint32_t kOverlayPng = 0x03007F00;
constexpr uint32_t kOverlayWidth = 8, kOverlayHeight = 6;
void AddOverlayImages(packwriter::Pack& pack, uint32_t first, uint32_t count);
// The opening, cutscene 1 and the final show the island from afar as the
// loading scene does (below): the sea up to the horizon, the sandy shore and
// the green hill, under a sky of the scene's own (the world's background),
// seen by a camera 20 units before them; with the sun in the sky and a glider
// flying, which their animation moves along a path from its first point to
// its second.
constexpr uint32_t kSunColour = 0xFFFFE070u;
// Cutscene world 1: one controller ("Cut_One") whose animation 0 lasts
// kCutscene1Ms: the glider climbs past the shore under the day's sky
// (kLoadingSkyColour) while the camera rig drifts along the shore.
constexpr uint32_t kCutsceneWorld1 = 0x030001E0;
constexpr uint32_t kCutscene1Ms = 3000;
constexpr uint32_t kCutsceneRig = 0x00400001, kCutsceneCamera = 0x00400002;
constexpr uint32_t kCutsceneGlider = 0x00400006;
constexpr float kCutsceneGliderPath[2][3] = {{-10, -6, 10}, {9, 1, 4}};
// The final world: child 2 of child 15 of child 0, and child 2 of child 3 of
// that, are sprites that get the images kFinalImageA (the banner, at the top
// middle of the screen) and kFinalImageB (the continue plate, in the continue
// area), both dropping into place during the first half of its controller
// ("Final_One", kFinalMs); the glider comes home from the right under the
// evening sky kFinalSky.
constexpr uint32_t kFinalWorld = 0x0300043B;
constexpr uint32_t kFinalMs = 2000;
constexpr uint32_t kFinalSpriteA = 0x00500010;
constexpr uint32_t kFinalSpriteB = 0x00500020;
constexpr ImageSize kFinalImageA = {0x23FF036B, 160, 64};
constexpr ImageSize kFinalImageB = {0x23FF0292, 96, 40};
constexpr uint32_t kFinalSky = 0xFFE8A0A8u;
constexpr uint32_t kFinalCamera = 0x00500403, kFinalGlider = 0x00500404;
constexpr float kFinalGliderPath[2][3] = {{14, 3, 8}, {-2, -1, 6}};
// Where the sprites rest on a 480 x 320 screen, kFinalSpriteDistance before the camera.
constexpr int kFinalBannerAt[2] = {240, 60}, kFinalContinueAt[2] = {380, 297};
constexpr float kFinalSpriteDistance = 2;
// Sounds of audio slots 0-5 and 31 (0x09000419, slot 4, is kSound).
constexpr uint32_t kControllerSounds[] = {0x09000181, 0x09000183, 0x09000182,
                                          0x0900017F, 0x0900015C, 0x0900029D};
// Overlay images of the controller, its menus and popups (pause button on and
// off, menu background, back button, resume image, the information popup's
// background, the customisation panel and the first trip's image) at known
// sizes, drawn by OverlayPng.
constexpr ImageSize kControllerOverlays[] = {{594, 48, 40},   {1073, 48, 40}, {611, 400, 296},
                                             {1010, 40, 40},  {1279, 64, 32}, {1235, 200, 60},
                                             {395, 240, 240}, {1105, 40, 40}};
Bytes CutsceneWorld1();
Bytes FinalWorld();
// The cutscene and final worlds, the sounds and overlay images above.
void AddControllerFixtures(packwriter::Pack& pack);
// The achievements' and the customisation's pictures (AddControllerFixtures
// adds them): the page arrows and the close button, each earned cell a gem of
// its own colour, each not yet earned the grey padlock (kCellSide square), the
// crystals, the wing icons (kCellSide + 4: wings chevrons, styles gems) and
// the stat bars.
constexpr uint32_t kCellSide = 36;
constexpr uint32_t kAchievementLocked = 794, kCustomizeLocked = 842, kCloseButton = 294;
constexpr uint32_t kPageArrows[2] = {1328, 843};
flightart::Image ScreenArt(uint32_t id);
// The six game fonts' records (size 16, line spacing 2) and the TrueType face.
void AddFonts(packwriter::Pack& pack, const Bytes& face);

// The intro's loading scenes: an opening (one animation of kOpeningMs: dawn,
// kOpeningSky, the sun at kOpeningSunAt in the view's plane and the glider
// sweeping in over the sea towards the island on kOpeningNode) and the
// loading scene (animation 0 of kLoadingMs, animation 1 the kBarMs progress
// bar; sprites at child 0 of child 3 of child 0 and child 4 of child 0).
constexpr uint32_t kOpeningScene = 0x03000325;
constexpr uint32_t kLoadingScene = 0x030003D8;
constexpr uint32_t kOpeningMs = 3000, kLoadingMs = 2000, kBarMs = 1000;
constexpr uint32_t kOpeningNode = 0x00400001;
constexpr uint32_t kOpeningSky = 0xFFF4D2B4u;
constexpr float kOpeningSunAt[2] = {9, 6};
constexpr float kOpeningGliderPath[2][3] = {{-13, -6, 9}, {2, 0, 3}};
constexpr uint32_t kLoadingTop = 0x00400010;
constexpr uint32_t kLoadingPanel = 0x00400013;
constexpr uint32_t kLoadingSprite0 = 0x00400020;
constexpr uint32_t kLoadingSprite1 = 0x00400021;
constexpr uint32_t kBarNode = 0x00400030;
// The loading scene's picture: the island from afar (a green hill, its shore
// at the bottom) on the sea below a light sky.
constexpr uint32_t kLoadingSkyColour = 0xFF8CC8F0u, kLoadingSea = 0xFF1E5AA0u;
constexpr uint32_t kLoadingIsland = 0xFF2E8A3Cu, kLoadingShore = 0xFFD8C890u;
constexpr uint32_t kOpeningSound = 0x09000388;
// A bank of three resources (the two scenes and the sample raw block).
constexpr uint32_t kIntroBank = 0x05000101;
constexpr uint32_t kStillScene = 0x03000326;  // a world and camera, no animations
Bytes OpeningScene();
Bytes StillScene();
Bytes LoadingScene();
// The loading scenes, the opening's sound and the bank.
void AddLoadingScreen(packwriter::Pack& pack);

// Level 0's flock (entry 12) at kFlockAt inside the detail container, with
// "VILLAGER" members, reach 2, window 100 and a completion achievement; area 1
// at (10, 0, 0) from it of radius 3 and height 1 with two members, area 2 at
// (-10, 0, 0) without an edge (radius 0) asking for the Level0Scene's crowd;
// the drop point at (0, 20, 0) of radius 1. The decoration node (entry 13), a
// free carry-point node at the scene's root, and pads 9 and 10.
constexpr uint32_t kFlockNode = 0x2ef7e225;
constexpr uint32_t kFlockDecoration = 0x333e8d35;
constexpr uint32_t kCarryNode = 0x00400070;
constexpr float kFlockAt[3] = {-100, -100, 20};
constexpr float kDropAt[3] = {-100, -80, 20};
constexpr uint32_t kPad9 = 0x27ae4c9b, kPad10 = 0x32ea84cf;
constexpr float kPad9At[3] = {kTowerAt[3][0], kTowerAt[3][1], kPadZ};
constexpr float kPad10At[3] = {kTowerAt[4][0], kTowerAt[4][1], kPadZ};
// The timed-challenge group (entry 17): five "STARDUST" items at (0, 0, 0),
// (5, 0, 0), (10, 0, 0), (0, 5, 0) and (0, 10, 0) from kChallengeAt, window
// 20, radius 1, a pool of 4, two of them slow-motion items of type "slow_motion".
constexpr uint32_t kChallengeNode = 0x040d60cb;
constexpr float kChallengeAt[3] = {-100, 80, 30};
constexpr uint32_t kStardustModel = 0x03000242, kSlowMotionModel = 0x03000143;
constexpr uint32_t kVillagerModel = 0x0300035b;
constexpr uint32_t kMemberMarker = 0x20f917d1;
Bytes VillagerModel();

// Overlay images of the popups at known sizes (each its own PNG).
constexpr ImageSize kPopupImages[] = {{1235, 200, 60}, {611, 400, 280}, {395, 240, 240},
                                      {1095, 40, 40},  {1328, 24, 24},  {843, 24, 24},
                                      {294, 30, 30}};
void AddSizedOverlayImage(packwriter::Pack& pack, uint32_t id, uint32_t width, uint32_t height);
void AddPopupImages(packwriter::Pack& pack);

}  // namespace flightscenes

#endif  // VAYLO_FLIGHT_FLIGHTSCENES_H
