// The flight game's controller FernixGame: its state machine from the title
// through the intro and the level map into play and cutscenes, its events,
// input routing, audio slots and sensors, and the services it gives the
// glider, the popups and the menus. The host node that owns it is
// VIdirorOdov (VIdirorOdov.h); the shared numeric, text and M3G helpers are
// in FlightUtil.h.
#ifndef VAYLO_FERNIXGAME_H
#define VAYLO_FERNIXGAME_H

#include <stdint.h>
#include <wchar.h>

#include "Craft.h"
#include "Menu.h"
#include "PopupHost.h"

namespace m3g {
class IObject3D;
class INode;
class IGroup;
class ISwerve;
class ITransform;
class IWorld;
class IGraphics3D;
}  // namespace m3g

class Animator;
class AchievementsPopup;
class CMedia;
class CustomizePopup;
class DataStorage;
class InfoPopup;
class UI;

// The controller is the glider's host (settings, saving, events, fade, sound,
// vibration, screen, idle time), the popups' host (its overlay, settings, sound
// slots, fade and Java events, with the glider's side answered by the craft)
// and the menus' host.
class FernixGame : public CraftHost, public PopupHost, public MenuHost {
 public:
  static constexpr int kAudioSlots = 50;
  static constexpr int kWorlds = 20;
  static constexpr int kLevels = 7;
  // Overlay images: the pause button (enabled, disabled) and the resume image.
  static constexpr int kPauseImageId = 594;
  static constexpr int kPauseImageOffId = 1073;
  static constexpr int kResumeImageId = 1279;
  enum State : int {
    kPlay = 0,
    kInterrupted = 1,
    kLeavingPlay = 2,
    kResetting = 3,
    kTitle = 4,
    kIntro1 = 5,
    kIntro2 = 6,
    kLevelMap = 7,
    kStartRewardLevel = 8,
    kStartLevel = 9,
    kClosingCutscene = 10,  // 10-27: cutscene state - 9
    kClosingFinal = 28,
    kTitleMenu = 29,
    kCutscene = 30,  // 30-47: cutscene state - 29
    kFinal = 48,
    kFinalDone = 49,
  };
  // Settings keys.
  static constexpr int kKeyLevels = 0x3DC22246;
  static constexpr int kKeySavedLevel = 0x0791BC6B;
  static constexpr int kKeyMusicOff = 0x13736799;
  static constexpr int kKeyOriginX = 0x2E530077;
  static constexpr int kKeyOriginY = 0x2DBCFB30;
  static constexpr int kKeyOriginZ = 0x12D90A17;
  static constexpr int kKeyRewardPending = 0x31CA243E;

  struct AudioSlot {
    uint32_t resourceId = 0;
    int32_t handle = -1;
    uint8_t loop = 0;
    int32_t cueMs = 0;
    CMedia* media = nullptr;
  };

  FernixGame(m3g::ISwerve* system, int width, int height, bool noSound);
  ~FernixGame() override;
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  int update(int ms);
  void render(m3g::IGraphics3D* g);
  void render();
  void dimensionsChanged();
  flight::FadeStatus getFadeStatus() const;
  void fade(flight::FadeDirection direction, float opacity, int ms);
  void scaleConstants();
  void refreshLevelIcons();

  int handleEvent(int id, int p1, int p2, int p3, wchar_t* title, wchar_t* text, int p6);
  void onPointerPressed(int x, int y);
  void onPointerDragged(int x, int y);
  void onPointerReleased(int x, int y);

  void playAudio(int slot, bool loop, bool force);
  void loopSound();
  void stopAudio(int slot);
  void stopAllAudio();
  void reloadAudio(int slot, uint32_t resourceId);
  void releaseAllAudio();
  void audioOn();
  void audioOff();
  void vibrate(int ms);

  void accelerometer(float x, float y, float z);
  void gyroscope(float x, float y, float z);
  void orientation(float x, float y, float z);
  void resetAccelerometerOrigin();
  void resetGyroscopeOrigin();
  void resetOrientationOrigin();
  void loadAccelerometerOrigin();
  void loadGyroscopeOrigin() { resetGyroscopeOrigin(); }
  void loadOrientationOrigin() { resetOrientationOrigin(); }
  void pause() {}
  void resume();
  void setIdleTimerDisabled(bool) {}

  // Screen position of a node: (-1, -1) without a camera, or when the node
  // lies in the camera plane.
  void getScreenCoordinates(m3g::IWorld* world, m3g::INode* node, int* x, int* y);
  void getWorldCoordinatePosition(m3g::IWorld* world, m3g::IGroup* group, float out[3]);
  static void UpdateWorldCutsceneFinal(m3g::IWorld* world);

  UI* getUI() const { return m_ui; }
  DataStorage* getSettings() const { return m_settings; }
  Menu* getMenu() const { return m_menu; }
  int getState() const { return m_state; }
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }

  // The glider's services: the settings store, saving while the store exists
  // (the glider is deleted, and saves, before the store), events through
  // handleEvent, the fade, sound slots and vibration.
  DataStorage* craftStorage() override { return m_settings; }
  bool craftSaveEnabled() override { return m_settings != nullptr; }
  int craftControllerEvent(int id, int a) override;
  flight::FadeStatus craftFadeStatus() override { return getFadeStatus(); }
  void craftFade(flight::FadeDirection direction, float level, int ms) override {
    fade(direction, level, ms);
  }
  void craftPlaySound(int slot) override { playAudio(slot, false, false); }
  void craftVibrate(int ms) override { vibrate(ms); }
  // The platform layer does not say whether a gyroscope is present.
  bool craftGyroscopeAvailable() override { return false; }
  void craftInfo(int header, int text, int image, int sound) override {
    handleEvent(flight::kEventInfo, header, text, image, nullptr, nullptr, sound);
  }
  void craftInfoText(const wchar_t* header, const wchar_t* body, int image, int sound) override {
    handleEvent(flight::kEventInfo, -1, -1, image, const_cast<wchar_t*>(header),
                const_cast<wchar_t*>(body), sound);
  }
  UI* craftUI() override { return m_ui; }
  void craftShowResult(int header, const wchar_t* body, int image, int soundSlot) override;
  void craftScreenSize(int* width, int* height) override {
    *width = m_width;
    *height = m_height;
  }
  bool craftScreenPosition(m3g::IWorld* world, m3g::INode* node, int* x, int* y) override {
    getScreenCoordinates(world, node, x, y);
    return true;
  }
  void craftRestartIdle() override { m_idleTime = 0; }
  int craftAddIdle(int ms) override { return m_idleTime += ms; }
  bool craftMayCustomize() override { return m_customizePopup == nullptr; }
  void craftReloadSound(int slot, uint32_t resourceId) override { reloadAudio(slot, resourceId); }
  // PopupHost.
  UI* ui() override { return m_ui; }
  DataStorage* settings() override { return m_settings; }
  int screenWidth() const override { return m_width; }
  int screenHeight() const override { return m_height; }
  void playSound(int slot) override { playAudio(slot, false, false); }
  bool fadeClear() override;
  void adEvent(int code) override { AdEvent(code); }
  flight::GliderState craftFlightState() override {
    return m_craft != nullptr ? m_craft->state() : flight::kStateOnPad;
  }
  flight::CameraState cameraState() override {
    return m_craft != nullptr && m_craft->camera() != nullptr ? m_craft->camera()->getState()
                                                              : flight::kCameraOrbit;
  }
  int craftWing() override { return m_craft != nullptr ? m_craft->wing() : 0; }
  int craftStyle() override { return m_craft != nullptr ? m_craft->style() : 0; }
  void setCraftStyle(int wing, int style) override {
    if (m_craft != nullptr) m_craft->setCraftStyle(wing, style);
  }
  int craftEvent(int id) override {
    return m_craft != nullptr ? m_craft->handleEvent(id, 0, 0, 0, 0) : 0;
  }
  float currentHeight() override { return m_craft != nullptr ? m_craft->getCurrentHeight() : 0; }
  void crystalCounts(int colour, int* collected, int* total) override;
  // MenuHost.
  UI* menuUI() override { return m_ui; }
  int menuScreenWidth() override { return m_width; }
  int menuScreenHeight() override { return m_height; }
  void menuPlaySound(int slot) override { playAudio(slot, false, false); }
  int menuEvent(int id) override { return handleEvent(id, -1, -1, -1, nullptr, nullptr, -1); }

  AudioSlot m_audio[kAudioSlots];
  Craft* m_craft = nullptr;  // the player's craft, null when there is none
  DataStorage* m_settings = nullptr;
  UI* m_ui = nullptr;
  uint8_t m_firstFrame = 1;
  CustomizePopup* m_customizePopup = nullptr;
  int32_t m_width = 0, m_height = 0;
  uint8_t* m_unlocked = nullptr;  // kLevels flags
  int32_t m_introAnimation = -1;
  int32_t m_state = kTitle;
  m3g::ISwerve* m_system = nullptr;
  m3g::IObject3D* m_worlds[kWorlds] = {};
  int32_t m_originCountdown = 250;
  uint8_t m_noSound = 0;
  uint8_t m_musicOff = 0;
  uint8_t m_paused = 0;
  int64_t m_random = 0;
  Animator* m_animators[kWorlds] = {};
  int32_t m_savedLevel = -1;
  Menu* m_menu = nullptr;
  uint8_t m_destroyMenu = 0;
  InfoPopup* m_infoPopup = nullptr;
  AchievementsPopup* m_achievementsPopup = nullptr;
  m3g::ITransform* m_transforms[2] = {};
  int32_t m_cutsceneTimer = 0;
  uint8_t m_cutsceneOutsideFlight = 0;
  int32_t m_cutsceneDuration = 0;
  uint8_t m_destroying = 0;
  int32_t m_resumeWidth = 0, m_resumeHeight = 0;
  int32_t m_iconX[kLevels], m_iconY[kLevels];
  // Scaled layout: icon hit size, start area, continue area.
  int32_t m_iconHitSize = 0;
  int32_t m_startLeft = 0, m_startRight = 0, m_startTop = 0, m_startBottom = 0;
  int32_t m_continueLeft = 0, m_continueRight = 0, m_continueTop = 0, m_continueBottom = 0;
  uint8_t m_quitConfirmation = 0, m_resetConfirmation = 0, m_infoPanel = 0;
  uint8_t m_korean = 0;
  int32_t m_idleTime = 0;
  uint8_t m_introFinished = 0;
  // The menu whose update is running, and a menu retired while it ran (freed
  // when the frame ends, not under its own update).
  Menu* m_updatingMenu = nullptr;
  Menu* m_retiredMenu = nullptr;

 private:
  FernixGame(const FernixGame&) = delete;
  FernixGame& operator=(const FernixGame&) = delete;
  void DeleteMenu();
  void Dim();
  void Undim();
  void AdEvent(int n);
  void OpenMainMenu();
  void BackAction();
  // The menus' own events (the menus, music, reset and quitting to the level map); false for
  // any other id.
  bool MenuEvent(int id);
  // The information popup and customisation tab events.
  void PopupEvent(int id, int p1, int p2, int p3, wchar_t* title, wchar_t* text, int p6);
  // An event without arguments.
  int Send(int id);
  void ResumePlay();
  void ResetOrigins();
  void SetMusic(bool on);
  void OpenAchievements();
  // A two-item menu with a title, answered by the no and yes events (not yet opened).
  void AskConfirmation(int title, int noEvent, int yesEvent);
  void ResetProgress();
  // False when cutscene k has nothing to show (skipped).
  bool StartCutscene(int k, int p1);
  void StartFinal();
  // A cutscene that cannot be shown: straight back to play.
  void SkipCutscene();
  void BackToPlay();
  // Fades in a screen left black (not one dimmed under a menu) for a scene that did not come.
  void UncoverSkipped();
  // Whether pointer input reaches the menus, popups and the game now.
  bool InputPasses() const;
  void LoadSlotMedia(int slot);
  // One frame of the game state's step, and each state's own.
  void StateStep(int ms);
  // The title world's animation (the level map, the title menu and the level starts over it).
  void UpdateTitle(int ms);
  // Leaving play for the level map, and resetting progress, once the screen is covered.
  void StepLeavingPlay();
  void StepResetting();
  void StepIntro1(int ms);
  void StepIntro2(int ms);
  void StepStartRewardLevel(int ms);
  void StepStartLevel(int ms);
  void StepClosingFinal();
  void StepFinal(int ms);
  void StepClosingCutscene();
  void StepCutscene(int ms);
  void UnlockLevel(int level);
};

#endif  // VAYLO_FERNIXGAME_H
