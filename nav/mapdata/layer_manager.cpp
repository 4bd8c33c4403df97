// Layer manager start and end.
#include <cstring>

#include "map_files.h"
#include "nav_modules.h"
#include "pub_path.h"

char* g_pMapDir = nullptr;

namespace {
char m_szMapDir[KQ_MAX_PATH];
}

int Mapall_Init(const char* mapRoot) {
  if (mapRoot == nullptr || !kqnav::CopyRoot(m_szMapDir, mapRoot)) return 0;
  g_pMapDir = m_szMapDir;
  return 1;
}

int MAP_MapallFinal(void) {
  g_pMapDir = nullptr;
  return 1;
}
