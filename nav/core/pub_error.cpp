/*
 * Keeps one global error code; reading does not clear it.
 */
#include "pub_error.h"

uint32_t g_ul32ErrorCode = 0;

uint32_t PUB_GetLastError(void) { return g_ul32ErrorCode; }
