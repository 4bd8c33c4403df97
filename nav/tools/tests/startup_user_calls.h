// Calls of the POI, favourite, track and avoided-road interface for the start-up tests, in a file
// of their own: the user-data headers and the map's display records both name a TRACKOBJECT.
#pragma once
#include <cstdint>

namespace startup_test {
// A search around (lon, lat), the nearest place, a favourite, an avoided road, the lists of each.
void UsePlacesAndUserData(int32_t lon, int32_t lat);
}  // namespace startup_test
