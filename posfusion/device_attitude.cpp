// Stand-in for the device attitude: the device is taken as held upright (rotation 1).
#include "posfusion/device_attitude.h"

extern "C" {

int Quorin_GetRotateInformation(double, double, double) { return 1; }
int Quorin_AttitudeInitialize(void) { return 1; }
int Quorin_AttitudeFinalize(void) { return 1; }

}  // extern "C"
