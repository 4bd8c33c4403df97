/*
 * Passes traffic city, event and picture calls on to the MAP_ functions, with arguments and
 * results unchanged and no state kept here.
 */
#include "jvq_traffic_api.h"

#include "map_pictures.h"

int JVQ_TmcSelectCityDir(int32_t city) { return MAP_SelectCityDir(city); }

int JVQ_TmcSelectCityDirEx(int32_t code) { return MAP_SelectCityDirEx(code); }

int JVQ_TmcCityInfo(TMCCITYINFO** out) { return MAP_GetCityInfo(out); }

int JVQ_SetTrafficEvent(const EventContentEx* events, int32_t count) {
  return MAP_SetTrafficEvent(events, count);
}

int JVQ_SetWGTrafficEvent(const WTmcEventRecord* events, int32_t count) {
  return MAP_SetWGTrafficEvent(events, count);
}

int JVQ_GetTrafficInfo(TRAFFICINFO** out) { return MAP_GetTrafficInfo(out); }

int JVQ_TrafficFinal(void) { return MAP_TrafficFinal(); }

int JVQ_GetEventPosition(TmcEventPos* records, int32_t count) {
  return MAP_GetEventPosition(records, count);
}

// Takes its event by value, unlike JVQ_SetTrafficEvent, which takes an array and its length.
int JVQ_LocIDTest(EventContentEx event) { return MAP_LocIDTest(event); }

// Size and bytes come back through the two out arguments; the int is the status from MAP_MarkBmp.
int JVQ_MarkBmp(int32_t n, int32_t* size, unsigned char** data) {
  return MAP_MarkBmp(n, size, data);
}

int JVQ_CrossBmp(int32_t n, int32_t* size, unsigned char** data) {
  return MAP_CrossBmp(n, size, data);
}
