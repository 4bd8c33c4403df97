// Internal helpers of the mesh reader shared by the parse functions.
#pragma once
#include <cstddef>
#include <cstdio>

#include "mesh_cache.h"

namespace kqnav::mesh {
// Index record of a mesh, bias subtracted; false when the level's index is not open. A record that
// cannot be read comes back zeroed (west edge 0: no mesh). The records last read are kept (a few
// hundred, by mesh number), so that a search asking again and again for the same meshes, or for a
// mesh the map does not have, reads the index file once.
bool ReadIndexRecord(int level, int32_t meshNo, MeshIndexRecord* rec);
// Forgets the kept records: called whenever the index files are opened or closed.
void ForgetIndexRecords();
// The region's mesh file of the level, opened "rb"; null when it cannot be opened.
FILE* OpenMeshFile(int level, const MeshIndexRecord& rec);
}  // namespace kqnav::mesh
