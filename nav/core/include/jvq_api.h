// Function API facade: one exported function per engine operation, forwarding unchanged.
#pragma once
#include <cstdint>

#include "kq/export.h"
#include "version_check.h"

extern "C" {
KQ_EXPORT int JVQ_Initialize(const char* mapRoot, const char* poiRoot, const char* userRoot);
KQ_EXPORT void JVQ_Release(void);
KQ_EXPORT uint32_t JVQ_GetLastError(void);
KQ_EXPORT int JVQ_GetParam(int id);
KQ_EXPORT int JVQ_SetParam(int id, int value);
KQ_EXPORT int JVQ_ResetParam(void);
KQ_EXPORT int JVQ_SaveParam(void);
KQ_EXPORT int JVQ_GetVersion(const char* mapRoot, NAVIVERSION* out);
KQ_EXPORT int JVQ_UnCompress(unsigned char* dest, unsigned long* destLen, const unsigned char* src,
                             unsigned long srcLen);
}
