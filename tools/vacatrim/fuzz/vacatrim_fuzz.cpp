// Runs vacatrim in check-only mode over an image made of the input (boot sector, FATs, data),
// behind the simulated device. The program's report and error lines go where the fuzzer's own
// output and the sanitizers' reports go; the runs of scripts/fuzz.sh and CTest quiet them with
// -close_fd_mask=3, which keeps the fuzzer's and the sanitizers' output.
#include <fcntl.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "vacatrim.h"
#include "kq/fuzz_dir.h"

namespace {

std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) {
    g_dir = kq::fuzz::WorkDir("vacatrim_fuzz");
    mkdir((g_dir + "/proc").c_str(), 0700);
    FILE* mounts = fopen((g_dir + "/proc/mounts").c_str(), "w");
    if (mounts != nullptr) fclose(mounts);
  }
  std::string image = g_dir + "/image";
  int fd = open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return 0;
  bool ok = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (!ok) return 0;

  vacatrim::SimulatedDevice device(64, 0, g_dir + "/proc/mounts", g_dir + "/released");
  std::string arg0 = "vacatrim", check = "-c";
  char* argv[] = {arg0.data(), check.data(), image.data(), nullptr};
  vacatrim::vacatrim_main(3, argv, &device);
  return 0;
}
