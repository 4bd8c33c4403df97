// Compensation pass: turns the latest fix of the selected chain and its sensor summary into a new
// compensated position.
#pragma once

#include "kq/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// 0 when a GPS pass is skipped for a repeated fix time, else 1.
KQ_EXPORT int Quorin_ProcessOfPositionCompensation(void);

#ifdef __cplusplus
}
#endif
