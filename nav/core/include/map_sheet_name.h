// Map-sheet names: the 1:25,000 sheet code of a level-0 mesh.
#pragma once

#include <cstdint>

#include "kq/export.h"

inline constexpr int kMapSheetNameLen = 10;  // characters, without the terminator

// Writes the sheet code of mesh `mesh` (1-based) into `out` (at least 11
// bytes) and returns 10; 0 (and an empty text when out is given) for a mesh
// outside the grid.
int32_t GetMapFileName(char* out, int32_t mesh);
extern "C" KQ_EXPORT int32_t PUB_GetMapFileName(char* out, int32_t mesh);
