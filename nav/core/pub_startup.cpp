// Start-up and release of the engine: each is one ordered table of module steps.
#include "pub_startup.h"

#include <cstring>

#include "car_info.h"
#include "config_file.h"
#include "map_object.h"
#include "nav_modules.h"
#include "pub_buffers.h"
#include "pub_error.h"
#include "pub_errors.h"
#include "pub_path.h"
#include "scale_tables.h"
#include "sys_param.h"
#include "version_check.h"

namespace {

using StepFn = int (*)();
// Step 1: the modules' variable initialisers, in this order.
constexpr StepFn kVarInits[] = {
    DEMO_VarInit, GUIDE_VarInit, LOC_VarInit, MAP_VarInit, PUB_VarInit, ROUTE_VarInit,
};

// Steps 4..11: the first that returns 0 ends the start-up; nothing done before it is undone.
int StepVersionCheck() { return Version_Check(); }
int StepConfigLoad() { return Config_Load(g_szUserDataPath); }
int StepMapFileOpen() { return MAP_FileOpen(g_szMapDataPath); }
int StepRouteInit() { return ROUTE_Init(g_szMapDataPath); }
int StepPoiInit() { return POI_Initialize(g_szPOIDataPath, g_szUserDataPath) > 0 ? 1 : 0; }
int StepMapInit() { return MAP_MapInit(g_szMapDataPath); }
int StepGuideInit() { return GUIDE_Init(g_szMapDataPath); }
int StepMisInit() { return MIS_Initialize(g_szUserDataPath); }

constexpr StepFn kStartSteps[] = {
    StepVersionCheck, StepConfigLoad, StepMapFileOpen, StepRouteInit,
    StepPoiInit,      StepMapInit,    StepGuideInit,   StepMisInit,
};

// Release: every step runs whatever the earlier ones returned; the configuration is saved last.
constexpr StepFn kReleaseSteps[] = {
    MAP_FileClose, MAP_MapallFinal, ROUTE_Release, GUIDE_Release, POI_Final, MIS_Release,
};

}  // namespace

int PUB_VarInit(void) {
  g_ul32ErrorCode = 0;
  g_chSlash = 0;
  std::memset(g_szMapDataPath, 0, sizeof g_szMapDataPath);
  std::memset(g_szPOIDataPath, 0, sizeof g_szPOIDataPath);
  std::memset(g_szUserDataPath, 0, sizeof g_szUserDataPath);
  std::memset(g_pPubDir, 0, sizeof g_pPubDir);
  std::memset(&g_MainMap, 0, sizeof g_MainMap);
  std::memset(&g_GpsMap, 0, sizeof g_GpsMap);
  std::memset(&g_CarInfo, 0, sizeof g_CarInfo);
  std::memset(&g_DemoCarInfo, 0, sizeof g_DemoCarInfo);
  std::memset(&g_TpCarInfo, 0, sizeof g_TpCarInfo);
  std::memset(&g_kqNEGlobal, 0, sizeof g_kqNEGlobal);
  std::memset(m_stOutpt, 0, sizeof m_stOutpt);
  std::memset(g_stPtBuf, 0, sizeof g_stPtBuf);
  g_lDataoff = 0;
  g_MaxPtNum = 0;
  g_MaxComSize = 0;
  // A second start-up without a release must not leak the previous configuration stream.
  Config_Close();
  Scale_InitTables();
  return 0;
}

int PUB_InitGlobalVar(void) {
  for (StepFn init : kVarInits) init();
  return 0;
}

int PUB_Initialize(const char* mapRoot, const char* poiRoot, const char* userRoot) {
  PUB_InitGlobalVar();
  // Roots that do not fit their buffers are refused rather than cut.
  if (!kqnav::CopyRoot(g_szMapDataPath, mapRoot) || !kqnav::CopyRoot(g_szPOIDataPath, poiRoot) ||
      !kqnav::CopyRoot(g_szUserDataPath, userRoot) || !kqnav::CopyRoot(g_pPubDir, mapRoot)) {
    g_szMapDataPath[0] = g_szPOIDataPath[0] = g_szUserDataPath[0] = g_pPubDir[0] = '\0';
    kqnav::SetError(kqnav::kErrPubBadRoot);
    return 0;
  }
  g_chSlash = PUB_GetSlash(mapRoot);
  for (StepFn step : kStartSteps) {
    if (step() == 0) return 0;
  }
  return 1;
}

int PUB_Release(void) {
  for (StepFn release : kReleaseSteps) release();
  int saved = Config_Save();
  Config_Close();
  return saved;
}
