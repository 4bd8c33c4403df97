// Services of the 3D block module (block index and cache, block areas and lines) that the layer
// manager and the drawing passes call.
#pragma once

#include "map_object.h"

extern "C" {
// Non-zero when 3D block models replace the level-0 map of the main view.
int Map3dblock_MashJudge(const MAPOBJ& view);
// Free the 3D block area and line layers of the main view.
void Mapall_FreeBlockArea(void);
void Mapall_FreeBlockLine(void);
}
