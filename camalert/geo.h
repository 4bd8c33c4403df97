// Distance shared by the camera search and the user warning points.
#pragma once

namespace camalert {

// Rhumb-line distance in whole metres between two positions in microdegrees,
// truncated toward zero. The engine takes pi/4 as the literal 0.785398.
int RhumbDistance(int lon1, int lat1, int lon2, int lat2);

}  // namespace camalert
