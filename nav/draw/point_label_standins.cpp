// Stand-ins for the point-label placement, until it is built: nothing is placed.
#include "point_labels.h"
#include "stand_in.h"

// The result 0 is the only output: the int32_t* argument is not written, so a caller must not
// expect fresh values behind it. The same holds for the next three functions.
KQ_STAND_IN(Maptext_AllPoint);
int Maptext_AllPoint(int32_t, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t) {
  return 0;
}
KQ_STAND_IN(MapEntext_AllPoint);
int MapEntext_AllPoint(int32_t, int32_t, const char*, int32_t, int32_t, int32_t, int32_t, int32_t*, int32_t) {
  return 0;
}
KQ_STAND_IN(Maptext_Point);
int Maptext_Point(const MAPOBJ&, MAPPOINT, const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*) {
  return 0;
}
KQ_STAND_IN(Maptext_PointWJ);
int Maptext_PointWJ(const MAPOBJ&, MAPPOINT, const char*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t*) {
  return 0;
}
KQ_STAND_IN(Maptext_GetPoint);
// The layer is neither read nor changed, so its previous contents remain.
int Maptext_GetPoint(POINTLAYER*) { return 0; }
