// The shared object list of the drawing passes.
#include "draw_objects.h"

OBJNO g_stObjNo[kObjNoSize];
int32_t g_lArrowObjCnt = 0;
OBJNO g_stZoomObjNo[kObjNoSize];
int32_t g_lZoomObjCnt = 0;
