// Every write, flush, rename and unlink of a whole update, failed and killed in turn by the
// fault-injection shim: after each run the status file, the partitions and the exit code must
// tell the truth.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "install.h"
#include "kq/fault.h"
#include "test_support.h"

namespace tolvu {
namespace {

using kq::testing::Fault;
using kq::testing::FaultAction;
using kq::testing::Outcome;
using testsupport::active_copy;
using testsupport::boot_copy;
using testsupport::is_signed;
using testsupport::program_machine;
using testsupport::slurp;
using testsupport::spit;

// Sets TMPDIR to a folder on a memory file system, where there is one, while the machine's folder
// is made: the walk's hundred runs flush thousands of times, which a disk makes slow. The folder's
// path is as long as the TMPDIR it stands in for; it is removed with the machine.
struct memory_tmpdir {
  std::string saved, scratch;
  bool had = false;
  memory_tmpdir() {
    const char* t = getenv("TMPDIR");
    had = t != nullptr;
    if (had) saved = t;
    if (access("/dev/shm", W_OK) != 0) return;
    char name[] = "/dev/shm/tolvu4img-walk.XXXXXX";
    if (!mkdtemp(name)) return;
    scratch = name;
    std::string deep = kq::testing::DeepFolder(scratch, std::max(saved.size(), scratch.size()));
    if (!deep.empty()) setenv("TMPDIR", deep.c_str(), 1);
  }
  ~memory_tmpdir() {
    std::error_code ec;
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
  }
  void restore() {
    if (had)
      setenv("TMPDIR", saved.c_str(), 1);
    else
      unsetenv("TMPDIR");
  }
};

// A machine after an earlier update: status "COMP", the boot loader's copy A signed, copy B an
// older unsigned one, the critical system partition whole. The update brings a new boot loader
// and a new system, both critical.
struct update_machine : memory_tmpdir, program_machine {
  const std::string old_a = boot_copy('a', true);
  const std::string old_b = boot_copy('b', false);
  const std::string new_boot = boot_copy('N', true);
  const std::string old_system = std::string(12 << 10, 'o');
  const std::string new_system = testsupport::image_bytes(12 << 10);

  update_machine()
      : program_machine({testsupport::boot_volume(), testsupport::system_volume()},
                        "boot.img,system.img") {
    restore();
    fixtures::write_tar(archive, {{"boot.img", new_boot}, {"system.img", new_system}});
    reset();
  }
  // Back to the state before the update.
  void reset() {
    device("/dev/block/bootA", 0, old_a);
    device("/dev/block/bootB", 0, old_b);
    device("/dev/block/system", 0, old_system);
    std::filesystem::remove_all(at("/param"));
    std::filesystem::create_directories(at("/param"));
    spit(at("/param/wqz_status"), "COMP");
    spit(at("/proc/mounts"), "rootfs / rootfs rw 0 0\n");
  }
  Outcome run(const Fault& fault) const {
    return kq::testing::RunWithFault(argv(), {"TOLVU4IMG_ROOT=" + root()}, fault);
  }
  std::vector<std::string> argv() const {
    std::vector<std::string> v = args("");
    v[1] = "1";  // the recovery pipe is the captured standard output
    v.insert(v.begin(), TOLVU4IMG_DYNAMIC_PROGRAM);
    return v;
  }
  std::string a() const { return slurp(at("/dev/block/bootA")); }
  std::string b() const { return slurp(at("/dev/block/bootB")); }
  std::string system() const { return slurp(at("/dev/block/system")); }
  std::string status() const { return slurp(at("/param/wqz_status")); }
};

// What a run left, in words for the walk's summary: "old", "new" or "part" per partition.
struct survey {
  std::string status, system, boot;
  bool operator<(const survey& o) const {
    return std::tie(status, system, boot) < std::tie(o.status, o.system, o.boot);
  }
};

// Checks what a failed or killed run left on the machine; returns it for the summary.
survey check_machine(const update_machine& m, const Outcome& o, const std::string& what) {
  SCOPED_TRACE(what);
  const auto* result = testing::UnitTest::GetInstance()->current_test_info()->result();
  const int failures_before = result->total_part_count();
  const std::string a = m.a(), b = m.b(), system = m.system(), status = m.status();
  survey s;
  s.status = status;
  s.system = system == m.old_system ? "old" : system == m.new_system ? "new" : "part";
  const std::string* active = active_copy(a, b);
  s.boot = !active ? "none" : *active == m.old_a ? "old" : *active == m.new_boot ? "new" : "part";

  // The status file is always one of the two marks, never empty or torn.
  EXPECT_TRUE(status == "COMP" || status == "STAR") << "status '" << status << "'";
  // The boot loader: a signed copy to start, and every signed copy a whole loader.
  EXPECT_NE(active, nullptr) << "no signed boot-loader copy";
  for (const std::string* copy : {&a, &b})
    if (is_signed(*copy)) {
      EXPECT_TRUE(*copy == m.old_a || *copy == m.new_boot) << "signed but torn";
    }
  // A partition written in place is whole, old or new, unless the phone returns to recovery.
  if (s.system == "part") {
    EXPECT_EQ(status, "STAR") << "half-written system booted";
  }
  // "COMP" only over a firmware that is whole: all of the old one, or all of the new one.
  if (status == "COMP") {
    EXPECT_TRUE((s.system == "old" && s.boot == "old") || (s.system == "new" && s.boot == "new"))
        << "COMP over system " << s.system << ", boot loader " << s.boot;
  }
  // Success only for the whole update.
  if (o.exited && o.code == 0) {
    EXPECT_TRUE(s.system == "new" && s.boot == "new" && status == "COMP")
        << "exit 0 with system " << s.system << ", boot loader " << s.boot << ", status " << status;
  }
  if (result->total_part_count() != failures_before) ADD_FAILURE() << o.output;
  return s;
}

// The update of a boot loader (both copies) and a system, both critical, with the status file
// around them: every counted call (a write, a flush, a rename or an unlink under the machine's
// root) is failed with EIO and then killed; every write is failed with ENOSPC too.
TEST(FaultWalk, EveryStepOfAnUpdateFailedAndKilled) {
#if defined(__arm__)
  // Nothing here depends on the word size, and under the emulator the walk's hundred and forty
  // runs of the program would take minutes: it runs in the native builds.
  GTEST_SKIP() << "the fault walk runs in the native builds";
#endif
  update_machine m;
  kq::testing::TempDir scratch;
  const std::string trace = scratch.file("trace");
  std::vector<std::string> calls;  // the counted calls of the run, in order
  std::map<std::string, std::map<survey, std::set<std::string>>> seen;  // by kind of call
  auto run = [&](const Fault& f) {
    std::vector<std::string> env = {"TOLVU4IMG_ROOT=" + m.root()};
    if (f.action == FaultAction::kCount) env.push_back("KQ_FAULT_TRACE=" + trace);
    return kq::testing::RunWithFault(m.argv(), env, f);
  };
  // The phone that finds "STAR" returns to recovery, which runs the update again: that run
  // finishes it from whatever the interrupted one left. A kill leaves what a failure of the same
  // call leaves before the program reacts to it, so the runs after the kills cover both.
  long reruns = 0;
  auto rerun_if_started = [&](const std::string& what) {
    if (m.status() != "STAR") return;
    ++reruns;
    Outcome again = kq::testing::RunWithFault(m.argv(), {"TOLVU4IMG_ROOT=" + m.root()}, Fault{});
    const std::string a = m.a(), b = m.b();
    EXPECT_TRUE(again.exited && again.code == 0) << what << ", run again\n" << again.output;
    EXPECT_TRUE(m.system() == m.new_system) << what << ", run again";
    EXPECT_NE(is_signed(a), is_signed(b)) << what << ", run again";
    EXPECT_TRUE(active_copy(a, b) && *active_copy(a, b) == m.new_boot) << what << ", run again";
    EXPECT_EQ(m.status(), "COMP") << what << ", run again";
  };
  auto kind_of = [&](long step) {
    if (step < 1 || step > static_cast<long>(calls.size())) return std::string("?");
    return calls[step - 1];
  };
  auto note = [&](long step, const std::string& how, const Outcome& o, const survey& s) {
    std::string ends = o.exited ? "exit " + std::to_string(o.code) : "killed";
    seen[kind_of(step)][s].insert(how + " -> " + ends);
  };

  // The counting run is the whole update.
  m.reset();
  Outcome whole = run(Fault{m.root()});
  ASSERT_TRUE(whole.exited && whole.code == 0) << whole.output;
  ASSERT_TRUE(m.system() == m.new_system);
  {
    std::istringstream lines(slurp(trace));
    std::string n, call, path;
    while (lines >> n >> call >> path) {
      std::string where = path.substr(m.root().size());
      calls.push_back(call + " " + where);
    }
  }
  ASSERT_EQ(static_cast<long>(calls.size()), whole.steps);

  const long steps = kq::testing::WalkFaults(
      run, m.root(),
      [&](long step, FaultAction action, const Outcome& o) {
        const std::string what = kq::testing::Describe(step, action) + " (" + kind_of(step) + ")";
        if (action == FaultAction::kFail) {
          EXPECT_TRUE(o.exited) << what << "\n" << o.output;
        }
        note(step, action == FaultAction::kFail ? "EIO" : "kill", o, check_machine(m, o, what));
        if (action == FaultAction::kKill) rerun_if_started(what);
      },
      [&] { m.reset(); });
  EXPECT_EQ(steps, whole.steps);

  long writes = 0;
  for (long step = 1; step <= steps; ++step) {
    if (kind_of(step).rfind("write ", 0) != 0 && kind_of(step).rfind("pwrite ", 0) != 0) continue;
    ++writes;
    m.reset();
    Fault f{m.root(), FaultAction::kFail, step, ENOSPC};
    Outcome o = run(f);
    const std::string what =
        kq::testing::Describe(step, f.action, ENOSPC) + " (" + kind_of(step) + ")";
    EXPECT_TRUE(o.exited) << what << "\n" << o.output;
    note(step, "ENOSPC", o, check_machine(m, o, what));
  }

  // What survived, by kind of call: the status, the system and the boot loader a reader starts.
  printf(
      "%ld steps walked (failed with EIO and killed), %ld writes failed with ENOSPC, %ld runs "
      "again from \"STAR\"\n",
      steps, writes, reruns);
  for (const auto& [kind, outcomes] : seen) {
    printf("  %s\n", kind.c_str());
    for (const auto& [s, hows] : outcomes) {
      std::string list;
      for (const auto& h : hows) list += (list.empty() ? "" : ", ") + h;
      printf("    status %s, system %s, boot loader %s: %s\n", s.status.c_str(), s.system.c_str(),
             s.boot.c_str(), list.c_str());
    }
  }
}

}  // namespace
}  // namespace tolvu
