// Services of the route module to the rest of the engine.
#pragma once
#include <cstdint>

#include "kq/export.h"

extern "C" {
// Guide-road number (first of its run) of road `roadNo` of level-0 route mesh `meshNo`; 0 when it
// cannot be read.
KQ_EXPORT uint32_t ROUTE_GetLinkID(int meshNo, int roadNo);
}
