// Stand-in for the Wi-Fi position selection, the in-vehicle test, the satellite counters and the
// low-power decision: the selection leaves the raw record as the pass left it, the user always
// walks, the counters stay as they are and the advice is always "stay normal".
#include "posfusion/low_power.h"

#include "posfusion/quorin_state.h"

extern "C" {

void PositionSelectionForMultiClient(int) {}

int Quorin_CheckPedestrianInTheCar(void) {
  g_bCheckPedestrianIntheCar = 0;
  return 0;
}

void Quorin_CountSvStatus(int, const float*, uint32_t) {}

int Quorin_LowPowerControl(uint32_t) { return 2; }

}  // extern "C"
