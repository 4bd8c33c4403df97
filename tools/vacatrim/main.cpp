// vacatrim [-s execution-time] [-v] [-a] block_device
#include <stdlib.h>

#include "vacatrim.h"

// Runs against the simulated device when VACATRIM_ROOT is non-empty, otherwise the real one; an
// empty value counts as unset.
int main(int argc, char** argv) {
  const char* root = getenv("VACATRIM_ROOT");
  if (root != nullptr && root[0] != '\0') {
    vacatrim::SimulatedDevice device = vacatrim::SimulatedDevice::FromRoot(root);
    return vacatrim::vacatrim_main(argc, argv, &device);
  }
  vacatrim::RealDevice device;
  return vacatrim::vacatrim_main(argc, argv, &device);
}
