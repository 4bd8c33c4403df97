// The game controller's events, pointer routing, audio slots and sensors.
#include "FernixGame.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "AchievementsPopup.h"
#include "Animator.h"
#include "CApp.h"
#include "CApplet.h"
#include "CMedia.h"
#include "CResource.h"
#include "CResourceManager.h"
#include "CSwerve.h"
#include "CustomizePopup.h"
#include "DataStorage.h"
#include "FlightUtil.h"
#include "ICCore.h"
#include "ICMediaPlayer.h"
#include "InfoPopup.h"
#include "JNILink.h"
#include "Menu.h"
#include "UI.h"
#include "m3g/kit.h"
#include "np_mem.h"

using namespace flight;

namespace {

// Scene resource for each cutscene, indexed by the k that StartCutscene works with. The first
// cutscene event gives k = 1, so entry 0 only keeps the numbering aligned. m_worlds, m_animators
// and the audio slots at 30 + k use the same k, so entries cannot be reordered on their own.
constexpr uint32_t kCutsceneWorlds[19] = {
    0,          0x030001E0, 0x0300052A, 0x030001E1, 0x03000529, 0x030001E2, 0x030003C5,
    0x030001E4, 0x030003E5, 0x030004CD, 0x030004CE, 0x030004C2, 0x030004C4, 0x030004BF,
    0x030004C1, 0x03000217, 0x0300013C, 0x030003F4, 0x030001FE};
constexpr uint32_t kFinalWorld = 0x0300043B;
// Text ids indexed by level number. UnlockLevel bounds the index by kLevels only, so the table
// needs an entry for each level below that.
constexpr int kLevelNames[7] = {0x21FF03B4, 0x21FF03B3, 0x21FF03B7, 0x21FF03B5,
                                0x21FF03B9, 0x21FF03B8, 0x21FF03BB};
constexpr int kMenuBackground = 611;
constexpr int kBackButton = 1010;
// Besides being an opacity, this value marks a fade as the menus' dim: InputPasses and
// UncoverSkipped compare the fade's opacity with it. A scene fade that used the same value would
// let input through and would not be uncovered after a skipped cutscene.
constexpr float kDim = 0.35f;

// Null when no application is running; the audio code then neither loads nor releases anything.
CResourceManager* Resources() {
  CApp* app = CApp::Running();
  return app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
}

// An np_malloc copy of a text for a popup that takes ownership; null stays null.
wchar_t* EventTextCopy(const wchar_t* text) {
  if (text == nullptr) return nullptr;
  // The count includes the terminator, so "abc" takes 4 * sizeof(wchar_t) bytes.
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(np_malloc(static_cast<int>(bytes)));
  if (copy != nullptr) memcpy(copy, text, bytes);
  return copy;
}

}  // namespace

void FernixGame::AdEvent(int n) {
  if (zemrajni_javaAdEvent != nullptr) zemrajni_javaAdEvent(n);
}

// A screen that is already covered is left alone, so opening one menu from another does not start
// the dim over.
void FernixGame::Dim() {
  if (m_ui != nullptr && getFadeStatus() != UI::kCovered) m_ui->fade(UI::kFadeOut, kDim, 250, 0);
}

void FernixGame::Undim() {
  if (m_ui != nullptr && getFadeStatus() != UI::kClear) m_ui->fade(UI::kFadeIn, kDim, 250, 0);
}

// A menu whose own update is running is retired and freed when the frame
// ends; any other is freed at once.
void FernixGame::DeleteMenu() {
  Menu* menu = m_menu;
  m_menu = nullptr;
  // The destroy request belongs to the menu being dropped and must not carry over to the next one.
  m_destroyMenu = 0;
  if (menu == nullptr) return;
  if (menu == m_updatingMenu) {
    // There is room for one retired menu, so an earlier one is freed before its pointer is
    // overwritten.
    delete m_retiredMenu;
    m_retiredMenu = menu;
  } else {
    delete menu;
  }
}

// Builds the title menu over the level map and the pause menu in other states. It also serves as a
// rebuild: SetMusic and the refused reset come back here through kEventMenu, and the state set by
// the first opening selects the same variant again.
void FernixGame::OpenMainMenu() {
  DeleteMenu();
  if (m_infoPopup != nullptr) m_infoPopup->close();
  // Text and event are chosen together, so the item raises the event opposite to the current
  // setting.
  const int musicText = m_musicOff ? 0x21FF034C : 0x21FF03D3;
  const int musicEvent = m_musicOff ? kEventMusicOn : kEventMusicOff;
  if (m_state == kLevelMap || m_state == kTitleMenu) {
    m_menu = new Menu(this, 4 + m_korean, 1, 2, kMenuBackground, 1, 0, 20);
    if (m_menu == nullptr) return;
    m_menu->addBackButton(kBackButton, kEventCloseTitleMenu);
    m_menu->addItem(0, 0x21FF04B2, kEventAchievements);
    m_menu->addItem(1, musicText, musicEvent);
    m_menu->addItem(2, 0x21FF026D, kEventRecalibrateTitle);
    m_menu->addItem(3, 0x21FF02DB, kEventResetAsk);
    m_menu->addItem(4, 0x21FF01AA, kEventInfoPanel);
    m_menu->open(1);
    Dim();
    m_state = kTitleMenu;
    AdEvent(kAdPause);
    return;
  }
  m_menu = new Menu(this, 5, 1, 2, kMenuBackground, 1, 0, 20);
  if (m_menu == nullptr) return;
  m_menu->addBackButton(kBackButton, kEventResume);
  m_menu->addItem(0, 0x21FF0251, kEventQuitToMap);
  m_menu->addItem(1, 0x21FF04B2, kEventAchievements);
  m_menu->addItem(2, musicText, musicEvent);
  m_menu->addItem(3, 0x21FF026D, kEventRecalibratePause);
  m_menu->addItem(4, 0x21FF02DB, kEventResetAsk);
  m_menu->open(1);
  if (m_customizePopup != nullptr) m_customizePopup->hideTab();
  Dim();
  // From here on the flight is suspended; ResumePlay takes back the state, the pause flag, the
  // screen lock and the ad event. A change to one side needs its counterpart there.
  m_state = kInterrupted;
  m_paused = 1;
  if (zemrajni_screenlockRelease != nullptr) zemrajni_screenlockRelease();
  AdEvent(kAdPause);
}

// Stores the unlocked levels and announces this one. The popup appears even if the level was
// unlocked before; only the storing is skipped then.
void FernixGame::UnlockLevel(int level) {
  if (level >= 1 && level < kLevels && m_unlocked != nullptr && !m_unlocked[level]) {
    m_unlocked[level] = 1;
    // A level shown locked only because its scene did not load keeps the bit it was stored with:
    // a pack that brings the scene back finds it earned.
    const int stored = m_settings != nullptr ? m_settings->getInt(kKeyLevels) : 0;
    // Level i is held in bit i - 1, so levels 1 and 3 give 1 + 4 = 5. Level 0 has no bit.
    int bits = 0;
    for (int i = 1; i < kLevels; ++i) {
      const bool sceneless = m_craft == nullptr || !m_craft->hasLevel(i);
      if (m_unlocked[i] || (sceneless && ((stored >> (i - 1)) & 1))) bits |= 1 << (i - 1);
    }
    if (m_settings != nullptr) m_settings->addInt(kKeyLevels, bits);
  }
  wchar_t* text = nullptr;
  if (m_ui != nullptr && level >= 0 && level < kLevels) {
    // Both getText and substitute hand over strings that are freed here with np_free; the name is
    // needed only until it has been substituted.
    wchar_t* name = m_ui->getText(kLevelNames[level]);
    wchar_t* args[1] = {name};
    text = m_ui->substitute(0x21FF01CA, args, 1);
    np_free(name);
  }
  handleEvent(kEventInfo, -1, -1, 1145, nullptr, text, -1);
  // Freeing is possible right after the event because PopupEvent gives the popup its own copy.
  np_free(text);
}

int FernixGame::craftControllerEvent(int id, int a) {
  // The glider learns whether a cutscene it asked for started.
  if (id >= kEventFirstCutscene && id <= kEventLastCutscene)
    return StartCutscene(id - kEventFirstCutscene + 1, a) ? 1 : 0;
  return handleEvent(id, a, 0, 0, nullptr, nullptr, 0);
}

void FernixGame::craftShowResult(int header, const wchar_t* body, int image, int soundSlot) {
  wchar_t* title = header != -1 && m_ui != nullptr ? m_ui->getText(header) : nullptr;
  // A null body becomes an empty string, since PopupEvent picks its branch by whether text is
  // null. With null it would take header and -1 as text ids and ignore the title string.
  wchar_t empty[1] = {0};
  handleEvent(kEventInfo, header, -1, image, title,
              const_cast<wchar_t*>(body != nullptr ? body : empty), soundSlot);
  if (title != nullptr) np_free(title);
}

void FernixGame::crystalCounts(int colour, int* collected, int* total) {
  *collected = *total = 0;
  if (m_craft != nullptr) m_craft->crystalCounts(colour, collected, total);
}

// Tries the cutscene range first, then the events handled here, then MenuEvent and at last
// PopupEvent, which ignores an id it does not know. The result is 1 only after a confirmed quit,
// otherwise 0.
int FernixGame::handleEvent(int id, int p1, int p2, int p3, wchar_t* title, wchar_t* text, int p6) {
  if (id >= kEventFirstCutscene && id <= kEventLastCutscene) {
    StartCutscene(id - kEventFirstCutscene + 1, p1);
    return 0;
  }
  switch (id) {
    case kEventFinalCutscene:
      StartFinal();
      break;
    case kEventRecalibratePause:
      ResetOrigins();
      ResumePlay();
      handleEvent(kEventInfo, -1, 0x21FF0379, 557, nullptr, nullptr, -1);
      break;
    case kEventRecalibrateTitle:
      ResetOrigins();
      Undim();
      m_state = kLevelMap;
      break;
    case kEventBack:
      BackAction();
      break;
    case kEventQuitConfirmed:
      m_quitConfirmation = 0;
      if (CApplet::m_pCore != nullptr) CApplet::m_pCore->ExitApp(ICCore::kExitNormal);
      return 1;
    case kEventQuitRefused:
      m_quitConfirmation = 0;
      if (m_menu != nullptr) m_menu->close();
      Undim();
      break;
    case kEventInfoPanel:
      DeleteMenu();
      // A menu without items: the panel has only a back button, whose event leads back to the main
      // menu.
      m_menu = new Menu(this, 0, 1, 2, 463, 1, 0, 0);
      if (m_menu != nullptr) {
        m_menu->addBackButton(294, kEventInfoPanelClosed);
        m_menu->open(1);
      }
      // BackAction reads this flag to send the panel's closing event instead of closing the title
      // menu.
      m_infoPanel = 1;
      break;
    case kEventInfoPanelClosed:
      m_infoPanel = 0;
      Send(kEventMenu);
      break;
    default:
      // MenuEvent returns false only for ids it does not know, so an event is handled by one of
      // the two, not both.
      if (!MenuEvent(id)) PopupEvent(id, p1, p2, p3, title, text, p6);
      break;
  }
  return 0;
}

// The result tells whether the id belongs here, not whether its action succeeded.
bool FernixGame::MenuEvent(int id) {
  switch (id) {
    case kEventMenu:
      OpenMainMenu();
      break;
    case kEventCloseTitleMenu:
      Undim();
      if (m_menu != nullptr) m_menu->close();
      m_state = kLevelMap;
      break;
    case kEventResume:
      ResumePlay();
      break;
    case kEventAchievements:
      OpenAchievements();
      break;
    case kEventMusicOn:
    case kEventMusicOff:
      SetMusic(id == kEventMusicOn);
      break;
    case kEventResetAsk:
      // The question's text depends on whether the reset was asked for over the map or from a
      // paused flight.
      AskConfirmation(m_state == kTitleMenu ? 0x21FF01A4 : 0x21FF0248, kEventResetRefused,
                      kEventReset);
      if (m_menu != nullptr) m_menu->open(1);
      // While this is set, BackAction treats Back as a refusal. ResetProgress and
      // kEventResetRefused clear it.
      m_resetConfirmation = 1;
      break;
    case kEventReset:
      ResetProgress();
      break;
    case kEventResetRefused:
      m_resetConfirmation = 0;
      Send(kEventMenu);
      break;
    case kEventQuitToMap:
      // The glider saves before the saved level is read back, so the map's resume area follows the
      // settings as they stand after that save. A value of -1 means there is no flight to resume.
      if (m_craft != nullptr) m_craft->saveState();
      m_savedLevel = m_settings != nullptr ? m_settings->getInt(kKeySavedLevel) : -1;
      fade(UI::kFadeOut, 1.0f, 1000);
      m_state = kLeavingPlay;
      break;
    case kEventDestroyMenu:
      // Only raises a request and leaves the menu alive during this call; DeleteMenu clears the
      // flag again.
      m_destroyMenu = 1;
      break;
    default:
      return false;
  }
  return true;
}

// For kEventInfo a non-null text selects the string form, with title and text. Otherwise p1 and p2
// are passed in their place. In both forms p3 and p6 go along unchanged.
void FernixGame::PopupEvent(int id, int p1, int p2, int p3, wchar_t* title, wchar_t* text, int p6) {
  switch (id) {
    case kEventInfo:
      if (m_infoPopup == nullptr) m_infoPopup = new InfoPopup(this);
      if (m_infoPopup == nullptr) break;
      // The popup keeps its strings; the caller keeps its own.
      if (text != nullptr)
        m_infoPopup->setContent(EventTextCopy(title), EventTextCopy(text), p3, 7000, p6);
      else
        m_infoPopup->setContent(p1, p2, p3, 7000, p6);
      break;
    case kEventDelayInfo:
      // The popup is held back by the difference of the two durations: a cutscene of 9000 and a
      // popup of 7000 give a delay of 2000, so both end together.
      if (m_infoPopup != nullptr)
        m_infoPopup->setDelay(m_cutsceneDuration - m_infoPopup->getPopupDuration());
      break;
    case kEventDropInfo:
      if (m_infoPopup != nullptr) m_infoPopup->closeAndClear();
      break;
    case kEventCloseInfo:
      if (m_infoPopup != nullptr) m_infoPopup->close();
      break;
    case kEventUnlockLevel:
      UnlockLevel(p1);
      break;
    case kEventShowCustomizeTab:
      // Created when first shown and then kept; hiding the tab does not delete the popup.
      if (m_customizePopup == nullptr) m_customizePopup = new CustomizePopup(this);
      if (m_customizePopup != nullptr) m_customizePopup->showTab();
      break;
    case kEventHideCustomizeTab:
      if (m_customizePopup != nullptr) m_customizePopup->hideTab();
      break;
    default:
      break;  // ids without an action do nothing
  }
}

// For events without arguments: numbers go as -1 and strings as null.
int FernixGame::Send(int id) { return handleEvent(id, -1, -1, -1, nullptr, nullptr, -1); }

// Counterpart of the pause set up by OpenMainMenu and OpenAchievements. It does not close a menu
// itself, so BackAction does that before sending kEventResume.
void FernixGame::ResumePlay() {
  Undim();
  m_paused = 0;
  m_state = kPlay;
  AdEvent(kAdPlay);
  if (zemrajni_screenlockAcquire != nullptr) zemrajni_screenlockAcquire();
  // Idle time gathered before the pause does not count towards the resumed flight.
  m_idleTime = 0;
}

void FernixGame::ResetOrigins() {
  resetAccelerometerOrigin();
  resetGyroscopeOrigin();
  resetOrientationOrigin();
}

// Slots 0 to 3 form one music group: playAudio picks among them at random, so switching off has to
// stop all four. The menu is then rebuilt so that its music item shows the new setting.
void FernixGame::SetMusic(bool on) {
  m_musicOff = on ? 0 : 1;
  if (on)
    playAudio(0, true, false);
  else
    for (int slot = 0; slot < 4; ++slot) stopAudio(slot);
  Send(kEventMenu);
}

void FernixGame::OpenAchievements() {
  // Decided before m_state changes below, as it also chooses between the title menu state and a
  // paused flight.
  const bool overMap = m_state == kLevelMap || m_state == kTitleMenu;
  if (!overMap && m_craft != nullptr) m_craft->saveState();
  if (m_achievementsPopup == nullptr) m_achievementsPopup = new AchievementsPopup(this);
  if (m_achievementsPopup != nullptr) m_achievementsPopup->open();
  if (overMap) {
    AdEvent(kAdPause);
    m_state = kTitleMenu;
    return;
  }
  m_state = kInterrupted;
  AdEvent(kAdPause);
  if (zemrajni_screenlockRelease != nullptr) zemrajni_screenlockRelease();
  m_paused = 1;
}

// Replaces the current menu with a question, refusal first and consent second. It does not open
// the menu or set a confirmation flag; callers do that, and must allow for m_menu being null.
void FernixGame::AskConfirmation(int title, int noEvent, int yesEvent) {
  DeleteMenu();
  m_menu = new Menu(this, 2, 1, 2, kMenuBackground, 1, 0, 0);
  if (m_menu == nullptr) return;
  m_menu->addTitle(title, 3);
  m_menu->addItem(0, 0x21FF0523, noEvent);
  m_menu->addItem(1, 0x21FF018F, yesEvent);
}

// In a paused flight the first call only starts the fade and switches to kResetting. That state
// lets a later call through to the first branch, where the progress is cleared. Over the title
// menu, or while the game is being destroyed, the clearing happens at once.
void FernixGame::ResetProgress() {
  if (m_state != kInterrupted || m_destroying) {
    if (m_craft != nullptr) {
      m_craft->handleEvent(kGliderRespawn, 0, 0, 0, 0);
      m_craft->handleEvent(kGliderNewGame, 0, 0, 0, 0);
    }
    if (m_settings != nullptr) {
      m_settings->clearAll();
      // clearAll has just wiped the settings, so the mark for "no flight to resume" is written
      // again before saving.
      m_settings->addInt(kKeySavedLevel, -1);
      m_settings->save(false);
    }
    m_savedLevel = -1;
    if (m_unlocked != nullptr)
      for (int i = 1; i < kLevels; ++i) m_unlocked[i] = 0;
    // Replaces the confirmation with a fresh title menu.
    if (m_state == kTitleMenu && !m_destroying) Send(kEventMenu);
  } else {
    // From the pause menu: the reset runs once the screen is covered.
    fade(UI::kFadeOut, 1.0f, 1000);
    m_state = kResetting;
  }
  if (m_infoPopup != nullptr) m_infoPopup->closeAndClear();
  m_resetConfirmation = 0;
}

// Back undoes the innermost thing on screen, so the order of the checks matters: confirmation
// first, then achievements, then the menu or info panel. In flight it opens the pause menu.
void FernixGame::BackAction() {
  if (!m_paused && m_state == kPlay) {
    // While the glider is in its held state, Back has no effect.
    if (m_craft == nullptr || m_craft->state() != Craft::kStateHeld) Send(kEventMenu);
    return;
  }
  if (m_state == kInterrupted || m_state == kTitleMenu) {
    if (m_resetConfirmation) {
      if (m_menu != nullptr) m_menu->close();
      Send(kEventResetRefused);
    } else if (m_achievementsPopup != nullptr) {
      m_achievementsPopup->closeDialog();
    } else if (m_state == kInterrupted) {
      if (m_menu != nullptr) m_menu->close();
      Send(kEventResume);
    } else if (!m_infoPanel) {
      Send(kEventCloseTitleMenu);
    } else {
      if (m_menu != nullptr) m_menu->close();
      Send(kEventInfoPanelClosed);
    }
    return;
  }
  if (m_state == kTitle || m_state == kLevelMap) {
    // A second Back answers the quit question with no.
    if (m_quitConfirmation) {
      Send(kEventQuitRefused);
    } else if (m_infoPanel) {
      if (m_menu != nullptr) m_menu->close();
      Send(kEventInfoPanelClosed);
    } else {
      AskConfirmation(0x21FF04A5, kEventQuitRefused, kEventQuitConfirmed);
      Dim();
      if (m_menu != nullptr) m_menu->open(1);
      m_quitConfirmation = 1;
    }
  }
}

// After a cutscene, shown or skipped: the glider leaves the level a cutscene outside flight
// entered, or gets its collectibles again in flight, and play goes on.
void FernixGame::BackToPlay() {
  if (m_craft != nullptr) {
    if (m_cutsceneOutsideFlight)
      m_craft->setLevel(-1, 0);
    else
      m_craft->handleEvent(kGliderRearmGroups, 0, 0, 0, 0);
  }
  m_state = kPlay;
}

// Also runs when StartCutscene finds nothing to play, so the game does not get stuck waiting for a
// cutscene.
void FernixGame::SkipCutscene() {
  m_paused = 0;
  BackToPlay();
  UncoverSkipped();
}

// A cutscene that plays fades the screen in itself; without one, a covered screen would stay
// covered. A cover at kDim belongs to a menu and is left for Undim.
void FernixGame::UncoverSkipped() {
  if (m_ui != nullptr && getFadeStatus() == UI::kCovered && m_ui->getFadeOpacity() != kDim)
    fade(UI::kFadeIn, 1.0f, 1000);
}

// The scene and its animator are loaded on first use and kept for later calls. A p1 of -1 marks a
// cutscene outside flight, which BackToPlay reads when it ends. Returns false if there is nothing
// to play, with play already resumed.
bool FernixGame::StartCutscene(int k, int p1) {
  m_cutsceneOutsideFlight = p1 == -1 ? 1 : 0;
  if (m_worlds[k] == nullptr) {
    CSwerve* swerve = CSwerve::GetInstance();
    if (swerve != nullptr) m_worlds[k] = swerve->LoadM3GResource(kCutsceneWorlds[k]);
  }
  if (m_worlds[k] != nullptr && m_animators[k] == nullptr) {
    m_animators[k] = new Animator();
    // An animator that fails to initialise is dropped, so a non-null entry is known to be usable
    // and the check below covers both failures.
    if (m_animators[k] != nullptr && !m_animators[k]->init(m_worlds[k])) {
      delete m_animators[k];
      m_animators[k] = nullptr;
    }
  }
  Animator* a = m_animators[k];
  if (a == nullptr || a->getCount() < 1) {
    // Nothing to show: release what loaded and go on flying.
    delete m_animators[k];
    m_animators[k] = nullptr;
    if (m_worlds[k] != nullptr) m_worlds[k]->Release();
    m_worlds[k] = nullptr;
    SkipCutscene();
    return false;
  }
  // Cutscene 1 has its sound in slot 31; the final scene, index 19, uses slot 49 by the same rule.
  LoadSlotMedia(30 + k);
  m_cutsceneDuration = a->getDuration(0);
  a->play(0, false, 0);
  fade(UI::kFadeIn, 1.0f, 1000);
  m_cutsceneTimer = 0;
  m_firstFrame = 1;
  // The cutscene states follow each other in order, k = 1 being kCutscene itself, so the state
  // alone tells which cutscene runs.
  m_state = kCutscene + k - 1;
  return true;
}

// Loads like StartCutscene, using index 19, but a failure leads to the level map instead of back
// to flight.
void FernixGame::StartFinal() {
  if (m_worlds[19] == nullptr) {
    CSwerve* swerve = CSwerve::GetInstance();
    if (swerve != nullptr) m_worlds[19] = swerve->LoadM3GResource(kFinalWorld);
    // Runs only on a freshly loaded scene and before an animator is attached to it.
    if (m_worlds[19] != nullptr) UpdateWorldCutsceneFinal(static_cast<m3g::IWorld*>(m_worlds[19]));
  }
  if (m_worlds[19] != nullptr && m_animators[19] == nullptr) {
    m_animators[19] = new Animator();
    if (m_animators[19] != nullptr && !m_animators[19]->init(m_worlds[19])) {
      delete m_animators[19];
      m_animators[19] = nullptr;
    }
  }
  Animator* a = m_animators[19];
  // Cleared on both paths, so the map offers no flight to resume after the end of the game.
  m_savedLevel = -1;
  if (a == nullptr || a->getCount() < 1) {
    delete m_animators[19];
    m_animators[19] = nullptr;
    if (m_worlds[19] != nullptr) m_worlds[19]->Release();
    m_worlds[19] = nullptr;
    m_state = kLevelMap;
    UncoverSkipped();
    return;
  }
  LoadSlotMedia(49);
  a->play(0, false, 0);
  m_cutsceneDuration = a->getDuration(0);
  fade(UI::kFadeIn, 1.0f, 1000);
  m_cutsceneTimer = 0;
  m_state = kFinal;
}

// ---- pointer input ----

// Input passes while the screen is clear and whenever the fade is the menus'
// dim (dimming, dimmed or clearing again: the screen stays in sight); a fade
// through white between scenes holds it back.
bool FernixGame::InputPasses() const {
  // The exact comparison relies on the fade keeping the very constant that Dim and Undim pass.
  return getFadeStatus() == UI::kClear || (m_ui != nullptr && m_ui->getFadeOpacity() == kDim);
}

// Menu and popups see the press first, then the pause button, then whatever the current state
// offers. The first group does not consume it, so the same press can also reach the later steps.
void FernixGame::onPointerPressed(int x, int y) {
  if (!InputPasses()) return;
  // Keeps the start area and level icons from reacting beneath the quit question. Drags and
  // releases have no such check and still reach the menu.
  if (m_quitConfirmation) return;
  if (m_menu != nullptr) m_menu->onPointerPressed(x, y);
  if (m_infoPopup != nullptr) m_infoPopup->onPointerPressed(x, y);
  if (m_achievementsPopup != nullptr) m_achievementsPopup->onPointerPressed(x, y);
  if (m_customizePopup != nullptr) m_customizePopup->onPointerPressed(x, y);

  if (m_state < kTitle || m_state > kIntro2) {
    // No pause button in the title and intro states, under an open menu, or from kCutscene
    // upwards; in flight the glider can refuse it.
    if (m_state != kInterrupted && m_state != kTitleMenu && m_state < kCutscene &&
        (m_state != kPlay || m_craft == nullptr || m_craft->mayPause())) {
      int w = 0, h = 0;
      if (m_ui != nullptr) m_ui->getImageSize(kPauseImageId, &w, &h);
      // The button fills the top left corner at the size of its image. Without a UI the size stays
      // 0 by 0 and no press hits it.
      if (x >= 0 && x < w && y >= 0 && y < h) {
        playAudio(4, false, false);
        Send(kEventMenu);
        // Ends here so that the press does not also pick a level or steer the glider.
        return;
      }
    }
  }
  switch (m_state) {
    case kTitle:
      if (m_startLeft < x && x < m_startRight && m_startTop < y && y < m_startBottom) {
        Animator* title = m_animators[0];
        // Without a title animator the index is -1 and nothing plays, yet the state still moves on
        // to the intro.
        m_introAnimation =
            title != nullptr ? title->findAnimation(FlightUtil::getHashKey("Anim_Part1")) : -1;
        if (title != nullptr) title->play(m_introAnimation, false, 0);
        m_state = kIntro1;
        if (!m_musicOff) playAudio(0, true, false);
      }
      break;
    case kLevelMap: {
      int best = -1, bestDistance = 0;
      for (int i = 0; i < kLevels; ++i) {
        if (m_unlocked == nullptr || !m_unlocked[i]) continue;
        // Distance is the sum of both offsets: a press at (110, 185) is 10 + 15 = 25 from an icon
        // at (100, 200). On a tie the lower level wins.
        const int d = FlightUtil::abs(x - m_iconX[i]) + FlightUtil::abs(y - m_iconY[i]);
        if (best < 0 || d < bestDistance) {
          best = i;
          bestDistance = d;
        }
      }
      // Only the nearest unlocked icon is tested: with a hit size of 80, the distance of 25 is
      // below 40 and enters the level.
      if (best >= 0 && bestDistance < m_iconHitSize / 2) {
        fade(UI::kFadeOut, 1.0f, 1000);
        if (m_craft != nullptr) m_craft->setLevel(best, 0);
        playAudio(4, false, false);
        m_state = m_settings != nullptr && m_settings->getInt(kKeyRewardPending) >
                                               flight::StoredValue(flight::Reward::kNone)
                      ? kStartRewardLevel
                      : kStartLevel;
      } else if (m_savedLevel != -1 && x < m_resumeWidth && y > m_height - m_resumeHeight) {
        // The bottom left corner resumes the saved flight. Unlike an icon, it does not call
        // setLevel here.
        fade(UI::kFadeOut, 1.0f, 1000);
        playAudio(4, false, false);
        m_state = kStartLevel;
      }
      break;
    }
    case kPlay:
      if (m_craft != nullptr) m_craft->onPointerPressed(x, y);
      break;
    case kFinalDone:
      if (m_continueLeft < x && x < m_continueRight && m_continueTop < y && y < m_continueBottom) {
        fade(UI::kFadeOut, 1.0f, 1000);
        m_state = kClosingFinal;
      }
      break;
    default:
      break;
  }
}

void FernixGame::onPointerDragged(int x, int y) {
  if (!InputPasses()) return;
  if (m_menu != nullptr) m_menu->onPointerDragged(x, y);
  if (m_infoPopup != nullptr) m_infoPopup->onPointerDragged(x, y);
  if (m_achievementsPopup != nullptr) m_achievementsPopup->onPointerDragged(x, y);
  if (m_customizePopup != nullptr) m_customizePopup->onPointerDragged(x, y);
  if (m_state == kPlay && m_craft != nullptr) m_craft->onPointerDragged(x, y);
}

void FernixGame::onPointerReleased(int x, int y) {
  if (!InputPasses()) return;
  if (m_menu != nullptr) m_menu->onPointerReleased(x, y);
  // When the info popup uses the release, the rest still receive one and can end their press, but
  // at (-1, -1), where it hits nothing on screen.
  if (m_infoPopup != nullptr && m_infoPopup->onPointerReleased(x, y)) x = y = -1;
  if (m_achievementsPopup != nullptr) m_achievementsPopup->onPointerReleased(x, y);
  if (m_customizePopup != nullptr) m_customizePopup->onPointerReleased(x, y);
  if (m_state == kPlay && m_craft != nullptr) m_craft->onPointerReleased(x, y);
}

// ---- audio ----

void FernixGame::LoadSlotMedia(int slot) {
  // Does nothing for an empty slot or one already loaded, so it can be called again at will.
  if (slot < 0 || slot >= kAudioSlots) return;
  AudioSlot& s = m_audio[slot];
  if (s.resourceId == 0 || s.media != nullptr) return;
  CResourceManager* resources = Resources();
  if (resources == nullptr) return;
  CResource* resource = nullptr;
  // First asks for an existing resource and creates it only if that fails. The pointer is reset in
  // between so that nothing left by the failed lookup is used.
  if (!resources->GetResource(s.resourceId, &resource) || resource == nullptr) {
    resource = nullptr;
    if (!resources->CreateResource(s.resourceId, &resource)) resource = nullptr;
  }
  s.media = resource != nullptr ? static_cast<CMedia*>(resource->GetData()) : nullptr;
}

void FernixGame::playAudio(int slot, bool loop, bool force) {
  if (m_noSound || slot < 0 || slot >= kAudioSlots || m_audio[slot].resourceId == 0) return;
  if (slot <= 3) {
    // The remainder lies between -99 and 99, so taking the absolute value afterwards cannot
    // overflow.
    const int r = ::abs(FlightUtil::nextInt(&m_random) % 100);
    // Any request for slots 0 to 3 plays one of them at random: 0 to 30 gives slot 0, 31 to 60
    // slot 1, 61 to 90 slot 2 and 91 to 99 slot 3.
    slot = r <= 30 ? 0 : (r <= 60 ? 1 : (r <= 90 ? 2 : 3));
  }
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  if (player == nullptr) return;
  AudioSlot& s = m_audio[slot];
  // Without force, a sound that is still playing is left to finish instead of being started again.
  if (!force && s.handle != -1 && player->IsPlaying(static_cast<unsigned>(s.handle))) return;
  // Nothing is loaded at this point; LoadSlotMedia must have filled the slot beforehand.
  if (s.media == nullptr) return;
  s.handle = static_cast<int32_t>(player->Play(s.media, 0, 0));
  // Looping is only noted here. loopSound starts the sound again once it has ended, so it has to
  // be called regularly.
  s.loop = loop ? 1 : 0;
}

void FernixGame::loopSound() {
  if (m_noSound) return;
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  if (player == nullptr) return;
  for (int slot = 0; slot < kAudioSlots; ++slot) {
    AudioSlot& s = m_audio[slot];
    if (!s.loop) continue;
    if (s.handle != -1 && player->IsPlaying(static_cast<unsigned>(s.handle))) continue;
    // Cleared first because a music restart may land in another slot. If slot 1 ends and the draw
    // picks 2, slot 2 gets the flag and slot 1 must not keep it, or two tracks would loop. If the
    // restart fails, the loop ends.
    s.loop = 0;
    playAudio(slot, true, false);
  }
}

void FernixGame::stopAudio(int slot) {
  if (slot < 0 || slot >= kAudioSlots) return;
  AudioSlot& s = m_audio[slot];
  ICMediaPlayer* player = ICMediaPlayer::GetInstance();
  if (player == nullptr || s.handle == -1 || !player->IsPlaying(static_cast<unsigned>(s.handle)))
    return;
  player->Stop(static_cast<unsigned>(s.handle));
  // Without this, loopSound would start the stopped sound again.
  s.loop = 0;
  s.handle = -1;
}

void FernixGame::stopAllAudio() {
  for (int slot = 0; slot < kAudioSlots; ++slot) stopAudio(slot);
}

// Gives a slot another resource, or empties it when the id is 0.
void FernixGame::reloadAudio(int slot, uint32_t resourceId) {
  if (slot < 0 || slot >= kAudioSlots) return;
  AudioSlot& s = m_audio[slot];
  CResourceManager* resources = Resources();
  if (s.resourceId != 0 && resources != nullptr) {
    bool shared = false;
    for (int i = 0; i < kAudioSlots; ++i)
      if (i != slot && m_audio[i].resourceId == s.resourceId) shared = true;
    // The old resource is released only if no other slot names it, as their media pointers would
    // go stale.
    if (!shared) resources->ReleaseResource(s.resourceId);
  }
  // Must be null before LoadSlotMedia runs, which skips a slot that still has media.
  s.media = nullptr;
  s.resourceId = resourceId;
  if (resourceId != 0) LoadSlotMedia(slot);
}

void FernixGame::releaseAllAudio() {
  CResourceManager* resources = Resources();
  for (int slot = 0; slot < kAudioSlots; ++slot) {
    AudioSlot& s = m_audio[slot];
    if (s.media != nullptr && resources != nullptr) {
      // A resource shared by slots is released once.
      bool earlier = false;
      for (int i = 0; i < slot; ++i)
        if (m_audio[i].resourceId == s.resourceId && m_audio[i].media != nullptr) earlier = true;
      if (!earlier) resources->ReleaseResource(s.resourceId);
    }
  }
  // Cleared in a second pass because the loop above reads the media of earlier slots to spot
  // shared resources. The ids remain, so the slots can be loaded again.
  for (AudioSlot& s : m_audio) s.media = nullptr;
}

void FernixGame::audioOn() {
  if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) player->SetSoundEnabled(1);
}

void FernixGame::audioOff() {
  if (ICMediaPlayer* player = ICMediaPlayer::GetInstance()) player->SetSoundEnabled(0);
}

void FernixGame::vibrate(int ms) {
  // A negative time becomes 0; converted to unsigned, -1 would turn into a huge duration.
  if (ICMediaPlayer* player = ICMediaPlayer::GetInstance())
    player->Vibrate(static_cast<unsigned>(ms < 0 ? 0 : ms), 255);
}

// ---- sensors ----

void FernixGame::accelerometer(float x, float y, float z) {
  if (m_craft != nullptr) m_craft->accelerometer(x, y, z);
}
void FernixGame::gyroscope(float x, float y, float z) {
  if (m_craft != nullptr) m_craft->gyroscope(x, y, z);
}
void FernixGame::orientation(float x, float y, float z) {
  if (m_craft != nullptr) m_craft->orientation(x, y, z);
}
void FernixGame::resetAccelerometerOrigin() {
  // The default is a fixed vector rather than the device's current position.
  if (m_craft != nullptr) m_craft->setAccelerometerOrigin(-0.55f, 0, -0.8f);
}
void FernixGame::resetGyroscopeOrigin() {
  if (m_craft != nullptr) m_craft->resetGyroscopeOrigin();
}
void FernixGame::resetOrientationOrigin() {
  if (m_craft != nullptr) m_craft->resetOrientationOrigin();
}

void FernixGame::loadAccelerometerOrigin() {
  // The three values count only as a set; if one is missing, the default origin is used.
  if (m_settings != nullptr && m_settings->hasFloat(kKeyOriginX) &&
      m_settings->hasFloat(kKeyOriginY) && m_settings->hasFloat(kKeyOriginZ)) {
    if (m_craft != nullptr)
      m_craft->setAccelerometerOrigin(m_settings->getFloat(kKeyOriginX),
                                      m_settings->getFloat(kKeyOriginY),
                                      m_settings->getFloat(kKeyOriginZ));
  } else {
    resetAccelerometerOrigin();
  }
  if (m_craft != nullptr) m_craft->setAccelerometerRange(0.9f, 2, 2);
}

// A new overlay keeps the running fade, so a state waiting for it goes on.
void FernixGame::resume() {
  UI* fresh = new UI(m_width, m_height);
  // On failure the old overlay stays in use.
  if (fresh == nullptr) return;
  fresh->setFadeColor(255, 255, 255);
  if (m_ui != nullptr) fresh->takeFade(*m_ui);
  // The old helper frees the manager's fonts, which the new one was given too.
  delete m_ui;
  // Has to follow the delete: fonts fetched earlier would be freed along with the old overlay.
  fresh->fetchFonts();
  m_ui = fresh;
}
