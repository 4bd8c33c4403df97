// Writes the seed inputs of the device-information fuzz target into a folder. The target writes
// each input as the mount table and as both battery files, so the seeds are a mount table that
// names the memory cards and the block device it asks about, battery levels and charge states.
// Usage: deviceinfo_seeds <folder>
#include <cstdio>
#include <string>

namespace {

bool Put(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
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
