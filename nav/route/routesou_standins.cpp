// Stand-in for the reset of the voice-prompt logic, until it is built: nothing to reset.
#include "guide_route.h"
#include "stand_in.h"

KQ_STAND_IN(RouteSou_Init);
int RouteSou_Init(int) { return 0; }
