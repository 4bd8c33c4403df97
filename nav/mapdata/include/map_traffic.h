// Services of the traffic module that the layer manager and route search call.
#pragma once
#include <cstdint>

// Traffic state of one road (16 bytes).
struct EventSDT {
  uint32_t ulRoadId;  // guide-road number or location code the state applies to
  int32_t lState;     // traffic state
  int32_t lX, lY;     // reference point
};

extern "C" {
// Frees the traffic layer of the main view.
void Mapall_FreeTraficInfo(void);
// The traffic-state table and its count: 1 with a table, 0 with none (count 0). The table stays
// the traffic module's; readers copy what they keep.
int MAP_GetEventSDT(EventSDT** table, int32_t* count);
}
