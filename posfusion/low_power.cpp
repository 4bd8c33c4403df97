// Stand-in for the satellite counters and the low-power decision: the counters stay as they are
// and the advice is always "stay normal".
#include "posfusion/low_power.h"

extern "C" {

void Quorin_CountSvStatus(int, const float*, uint32_t) {}

int Quorin_LowPowerControl(uint32_t) { return 2; }

}  // extern "C"
