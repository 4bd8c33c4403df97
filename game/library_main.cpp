// libvaylogame is loaded by the game's JNI bridge and never run as a program.
#include "kq/export.h"

KQ_EXPORT int main() { return -1; }
