// Shows the image writer at work on a simulated machine in a fresh folder: an
// AES-enciphered archive holding a sparse "system.img" and a raw "boot.img",
// a section file naming their partitions, and a /proc tree with the system
// partition mounted and a process using it. The real tolvu4img program runs as
// the recovery environment starts it; the demo prints what it sends on the
// pipe and checks the partitions hold the expanded images. The folder is
// removed at the end; the written partitions and the program's trace are kept
// in the current folder as tolvu4img_system.img, tolvu4img_boot.img and
// tolvu4img_trace.txt. Exits 0 on success.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixture_writers.h"
#include "kq/testing.h"

namespace {

namespace fs = std::filesystem;
using tolvu::fixtures::section_volume;

const uint8_t kKey[16] = {0x3c, 0x41, 0x9e, 0x07, 0x5a, 0xd2, 0x66, 0x18,
                          0xb4, 0x0f, 0x73, 0xe9, 0x21, 0x8d, 0xc5, 0x50};
constexpr uint32_t kBlock = 4096;
constexpr int kHolderPid = 4242;
constexpr uint64_t kSystemPartition = 12u << 20;
constexpr uint64_t kBootPartition = 4u << 20;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Spit(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out.flush());
}

std::string Noise(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1103515245 + 12345;
    c = static_cast<char>(seed >> 16);
  }
  return s;
}

bool Executable(const std::string& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

// The program: as built beside this demo, else in the build tree's bin/ above it.
std::string FindProgram() {
#ifdef TOLVU4IMG_PROGRAM
  if (Executable(TOLVU4IMG_PROGRAM)) return TOLVU4IMG_PROGRAM;
#endif
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  for (fs::path dir = self.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    for (const char* name : {"tolvu4img", "bin/tolvu4img"}) {
      const std::string p = (dir / name).string();
      if (Executable(p)) return p;
    }
    if (dir == dir.root_path()) break;
  }
  return "";
}

struct Run {
  int status = -1;
  std::vector<std::string> pipeLines;
};

// Starts the program with the pipe's descriptor as its second argument and
// collects the lines it sends; its own trace goes to `tracePath`.
Run RunProgram(const std::string& program, const std::string& root, std::vector<std::string> args,
               const std::string& tracePath) {
  Run run;
  int p[2];
  if (pipe(p) < 0) return run;
  args[1] = std::to_string(p[1]);
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    close(p[0]);
    const int trace = open(tracePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (trace >= 0) {
      dup2(trace, STDOUT_FILENO);
      dup2(trace, STDERR_FILENO);
    }
    setenv("TOLVU4IMG_ROOT", root.c_str(), 1);
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(p[1]);
  std::string text;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(p[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(p[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) run.pipeLines.push_back(line);
  return run;
}

void PrintTail(const std::string& path, size_t lines) {
  std::vector<std::string> all;
  std::istringstream in(Slurp(path));
  for (std::string line; std::getline(in, line);) all.push_back(line);
  for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
    std::fprintf(stderr, "  | %s\n", all[i].c_str());
}

}  // namespace

int main() {
  const std::string program = FindProgram();
  if (program.empty()) {
    std::fprintf(stderr, "tolvu4img_demo: the tolvu4img program was not found\n");
    return 1;
  }
  kq::testing::TempDir dir;
  const std::string root = dir.file("root");
  auto at = [&](const std::string& machinePath) { return root + machinePath; };

  // Images: system as a sparse image (data, an unused run, data), boot as plain bytes.
  tolvu::fixtures::sparse_writer system(kBlock);
  system.raw(Noise(3u << 20, 1)).dont_care(768).raw(Noise(2u << 20, 2));
  const std::string systemSparse = system.image();
  const std::string systemExpanded = system.expanded();
  const std::string boot = Noise((2u << 20) + 1234, 3);  // not a whole number of cipher blocks

  const std::string plainTar =
      tolvu::fixtures::make_tar({{"system.img", systemSparse}, {"boot.img", boot}});
  const std::string archive = dir.file("update.tar.aes");
  if (!Spit(archive, tolvu::fixtures::aes_encipher(plainTar, kKey))) return 1;

  // Partitions are regular files standing for partitions of their length; param holds the boot
  // status.
  const std::vector<section_volume> volumes = {
      {"/dev/block/system",
       "crital",
       "/system",
       "ext4",
       "system.img",
       "system",
       "",
       {"action_command=chiper"}},
      {"/dev/block/boot",
       "crital",
       "/boot",
       "emmc",
       "boot.img",
       "boot",
       "",
       {"action_command=chiper"}},
      {"/dev/block/param",
       "retry",
       "/param",
       "emmc",
       "param.img",
       "param",
       "",
       {"action_command=param"}},
  };
  const std::string section = dir.file("images.section");
  bool ok = Spit(section, tolvu::fixtures::section_file(volumes, {"retry=3", "watchdog_timeout=30",
                                                                  "order=system.img,boot.img"}));
  for (const char* dev : {"/dev/block/system", "/dev/block/boot", "/dev/block/param"})
    ok = ok && Spit(at(dev), "");
  std::error_code ec;
  fs::resize_file(at("/dev/block/system"), kSystemPartition, ec);
  if (!ec) fs::resize_file(at("/dev/block/boot"), kBootPartition, ec);
  fs::create_directories(at("/param"));
  fs::create_directories(at("/system"));
  // /system is mounted and a process has its working folder there.
  ok = ok &&
       Spit(at("/proc/mounts"), "rootfs / rootfs rw 0 0\n/dev/block/system /system ext4 rw 0 0\n");
  const std::string holder = at("/proc/" + std::to_string(kHolderPid));
  ok = ok && Spit(holder + "/cmdline", std::string("/system/bin/logwriter") + '\0');
  fs::create_directories(holder + "/fd");
  if (!ec) fs::create_symlink("/system", holder + "/cwd", ec);
  if (!ok || ec) {
    std::fprintf(stderr, "tolvu4img_demo: cannot write the fixtures in %s\n", dir.path().c_str());
    return 1;
  }

  std::printf(
      "archive: %zu bytes, AES-128 enciphered; system.img sparse (%zu -> %zu bytes), "
      "boot.img %zu bytes\n",
      plainTar.size(), systemSparse.size(), systemExpanded.size(), boot.size());
  std::printf("machine: /system mounted, process %d (/system/bin/logwriter) working in it\n",
              kHolderPid);
  std::printf("running: tolvu4img x <pipe> update.tar.aes images.section <key> recovery 0 0\n");

  const std::string trace = dir.file("trace.txt");
  const Run run = RunProgram(
      program, root,
      {"x", "", archive, section, tolvu::fixtures::key_text(kKey), "recovery", "0", "0"}, trace);
  for (const std::string& line : run.pipeLines) std::printf("  pipe> %s\n", line.c_str());

  // The partitions keep their length; the images fill their start.
  auto holds = [&](const std::string& dev, const std::string& image, uint64_t size) {
    const std::string bytes = Slurp(at(dev));
    return bytes.size() == size && bytes.compare(0, image.size(), image) == 0;
  };
  const bool systemOk = holds("/dev/block/system", systemExpanded, kSystemPartition);
  const bool bootOk = holds("/dev/block/boot", boot, kBootPartition);
  const std::string status = Slurp(at("/param/wqz_status"));
  std::string killed = Slurp(at("/killed"));
  while (!killed.empty() && killed.back() == '\n') killed.pop_back();
  const bool unmounted = Slurp(at("/proc/mounts")).find(" /system ") == std::string::npos;

  std::printf(
      "exit status %d; killed (pid signal): %s; /system unmounted: %s; boot status \"%s\"\n",
      run.status, killed.empty() ? "none" : killed.c_str(), unmounted ? "yes" : "no",
      status.c_str());
  std::printf(
      "/dev/block/system (%llu MiB) %s the expanded system.img; /dev/block/boot (%llu MiB) %s "
      "boot.img\n",
      static_cast<unsigned long long>(kSystemPartition >> 20), systemOk ? "holds" : "does NOT hold",
      static_cast<unsigned long long>(kBootPartition >> 20), bootOk ? "holds" : "does NOT hold");
  // What the program wrote is kept: both partitions and its trace.
  bool kept = true;
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{at("/dev/block/system"), "tolvu4img_system.img"},
        {at("/dev/block/boot"), "tolvu4img_boot.img"},
        {trace, "tolvu4img_trace.txt"}}) {
    std::error_code copyError;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, copyError);
    if (copyError) {
      std::fprintf(stderr, "tolvu4img_demo: cannot keep %s as %s: %s\n", from.c_str(), to.c_str(),
                   copyError.message().c_str());
      kept = false;
    }
  }
  if (kept) std::printf("kept: tolvu4img_system.img, tolvu4img_boot.img, tolvu4img_trace.txt\n");
  const bool success = run.status == 0 && systemOk && bootOk && status == "COMP" && kept;
  if (!success) {
    std::fprintf(stderr, "tolvu4img_demo: FAILED; end of the program's trace:\n");
    PrintTail(trace, 20);
  }
  std::printf("%s\n", success ? "ok" : "FAILED");
  return success ? 0 : 1;
}
