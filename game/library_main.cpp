// libvaylogame is loaded by the game's JNI bridge and never run as a program.
#include "CScreens.h"
#include "FernixGame.h"
#include "kq/export.h"

KQ_EXPORT int main() { return -1; }

namespace {

// The shell's game screen runs the flight game's host node.
CNode* NewFlightGame() { return new VIdirorOdov(); }
const GameNodeFactory g_builtInHost = SetGameNodeFactory(NewFlightGame);

}  // namespace
