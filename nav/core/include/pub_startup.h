// Engine start-up and release.
#pragma once
#include "kq/export.h"

extern "C" {
// Resets every module, takes the three roots, checks the map data, loads the configuration and
// opens the data files of all modules: 1 started, 0 failed (reason in the error word).
KQ_EXPORT int PUB_Initialize(const char* mapRoot, const char* poiRoot, const char* userRoot);
// Closes every module whatever the earlier steps returned, then saves the configuration;
// returns the save's result.
KQ_EXPORT int PUB_Release(void);
// Variable initialisers of all modules; always 0.
KQ_EXPORT int PUB_InitGlobalVar(void);
// This module's own reset.
KQ_EXPORT int PUB_VarInit(void);
}
