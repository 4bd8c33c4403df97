// Stand-in voice loader until the model loader is in the tree (weak, replaced by it).
#include <stdio.h>

#include "kq/export.h"

struct ModelSet;
#define ZNT_PENDING extern "C" KQ_EXPORT __attribute__((weak))
ZNT_PENDING int MODEL_Load(void) { return 102; }
ZNT_PENDING void MODEL_Unload(void) {}
ZNT_PENDING int MODEL_bLoaded(void) { return 0; }
ZNT_PENDING void MODEL_LoadStaticWindow(FILE* fp, int stream) {}
ZNT_PENDING void MODEL_SaveStaticWindow(FILE* fp, int stream) {}
ZNT_PENDING struct ModelSet* ARBITER_GetModelSet(void) { return nullptr; }
