// What the drawing passes use of the map-data and user-data modules, from their owners' headers.
#pragma once

#include "map_bind.h"
#include "map_block3d.h"
#include "nav_modules.h"

// Country overview (map-data module).
#include "country_overview.h"
