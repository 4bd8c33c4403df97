// Layer manager start and end.
#include <cstdlib>
#include <cstring>

#include "map_errors.h"
#include "map_files.h"
#include "map_view_move.h"
#include "mesh_cache.h"
#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"

// Holds a private copy of the map root path for the map objects: starting stores the path before
// creating them, and ending releases the objects first, then the path, leaving it null so that the
// next start skips the teardown.
char* g_pMapDir = nullptr;

int Mapall_Init(const char* mapRoot) {
  if (mapRoot == nullptr) return 0;
  if (g_pMapDir != nullptr) Mapall_FinalObjects();  // started twice: the first start's objects go
  std::free(g_pMapDir);
  const std::size_t len = std::strlen(mapRoot);
  g_pMapDir = static_cast<char*>(kqnav::mesh::MeshAlloc(len + 2));
  if (g_pMapDir == nullptr) {
    kqnav::SetError(kqnav::kErrMapNoMemory);
    return 0;
  }
  std::memcpy(g_pMapDir, mapRoot, len + 1);
  return Mapall_InitObjects();
}

int MAP_MapallFinal(void) {
  Mapall_FinalObjects();
  std::free(g_pMapDir);
  g_pMapDir = nullptr;
  return 1;
}
