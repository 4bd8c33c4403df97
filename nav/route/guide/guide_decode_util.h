// Helpers shared by the guide-record decoders.
#pragma once
#include <cstddef>
#include <cstdint>

#include "guide_route.h"

namespace kqroute::guide {

// A copy of n bytes followed by two zero bytes; null when memory runs out.
uint8_t* CopyText(const uint8_t* src, size_t n);
// A copy of a terminated text; its length (at most 255) through len.
uint8_t* CopyCString(const char* s, uint8_t* len);
// Guide number of the road after entry i: the first entry from i + 1 on without the no-maneuver
// flag, stepping by run lengths; otherwise entry i + 1's number (fallbackToNext) or 0.
int32_t NextRoadNo(const GuideRoadIndexEntry* e, int i, int count, bool fallbackToNext);
// Widens a road's box by a point (an all-zero box starts at the point).
void WidenBox(GuideRoad* r, MAPPOINT p);

}  // namespace kqroute::guide
