// Stand-in for the avoided-road list of the user-data module, until it is built: no avoided roads.
#include "nav_modules.h"
#include "stand_in.h"

KQ_STAND_IN(MIS_GetAllAvoidInfo);
int MIS_GetAllAvoidInfo(AVOIDINFO** list, int) {
  if (list != nullptr) *list = nullptr;
  return 0;
}
