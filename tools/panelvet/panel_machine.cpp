/*
 * Reaches the display through fixed paths, each prefixed with a root that is settled once and kept
 * in a static buffer. With an empty root the calls go to the real device; with any other, plain
 * files next to the framebuffer replace the screen information ioctls, so the self-test can run
 * without a panel. The caller has to release the descriptors and the mapping it gets back.
 */
#include "panel_machine.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace panelvet {

namespace {

constexpr char kPowerState[] = "/sys/power/state";
constexpr char kFramebuffer[] = "/dev/graphics/fb0";
constexpr char kTestDevice[] = "/dev/panelvet";
constexpr int kPathMax = 4096;

char m_root[kPathMax];
bool m_rootRead = false;

const char* Root() {
  if (!m_rootRead) {
    m_rootRead = true;
    const char* env = getenv("PANELVET_ROOT");
    m_root[0] = '\0';
    // A value that does not fit is dropped, which leaves the root empty and the real paths in use.
    if (env != nullptr && strlen(env) < sizeof m_root) strcpy(m_root, env);
  }
  return m_root;
}

bool Simulated() { return Root()[0] != '\0'; }

bool PathOf(const char* path, const char* suffix, char* out, size_t capacity) {
  int n = snprintf(out, capacity, "%s%s%s", Root(), path, suffix);
  // snprintf returns the length it needed, so n equal to capacity already means a cut-off path.
  return n >= 0 && static_cast<size_t>(n) < capacity;
}

int OpenFixed(const char* path, int flags) {
  char full[kPathMax];
  if (!PathOf(path, "", full, sizeof full)) return -1;
  return open(full, flags | O_CLOEXEC);
}

}  // namespace

void SetRootForTesting(const char* root) {
  // Marked as read so that Root() does not replace this value from the environment.
  m_rootRead = true;
  snprintf(m_root, sizeof m_root, "%s", root != nullptr ? root : "");
}

bool WakeDisplay() {
  int fd = OpenFixed(kPowerState, O_WRONLY | O_TRUNC);
  if (fd < 0) return false;
  bool ok = write(fd, "on", 2) == 2;
  close(fd);
  return ok;
}

void WaitForDisplay() {
  if (!Simulated()) sleep(1);
}

int OpenFramebuffer() { return OpenFixed(kFramebuffer, O_RDWR); }

int OpenTestDevice() { return OpenFixed(kTestDevice, O_RDWR); }

bool GetScreenInfo(int fd, fb_var_screeninfo* info) {
  if (!Simulated()) return ioctl(fd, FBIOGET_VSCREENINFO, info) == 0;
  char path[kPathMax];
  if (!PathOf(kFramebuffer, ".var", path, sizeof path)) return false;
  FILE* f = fopen(path, "re");
  if (f == nullptr) return false;
  *info = fb_var_screeninfo();
  bool ok = fscanf(f, "%u %u %u %u", &info->xres, &info->yres, &info->bits_per_pixel,
                   &info->yres_virtual) == 4;
  fclose(f);
  // The file has no virtual width, so it is set equal to the visible one.
  info->xres_virtual = info->xres;
  return ok;
}

void PutScreenInfo(int fd, const fb_var_screeninfo* info) {
  if (!Simulated()) {
    ioctl(fd, FBIOPUT_VSCREENINFO, info);
    return;
  }
  char path[kPathMax];
  if (!PathOf(kFramebuffer, ".pan", path, sizeof path)) return;
  // Appending keeps the updates in order, one line each.
  FILE* f = fopen(path, "ae");
  if (f == nullptr) return;
  fprintf(f, "%u\n", info->yoffset);
  fclose(f);
}

void* MapFramebuffer(int fd, size_t bytes) {
  struct stat st;
  if (fstat(fd, &st) != 0) return nullptr;
  // A regular file shorter than the mapping would fault on the first write past its end.
  if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) < bytes) return nullptr;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : p;
}

}  // namespace panelvet
