// Distance shared by the camera search and the user warning points.
#pragma once

namespace camalert {

// Rhumb-line distance in whole metres between two positions in microdegrees,
// truncated toward zero. The engine takes pi/4 as the literal 0.785398.
int RhumbDistance(int lon1, int lat1, int lon2, int lat2);

// Compass bearing (degrees, clockwise from north) from a point back to the
// position. x is the angle in whole degrees between the east-west line and the
// line to the point; east and north say in which quadrant the point lies.
int BackBearing(int x, bool east, bool north);

}  // namespace camalert
