// Stand-in for the traffic module, until it is built: no traffic layer to free.
#include "map_traffic.h"
#include "stand_in.h"

KQ_STAND_IN(Mapall_FreeTraficInfo);
void Mapall_FreeTraficInfo(void) {}
