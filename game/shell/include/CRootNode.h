// The root of the node tree: a state machine over the intro scene (state 1),
// the game scene (3) and the exit (4), with the resource bank the scenes
// share. The scenes here are their least forms: the intro ends at once
// (interrupt 1); the game scene shows the pack's title world when the pack
// holds one (the kit clears its viewport to the world's background) and
// otherwise draws nothing over the frame's own clear.
#ifndef VAYLO_CROOTNODE_H
#define VAYLO_CROOTNODE_H

#include <stdint.h>

#include "CNode.h"
#include "CResBank.h"
#include "m3g/kit.h"

enum : int { kStateIntro = 1, kStateGame = 3, kStateExit = 4 };

class CRootNode : public CStateMachineNode {
 public:
  CRootNode() = default;
  ~CRootNode() override { ClearStates(); }

  int Start() override;
  void Stop() override;
  int OnCreateState(CNode** out, int id) override;
  void OnStateInterrupt(int id, CNode* node) override;

  CResBank m_resBank;
};

class CIntroScene : public CNode {
 public:
  int HandleUpdate(int) override {
    SetInterrupt(1);
    return 0;
  }
};

class CGameScene : public CNode {
 public:
  // The pack's title world, shown when present.
  static constexpr uint32_t kTitleWorld = 0x030004BB;

  ~CGameScene() override;
  int Start() override;
  void Stop() override;
  int HandleRender() override;

  m3g::IWorld* m_world = nullptr;  // one reference
};

#endif  // VAYLO_CROOTNODE_H
