// The root of the node tree: a state machine over the intro scene (state 1),
// the game scene (3) and the exit (4), with the resource bank the scenes
// share.
#ifndef VAYLO_CROOTNODE_H
#define VAYLO_CROOTNODE_H

#include <stdint.h>

#include "CNode.h"
#include "CResBank.h"
#include "CScenes.h"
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

#endif  // VAYLO_CROOTNODE_H
