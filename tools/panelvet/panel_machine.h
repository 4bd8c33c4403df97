// The one seam between the LCD self-test and the device: the power-state file, the framebuffer
// and the LCD driver's test device.
//
// PANELVET_ROOT (read once, at first use) names a folder under which the fixed paths are looked
// up instead of "/" ("$PANELVET_ROOT/sys/power/state", "$PANELVET_ROOT/dev/graphics/fb0",
// "$PANELVET_ROOT/dev/panelvet"). Under a root the framebuffer is simulated and the wait for the
// display is skipped:
//   - the framebuffer is the regular file dev/graphics/fb0, mapped as it is;
//   - its screen information is read from dev/graphics/fb0.var ("xres yres bits_per_pixel
//     yres_virtual" in decimal);
//   - each screen-information update appends its y offset as one line to dev/graphics/fb0.pan.
#pragma once

#include <linux/fb.h>
#include <stddef.h>

namespace panelvet {

// Writes "on" to the power-state file; false when it cannot.
bool WakeDisplay();
// Waits one second for the display (no wait under a root).
void WaitForDisplay();
int OpenFramebuffer();
int OpenTestDevice();
bool GetScreenInfo(int fd, fb_var_screeninfo* info);
void PutScreenInfo(int fd, const fb_var_screeninfo* info);
// Maps `bytes` of the framebuffer shared for reading and writing; null on failure (also when a
// simulated framebuffer is shorter than that).
void* MapFramebuffer(int fd, size_t bytes);

// Test hook: replaces the root (the environment is read only once).
void SetRootForTesting(const char* root);

}  // namespace panelvet
