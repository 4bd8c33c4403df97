// The one seam between libTolvuEngine and the device: the fixed files it reads and the
// property reader.
//
// TOLVUENGINE_ROOT (read once, at first use) names a folder under which the fixed absolute paths
// are looked up instead of "/": "/proc/mounts" becomes "$TOLVUENGINE_ROOT/proc/mounts", the
// battery files "$TOLVUENGINE_ROOT/sys/class/power_supply/battery/...", the image writer
// "$TOLVUENGINE_ROOT/sbin/tolvu". Properties come from the program `getprop`, found through PATH
// and run directly with the property name as its one argument.
#pragma once

#include <stddef.h>

namespace tolvu_engine {

constexpr int kPathMax = 4096;
constexpr size_t kPropertyCapacity = 512;  // what one property read collects

// root + path into out; false when it does not fit.
bool MachinePath(const char* path, char* out, size_t capacity);
// Runs "getprop <name>" and collects at most capacity - 1 bytes of its output (the rest is read
// and dropped), zero-terminated. False when the program cannot be run.
bool RunGetprop(const char* name, char* out, size_t capacity);
// Reads at most capacity - 1 bytes of a fixed file (rooted), zero-terminated; false when it
// cannot be opened.
bool ReadSmallFile(const char* path, char* out, size_t capacity);

// Test hooks: replace the root (the environment is read only once) and forget the cached
// installed check.
void SetRootForTesting(const char* root);
void ForgetInstallCheckForTesting();

}  // namespace tolvu_engine
