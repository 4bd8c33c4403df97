// Guidance and simulated-drive state: reset, start-up and release.
#include <cstdio>

#include "guide_prompts.h"
#include "guide_route.h"
#include "nav_modules.h"
#include "sys_param.h"

namespace {

// Off-route (yaw) constants of the guidance.
struct YawParam {
  int count;          // off-route fixes before re-planning
  int maxPerpDist;    // metres
  int minPerpDist;    // metres
  int noFootTime;     // fixes without a perpendicular point
  int adjust;         // distance adjustment
  int maxNodeDist;    // metres
};
constexpr YawParam kDefaultYaw = {4, 300, 40, 15, 5, 200};

YawParam m_stYawParam;

}  // namespace

int DEMO_VarInit(void) { return 0; }

int GUIDE_VarInit(void) {
  GuidePrompt_InitTables();
  m_stYawParam = kDefaultYaw;
  g_lCurRoute = -1;
  return 0;
}

int GUIDE_Init(const char* /*mapRoot: not used for the file*/) {
  m_stYawParam = kDefaultYaw;
  // No saved guide route is restored yet: guidance starts idle.
  g_kqNEGlobal.ulFlags &= ~KQFLAG_GUIDING;
  g_lCurRoute = -1;
  return 1;
}

int GUIDE_Release(void) {
  GUIDE_ReleaseGuide();
  return 1;
}

int GUIDE_ParamChanged(int /*id*/) { return 1; }
