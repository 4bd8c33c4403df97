// Positioning state reset.
#include "nav_modules.h"

namespace {

// Default GPS road-matching parameters.
struct MatchParam {
  int searchRadius;  // metres around a fix for candidate road lines
  int passState;     // pass state of the GPS road matcher
};
constexpr MatchParam kDefaultMatch = {500, 60};

MatchParam m_stMatchParam;
int m_lMasterRoad = -1;

}  // namespace

int LOC_VarInit(void) {
  m_stMatchParam = kDefaultMatch;
  m_lMasterRoad = -1;  // no master road
  return 0;
}
