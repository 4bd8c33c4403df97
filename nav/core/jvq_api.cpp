/*
 * Gives callers such as the JNI natives one flat set of entry points. Each function hands its
 * arguments unchanged to one PUB_ function and passes back any result as it is, so argument checks
 * and error handling belong in that layer.
 */
#include "jvq_api.h"

#include "pub_error.h"
#include "pub_path.h"
#include "pub_startup.h"
#include "sys_param.h"

int JVQ_Initialize(const char* mapRoot, const char* poiRoot, const char* userRoot) {
  return PUB_Initialize(mapRoot, poiRoot, userRoot);
}

void JVQ_Release(void) { PUB_Release(); }

uint32_t JVQ_GetLastError(void) { return PUB_GetLastError(); }

int JVQ_GetParam(int id) { return PUB_GetParam(id); }

int JVQ_SetParam(int id, int value) { return PUB_SetParam(id, value); }

int JVQ_ResetParam(void) { return PUB_ResetParam(); }

int JVQ_SaveParam(void) { return PUB_SaveParam(); }

int JVQ_GetVersion(const char* mapRoot, NAVIVERSION* out) { return PUB_GetVersion(mapRoot, out); }

int JVQ_UnCompress(unsigned char* dest, unsigned long* destLen, const unsigned char* src,
                   unsigned long srcLen) {
  return PUB_uncompress(dest, destLen, src, srcLen);
}
