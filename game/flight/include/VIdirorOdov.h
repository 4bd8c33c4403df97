// The flight game's host node VIdirorOdov: the node of the shell's node tree
// that creates and owns the game controller. The platform layer saves the
// craft's progress on focus loss through VIdirorOdov::m_fernixGame.
#ifndef VAYLO_VIDIRORODOV_H
#define VAYLO_VIDIRORODOV_H

#include <stdint.h>

#include "../../shell/include/CNode.h"

class FernixGame;

// The node of the shell's node tree that hosts the game: creates the
// controller in Start, translates events, drives the update and renders the
// 3D world and then the 2D overlay.
class VIdirorOdov : public CNode {
 public:
  VIdirorOdov();
  ~VIdirorOdov() override;

  int Start() override;
  void Stop() override;
  int HandleEvent(uint32_t id, uint32_t p1, uint32_t p2) override;
  int HandleUpdate(int ms) override;
  int HandleRender() override;
  void pause();
  void resume();

  // The three numbers a sensor event packs (x, y, z as the controller gets them).
  static void UnpackSensor(uint32_t p1, uint32_t p2, float out[3]);

  int16_t m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  uint8_t m_skipClear = 1;
  // The running game controller; null while no game runs.
  static FernixGame* m_fernixGame;
};

#endif  // VAYLO_VIDIRORODOV_H
