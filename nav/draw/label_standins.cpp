// Road-name and point-label passes called by the line layer. The placement
// itself comes with the label module; until then these place nothing: the
// label counters stay 0 and every name offered is declined.
#include "line_names.h"
#include "map_layers.h"
#include "stand_in.h"

int16_t g_siPointTextCnt = 0;
int16_t g_siRoadTextCnt = 0;

void Maptext_Init(void) {
  g_siPointTextCnt = 0;
  g_siRoadTextCnt = 0;
}

KQ_STAND_IN(Maplay0_AddLineName);
int Maplay0_AddLineName(LINENAMEPIECE /*piece*/, LINENAMEITEM* /*list*/) { return 0; }

KQ_STAND_IN(Maplay0_LineName);
int Maplay0_LineName(LINELAYER* /*layer*/, LINENAMEITEM* /*list*/, int /*count*/, const MAPOBJ& /*view*/) { return 1; }

KQ_STAND_IN(Maplay0_Point);
int Maplay0_Point(const MAPOBJ& /*view*/) { return 1; }
KQ_STAND_IN(Maplay1_Point);
int Maplay1_Point(const MAPOBJ& /*view*/) { return 1; }
KQ_STAND_IN(Maplay1_PointWJ);
int Maplay1_PointWJ(const MAPOBJ& /*view*/) { return 1; }
