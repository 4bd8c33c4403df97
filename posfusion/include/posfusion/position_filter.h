// Position filter of a chain: two three-state Kalman channels (east, north) in the local frame of
// the fix at which the filter started, fed by the fix, the fused speed and the fused heading, and
// the chain's compensated record rebuilt from it. The chain is the one of the current selection.
#pragma once

#include "kq/export.h"
#include "posfusion/quorin_records.h"

#ifdef __cplusplus
extern "C" {
#endif

// Filter modes (g_iFlagKinematicFilterMode); 0 between passes.
#define QUORIN_FILTER_NO_MEASUREMENT 1
#define QUORIN_FILTER_SPEED_HEADING 2
#define QUORIN_FILTER_POSITION 3
#define QUORIN_FILTER_POSITION_SPEED_HEADING 4

// initialised: the chain's filter-initialised flag, updated by the pass.
KQ_EXPORT void Quorin_EstimatePosition(Measurement* measurement, FilterState* state,
                                       int* initialised);
KQ_EXPORT void Quorin_EstimateCompensatedPosition(Measurement* measurement, FilterState* state,
                                                  int* initialised);
KQ_EXPORT void Quorin_MakeCompensatedPosition(PositionDataInfo* out, Measurement* measurement,
                                              const FilterState* state, int initialised);

#ifdef __cplusplus
}
#endif
