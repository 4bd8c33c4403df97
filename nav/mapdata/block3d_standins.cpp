// Stand-ins for the 3D block module, until it is built: no block view, nothing to free.
#include "map_block3d.h"
#include "stand_in.h"

KQ_STAND_IN(Map3dblock_MashJudge);
int Map3dblock_MashJudge(const MAPOBJ&) { return 0; }
KQ_STAND_IN(Mapall_FreeBlockArea);
void Mapall_FreeBlockArea(void) {}
KQ_STAND_IN(Mapall_FreeBlockLine);
void Mapall_FreeBlockLine(void) {}
