// Stand-in for the world-coordinate lines of the view drawing, until they are built: no world
// lines.
#include "map_layers.h"
#include "stand_in.h"

KQ_STAND_IN(Maplay0_WorldLine);
int Maplay0_WorldLine(LINELAYER*, const MAPOBJ&) { return 0; }
