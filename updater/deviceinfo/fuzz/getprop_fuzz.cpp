// The output of `getprop` as the device-information library reads it: the input (layout in
// getprop_fuzz.h) gives what a stand-in getprop prints for each property. For each input the
// library builds the device information text and finds the memory-card folders. Each property value
// is the program's output up to its first line end, at most the item size: the text must show the
// model so, and every text the library writes must end within its buffer.
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device_machine.h"
#include "getprop_fuzz.h"
#include "kq/fuzz_dir.h"
#include "tolvu_engine.h"

namespace {

namespace df = deviceinfo_fuzz;

// Prints the file named after its argument in the folder beside it; nothing when there is none.
constexpr char kStandIn[] = "#!/bin/sh\nexec cat \"${0%/*}/props/$1\" 2>/dev/null\n";

std::string g_dir;

void Put(const std::string& path, const std::string& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (!bytes.empty() && fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  if (fclose(f) != 0) abort();
}

void SetUp() {
  g_dir = kq::fuzz::WorkDir("deviceinfo_getprop_fuzz");
  for (const char* d : {"/bin", "/bin/props", "/root", "/root/proc"})
    if (mkdir((g_dir + d).c_str(), 0700) != 0) abort();
  Put(g_dir + "/bin/getprop", kStandIn);
  if (chmod((g_dir + "/bin/getprop").c_str(), 0700) != 0) abort();
  const char* path = getenv("PATH");
  const std::string search = g_dir + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin");
  setenv("PATH", search.c_str(), 1);
  Put(g_dir + "/root/proc/mounts",
      "/dev/block/vold/179:17 /mnt/sdcard vfat rw 0 0\n"
      "/dev/block/vold/179:33 /mnt/sdcard/external_sd vfat rw 0 0\n");
  tolvu_engine::SetRootForTesting((g_dir + "/root").c_str());
  if (freopen("/dev/null", "w", stdout) == nullptr) abort();  // the library's debug lines
}

// What GetPropData makes of one output: up to the first line end or zero, within both buffers.
std::string Value(const std::string& output) {
  std::string v = output.substr(0, output.find_first_of(std::string("\n\0", 2)));
  const size_t most = std::min<size_t>(tolvu_engine::kPropertyCapacity, kTolvuItemCapacity) - 1;
  return v.substr(0, most);
}

void CheckTerminated(const char* text, size_t capacity) {
  if (strnlen(text, capacity) >= capacity) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) SetUp();
  const std::vector<std::string> values = df::Split(data, size);
  for (size_t i = 0; i < df::kPropertyCount; ++i)
    Put(g_dir + "/bin/props/" + df::kProperties[i], values[i]);

  char info[1024];
  int length = sizeof info;
  selfGetDeviceInfo(info, &length);
  CheckTerminated(info, sizeof info);
  if (length != static_cast<int>(strlen(info))) abort();
  const std::string model = Value(values[0]);
  if (strncmp(info, ("MN(" + model + ");").c_str(), model.size() + 5) != 0) abort();

  char internal[kTolvuItemCapacity] = {}, external[kTolvuItemCapacity] = {};
  tolvuLocation(internal, external);
  CheckTerminated(internal, sizeof internal);
  CheckTerminated(external, sizeof external);
  return 0;
}
