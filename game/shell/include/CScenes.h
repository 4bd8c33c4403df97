// The screen flow: the intro scene (language and sound questions, the
// publisher logo, the loading of resources and 3D scenes), the game scene
// (the game, pause menu and its pages, result, name entry and highscores)
// and the options scene pushed from the pause menu. Each maps a state id to
// a configured screen and a screen's interrupt to the next transition.
#ifndef VAYLO_CSCENES_H
#define VAYLO_CSCENES_H

#include <stdint.h>

#include "CNode.h"
#include "CStrChar.h"

// Confirmation answers: item 0 no, item 1 yes.
extern const int kTableMenuConfirmation[2];
extern const int kTableMenuPause[5];

// Whether the intro may take the language from the device: -1 asks the core
// (the default), 0 and 1 override it (tests and the demo).
void SetLanguageDetectionSeam(int mode);

class CIntroScene : public CStateMachineNode {
 public:
  static constexpr int kMaxLocales = 10;  // the language menu's items

  CIntroScene() {}
  ~CIntroScene() override { ClearStates(); }

  int Start() override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int OnCreateState(CNode** out, int id) override;
  void OnStateInterrupt(int id, CNode* node) override;

  // The pack's first 10 locale names (a pack of more shows the first 10).
  CStrWChar m_localeNames[kMaxLocales];
  int32_t m_localeCount = 0;
};

class CGameScene : public CStateMachineNode {
 public:
  CGameScene() {}
  ~CGameScene() override { ClearStates(); }

  int Start() override;
  int OnCreateState(CNode** out, int id) override;
  void OnStateInterrupt(int id, CNode* node) override;

  // Saves through the game screen of state 8: 1 on success.
  int Save();

  // The critical-error screen's state, shown when the game cannot be played.
  static constexpr int kStateCriticalError = 20;
};

class COptionsScene : public CStateMachineNode {
 public:
  COptionsScene() {}
  ~COptionsScene() override { ClearStates(); }

  int Start() override;
  int OnCreateState(CNode** out, int id) override;
  void OnStateInterrupt(int id, CNode* node) override;

  uint8_t m_framed = 0;
};

#endif  // VAYLO_CSCENES_H
