// The process and mount tables as the image writer reads them while it writes an image: the input
// (layout in proc_fuzz.h) gives the simulated machine's /proc/mounts and one process's cmdline and
// maps, with links of that process into the system volume. For each input the writer lists a small
// archive and writes its system image as the recovery environment starts it: it unmounts the
// critical system volume (reading the mount table, finding the processes that hold files under it,
// naming them from their cmdline and killing them, unless it is init), marks the update started
// on the parameter volume (mounting it when the table does not list it), writes the device, and
// remounts and lists the volumes at the end.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixture_writers.h"
#include "fstab_config.h"
#include "fuzz_support.h"
#include "install.h"
#include "machine.h"
#include "proc_fuzz.h"
#include "volume.h"

namespace {

namespace fs = std::filesystem;
namespace pf = tolvu::procfuzz;

void spit(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  if (std::fclose(f) != 0) abort();
}

// The archive and the section file, written once; the devices and volume folders of the machine.
struct Setup {
  int archive = -1;
  std::string section;
};

const Setup& Prepare() {
  static const Setup setup = [] {
    tolvu::fuzzing::set_up();
    using tolvu::machine_path;
    std::error_code ec;
    for (const char* d : {"/dev/block", "/system", "/param"})
      fs::create_directories(machine_path(d), ec);
    Setup s;
    const std::string tar = tolvu::fixtures::make_tar({{"system.img", std::string(2048, 'S')}});
    s.archive =
        tolvu::fuzzing::memory_file(reinterpret_cast<const uint8_t*>(tar.data()), tar.size());
    tolvu::fixtures::section_volume system{"/dev/block/system", "crital", "/system", "emmc",
                                           "system.img",        "system", "",        {}};
    tolvu::fixtures::section_volume param{
        "/dev/block/param", "retry", "/param", "emmc",
        "param.img",        "param", "",       {"action_command=param"}};
    s.section = tolvu::fixtures::section_file({system, param}, {"retry=5", "order=system"});
    return s;
  }();
  return setup;
}

// The machine's /proc and devices as the input describes them.
void Machine(const pf::Parts& p) {
  using tolvu::machine_path;
  std::error_code ec;
  fs::remove_all(machine_path("/proc"), ec);
  fs::remove(machine_path("/killed"), ec);
  const int pid = (p.holder & pf::kHolderIsInit) != 0 ? 1 : pf::kHolderPid;
  const std::string dir = machine_path("/proc/" + std::to_string(pid));
  if (!fs::create_directories(dir + "/fd", ec)) abort();
  spit(machine_path("/proc/mounts"), p.mounts);
  spit(dir + "/cmdline", p.cmdline);
  spit(dir + "/maps", p.maps);
  if ((p.holder & pf::kHolderCwd) != 0)
    fs::create_directory_symlink("/system/app", dir + "/cwd", ec);
  if ((p.holder & pf::kHolderFd) != 0) fs::create_symlink("/system/app.apk", dir + "/fd/3", ec);
  for (const char* d : {"/dev/block/system", "/dev/block/param"}) spit(machine_path(d), "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Setup& setup = Prepare();
  Machine(pf::split(data, size));
  FILE* f = fmemopen(const_cast<char*>(setup.section.data()), setup.section.size(), "r");
  if (f == nullptr) abort();
  tolvu::fstab_config config;
  if (!tolvu::fstab_establish(f, &config)) abort();
  std::fclose(f);
  const int result =
      tolvu::write_image_from_order_listed_for_disks(setup.archive, 0, config, nullptr);
  if (result != 0 && result != 1 && result != 2) abort();
  tolvu::remount_all_volume(config);
  tolvu::print_mounted();
  return 0;
}
