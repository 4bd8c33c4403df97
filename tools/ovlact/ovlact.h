// libovlact: TV-out and HDMI status answers and a few control requests to the TV-out service.
#pragma once

#include "kq/export.h"

extern "C" {
// Request 1-12 (see ovlact.cpp); -1 when no TV-out service is available; 0 for other requests.
KQ_EXPORT int XVQ_Process(int request);
}
