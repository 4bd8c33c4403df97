// Feeds arbitrary bytes as the mount table and the battery files.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "device_machine.h"
#include "tolvu_engine.h"
#include "kq/fuzz_dir.h"

namespace {

std::string g_root;

void Write(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen((g_root + path).c_str(), "wb");
  if (f == nullptr) return;
  fwrite(data, 1, size, f);
  fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Setup runs once and serves the later inputs. The folders are listed parents first because
  // mkdir creates one level at a time.
  if (g_root.empty()) {
    g_root = kq::fuzz::WorkDir("deviceinfo_fuzz");
    for (const char* d : {"/proc", "/sys", "/sys/class", "/sys/class/power_supply",
                          "/sys/class/power_supply/battery"}) {
      mkdir((g_root + d).c_str(), 0700);
    }
    tolvu_engine::SetRootForTesting(g_root.c_str());
    if (freopen("/dev/null", "w", stdout) == nullptr) return 0;  // the library's debug lines
  }
  // The same bytes go to all three files, so one input drives the mount table parser and both
  // battery readers. Opening with "wb" drops the previous input's content.
  Write("/proc/mounts", data, size);
  Write("/sys/class/power_supply/battery/capacity", data, size);
  Write("/sys/class/power_supply/battery/status", data, size);
  IsMountPath("/mnt/sdcard");
  // The first query is a mount point and this one a device name.
  IsMountPath("/dev/block/mmcblk0p1");
  int level = 0, charging = 0;
  tolvuGetBattery(&level, &charging);
  return 0;
}
