/*
 * Holds the shared frame record and zeroes it without freeing any list.
 */
#include "gre_frame.h"

GreFrameData g_stGreFrameData;

void GRE_ForgetMapData(void) { g_stGreFrameData = GreFrameData{}; }
