// Route module start-up and release: the route index and route data files, the search parameters
// and the cost factor table.
#include "route_files.h"

#include <cstring>

#include "nav_modules.h"
#include "pub_error.h"
#include "pub_path.h"
#include "route_errors.h"
#include "search/route_search.h"
#include "kq/user_file.h"

FILE* g_pRouteIdxFp = nullptr;
FILE* g_pRouteDataFp = nullptr;

RouteParam g_stRouteParam;
double g_dRoadPara[kRouteStyles * kRouteClasses];
uint8_t g_ucTime;
uint8_t g_ucCurLevel;
uint8_t g_ucLeadStyle;
uint32_t g_ulLineDis;
RouteLinkNode* g_pstShortRouteHead[5];

namespace {

// Cost factor of a road class per route style (length multiplier).
constexpr double kRoadPara[kRouteStyles * kRouteClasses] = {
    0.9,  1.05, 1.5, 2.2, 2.5, 3.0, 0.9,  1.4, 2.2, 2.5, 2.5,  2.5,  1.3, 0.8,  0.62, 0.8,
    0.5,  1.05, 1.5, 2.2, 2.5, 3.0, 0.85, 1.2, 2.2, 2.5, 2.5,  2.5,  1.0, 0.45, 0.4,  0.6,
    10.0, 1.05, 1.5, 2.2, 2.5, 3.0, 1.0,  1.2, 2.2, 2.5, 2.5,  2.5,  1.2, 0.8,  0.8,  0.8,
    1.0,  1.05, 1.1, 1.2, 1.4, 1.4, 1.0,  1.1, 1.2, 1.3, 1.3,  1.3,  1.0, 1.0,  1.0,  1.0,
    50.0, 1.0,  1.0, 1.0, 1.0, 1.0, 50.0, 1.0, 1.0, 1.0, 50.0, 50.0, 1.0, 50.0, 50.0, 50.0,
};
constexpr uint32_t kDefaultQuota[4] = {18000, 8000, 12000, 5000};

FILE* OpenUnderMapRoot(const char* fmt) {
  char path[KQ_MAX_PATH];
  if (!kqnav::FormatPath(path, sizeof path, fmt, PUB_GetDataPath(KQ_PATH_MAP), g_chSlash))
    return nullptr;
  return kq::userfile::OpenReadStream(path);
}

void CloseRouteFiles() {
  if (g_pRouteIdxFp != nullptr) std::fclose(g_pRouteIdxFp);
  if (g_pRouteDataFp != nullptr) std::fclose(g_pRouteDataFp);
  g_pRouteIdxFp = g_pRouteDataFp = nullptr;
  Route_FreeKeptBlocks();  // what the files gave goes with them
}

}  // namespace

void Route_ResetQuotas() {
  std::memcpy(g_stRouteParam.ulQuota, kDefaultQuota, sizeof kDefaultQuota);
}

void Route_SetDefaultParam() {
  g_stRouteParam = RouteParam{};
  g_stRouteParam.ulReplanDist = 10000;
  g_stRouteParam.usCrossExtra = 500;
  g_stRouteParam.usTurnBack = 2000;
  g_stRouteParam.ulBanPenalty = 80000000;
  g_stRouteParam.ulBanLimit = 50000;
  g_stRouteParam.ulTurnPenalty = 1000;
  Route_ResetQuotas();
  g_stRouteParam.ulUnused[0] = 350000;
  g_stRouteParam.ulUnused[1] = 2000000;
  g_stRouteParam.ulUnused[2] = 0xFFFFFFFFu;
}

int ROUTE_VarInit(void) {
  // Files a previous start-up left open are closed, not dropped; the same for a preload store.
  CloseRouteFiles();
  Route_FreeBackupData();
  Route_LegRelease();
  g_stRouteParam = RouteParam{};
  std::memcpy(g_dRoadPara, kRoadPara, sizeof kRoadPara);
  g_ucTime = g_ucCurLevel = g_ucLeadStyle = 0;
  g_ulLineDis = 0;
  std::memset(g_pstShortRouteHead, 0, sizeof g_pstShortRouteHead);
  Route_ResetVal();
  return 0;
}

int ROUTE_Init(const char* /*mapRoot: the module takes the engine's map root*/) {
  CloseRouteFiles();
  g_pRouteIdxFp = OpenUnderMapRoot("%sidx%crouidx.dat");
  if (g_pRouteIdxFp == nullptr) {
    kqnav::SetError(kqnav::kErrRouteNoIndexFile);
    return 0;
  }
  g_pRouteDataFp = OpenUnderMapRoot("%schina%croute.dat");
  if (g_pRouteDataFp == nullptr) {
    kqnav::SetError(kqnav::kErrRouteNoDataFile);
    return 0;  // the index file stays open until the release
  }
  Route_SetDefaultParam();
  std::memset(g_pstShortRouteHead, 0, sizeof g_pstShortRouteHead);
  return 1;
}

int ROUTE_Release(void) {
  CloseRouteFiles();
  Route_FreeBackupData();
  Route_LegRelease();
  return 1;
}
