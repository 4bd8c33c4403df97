// Layer manager start and end.
#include <cstring>

#include "map_files.h"
#include "map_view_move.h"
#include "nav_modules.h"
#include "pub_path.h"

char* g_pMapDir = nullptr;

namespace {
char m_szMapDir[KQ_MAX_PATH];
}

int Mapall_Init(const char* mapRoot) {
  if (mapRoot == nullptr || !kqnav::CopyRoot(m_szMapDir, mapRoot)) return 0;
  g_pMapDir = m_szMapDir;
  return Mapall_InitObjects();
}

int MAP_MapallFinal(void) {
  Mapall_FinalObjects();
  g_pMapDir = nullptr;
  return 1;
}
