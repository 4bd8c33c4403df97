/*
 * Runs the place search and the user-data calls once around a single position, so that the
 * start-up tests have state from them to free. Results are not checked here; the tests look at
 * what is left afterwards.
 */
#include "startup_user_calls.h"

#include <cstdio>

#include "jvq_poi_api.h"
#include "jvq_user_api.h"
#include "poi_hit_store.h"
#include "poi_search.h"

namespace startup_test {

void UsePlacesAndUserData(int32_t lon, int32_t lat) {
  POI place{};
  JVQ_GetNearPOI(lon, lat, &place);
  SEARCHCONDITION around{};
  around.nSearchType = 4;
  around.lAroundRange = 2000;
  around.lLon = lon;
  around.lLat = lat;
  JVQ_SearchPOI(around, PoiSearchCallback);
  // The record filled by the nearest-place search is reused, with position, name and type
  // overwritten for the favourite.
  place.lLon = lon;
  place.lLat = lat;
  std::snprintf(place.szName, sizeof place.szName, "stop");
  place.nPOIType = 2;
  JVQ_AddFavorite(place);
  POI* favourites = nullptr;
  JVQ_GetFavorite(&favourites, 2);
  POINTOBJECT* favouriteMarks = nullptr;
  JVQ_GetFavoriteObject(&favouriteMarks);
  AVOIDINFO avoid{};
  avoid.lMeshNo = 1;
  avoid.lRoadID = 2;
  avoid.lLon = lon;
  avoid.lLat = lat;
  JVQ_AddAvoidInfo(avoid);
  AVOIDINFO* avoided = nullptr;
  JVQ_GetAllAvoidInfo(&avoided);
  TRACKOBJECT* tracks = nullptr;
  JVQ_GetTrackObject(&tracks);
}

}  // namespace startup_test
