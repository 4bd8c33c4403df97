// Route network files kept open from start-up to release.
#pragma once
#include <cstdio>

extern FILE* g_pRouteIdxFp;   // idx/rouidx.dat
extern FILE* g_pRouteDataFp;  // china/route.dat
