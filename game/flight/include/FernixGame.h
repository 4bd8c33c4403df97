// The running game controller and the player's craft, as the platform layer
// sees them: on focus loss the craft's progress is saved.
#ifndef VAYLO_FERNIXGAME_H
#define VAYLO_FERNIXGAME_H

class Craft {
 public:
  virtual ~Craft() {}
  // Stores the craft's progress in the game's settings store and writes the
  // settings file when anything changed.
  virtual void saveState();
};

class FernixGame {
 public:
  virtual ~FernixGame() {}
  Craft* m_craft = nullptr;  // the player's craft, null when there is none
};

class VIdirorOdov {
 public:
  // The running game controller; null while no game runs.
  static FernixGame* m_fernixGame;
};

#endif  // VAYLO_FERNIXGAME_H
