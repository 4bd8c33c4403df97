// POI libraries: opening the system library's index under the POI root and the user library
// under the user root's "userpoi" directory.
#include <cstdio>

#include "nav_modules.h"
#include "pub_path.h"

namespace {

FILE* m_pSysIdxFp = nullptr;   // <poi root>idx/allidx.pdt
FILE* m_pUserIdxFp = nullptr;  // <user root>userpoi/idx/allidx.pdt (optional)

// Index file of a library whose path (ending with the separator) is `libRoot`.
FILE* OpenIndex(const char* libRoot) {
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, "%sidx%callidx.pdt", libRoot, g_chSlash)) return nullptr;
  return std::fopen(path, "rb");
}

}  // namespace

int POI_Initialize(const char* poiRoot, const char* userRoot) {
  POI_Final();
  if (poiRoot == nullptr) return 0;
  m_pSysIdxFp = OpenIndex(poiRoot);
  if (m_pSysIdxFp == nullptr) return 0;
  // The user library starts only with the system library; its result does not count.
  char userLib[KQ_MAX_PATH];
  if (userRoot != nullptr && kqnav::FormatPath(userLib, sizeof userLib, "%suserpoi%c", userRoot, g_chSlash)) {
    m_pUserIdxFp = OpenIndex(userLib);
  }
  return 1;
}

int POI_Final(void) {
  if (m_pSysIdxFp != nullptr) std::fclose(m_pSysIdxFp);
  if (m_pUserIdxFp != nullptr) std::fclose(m_pUserIdxFp);
  m_pSysIdxFp = m_pUserIdxFp = nullptr;
  return 1;
}
