// The flight game's demo scripts.
#include "FlightDemo.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "CApp.h"
#include "CGameApp.h"
#include "AchievementsPopup.h"
#include "CResBank.h"
#include "CRootNode.h"
#include "CSwerveProgressScreen.h"
#include "CustomizePopup.h"
#include "Craft.h"
#include "FernixGame.h"
#include "VIdirorOdov.h"
#include "FlightScenes.h"
#include "JNILink.h"
#include "KitEvents.h"
#include "Menu.h"
#include "ShellApp.h"
#include "UI.h"
#include "m3g/kit.h"

namespace flightdemo {

namespace {

// The application's root runs the game's host node alone, as the game screen does.
class GameRoot : public CRootNode {
 public:
  // The destructor names its own class's Stop because virtual dispatch no longer reaches a further
  // derived class here. After an earlier Stop the pointer is null and the call does nothing.
  ~GameRoot() override { GameRoot::Stop(); }
  // The new node is kept even when its own Start reports a failure, so Stop is still what frees
  // it. A second Start needs a Stop in between, as the pointer is simply overwritten.
  int Start() override {
    m_game = new VIdirorOdov();
    return m_game->Start();
  }
  // The node is stopped before it is deleted, and the pointer is cleared so that later updates,
  // renders and events fall through to 0 instead of reaching a freed node.
  void Stop() override {
    if (m_game == nullptr) return;
    m_game->Stop();
    delete m_game;
    m_game = nullptr;
  }
  int HandleUpdate(int ms) override { return m_game != nullptr ? m_game->HandleUpdate(ms) : 0; }
  int HandleRender() override { return m_game != nullptr ? m_game->HandleRender() : 0; }
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override {
    return m_game != nullptr ? m_game->HandleEvent(id, p1, p2) : 0;
  }

  VIdirorOdov* m_game = nullptr;
};

// The resting hold the game calibrates to (16.16), and how far a full turn tilts sideways.
constexpr int kRestX = -36044, kRestZ = -52429;  // -0.55, -0.8
// At 1.0 a turn of 0.5 tilts the sample's y by half a unit, 32768 in 16.16. Frame takes the root
// of 1 - y * y, so this factor times Steer's limit of 0.95 must not exceed 1.
constexpr float kTurnTilt = 1.0f;

void Note(std::string* log, const std::string& line) {
  if (log != nullptr) *log += line + "\n";
}

// Hands ok back unchanged, so a script can log a step and branch on it in one expression. Both
// outcomes are logged; steps skipped by a short-circuiting && leave no line.
bool Step(std::string* log, bool ok, const std::string& what) {
  Note(log, (ok ? "" : "FAILED: ") + what);
  return ok;
}

// From the level map, level 0's icon starts the level; the fade comes back on
// the glider on pad 0.
bool StartLevel0(Session& s, std::string* log) {
  FernixGame* game = s.game();
  s.Tap(game->m_iconX[0], game->m_iconY[0]);
  // The state and the fade are both awaited, so the caller's next tap or picture comes on a clear
  // screen and not during the transition.
  return Step(log,
              s.FramesUntil(
                  [&] {
                    return game->getState() == FernixGame::kPlay &&
                           game->getFadeStatus() == UI::kClear;
                  },
                  300),
              "level 0's icon starts the level");
}

// A tap on the glider resting on its pad launches it.
bool Launch(Session& s, std::string* log) {
  // The position is looked up at the moment of the tap, and a glider off the screen ends the step
  // before any tap is sent with the -1 placeholders.
  int x = -1, y = -1;
  if (!Step(log, s.GliderOnScreen(&x, &y), "the glider is on the screen")) return false;
  s.Tap(x, y);
  return Step(log, s.FramesUntil([&] { return s.craft()->state() == Craft::kStateFlying; }, 400),
              "a tap on the glider launches it");
}

}  // namespace

Session::Session(int width, int height)
    : m_width(width), m_height(height), m_shell(new shelltest::ShellApp(width, height)) {}

Session::~Session() = default;

// Returns 0 or the shell's own error code. The caller's change runs last on the pack, so it sees,
// and can replace, everything added before it, and the shell starts on the result.
int Session::Start(const std::function<void(packwriter::Pack&)>& change) {
  // A missing font file is no error: the stream yields no bytes, face stays empty and the pack
  // goes on without the fonts.
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  // The extra parentheses round the first iterator keep the line from being parsed as the
  // declaration of a function.
  const flightscenes::Bytes face((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  packwriter::Pack pack = flightscenes::GamePack();
  if (!face.empty()) flightscenes::AddFonts(pack, face);
  flightscenes::AddControllerFixtures(pack);
  flightscenes::AddLoadingScreen(pack);
  if (change != nullptr) change(pack);
  const int started = m_shell->Start(pack);
  if (started != 0) return started;
  // The shell's Start has to come first, since it is its root node that is swapped here. The new
  // root has no game until its own Start runs, so game() may still be null when this returns.
  delete m_shell->app->m_rootNode;
  m_shell->app->m_rootNode = new GameRoot();
  return 0;
}

// The tilt sample is reported before the tick, so that it is there for the frame it is meant for.
// Until Hold or Steer is called no sample is sent. True needs both a tick that returns 0 and a
// game that exists.
bool Session::Frame(int ms) {
  if (m_steering) {
    // A unit sample (y the turn): the glider's pitch is the change of the sample's x across its
    // side of the circle, whose span is sqrt(1 - y * y), from the resting hold's, per half range
    // (0.45).
    const float y = m_turn * kTurnTilt;
    // With y = 0.6 the span is 0.8: the more the sample leans into the turn, the less room x and z
    // have left on the unit sphere.
    const float span = sqrtf(1 - y * y);
    // The resting x scaled to a unit sample: -0.55 / sqrt(0.3025 + 0.64) is about -0.567. The
    // casts come before the products because kRestZ squared, about 2.75 billion, does not fit a
    // 32-bit int.
    const float restX =
        kRestX / sqrtf(static_cast<float>(kRestX) * kRestX + static_cast<float>(kRestZ) * kRestZ);
    // With no turn, pitch 0 gives the resting -0.567, pitch 0.25 gives about -0.454, and pitch -1
    // would give -1.017 and is held at -1. Positive pitch moves x towards 0, which the crash
    // script uses as nose down.
    const float x = std::clamp(m_pitch * 0.45f + restX * span, -span, 0.0f);
    // At x = -span the difference is zero in theory but can round to just below it; the max keeps
    // the root from becoming NaN, which has no defined conversion to int. The minus keeps z on the
    // same side as the resting hold.
    const float z = -sqrtf(std::max(0.0f, 1 - y * y - x * x));
    JNILink_reportAccelerometerPosition(static_cast<int>(x * 65536), static_cast<int>(-y * 65536),
                                        static_cast<int>(z * 65536));
  } else if (m_holding) {
    // The host node turns the sample's y round: tilting to the left reports a negative y.
    JNILink_reportAccelerometerPosition(kRestX, static_cast<int>(-m_turn * kTurnTilt * 65536),
                                        kRestZ);
  }
  return JNILink_tickAndDraw(ms) == 0 && game() != nullptr;
}

// The condition is asked before each frame and once more after the loop, so one that already holds
// costs no frame and one met by the last frame still counts. It must give the same answer when
// asked twice without a frame between. A failed frame ends the wait at once.
bool Session::FramesUntil(const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit && !done(); ++i)
    if (!Frame()) return false;
  return done();
}

// Press and release go out together with no frame between them, so the game gets both before its
// next tick.
void Session::Tap(int x, int y) {
  JNILink_pointerPressed(x, y);
  JNILink_pointerReleased(x, y);
}

// Clears m_steering because Frame tests that flag first. Only y changes under Hold, x and z
// staying at the resting values, so the sample is longer than a unit once turned.
void Session::Hold(float turn) {
  m_holding = true;
  m_steering = false;
  m_turn = std::clamp(turn, -1.0f, 1.0f);
}

// Takes precedence over an earlier Hold until Hold is called again. The turn stops at 0.95, where
// the span is still about 0.31; at 1 it would be 0 and pitch could change nothing.
void Session::Steer(float turn, float pitch) {
  m_steering = true;
  m_turn = std::clamp(turn, -0.95f, 0.95f);
  m_pitch = std::clamp(pitch, -1.0f, 1.0f);
}

// Read from the host node's static member, not from the session, so the pointer can change between
// frames and is null while no game runs.
FernixGame* Session::game() const { return VIdirorOdov::m_fernixGame; }

Craft* Session::craft() const { return game() != nullptr ? game()->m_craft : nullptr; }

// The result is not limited: 90 degrees off gives 2.25, which Hold and Steer clamp. Without a
// craft it is 0, straight ahead.
float Session::TurnTowards(float x, float y) const {
  const Craft* c = craft();
  if (c == nullptr) return 0;
  const float* p = c->position();
  // Heading 0 points along +y and grows towards -x, hence p[0] - x. A target 10 units towards -x
  // bears 90 degrees, so heading 60 leaves an error of 30 and a turn of 0.75. The loops below
  // choose the short way round: bearing 10 at heading 350 is -340, which becomes 20.
  float error = atan2f(p[0] - x, y - p[1]) * 180 / 3.14159265f - c->heading();
  while (error > 180) error -= 360;
  while (error < -180) error += 360;
  return error / 40;
}

// A negative pad accepts any pad. The fade is part of the answer, so a glider already placed under
// a faded screen does not count yet. game() can be used there because a craft implies a game.
bool Session::RestsOnPad(int pad) const {
  const Craft* c = craft();
  return c != nullptr && c->state() == Craft::kStateOnPad && (pad < 0 || c->pad() == pad) &&
         game()->getFadeStatus() == UI::kClear;
}

// False covers a missing craft, world or body node as well as a position outside the screen; x and
// y are meaningful only on true.
bool Session::GliderOnScreen(int* x, int* y) const {
  Craft* c = craft();
  if (c == nullptr || c->world() == nullptr) return false;
  m3g::IObject3D* body = c->world()->find(static_cast<int32_t>(flightscenes::kBodyNode));
  if (body == nullptr) return false;
  const bool placed = c->ScreenPosition(static_cast<m3g::INode*>(body), x, y);
  // Gives back the reference that find returned, once the position has been worked out and before
  // the bounds decide the result.
  body->Release();
  return placed && *x >= 0 && *y >= 0 && *x < m_width && *y < m_height;
}

bool TitleToLevelMap(Session& s, const std::function<void(const Shot&)>& onShot, std::string* log) {
  // Frame returns false while there is no game, so this wait succeeds only if the game is already
  // there or appears with the first frame.
  bool ok = Step(log, s.FramesUntil([&] { return s.game() != nullptr; }, 5), "the game starts");
  // The && keeps game() from being dereferenced when the step before it failed.
  ok = ok && Step(log, s.game()->getState() == FernixGame::kTitle, "on its title");
  if (!ok) return false;
  for (int i = 0; i < 10; ++i) s.Frame();
  onShot({"flight_title",
          "the title: the island map with its level icons, the emblem and the "
          "start plate"});
  s.Tap(s.ScreenX(flightscenes::kStartPlateAt[0]), s.ScreenY(flightscenes::kStartPlateAt[1]));
  ok = Step(log, s.FramesUntil([&] { return s.game()->getState() == FernixGame::kLevelMap; }, 600),
            "the start plate plays the intro into the level map");
  if (!ok) return false;
  for (int i = 0; i < 5; ++i) s.Frame();
  onShot({"flight_level_map",
          "the level map: the island with each level's icon over its site, "
          "level 0 unlocked, and the pause button"});
  return true;
}

// Must begin on the level map with the fade clear, and leaves the game on pad 0 with the
// customisation grid open.
bool AchievementsAndCustomisation(Session& s, const std::function<void(const Shot&)>& onShot,
                                  std::string* log) {
  FernixGame* game = s.game();
  // The level map menu's achievements item: the popup slides in over the map.
  game->handleEvent(flight::kEventAchievements, -1, -1, -1, nullptr, nullptr, -1);
  auto browsing = [&] {
    return game->m_achievementsPopup != nullptr &&
           game->m_achievementsPopup->state() == AchievementsPopup::kBrowsing;
  };
  bool ok = Step(log, s.FramesUntil(browsing, 200), "the achievements slide in");
  if (!ok) return false;
  for (int i = 0; i < 3; ++i) s.Frame();
  onShot({"flight_achievements",
          "the achievements over the level map: the heading between its page arrows, "
          "a grid of padlocked cells with their titles and the close button"});
  // Its close button, then the menu's back button, return to the level map.
  int x = 0, y = 0;
  // The popup is asked for its button's centre while it is still browsing; closing it clears the
  // game's pointer, which the next wait checks.
  game->m_achievementsPopup->closeCentre(&x, &y);
  s.Tap(x, y);
  ok = Step(log,
            s.FramesUntil(
                [&] {
                  return game->m_achievementsPopup == nullptr && game->getMenu() != nullptr &&
                         game->getMenu()->getState() == Menu::kOpen;
                },
                300),
            "the close button brings back the menu");
  if (!ok) return false;
  // The tap needs the open menu that the wait above has just confirmed, both for the pointer and
  // for the button to respond.
  s.Tap(game->getMenu()->getBackX(), game->getMenu()->getBackY());
  ok = Step(
      log,
      s.FramesUntil(
          [&] {
            // A menu that is gone and a menu that is closed both count, since either leaves the
            // map free for the tap on the icon.
            return game->getState() == FernixGame::kLevelMap &&
                   game->getFadeStatus() == UI::kClear &&
                   (game->getMenu() == nullptr || game->getMenu()->getState() == Menu::kClosed);
          },
          300),
      "the menu's back button returns to the level map");
  if (!ok) return false;
  for (int i = 0; i < 5; ++i) s.Frame();
  // Level 0's icon: on pad 0 the glider tab shows; a tap on it opens the customisation.
  s.Tap(game->m_iconX[0], game->m_iconY[0]);
  ok = Step(log,
            s.FramesUntil(
                [&] {
                  return game->getState() == FernixGame::kPlay &&
                         game->getFadeStatus() == UI::kClear && game->m_customizePopup != nullptr &&
                         game->m_customizePopup->state() == CustomizePopup::kTab;
                },
                400),
            "on pad 0 the glider tab shows");
  if (!ok) return false;
  // The tab sits at the bottom edge, so its height is measured upwards: 10 layout units, scaled,
  // are taken from the screen's height.
  s.Tap(s.ScreenX(60), s.height() - s.ScreenY(10));
  ok = Step(log,
            s.FramesUntil(
                [&] {
                  return game->m_customizePopup != nullptr &&
                         game->m_customizePopup->state() == CustomizePopup::kGrid;
                },
                300),
            "a tap on the tab slides up the customisation");
  if (!ok) return false;
  for (int i = 0; i < 3; ++i) s.Frame();
  onShot({"flight_customisation",
          "the customisation panel over the glider on pad 0: its tab, the wings heading "
          "between its page arrows and a grid of wing icons with their names"});
  return true;
}

// Begins on the level map. Pictures 00 and 01 come before steering, 02 to 04 during the flight,
// and 05 and 06 at the landing.
bool GliderFlight(Session& s, const std::function<void(const Shot&)>& onShot, std::string* log) {
  bool ok = StartLevel0(s, log);
  if (!ok) return false;
  Craft& craft = *s.craft();
  s.Hold(0);
  for (int i = 0; i < 60; ++i) s.Frame();  // the first flight's tip slides in
  onShot({"glider_frame_00",
          "on pad 0: the glider on its tower, the first flight's tip, the "
          "glider tab and the gauges"});
  if (!Launch(s, log)) return false;
  for (int i = 0; i < 20; ++i) s.Frame();
  onShot({"glider_frame_01", "launched: the glider flying off the pad"});
  // Steer to pad 1 by tilting: turn towards its bearing, level otherwise.
  const Craft::Pad& pad = craft.padAt(0, 1);
  // Numbering starts at 2 because two pictures are already taken.
  int shots = 2, frames = 0;
  auto steer = [&] { s.Hold(s.TurnTowards(pad.position[0], pad.position[1])); };
  ok = Step(
      log,
      s.FramesUntil(
          [&] {
            // The flying states are ordered up to kStateStalled, so anything above it ends the
            // flight. Returning before steer() also means the extra call at the end of FramesUntil
            // neither steers nor counts again.
            if (craft.state() > Craft::kStateStalled) return true;  // landing, or a crash
            steer();
            // The count rises on each poll, giving pictures at 70, 140 and 210. A shorter flight
            // leaves numbers out, and the limit keeps 05 for the landing.
            if (++frames % 70 == 0 && shots <= 4) {
              char name[32];
              snprintf(name, sizeof name, "glider_frame_%02d", shots++);
              onShot({name, "flying: the glider turning and heading for pad 1 over the landscape"});
            }
            return false;
          },
          2000) &&
          craft.state() == Craft::kStateLanding,
      "tilting brings the glider down onto pad 1");
  if (!ok) return false;
  s.Hold(0);
  for (int i = 0; i < 40; ++i) s.Frame();
  onShot({"glider_frame_05", "landing: the glider settling onto pad 1"});
  ok = Step(log, s.FramesUntil([&] { return s.RestsOnPad(1); }, 400), "the glider rests on pad 1");
  if (!ok) return false;
  for (int i = 0; i < 60; ++i) s.Frame();
  onShot({"glider_frame_06", "landed on pad 1: its trip's checkpoint marker and its popup"});
  return true;
}

bool CrashAndRespawn(Session& s, const std::function<void(const Shot&)>& onShot, std::string* log) {
  if (!StartLevel0(s, log)) return false;
  Craft& craft = *s.craft();
  // Steer and not Hold, because the dive needs pitch as well as turn; (0, 0) is the level resting
  // attitude.
  s.Steer(0, 0);
  for (int i = 0; i < 20; ++i) s.Frame();
  if (!Launch(s, log)) return false;
  // Nose down, turned towards the foot of pad 1's tower.
  const Craft::Pad& pad = craft.padAt(0, 1);
  bool ok =
      Step(log,
           s.FramesUntil(
               [&] {
                 if (craft.state() > Craft::kStateStalled) return true;
                 // The bearing is worked out afresh before each frame, while the constant pitch of
                 // 0.25 keeps the nose down so that the glider arrives below the pad.
                 s.Steer(s.TurnTowards(pad.position[0], pad.position[1]), 0.25f);
                 return false;
               },
               1500) &&
               craft.state() >= Craft::kStateCrashed && craft.state() <= Craft::kStateRightTipHit,
           "tilting dives the glider into the tower under pad 1");
  if (!ok) return false;
  s.Steer(0, 0);
  // Only six frames, so that the picture still catches the crash before the fade hides it.
  for (int i = 0; i < 6; ++i) s.Frame();
  onShot({"flight_crash",
          "the crash: the glider against the tower under pad 1, its crash animation playing "
          "and the screen beginning to fade to white"});
  ok = Step(log, s.FramesUntil([&] { return s.RestsOnPad(0); }, 400),
            "the glider comes back on pad 0");
  if (!ok) return false;
  for (int i = 0; i < 10; ++i) s.Frame();
  onShot({"flight_respawn",
          "the respawn: the glider back on pad 0 under a clear screen, the first crash's tip "
          "sliding in"});
  return true;
}

// Runs before the game exists and drives the loading screen directly, with no Session frames.
// Every path after the screen is made goes through the clean-up at the end.
bool Opening(Session& s, const std::function<void(const Shot&)>& onShot, std::string* log) {
  if (s.game() != nullptr) return Step(log, false, "the opening comes before the game");
  // The shell's intro scene makes the screen over the opening and loading
  // scenes and the resource bank.
  CResBank bank;
  auto* screen = new CSwerveProgressScreen();
  if (screen == nullptr) return Step(log, false, "the loading screen is made");
  // The order of these two calls sets the scene numbers checked below: the opening is 0 and the
  // loading scene is 1.
  screen->SetInfo(static_cast<int>(flightscenes::kOpeningScene));
  screen->SetInfo(static_cast<int>(flightscenes::kLoadingScene));
  screen->SetResInfo(&bank, static_cast<int>(flightscenes::kIntroBank), 0);
  bool ok = Step(log, screen->Start() == 0 && screen->world(0) != nullptr, "the opening loads");
  if (ok) {
    // Enough whole frames for half of the opening; the divisions round down, so the picture comes
    // at or just before the midpoint.
    const int frames = static_cast<int>(flightscenes::kOpeningMs) / 2 / kFrameMs;
    screen->HandleUpdate(kFrameMs);  // the first update counts no time
    for (int i = 0; i < frames; ++i) screen->HandleUpdate(kFrameMs);
    ok = Step(log, screen->currentScene() == 0 && screen->HandleRender() == 1, "the opening plays");
    if (ok)
      onShot({"flight_opening",
              "the opening at dawn: the glider sweeping in over the sea towards the island's "
              "green hill, the sun over it"});
    // Sent even if an earlier check failed, but ok && then keeps the result false and logs no
    // further step.
    screen->HandleEvent(flight::kKitTouchDown, 0, 0);
    ok = ok && Step(log, screen->currentScene() == 1, "a tap skips to the loading scene");
  }
  // The screen goes before the bank, because it was given a pointer to the bank.
  screen->Stop();
  delete screen;
  bank.Release();
  return ok;
}

bool CutsceneAndFinal(Session& s, const std::function<void(const Shot&)>& onShot,
                      std::string* log) {
  FernixGame* game = s.game();
  auto flying = [&] {
    return game->getState() == FernixGame::kPlay && game->getFadeStatus() == UI::kClear;
  };
  bool ok = StartLevel0(s, log);
  if (!ok) return false;
  // The glider asks for cutscene 1 in flight, as an award that has one does.
  ok = Step(log, game->craftControllerEvent(flight::kEventFirstCutscene, 1) == 1,
            "the glider's cutscene starts");
  ok = ok &&
       Step(log,
            s.FramesUntil(
                [&] {
                  // Waits for half of the cutscene's length, so the picture shows it well under
                  // way and not its first frame.
                  return game->getState() == FernixGame::kCutscene &&
                         game->m_cutsceneTimer >= static_cast<int>(flightscenes::kCutscene1Ms) / 2;
                },
                300),
            "the cutscene plays");
  if (!ok) return false;
  onShot({"flight_cutscene",
          "cutscene 1: the glider climbing past the island's shore under the day's sky, "
          "the camera drifting along the shore"});
  // The same condition as on entering the level, so the final is asked for only once play has
  // resumed on a clear screen.
  ok = Step(log, s.FramesUntil(flying, 400), "the cutscene ends back in flight");
  if (!ok) return false;
  // The glider asks for the final; when it has played the continue plate waits.
  game->craftControllerEvent(flight::kEventFinalCutscene, 1);
  ok = Step(log,
            s.FramesUntil(
                [&] {
                  return game->getState() == FernixGame::kFinalDone &&
                         game->getFadeStatus() == UI::kClear;
                },
                400),
            "the final plays to its end");
  if (!ok) return false;
  for (int i = 0; i < 5; ++i) s.Frame();
  onShot({"flight_final",
          "the final: the glider home over the island under the evening sky, the trophy "
          "banner at the top and the continue plate"});
  // Reached only in kFinalDone with a clear fade, when the continue plate is waiting for the tap.
  s.Tap(s.ScreenX(flightscenes::kFinalContinueAt[0]), s.ScreenY(flightscenes::kFinalContinueAt[1]));
  return Step(log,
              s.FramesUntil(
                  [&] {
                    return game->getState() == FernixGame::kLevelMap &&
                           game->getFadeStatus() == UI::kClear;
                  },
                  300),
              "the continue plate returns to the level map");
}

}  // namespace flightdemo
