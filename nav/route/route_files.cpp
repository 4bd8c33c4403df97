// Route module start-up and release: the route index and route data files.
#include "route_files.h"

#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"

FILE* g_pRouteIdxFp = nullptr;
FILE* g_pRouteDataFp = nullptr;

namespace {

constexpr uint32_t kErrRouteIdxMissing = kqnav::ErrorWord(kqnav::kModRoute, kqnav::kCatIO, 0x0A);
constexpr uint32_t kErrRouteDataMissing = kqnav::ErrorWord(kqnav::kModRoute, kqnav::kCatIO, 0x09);

FILE* OpenUnderMapRoot(const char* fmt) {
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, fmt, PUB_GetDataPath(KQ_PATH_MAP), g_chSlash)) return nullptr;
  return std::fopen(path, "rb");
}

void CloseRouteFiles() {
  if (g_pRouteIdxFp != nullptr) std::fclose(g_pRouteIdxFp);
  if (g_pRouteDataFp != nullptr) std::fclose(g_pRouteDataFp);
  g_pRouteIdxFp = g_pRouteDataFp = nullptr;
}

}  // namespace

int ROUTE_VarInit(void) {
  // Files a previous start-up left open are closed, not dropped.
  CloseRouteFiles();
  return 0;
}

int ROUTE_Init(const char* /*mapRoot: the module takes the engine's map root*/) {
  CloseRouteFiles();
  g_pRouteIdxFp = OpenUnderMapRoot("%sidx%crouidx.dat");
  if (g_pRouteIdxFp == nullptr) {
    kqnav::SetError(kErrRouteIdxMissing);
    return 0;
  }
  g_pRouteDataFp = OpenUnderMapRoot("%schina%croute.dat");
  if (g_pRouteDataFp == nullptr) {
    kqnav::SetError(kErrRouteDataMissing);
    return 0;  // the index file stays open until the release
  }
  return 1;
}

int ROUTE_Release(void) {
  CloseRouteFiles();
  return 1;
}
