// Internal helpers of the mesh reader shared by the parse functions.
#pragma once
#include <cstddef>
#include <cstdio>

#include "mesh_cache.h"

namespace kqnav::mesh {
// Index record of a mesh, bias subtracted; false when the level's index is not open. A record that
// cannot be read comes back zeroed (west edge 0: no mesh).
bool ReadIndexRecord(int level, int32_t meshNo, MeshIndexRecord* rec);
// The region's mesh file of the level, opened "rb"; null when it cannot be opened.
FILE* OpenMeshFile(int level, const MeshIndexRecord& rec);
}  // namespace kqnav::mesh
