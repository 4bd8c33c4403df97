// Game controller globals. No game runs yet: the controller stays null.
#include "FernixGame.h"

FernixGame* VIdirorOdov::m_fernixGame = nullptr;

void Craft::saveState() {}
