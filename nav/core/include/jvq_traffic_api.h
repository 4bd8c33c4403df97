// Facade rows of the traffic module and the map pictures, forwarding unchanged.
#pragma once
#include <cstdint>

#include "kq/export.h"
#include "map_traffic.h"

extern "C" {
KQ_EXPORT int JVQ_TmcSelectCityDir(int32_t city);
KQ_EXPORT int JVQ_TmcSelectCityDirEx(int32_t code);
KQ_EXPORT int JVQ_TmcCityInfo(TMCCITYINFO** out);
KQ_EXPORT int JVQ_SetTrafficEvent(const EventContentEx* events, int32_t count);
KQ_EXPORT int JVQ_SetWGTrafficEvent(const WTmcEventRecord* events, int32_t count);
KQ_EXPORT int JVQ_GetTrafficInfo(TRAFFICINFO** out);
KQ_EXPORT int JVQ_TrafficFinal(void);
KQ_EXPORT int JVQ_GetEventPosition(TmcEventPos* records, int32_t count);
KQ_EXPORT int JVQ_LocIDTest(EventContentEx event);
// Picture file image of mark / junction picture n (engine-owned): 1 with size and data set.
KQ_EXPORT int JVQ_MarkBmp(int32_t n, int32_t* size, unsigned char** data);
KQ_EXPORT int JVQ_CrossBmp(int32_t n, int32_t* size, unsigned char** data);
}
