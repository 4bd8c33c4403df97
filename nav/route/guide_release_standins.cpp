// Stand-in for the release of guidance, until the guidance facade is built: it frees the route
// slots and the guided route and clears the guiding flag. Kept apart from the other guidance
// stand-ins, which tests of other modules replace with their own doubles.
#include "guide_route.h"
#include "stand_in.h"
#include "sys_param.h"

KQ_STAND_IN(GUIDE_ReleaseGuide);
int GUIDE_ReleaseGuide(void) {
  g_kqNEGlobal.ulFlags &= ~KQFLAG_GUIDING;
  bool inSlot = false;
  for (GuideRoute*& r : g_pMultGuideData) {
    if (r != nullptr && r == g_pGuideData) inSlot = true;
    RoutePro_ReleaseGuideData(r);
    r = nullptr;
  }
  if (!inSlot) RoutePro_ReleaseGuideData(g_pGuideData);
  g_pGuideData = nullptr;
  g_lCurRoute = -1;
  g_cIsReverting = 0;
  g_lCalcDisRoad = 0;
  return 1;
}
