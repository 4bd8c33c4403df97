// Writes the seed inputs of the device-information fuzz targets into a folder.
//   deviceinfo_seeds <folder>          the mount table and battery target: each input is written as
//                                      the mount table and as both battery files, so the seeds are
//                                      a mount table that names the memory cards and the block
//                                      device it asks about, battery levels and charge states
//   deviceinfo_seeds getprop <folder>  the getprop target (getprop_fuzz.h): the properties of a
//                                      device, a device without them, values of several lines, with
//                                      a zero byte, and longer than the library collects
#include <cstdio>
#include <string>
#include <vector>

#include "getprop_fuzz.h"

namespace {

bool Put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Outputs in the order of deviceinfo_fuzz::kProperties.
bool GetpropSeeds(const std::string& folder) {
  const std::string dir = folder + "/";
  using Values = std::vector<std::string>;
  const Values device = {
      "QT-100\n",     "ABCDEFGHIJK\n",     "OFF1\n",    "SW2\n",     "HID3\n",
      "Not Active\n", "356938035643809\n", "5550100\n", "mounted\n", "mounted\n"};
  Values lines = device, zero = device, longer = device;
  lines[0] = "QT-100\nsecond line\n";
  lines[4] = "\n";
  zero[0] = std::string("QT\0-100\n", 8);
  zero[5] = "AB";
  longer[0] = std::string(5000, 'M') + "\n";
  longer[1] = std::string(300, 'P');
  const struct {
    const char* name;
    Values values;
  } seeds[] = {{"device", device},
               {"no-properties", Values(deviceinfo_fuzz::kPropertyCount)},
               {"lines", lines},
               {"zero", zero},
               {"longer", longer}};
  bool ok = true;
  for (const auto& seed : seeds)
    ok = ok && Put(dir + seed.name, deviceinfo_fuzz::Join(seed.values));
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "getprop") return GetpropSeeds(argv[2]) ? 0 : 1;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s [getprop] <folder>\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  const bool ok = Put(dir + "mounts",
                      "rootfs / rootfs ro,relatime 0 0\n"
                      "/dev/block/mmcblk0p1 /system ext4 ro,relatime 0 0\n"
                      "/dev/block/vold/179:17 /mnt/sdcard vfat rw,dirsync,nosuid 0 0\n"
                      "/dev/block/vold/179:33 /mnt/sdcard/external_sd vfat rw 0 0\n") &&
                  Put(dir + "level", "85\n") && Put(dir + "full", "100") &&
                  Put(dir + "charging", "Charging\n") && Put(dir + "discharging", "Discharging\n");
  if (!ok) std::fprintf(stderr, "cannot write the seeds into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
