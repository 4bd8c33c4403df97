// Shared helpers of the image writer tests: a simulated machine root and a runner of the real
// program as a subprocess.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture_writers.h"
#include "install.h"
#include "kq/testing.h"

namespace tolvu::testsupport {

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spit(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A machine under a temporary folder: $root/proc/mounts, devices under $root/dev/block.
struct fake_machine {
  kq::testing::TempDir dir;
  std::string root() const { return dir.path() + "/root"; }
  std::string at(const std::string& machine_path) const { return root() + machine_path; }

  fake_machine() {
    std::filesystem::create_directories(at("/proc"));
    std::filesystem::create_directories(at("/dev/block"));
    spit(at("/proc/mounts"), "rootfs / rootfs rw 0 0\n");
  }
  // A device of `size` bytes (a regular file, sparse).
  void device(const std::string& path, uint64_t size = 0, const std::string& content = "") {
    spit(at(path), content);
    if (size) std::filesystem::resize_file(at(path), size);
  }
  void mount_line(const std::string& dev, const std::string& dir,
                  const std::string& type = "ext4") {
    std::ofstream(at("/proc/mounts"), std::ios::app)
        << dev << " " << dir << " " << type << " rw 0 0\n";
  }
  // A process directory with a cmdline and the given links ("cwd", "fd/3", "exe", ...).
  void process(int pid, const std::string& name,
               const std::vector<std::pair<std::string, std::string>>& links,
               const std::string& maps = "") {
    std::string d = at("/proc/" + std::to_string(pid));
    std::filesystem::create_directories(d + "/fd");
    spit(d + "/cmdline", name + std::string(1, '\0'));
    if (!maps.empty()) spit(d + "/maps", maps);
    for (const auto& [link, target] : links)
      std::filesystem::create_symlink(target, d + "/" + link);
  }
  std::string mounts() const { return slurp(at("/proc/mounts")); }
  std::string killed() const { return slurp(at("/killed")); }
};

struct run_result {
  int status = -1;  // exit status, or 128 + signal
  std::string pipe;
  std::string err;
};

// Runs tolvu4img with the 8 arguments; "{pipe}" in an argument becomes the pipe's descriptor.
// `before_wait` runs with the child's pid once the pipe shows `wait_for` (empty: not waited).
template <typename Fn>
run_result run_program(const std::string& root, std::vector<std::string> args, int pass_fd,
                       const std::string& wait_for, Fn before_wait) {
  kq::testing::TempDir tmp;
  std::string err_path = tmp.file("stderr");
  int p[2];
  if (pipe(p) < 0) return {};
  for (auto& a : args) {
    size_t at = a.find("{pipe}");
    if (at != std::string::npos) a.replace(at, 6, std::to_string(p[1]));
  }
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err, 2);
    if (!root.empty())
      setenv("TOLVU4IMG_ROOT", root.c_str(), 1);
    else
      unsetenv("TOLVU4IMG_ROOT");
    std::vector<char*> argv;
    static std::string prog = TOLVU4IMG_PROGRAM;
    argv.push_back(prog.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    (void)pass_fd;
    execv(prog.c_str(), argv.data());
    _exit(127);
  }
  close(p[1]);
  if (pass_fd >= 0) close(pass_fd);
  run_result r;
  char buf[4096];
  bool called = wait_for.empty();
  if (called) before_wait(pid);
  for (;;) {
    ssize_t n = read(p[0], buf, sizeof buf);
    if (n <= 0) break;
    r.pipe.append(buf, static_cast<size_t>(n));
    if (!called && r.pipe.find(wait_for) != std::string::npos) {
      called = true;
      before_wait(pid);
    }
  }
  close(p[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = slurp(err_path);
  return r;
}

inline run_result run_program(const std::string& root, std::vector<std::string> args,
                              int pass_fd = -1) {
  return run_program(root, std::move(args), pass_fd, "", [](pid_t) {});
}

inline const uint8_t kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                 0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

inline std::string image_bytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1103515245 + 12345;
    c = static_cast<char>(x >> 16);
  }
  return s;
}

// Sets an environment variable (inherited by the program runs) for one scope.
struct scoped_env {
  std::string name;
  scoped_env(std::string n, const std::string& value) : name(std::move(n)) {
    setenv(name.c_str(), value.c_str(), 1);
  }
  ~scoped_env() { unsetenv(name.c_str()); }
};

// A machine with a status volume "/param" and a section file; the archive is left to the test.
struct program_machine : fake_machine {
  std::string archive = dir.file("images.tar");
  std::string fstab = dir.file("fstab");

  program_machine(const std::vector<fixtures::section_volume>& vols, const std::string& order,
                  int retry_limit = 3, int watchdog_seconds = 30) {
    std::filesystem::create_directories(at("/param"));
    device("/dev/block/param");
    std::vector<fixtures::section_volume> all = vols;
    all.push_back({"/dev/block/param",
                   "retry",
                   "/param",
                   "emmc",
                   "param.img",
                   "param",
                   "",
                   {"action_command=param"}});
    spit(fstab, fixtures::section_file(all, {"retry=" + std::to_string(retry_limit),
                                             "watchdog_timeout=" + std::to_string(watchdog_seconds),
                                             "order=" + order}));
  }
  std::vector<std::string> args(const std::string& key, int retry = 2, int manual = 0) const {
    return {"x",
            "{pipe}",
            archive,
            fstab,
            key,
            "recovery-text",
            std::to_string(retry),
            std::to_string(manual)};
  }
};

// The doubled boot loader (copies /dev/block/bootA and /dev/block/bootB) and a system partition,
// both critical, as the update tests' section files name them.
inline fixtures::section_volume boot_volume() {
  return {"/dev/block/bootA",
          "crital",
          "/boot",
          "emmc",
          "boot.img",
          "boot",
          "/dev/block/bootB",
          {"action_command=vemo3", "buffer_size=512K"}};
}
inline fixtures::section_volume system_volume(const std::string& action = "") {
  fixtures::section_volume v{"/dev/block/system", "crital", "/system", "emmc",
                             "system.img",        "system", "",        {"buffer_size=4K"}};
  if (!action.empty()) v.image_keys.push_back(action);
  return v;
}

// A boot-loader copy: 0x140000 bytes (plus extra), "QRTX" at 0x13F800 when signed.
inline std::string boot_copy(char fill, bool signed_copy, size_t extra = 0) {
  std::string s(kBootCopySize + extra, fill);
  if (signed_copy) s.replace(kSignatureOffset, 4, "QRTX");
  return s;
}

// Whether a boot-loader copy carries the signature at its fixed place.
inline bool is_signed(const std::string& copy) {
  return copy.size() >= kSignatureOffset + 4 && copy.compare(kSignatureOffset, 4, "QRTX") == 0;
}

// Which copy a boot-loader reader takes: A when signed, else B when signed.
inline const std::string* active_copy(const std::string& a, const std::string& b) {
  if (is_signed(a)) return &a;
  if (is_signed(b)) return &b;
  return nullptr;
}

}  // namespace tolvu::testsupport
