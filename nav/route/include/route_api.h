// Services of the route module to the rest of the engine. They are declared with the other
// modules' services in nav_modules.h; ROUTE_GetLinkID gives the guide-road number (first of its
// run) of road `roadNo` of level-0 route mesh `meshNo`, 0 when it cannot be read.
#pragma once

#include "nav_modules.h"
