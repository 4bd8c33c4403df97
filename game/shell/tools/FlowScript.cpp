// The scripted game of the shell's demo and its picture test.
#include "FlowScript.h"

#include <functional>

#include "CApplet.h"
#include "CGameApp.h"
#include "CGameRecords.h"
#include "CRootNode.h"
#include "CScenes.h"
#include "CScreens.h"
#include "CUtility.h"
#include "FakeJavaCallbacks.h"
#include "FernixGame.h"
#include "VIdirorOdov.h"
#include "FlightScenes.h"
#include "ICCore.h"
#include "JNILink.h"
#include "ShellPack.h"

namespace flowscript {

namespace {

// Plays a scripted session: it writes a pack into the given folder, starts the application on it
// and moves from screen to screen by handing events to the active scene. Script wraps the frame
// loop and waits for a pair of scene and state before it records a shot; the input that leaves a
// screen is sent only when that screen was reached. A missed screen clears the success flag and is
// logged, but later steps are still tried. The application's singletons are shared by all steps,
// so their order matters, and Finish ends the application and resets the link's settings.
CStateMachineNode* Scene() {
  CGameApp* app = static_cast<CGameApp*>(CApplet::m_pApp);
  CRootNode* root = app != nullptr ? app->GetRootNode() : nullptr;
  return root != nullptr ? static_cast<CStateMachineNode*>(root->GetActiveNode()) : nullptr;
}

int SceneId() {
  CGameApp* app = static_cast<CGameApp*>(CApplet::m_pApp);
  return app != nullptr && app->GetRootNode() != nullptr ? app->GetRootNode()->GetActiveState() : 0;
}

int StateId() {
  CStateMachineNode* scene = Scene();
  return scene != nullptr ? scene->GetActiveState() : 0;
}

class Script {
 public:
  Script(const std::function<void(const Shot&)>& onShot, std::string* log)
      : m_onShot(onShot), m_log(log) {}

  // Runs frames until the flow shows (scene, state), then takes its picture.
  bool Reach(const char* name, int scene, int state, int settleFrames = 2) {
    // The state is tested before each frame, so a screen already showing costs none. The limit of
    // 400 frames keeps a stuck flow from hanging the script.
    for (int i = 0; i < 400 && !(SceneId() == scene && StateId() == state); ++i) Frame();
    if (!(SceneId() == scene && StateId() == state)) {
      Note(std::string("did not reach ") + name);
      m_ok = false;
      return false;
    }
    for (int i = 0; i < settleFrames; ++i) Frame();
    char stem[64];
    // The count rises only on success, so the numbers have no gaps and the first stem is
    // "01_language".
    snprintf(stem, sizeof stem, "%02d_%s", ++m_count, name);
    Shot shot{stem, scene, state};
    m_shots.push_back(shot);
    m_onShot(shot);
    Note(std::string("screen ") + stem);
    return true;
  }
  // Leaves the screen on top by event: activate on a menu item, accept or back.
  void Choose(int item) {
    // Needs a menu screen on top and an existing item index, so call it only after Reach has
    // confirmed the menu. The event carries the item's own argument, not its index.
    auto* menu = static_cast<CMenuScreen*>(Scene()->GetActiveNode());
    Scene()->HandleEvent(kWidgetEventActivate, 0,
                         static_cast<uint32_t>(menu->m_items[item].AsArg()));
  }
  void Accept() { Scene()->HandleEvent(kWidgetEventActivate, 0, 0); }
  void Back() { Scene()->HandleEvent(kWidgetEventBack, 0, 0); }
  void Event(uint32_t id) { Scene()->HandleEvent(id, 0, 0); }
  void Frame() { JNILink_tickAndDraw(16); }
  // Frames until done() or `limit` frames; false (and noted) when it never held.
  bool Until(const char* what, const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) Frame();
    // Asked once more because the last permitted frame may have fulfilled the condition.
    if (done()) return true;
    Note(std::string("did not reach ") + what);
    m_ok = false;
    return false;
  }
  void Note(const std::string& line) {
    if (m_log != nullptr) *m_log += line + "\n";
  }

  std::vector<Shot> m_shots;
  bool m_ok = true;

 private:
  std::function<void(const Shot&)> m_onShot;
  std::string* m_log;
  int m_count = 0;
};

// Ends the application and leaves the link as it was found.
std::vector<Shot> Finish(const Script& s, bool* ok) {
  JNILink_destroy();
  JNILink_initStoreDirPath(nullptr, 0);
  JNILink_initResFileName(nullptr, 0);
  // Undoes the 0 that Run sets before the start.
  SetLanguageDetectionSeam(-1);
  *ok = s.m_ok;
  return s.m_shots;
}

}  // namespace

std::vector<Shot> Run(const std::string& dir, const std::function<void(const Shot&)>& onShot,
                      bool* ok, std::string* log, int width, int height, bool introOnly) {
  // The shell's pack with the flight game's content: its game screen runs the game.
  shellpack::Options options;
  options.fontFace = shellpack::SystemFontFace();
  options.localeMembers = flightscenes::LocalisedMembers();
  packwriter::Pack game = shellpack::GamePack(options);
  flightscenes::AddGameContent(game);
  flightscenes::AddControllerFixtures(game);
  const std::string pack = dir + "/vaylo2.big";
  packwriter::WriteFile(pack, packwriter::BuildPack(game));
  // Folder, file name, callbacks and language seam are set before JNILink_init, and the pack is
  // already on disk by then. The 10 is the length of "vaylo2.big".
  JNILink_initStoreDirPath(dir.c_str(), static_cast<int>(dir.size()));
  JNILink_initResFileName("vaylo2.big", 10);
  FakeJavaCallbacks::Install(&JNILink_initCallbacks);
  SetLanguageDetectionSeam(0);
  Script s(onShot, log);
  if (JNILink_init(width, height, 1024, "en", "English", "", "1", "0", "0", "4") != 0) {
    s.Note("the application did not start");
    *ok = false;
    return {};
  }
  ICCore* core = CApplet::m_pCore;
  core->m_soundSettingOffered = 1;
  core->m_soundSwitchable = 1;
  core->m_vibrationSettingOffered = 1;
  core->m_vibrationSwitchable = 1;
  CHighscoreMgr* record = CHighscoreMgr::GetInstance();

  if (s.Reach("language", 1, 5)) s.Choose(0);
  if (s.Reach("sound", 1, 4)) s.Choose(1);
  // No input from here to "scenes": these states follow one another as frames run.
  s.Reach("logo", 1, 6, 60);  // mid-slide
  s.Reach("loading", 1, 1, 0);
  s.Reach("scenes", 1, 2, 0);
  if (introOnly) return Finish(s, ok);
  // The game screen runs the flight game from its title; its back key brings the pause menu.
  auto flight = [](int state) {
    return VIdirorOdov::m_fernixGame != nullptr && VIdirorOdov::m_fernixGame->getState() == state;
  };
  // The title is awaited first, since the game screen's state alone does not tell that the flight
  // game has got that far.
  if (s.Until(
          "the flight game's title", [&] { return flight(FernixGame::kTitle); }, 400) &&
      s.Reach("game", 3, 8, 10))
    s.Back();
  if (s.Reach("pause", 3, 9)) s.Choose(2);
  if (s.Reach("options", 3, 10)) s.Accept();
  if (s.Reach("pause", 3, 9, 0)) s.Choose(1);
  if (s.Reach("help", 3, 11)) s.Back();
  // The first save is expected to go straight to "saved", the second to ask before overwriting, so
  // the folder must hold no saved game at the start.
  if (s.Reach("pause", 3, 9, 0)) s.Choose(3);
  if (s.Reach("saved", 3, 14)) s.Back();
  if (s.Reach("pause", 3, 9, 0)) s.Choose(3);
  if (s.Reach("save_again", 3, 13)) s.Accept();
  if (s.Reach("saved", 3, 14, 0)) s.Back();
  if (s.Reach("pause", 3, 9, 0)) s.Choose(4);
  // Item 0 leads back to the pause menu, which keeps the session alive for the remaining steps.
  if (s.Reach("quit", 3, 12)) s.Choose(0);
  if (s.Reach("pause", 3, 9, 0)) s.Choose(0);
  // Back in the game: the start plate plays the intro into the level map.
  if (s.Until(
          "the game again", [] { return SceneId() == 3 && StateId() == 8; }, 10)) {
    JNILink_pointerPressed(flightscenes::kStartPlateAt[0], flightscenes::kStartPlateAt[1]);
    JNILink_pointerReleased(flightscenes::kStartPlateAt[0], flightscenes::kStartPlateAt[1]);
    s.Until(
        "the flight game's level map", [&] { return flight(FernixGame::kLevelMap); }, 600);
  }
  if (s.Reach("game", 3, 8, 5)) {
    s.Event(kGameActionEnd);
    // Set before another frame runs. With 5000 and 4000 as the top scores, 4321 earns second
    // place, so the name screen is expected after the result.
    if (CGameData* data = CGameData::GetInstance()) data->m_lastScore = 4321;
    if (record != nullptr)
      for (int i = 0; i < CHighscoreMgr::kPlaces; ++i) record->m_scores[i] = 5000 - 1000 * i;
  }
  if (s.Reach("result", 3, 16)) s.Accept();
  if (s.Reach("name", 3, 17)) s.Accept();
  if (s.Reach("highscores", 3, 19)) s.Accept();
  for (int i = 0; i < 3; ++i) s.Frame();
  return Finish(s, ok);
}

}  // namespace flowscript
