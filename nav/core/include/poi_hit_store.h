// Hit store of the POI search natives: the callback handed to the search keeps the first
// kPoiHitMax hits of a condition search for the Java side to fetch.
#pragma once

#include "kq/export.h"

struct POI;

constexpr int kPoiHitMax = 500;

extern "C" {
// Copies hits into the store while it holds fewer than kPoiHitMax; a null list or a count below 1
// stores nothing. Always 0.
KQ_EXPORT int PoiSearchCallback(POI* hits, int count);
}
