// The intro, game and options scenes: state tables of screens and answers.
#include <wchar.h>

#include "CApp.h"
#include "CApplet.h"
#include "CGameRecords.h"
#include "CResourceManager.h"
#include "CScenes.h"
#include "CScreens.h"
#include "CSwerveProgressScreen.h"
#include "ICCore.h"
#include "ICMediaPlayer.h"
#include "JNILink.h"

// Leads the player from language choice and loading through the game to the exit, using three
// state machines. In each, Start requests the first state, OnCreateState builds the screen for a
// state number, and OnStateInterrupt reads that screen's answer, then requests the next state or
// raises the scene's own interrupt for its owner. The game scene keeps game screen 8 beneath pause
// menu 9 and the pages opened from it, and nests the options scene as state 10. State numbers are
// local to a scene, so its two methods must agree on them.
const int kTableMenuConfirmation[2] = {0x21FF0523, 0x21FF018F};
// The selected row indexes this table, so its order, the count 5 given to SetMenu and the item < 5
// test in CGameScene must change together.
const int kTableMenuPause[5] = {0x21FF04A1, 0x21FF0504, 0x21FF03C4, 0x21FF0371, 0x21FF0525};

namespace {

constexpr int kSoftAccept = 0x2BB, kSoftBack = 0x45A;
constexpr uint32_t kBankResources = 0x05000100, kBankScenes = 0x05000101;
constexpr uint32_t kSceneFirst = 0x03000325, kSceneAds = 0x03000236, kSceneNoAds = 0x030003D8;
constexpr int kHighscoreTitles[1] = {0x21FF01A3};
// Shown when the game's scenes did not load (the pack itself may be what is
// damaged, so the text is not taken from it).
constexpr wchar_t kGameFailedText[] = L"The game could not be loaded.";
constexpr int kGameFailedMs = 5000;

// A negative value means the core is asked; 0 or above overrides its answer.
int g_languageDetection = -1;

CResourceManager* SceneResources() {
  CApp* app = CApp::Running();
  return app != nullptr ? static_cast<CResourceManager*>(app->m_resourceManager) : nullptr;
}

// Gives null until CRootNode::Start has stored its bank in the game data.
CResBank* RootBank() {
  CGameData* data = CGameData::GetInstance();
  return data != nullptr ? data->m_pResBank : nullptr;
}

ICMediaPlayer* Player() { return ICMediaPlayer::GetInstance(); }

// Keeps the stored option and the running player in step. COptionsMgr::Write is not called here.
void SetSound(uint8_t on) {
  if (COptionsMgr* options = COptionsMgr::GetInstance()) options->m_sound = on;
  if (ICMediaPlayer* player = Player()) player->SetSoundEnabled(on);
}

int LastScore() {
  CGameData* data = CGameData::GetInstance();
  return data != nullptr ? data->m_lastScore : 0;
}

// The answer of a confirmation menu: 1 yes, 0 no, -1 anything else.
int Confirmation(CNode* node) {
  // The cast holds only for menus filled from kTableMenuConfirmation. Row 1 contains 0x21FF018F
  // and gives 1, row 0 gives 0.
  const int item = static_cast<CMenuScreen*>(node)->GetSelectedItem();
  if (item < 0 || item > 1) return -1;
  return kTableMenuConfirmation[item] == 0x21FF018F ? 1 : 0;
}

CMenuScreen* IntroMenu(int textId) {
  auto* menu = new CMenuScreen();
  menu->SetFlags(4);
  menu->SetSoftkeys(kSoftAccept, 0, 1, 1);
  if (textId != 0) menu->SetText(textId);
  return menu;
}

// Pages 11, 14, 15 and 18 pass 0 for left, as their interrupt leads on whatever the answer. Page
// 13 passes kSoftAccept because its answer decides whether to save.
CTextScreen* Page(int titleId, int left, int textId, bool framed = true) {
  auto* page = new CTextScreen();
  page->SetTitle(titleId);
  if (framed) page->SetInsets(10, 10);
  page->SetSoftkeys(left, kSoftBack, 1, 1);
  page->SetText(textId);
  return page;
}

}  // namespace

void SetLanguageDetectionSeam(int mode) { g_languageDetection = mode; }

// ---- CIntroScene ----

int CIntroScene::Start() {
  const int result = CStateMachineNode::Start();
  ICCore* core = CApplet::m_pCore;
  const int detect = g_languageDetection >= 0 ? g_languageDetection
                                              : (core != nullptr && core->CanDetectLanguage());
  CResourceManager* manager = SceneResources();
  const uint32_t locales = manager != nullptr ? manager->m_localeCount : 0;
  // The condition groups as (detect || locales < 2). With three locales and no detection, language
  // menu 5 comes first, followed by 3 or 4 if sound is offered, then 6, 1 and 2. With detection, a
  // single locale or no manager, the scene starts loading in state 1 and skips the sound question
  // and the logo.
  ChangeState(detect || locales < 2 ? 1 : 5, kTransitionPush);
  return result;
}

int CIntroScene::HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) {
  if (id == 0x97204784) return 1;  // the UI back action has no way back here
  return CStateMachineNode::HandleEvent(id, p1, p2);
}

int CIntroScene::OnCreateState(CNode** out, int id) {
  *out = nullptr;
  CNode* node = nullptr;
  switch (id) {
    case 1: {
      auto* screen = new CResLoadScreen();
      screen->SetInfo(0xFF000000u, 0, 0);
      screen->SetResInfo(RootBank(), kBankResources, 0);
      node = screen;
      break;
    }
    case 2: {
      auto* screen = new CSwerveProgressScreen();
      screen->SetInfo(kSceneFirst);
      screen->SetInfo(ZEMRAJNI_ADS_ENABLED ? kSceneAds : kSceneNoAds);
      screen->SetResInfo(RootBank(), kBankScenes, 0);
      node = screen;
      break;
    }
    case 3:
    case 4: {
      // Both questions offer the same two rows; they differ in text and in what OnStateInterrupt
      // makes of the answer.
      CMenuScreen* menu = IntroMenu(id == 3 ? 0x21FF048A : 0x21FF015B);
      menu->SetMenu(kTableMenuConfirmation, 2);
      node = menu;
      break;
    }
    case 5: {
      CMenuScreen* menu = IntroMenu(0);
      CResourceManager* manager = SceneResources();
      m_localeCount = 0;
      if (manager != nullptr && manager->m_localeNames != nullptr) {
        // Only the first 10 locales fit the list and the menu.
        const uint32_t count =
            manager->m_localeCount < kMaxLocales ? manager->m_localeCount : kMaxLocales;
        const uint32_t length = manager->m_localeNameLength;
        for (uint32_t i = 0; i < count; ++i) {
          // Names lie in slots of fixed width: with a width of 16, locale 2 starts at character
          // 32. wcsnlen stops at the width, since a name that fills its slot has no terminator.
          const wchar_t* name = manager->m_localeNames + static_cast<size_t>(i) * length;
          const size_t n = wcsnlen(name, length);
          CStrWChar& slot = m_localeNames[m_localeCount++];
          slot.ReleaseMemory();
          CStrWChar whole;
          // The second element stays 0, so each pass appends a terminated string of one character.
          wchar_t buffer[2] = {0, 0};
          for (size_t c = 0; c < n; ++c) {
            buffer[0] = name[c];
            slot.Concatenate(buffer);
          }
        }
      }
      // The entries point into m_localeNames, so the text belongs to the scene and outlives this
      // call.
      const wchar_t* names[kMaxLocales];
      for (int i = 0; i < m_localeCount; ++i)
        names[i] = m_localeNames[i].m_pData != nullptr ? m_localeNames[i].m_pData : L"";
      menu->SetMenu(names, m_localeCount);
      node = menu;
      break;
    }
    case 6:
      node = new CZemraLogoScreen();
      break;
    default:
      // An unknown id leaves *out null, and AddNewState then keeps the stack as it is.
      return 0;
  }
  // The logo gets a quarter of the others' budget: 64 pool words against 256, and 0x6400 (25,600)
  // arena bytes against 0x19000 (102,400).
  if (id == 6)
    node->InitGraphicsOptimizations(static_cast<CNode::Mode>(3), 64, 0x6400, 0, 0, 0);
  else
    node->InitGraphicsOptimizations(static_cast<CNode::Mode>(3), 256, 0x19000, 0, 0, 0);
  *out = node;
  return 0;
}

void CIntroScene::OnStateInterrupt(int id, CNode* node) {
  const int interrupt = node->GetInterrupt();
  if (id < 1 || id > 6) return;
  // A screen that ends with anything but 1 ends the whole intro: on interrupt 2, CRootNode goes to
  // its exit state.
  if (interrupt != 1) {
    SetInterrupt(2);
    return;
  }
  switch (id) {
    case 1:
      ChangeState(2, kTransitionReplace);
      break;
    case 2:
      SetInterrupt(1);
      break;
    case 3: {
      // Yes goes on with the sound off, no ends the application, and -1 changes nothing, so the
      // question stays up.
      const int answer = Confirmation(node);
      if (answer == 1) {
        SetSound(0);
        ChangeState(6, kTransitionReplace);
      } else if (answer == 0 && CApplet::m_pCore != nullptr) {
        CApplet::m_pCore->ExitApp(ICCore::kExitNormal);
      }
      break;
    }
    case 4: {
      const int answer = Confirmation(node);
      // Unlike in state 3, no and -1 both go on, with the sound off.
      SetSound(answer == 1 ? 1 : 0);
      ChangeState(6, kTransitionReplace);
      break;
    }
    case 5: {
      const int item = static_cast<CMenuScreen*>(node)->GetSelectedItem();
      if (CResourceManager* manager = SceneResources())
        manager->SetLocale(static_cast<uint32_t>(item));
      ICCore* core = CApplet::m_pCore;
      // State 4 is for a core whose sound can be switched, state 3 for one where it cannot.
      // Without an offer the question is skipped.
      if (core != nullptr && core->m_soundSettingOffered)
        ChangeState(core->m_soundSwitchable ? 4 : 3, kTransitionReplace);
      else
        ChangeState(6, kTransitionReplace);
      break;
    }
    case 6:
      // On this path loading comes after SetLocale in state 5, so the chosen language is set
      // before the resources are read.
      ChangeState(1, kTransitionReplace);
      break;
  }
}

// ---- CGameScene ----

int CGameScene::Start() {
  const int result = CStateMachineNode::Start();
  // On the empty stack a replace works like a push: PopState finds nothing to delete.
  ChangeState(8, kTransitionReplace);
  return result;
}

int CGameScene::Save() {
  // Saving needs the game screen on the stack. It is still there under the pause menu, but results
  // page 16 clears it away, so a save from a pause menu opened over that page returns 0 and leads
  // to page 15.
  CNode* game = FindState(8);
  return game != nullptr && CGameScreen::SaveGame() != 0 ? 1 : 0;
}

int CGameScene::OnCreateState(CNode** out, int id) {
  *out = nullptr;
  CNode* node = nullptr;
  switch (id) {
    case 8:
      node = new CGameScreen();
      break;
    case 9: {
      // The matching resume is in OnStateInterrupt, where state 9 is popped. Pages pushed over the
      // menu leave the player paused.
      if (ICMediaPlayer* player = Player()) {
        player->Pause(0);
        player->PauseVibrate(0);
      }
      auto* menu = new CMenuScreen();
      menu->SetTitle(0x21FF0474);
      menu->SetInsets(10, 10);
      menu->SetSoftkeys(kSoftAccept, kSoftBack, 1, 1);
      menu->SetMenu(kTableMenuPause, 5);
      node = menu;
      break;
    }
    case 10: {
      auto* options = new COptionsScene();
      // Must be set before the scene is started and updated, because its OnCreateState reads the
      // flag for each screen.
      options->m_framed = 1;
      node = options;
      break;
    }
    case 11:
      node = Page(0x21FF0397, 0, 0x21FF04E4);
      break;
    case 12: {
      auto* menu = new CMenuScreen();
      menu->SetTitle(0x21FF03A8);
      menu->SetInsets(10, 10);
      menu->SetSoftkeys(kSoftAccept, kSoftBack, 1, 1);
      menu->SetMenu(kTableMenuConfirmation, 2);
      node = menu;
      break;
    }
    case 13:
      node = Page(0x21FF044D, kSoftAccept, 0x21FF03C2);
      break;
    case 14:
      node = Page(0x21FF02B3, 0, 0x21FF02E3);
      break;
    case 15:
    // One page under two ids, because the way on differs: 15 returns to the pause menu, 18
    // continues to the high score table.
    case 18:
      node = Page(0x21FF02BD, 0, 0x21FF04A3);
      break;
    case 16: {
      auto* page = new CTextScreen();
      page->SetTitle(0x21FF04ED);
      page->SetGameResultText();
      page->SetSoftkeys(kSoftAccept, kSoftBack, 1, 1);
      node = page;
      break;
    }
    case 17: {
      auto* edit = new CTextEditScreen();
      edit->SetTitle(0x21FF0418);
      edit->SetSoftkeys(kSoftAccept, kSoftBack, 1, 1);
      edit->SetText(0x21FF0138);
      edit->SetEdit(1, 5);
      CHighscoreMgr* record = CHighscoreMgr::GetInstance();
      edit->SetInitialValue(record != nullptr ? record->GetLastEnteredNamePtr() : nullptr);
      node = edit;
      break;
    }
    case kStateCriticalError: {
      auto* error = new CCriticalErrorScreen();
      CFontMgr* fonts = CFontMgr::GetInstance();
      error->SetInfo(fonts != nullptr ? static_cast<const CFont*>(fonts->GetFont(0)) : nullptr,
                     kGameFailedText, kGameFailedMs);
      node = error;
      break;
    }
    case 19: {
      auto* table = new CHighscoreScreen();
      table->SetTitle(0x21FF01A3);
      table->SetSoftkeys(0, kSoftBack, 1, 1);
      table->SetHighscoreMgrInfo(kHighscoreTitles, 1, 0);
      node = table;
      break;
    }
    default:
      return 0;
  }
  node->InitGraphicsOptimizations(static_cast<CNode::Mode>(4), 256, 0x80000, 0, 0, 0);
  *out = node;
  return 0;
}

void CGameScene::OnStateInterrupt(int id, CNode* node) {
  const int interrupt = node->GetInterrupt();
  const bool accepted = interrupt == 1;
  switch (id) {
    case 8:
      // The clear deletes the game screen before the results page is built; the score remains in
      // CGameData. Interrupt 2 pushes the pause menu instead, so the game stays alive beneath it.
      if (accepted)
        ChangeState(16, kTransitionClear);
      else if (interrupt == 2)
        ChangeState(9, kTransitionPush);
      else if (interrupt == CGameScreen::kInterruptFailed)
        ChangeState(kStateCriticalError, kTransitionReplace);
      break;
    case kStateCriticalError:
      SetInterrupt(2);  // the game cannot be played: the application ends
      break;
    case 9: {
      ICMediaPlayer* player = Player();
      const int item = static_cast<CMenuScreen*>(node)->GetSelectedItem();
      // 0 matches no table entry, so accepting without a valid row leaves the menu open. Row 3,
      // for example, gives 0x21FF0371, the save branch.
      const int chosen = accepted && item >= 0 && item < 5 ? kTableMenuPause[item] : 0;
      if (!accepted || chosen == 0x21FF04A1) {
        if (player != nullptr) {
          player->Resume(0);
          player->ResumeVibrate(0);
        }
        ChangeState(0, kTransitionPop);
      } else if (chosen == 0x21FF0504) {
        ChangeState(11, kTransitionPush);
      } else if (chosen == 0x21FF03C4) {
        ChangeState(10, kTransitionPush);
      } else if (chosen == 0x21FF0371) {
        CSaveGameMgr* saves = CSaveGameMgr::GetInstance();
        // A non-zero first payload byte brings up page 13 before saving; otherwise Save runs at
        // once and page 14 or 15 reports the result.
        if (saves != nullptr && saves->m_payload[0] != 0)
          ChangeState(13, kTransitionPush);
        else
          ChangeState(Save() ? 14 : 15, kTransitionPush);
      } else if (chosen == 0x21FF0525) {
        ChangeState(12, kTransitionPush);
      }
      break;
    }
    case 10:
    case 11:
    case 14:
    case 15:
      // These states lie directly above pause menu 9, so one pop returns to it.
      ChangeState(0, kTransitionPop);
      break;
    case 12:
      if (!accepted) {
        ChangeState(0, kTransitionPop);
      } else {
        // An answer of -1 matches neither test, and the question stays open.
        const int answer = Confirmation(node);
        if (answer == 1) SetInterrupt(2);
        if (answer == 0) ChangeState(0, kTransitionPop);
      }
      break;
    case 13:
      // A replace rather than a push, so that the report page also sits directly on the pause
      // menu.
      if (accepted)
        ChangeState(Save() ? 14 : 15, kTransitionReplace);
      else
        ChangeState(0, kTransitionPop);
      break;
    case 16:
      if (accepted) {
        CHighscoreMgr* record = CHighscoreMgr::GetInstance();
        const bool best = record != nullptr && record->IsNewHighScore(0, LastScore());
        ChangeState(best ? 17 : 19, kTransitionReplace);
      } else {
        // The results page stays below the menu, so resuming returns to it and not to a game.
        ChangeState(9, kTransitionPush);
      }
      break;
    case 17:
      if (accepted) {
        CHighscoreMgr* record = CHighscoreMgr::GetInstance();
        const wchar_t* name = static_cast<CTextEditScreen*>(node)->GetTextPtr();
        // The name pointer comes from the edit screen, so the score is stored before the replace
        // deletes that screen. A failed store, or a missing manager, passes through page 18 on the
        // way to the table.
        const int stored = record != nullptr ? record->StoreScore(name, 0, LastScore()) : 0;
        ChangeState(stored != 0 ? 19 : 18, kTransitionReplace);
      } else {
        ChangeState(9, kTransitionPush);
      }
      break;
    case 18:
      ChangeState(19, kTransitionReplace);
      break;
    case 19:
      // CRootNode ends the application on this value just as it does on 2.
      SetInterrupt(1);
      break;
    default:
      break;
  }
}

// ---- COptionsScene ----

int COptionsScene::Start() {
  const int result = CStateMachineNode::Start();
  ChangeState(1, kTransitionPush);
  return result;
}

int COptionsScene::OnCreateState(CNode** out, int id) {
  *out = nullptr;
  CWidgetScreen* screen = nullptr;
  if (id == 1) {
    screen = new COptionsScreen();
    screen->SetTitle(0x21FF018A);
    screen->SetSoftkeys(kSoftAccept, kSoftBack, 1, 1);
  } else if (id == 2) {
    auto* page = new CTextScreen();
    page->SetTitle(0x21FF02BD);
    page->SetSoftkeys(0, kSoftBack, 1, 1);
    page->SetText(0x21FF04A3);
    screen = page;
  } else {
    return 0;
  }
  if (m_framed) screen->SetInsets(10, 10);
  screen->InitGraphicsOptimizations(static_cast<CNode::Mode>(3), 512, 0x80000, 0, 0, 0);
  *out = screen;
  return 0;
}

void COptionsScene::OnStateInterrupt(int id, CNode* node) {
  if (id == 1) {
    if (node->GetInterrupt() != 1) {
      // Leaving without accepting skips Write. CGameScene pops this scene for either value.
      SetInterrupt(2);
      return;
    }
    COptionsMgr* options = COptionsMgr::GetInstance();
    // A missing manager is treated like a failed write: page 2 is shown, and closing it ends the
    // scene with 1 as well, so the owner cannot tell the two outcomes apart.
    if (options != nullptr && options->Write())
      SetInterrupt(1);
    else
      ChangeState(2, kTransitionReplace);
  } else if (id == 2) {
    SetInterrupt(1);
  }
}
