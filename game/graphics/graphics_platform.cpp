// The platform's window-system device is made by the platform layer; until
// it is linked in, no device is created on demand.
#include "ICGraphics.h"

ICGraphics* ICGraphics::CreateInstance() { return nullptr; }
